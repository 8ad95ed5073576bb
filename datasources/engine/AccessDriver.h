#pragma once
// Access driver: Jet 3 (Access 97) and Jet 4 (Access 2000-2003) .mdb files through libmdb.
// Every table of the catalogue is reported, the system tables ("MSys...") included, as the engine's
// table list shows them; the merge-source dialog hides those itself.
#include "datasources/engine/Engine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace engine {

// Checks the file header before libmdb sees the file; raises DbError naming the file when it is not a
// Jet database or is cut short. Gives back the first bytes of the header page, the password's included.
QByteArray checkAccessHeader(const QString& path);

// The database password a Jet 3 or Jet 4 file keeps in its header page, given the file's first bytes.
// Nothing when the file has none, and also when the bytes are no Jet 3 or Jet 4 header or stop before
// the password: libmdb reads the data pages whatever the password, so only this check keeps them shut.
std::optional<QString> jetHeaderPassword(QByteArrayView header);

// The same read from the file; nothing when it cannot be read.
std::optional<QString> accessFilePassword(const QString& path);

} // namespace engine
