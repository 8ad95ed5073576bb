#pragma once
// The output of the dump-table helper, shared by the program and the tests that compare it with
// independent reads: the table names one per line, or a table as CSV (a header row, then each
// record's merge text; Null prints as an empty field).
#include "datasources/engine/Engine.h"
#include "datasources/engine/FieldText.h"

#include <QStringList>

namespace dumptable {

inline QString csvField(const QString& s)
{
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
        !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

inline QString tableNames(const QString& connect, const QString& database)
{
    auto db = engine::OpenDatabase(database, false, true, connect);
    QString out;
    for (const QString& n : db->TableDefs()) out += n + QLatin1Char('\n');
    return out;
}

inline QString tableCsv(const QString& connect, const QString& database, const QString& table)
{
    auto db = engine::OpenDatabase(database, false, true, connect);
    auto rs = db->OpenRecordset(table);
    QStringList line;
    for (const engine::Field& f : rs->Fields()) line << csvField(f.Name);
    QString out = line.join(QLatin1Char(',')) + QLatin1Char('\n');
    if (rs->RecordCount() == 0) return out;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        line.clear();
        for (int i = 0; i < rs->FieldCount(); ++i) line << csvField(engine::GetFieldText(*rs, i).toString());
        out += line.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

} // namespace dumptable
