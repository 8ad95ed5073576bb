// libFuzzer target for the Access driver: the input is an .mdb file read through libmdb (after our
// own header checks), opened with the database password its header gives, so a protected seed still
// reaches libmdb.
#include "FuzzSupport.h"
#include "datasources/engine/AccessDriver.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.mdb"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzzsupport::writeFile(path, bytes);
    const std::optional<QString> password = engine::jetHeaderPassword(bytes);
    fuzzsupport::readEverything(path, password ? QStringLiteral(";pwd=") + *password : QString());
    return 0;
}
