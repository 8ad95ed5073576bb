// libFuzzer target for the dBase/FoxPro driver. The first two bytes (little-endian) give the length
// of a memo file taken from the end of the input; the rest is the .dbf. The memo bytes are written as
// both t.dbt and t.fpt so either layout is exercised.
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
    if (size < 2) return 0;
    const qsizetype memoLen = static_cast<qsizetype>((data[0] | (data[1] << 8)) % (size - 1));
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    const QByteArray memo = rest.right(memoLen);
    const QByteArray dbf = rest.left(rest.size() - memoLen);
    writeFile(dir.filePath("t.dbf"), dbf);
    writeFile(dir.filePath("t.dbt"), memo);
    writeFile(dir.filePath("t.fpt"), memo);
    try {
        auto db = engine::OpenDatabase(dir.path(), false, true, QStringLiteral("Dbase III;"));
        db->TableFields(QStringLiteral("t"));
        auto rs = db->OpenRecordset(QStringLiteral("t"));
        if (rs->RecordCount() > 0)
            for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
                for (int i = 0; i < rs->FieldCount(); ++i) engine::MergeText(rs->Value(i), rs->Fields()[i].Type);
    } catch (const engine::DbError&) {
    }
    return 0;
}
