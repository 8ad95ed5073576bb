#include "document/FieldText.h"

namespace design {

bool HasCurrentRecord(const engine::Recordset* rs)
{
    return rs && !rs->IsClosed() && !rs->BOF() && !rs->EOF();
}

namespace {
// The field at `index` of the current record as text; false (and empty) when Null.
bool textAt(const engine::Recordset& rs, int index, QString& text)
{
    const QVariant raw = rs.Value(index);
    const QVariant merged = engine::MergeText(raw, rs.Fields().at(index).Type);
    if (!merged.isValid() || merged.isNull()) {
        text.clear();
        return false;
    }
    text = merged.toString();
    return true;
}
} // namespace

bool FieldText(const engine::Recordset& rs, const QString& column, QString& text)
{
    const int index = rs.FieldIndex(column);
    if (index < 0) {
        (void)rs.Value(column); // the engine's own error for an unknown column
        throw engine::DbError(engine::ErrItemNotFound, QStringLiteral("Item not found in this collection: %1").arg(column));
    }
    return textAt(rs, index, text);
}

QString MergeFieldText(const engine::Recordset& rs, const QString& column)
{
    // Looked up once: this runs for every field of every envelope of a run.
    QString text;
    const int index = rs.FieldIndex(column);
    if (index >= 0) textAt(rs, index, text);
    return text;
}

bool HasColumn(const engine::Recordset& rs, const QString& column)
{
    return rs.FieldIndex(column) >= 0;
}

QStringList FieldMarkerColumns(const QString& text)
{
    QStringList columns;
    QString work = text;
    for (;;) {
        const int open = work.indexOf(QLatin1String("<<"));
        if (open < 0) break;
        work = work.mid(open + 2);
        const int close = work.indexOf(QLatin1String(">>"));
        if (close < 0) continue;
        columns << work.left(close);
        work = work.mid(close + 2);
    }
    return columns;
}

} // namespace design
