// libFuzzer target for the Access driver: the input is an .mdb file read through libmdb (after our
// own header checks).
#include "FuzzSupport.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.mdb"));
    fuzzsupport::writeFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    fuzzsupport::readEverything(path, QString());
    return 0;
}
