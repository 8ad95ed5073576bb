// libFuzzer target for the Excel driver: the input is an .xls file (a bare BIFF2-4 worksheet or a
// BIFF5/8 workbook in a compound file), read by our own BIFF reader.
#include "FuzzSupport.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xls"));
    fuzzsupport::writeFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    fuzzsupport::readEverything(path, QStringLiteral("Excel 5.0;IMEX=1;"));
    return 0;
}
