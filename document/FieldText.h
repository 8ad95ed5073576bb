#pragma once
// The value of a column of the merge source's current record as the design shows it.
#include "datasources/engine/Engine.h"

#include <QString>

namespace design {
// True when the recordset stands on a record (neither before the first nor after the last).
bool HasCurrentRecord(const engine::Recordset* rs);
// The field as text, empty when Null. An unknown column or a missing current record raises the
// engine's error (3265, 3021) to the caller.
QString FieldText(const engine::Recordset& rs, const QString& column);
// Null stays distinguishable: false when the field is Null.
bool FieldText(const engine::Recordset& rs, const QString& column, QString& text);
} // namespace design
