// libFuzzer target for the Paradox driver: the input is a .db table and its .mb blob file, split as
// FuzzSupport.h describes. pxlib reads the table; the memo blocks are read by our own code.
#include "FuzzSupport.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const auto [db, mb] = fuzzsupport::splitCompanion(data, size);
    if (db.isEmpty()) return 0;
    fuzzsupport::writeFile(dir.filePath(QStringLiteral("t.db")), db);
    fuzzsupport::writeFile(dir.filePath(QStringLiteral("t.mb")), mb);
    fuzzsupport::readEverything(dir.path(), QStringLiteral("Paradox 5.X;"));
    return 0;
}
