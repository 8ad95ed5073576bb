// libFuzzer target for the dBase/FoxPro driver: the input is a .dbf and a memo file, split as
// FuzzSupport.h describes. The memo bytes are written as both t.dbt and t.fpt so either layout is
// exercised.
#include "FuzzSupport.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    if (size < 2) return 0;
    const auto [dbf, memo] = fuzzsupport::splitCompanion(data, size);
    fuzzsupport::writeFile(dir.filePath(QStringLiteral("t.dbf")), dbf);
    fuzzsupport::writeFile(dir.filePath(QStringLiteral("t.dbt")), memo);
    fuzzsupport::writeFile(dir.filePath(QStringLiteral("t.fpt")), memo);
    fuzzsupport::readEverything(dir.path(), QStringLiteral("Dbase III;"));
    return 0;
}
