#pragma once
// Access driver: Jet 3 (Access 97) and Jet 4 (Access 2000-2003) .mdb files through libmdb.
// Every table of the catalogue is reported, the system tables ("MSys...") included, as the engine's
// table list shows them; the merge-source dialog hides those itself.
#include "datasources/engine/Engine.h"

namespace engine {

// Checks the file header before libmdb sees the file; raises DbError naming the file when it is not a
// Jet database or is cut short.
void checkAccessHeader(const QString& path);

} // namespace engine
