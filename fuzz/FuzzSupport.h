#pragma once
// Shared by the reader fuzz targets: writing the input as files of a scratch folder and reading a
// whole table back the way the merge does.
#include "datasources/engine/Engine.h"
#include "datasources/engine/FieldText.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace fuzzsupport {

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// Splits an input into a main file and a companion file (memo or blob file): the first two bytes
// (little-endian, taken modulo the rest's size + 1) give the companion's length, taken from the end.
inline std::pair<QByteArray, QByteArray> splitCompanion(const uint8_t* data, size_t size)
{
    if (size < 2) return {};
    const qsizetype companionLen = static_cast<qsizetype>((data[0] | (data[1] << 8)) % (size - 1));
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    return {rest.left(rest.size() - companionLen), rest.right(companionLen)};
}

// Opens every table of the database and reads every field of every record as merge text.
inline void readEverything(const QString& database, const QString& connect, int maxTables = 8)
{
    try {
        auto db = engine::OpenDatabase(database, false, true, connect);
        const QStringList tables = db->TableDefs();
        for (int t = 0; t < tables.size() && t < maxTables; ++t) {
            try {
                db->TableFields(tables[t]);
                auto rs = db->OpenRecordset(tables[t]);
                if (rs->RecordCount() == 0) continue;
                for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
                    for (int i = 0; i < rs->FieldCount(); ++i) engine::GetFieldText(*rs, i);
            } catch (const engine::DbError&) {
            }
        }
    } catch (const engine::DbError&) {
    }
}

} // namespace fuzzsupport
