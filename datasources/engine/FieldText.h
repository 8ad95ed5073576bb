#pragma once
// How a field's value becomes the text merged into an envelope (see the rule table in FieldText.cpp).
#include "datasources/engine/Engine.h"

namespace engine {

// The merge text of a field of the current record; empty text for Null and for any error (a field the
// source lacks, no current record). Never raises.
QString GetFieldValue(const Recordset& rs, const QString& field);
QString GetFieldValue(const Recordset& rs, int index);

// The merge text of a field of the current record: a QString, or Null (invalid QVariant).
QVariant GetFieldText(const Recordset& rs, const QString& field);
QVariant GetFieldText(const Recordset& rs, int index);

// Merge text with Null as an empty text, for places that only print.
QString GetFieldString(const Recordset& rs, const QString& field);

} // namespace engine
