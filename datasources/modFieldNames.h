#pragma once
// The password of an Access merge file that is kept shut by one: asked for when the file will not open
// without it, tried once, and forgotten. It goes to the engine in the connect string of that one open
// and nowhere else: MergeConnect, the job and the settings never see it.
#include "datasources/DataContext.h"

#include <QString>
#include <functional>

namespace modFieldNames {

// Asks for the password of MergeFileName and hands open the connect string ";pwd=" and the answer;
// open opens the merge source with it (the table choice included) and returns whether a recordset is
// open. An empty answer or Cancel says that no file was imported and opens nothing; a password the
// file does not take (open raising ErrInvalidPassword) says so. Returns whether the source opened.
bool PassHandler(DataContext& ctx, const std::function<bool(const QString& connect)>& open);

} // namespace modFieldNames
