// libFuzzer target for the text driver and the schema.ini reader. The input is a schema.ini section
// body and the text file, separated by the first NUL byte (no NUL: the text file alone).
#include "datasources/engine/Engine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype nul = input.indexOf('\0');
    QFile::remove(dir.filePath("schema.ini"));
    if (nul >= 0) {
        writeFile(dir.filePath("schema.ini"), "[data.txt]\r\n" + input.left(nul));
        writeFile(dir.filePath("data.txt"), input.mid(nul + 1));
    } else {
        writeFile(dir.filePath("data.txt"), input);
    }
    for (const char* connect : {"Text;HDR=yes;", "Text;HDR=no;"}) {
        try {
            auto db = engine::OpenDatabase(dir.path(), false, true, QString::fromLatin1(connect));
            db->TableDefs();
            auto rs = db->OpenRecordset(QStringLiteral("data#txt"));
            if (rs->RecordCount() > 0)
                for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
                    for (int i = 0; i < rs->FieldCount(); ++i) engine::MergeText(rs->Value(i), rs->Fields()[i].Type);
        } catch (const engine::DbError&) {
        }
    }
    return 0;
}
