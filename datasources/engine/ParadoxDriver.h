#pragma once
// Paradox driver: the .db tables of a folder (Paradox 3, 4 and 5; 7 is read as well) through pxlib.
// Memo fields are read from the .MB file by our own code: pxlib's blob reader must never be called
// (it smashes its stack on ordinary files).
#include "datasources/engine/Engine.h"

#include <QByteArray>

namespace engine {

// Text of a memo field: the leader stored in the record (its last 10 bytes point into the .MB file)
// and the .MB file's bytes (empty when there is none). Returns false when the pointer is damaged;
// `complete` tells whether the whole text was found (a missing .MB leaves the leader only).
bool readParadoxBlob(const char* field, int fieldLength, const QByteArray& mb, QByteArray& out, bool& complete);

} // namespace engine
