#pragma once
// The value of a column of the merge source's current record as the design shows it.
#include "datasources/engine/Engine.h"

#include <QString>
#include <QStringList>

namespace design {
// True when the recordset stands on a record (neither before the first nor after the last).
bool HasCurrentRecord(const engine::Recordset* rs);
// What a merge field shows for the current record: the field as text, empty when Null and empty when
// the source has no such column (a design keeps the fields that the data opened lack, and merges them
// as empty values). For a column it has, a missing current record raises the engine's error (3021).
QString MergeFieldText(const engine::Recordset& rs, const QString& column);
// True when the source has a column of that name, compared without regard to case.
bool HasColumn(const engine::Recordset& rs, const QString& column);
// Null stays distinguishable: false when the field is Null.
bool FieldText(const engine::Recordset& rs, const QString& column, QString& text);
// The column names of the "<<" column ">>" markers in text, in order; an opening "<<" without a
// closing ">>" names nothing, and text outside the markers is ignored.
QStringList FieldMarkerColumns(const QString& text);
} // namespace design
