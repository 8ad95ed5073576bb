// libFuzzer target for the text driver and the schema.ini reader. The input is a schema.ini section
// body and the text file, separated by the first NUL byte (no NUL: the text file alone).
#include "FuzzSupport.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype nul = input.indexOf('\0');
    QFile::remove(dir.filePath(QStringLiteral("schema.ini")));
    if (nul >= 0) {
        fuzzsupport::writeFile(dir.filePath(QStringLiteral("schema.ini")), "[data.txt]\r\n" + input.left(nul));
        fuzzsupport::writeFile(dir.filePath(QStringLiteral("data.txt")), input.mid(nul + 1));
    } else {
        fuzzsupport::writeFile(dir.filePath(QStringLiteral("data.txt")), input);
    }
    for (const char* connect : {"Text;HDR=yes;", "Text;HDR=no;"})
        fuzzsupport::readEverything(dir.path(), QString::fromLatin1(connect));
    return 0;
}
