#pragma once
// The table "indiciaCanada" as the indicia forms database holds it, for whoever writes one.
#include "datasources/engine/SqliteDriver.h"

namespace indicia {
engine::TableDef FormsTableDef();
} // namespace indicia
