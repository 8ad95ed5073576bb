#pragma once
// Registers the job-file type: the classic class-root entries (extension, type, open command, icon) and,
// for the Linux desktop, a MIME type and a .desktop entry so that a double-click opens the job.
#include "platform/Registry.h"

#include <QString>

// Status codes of PutRegValue: 0 means nothing was written.
int PutRegValue(platform::Registry& reg, platform::RegRoot root, const QString& key, const QString& name,
                int type, const QString& value);
bool CreateRegKey(platform::Registry& reg, const QString& subKey, platform::RegRoot root);
bool SetRegValueUnder(platform::Registry& reg, const QString& subKey, const QString& name, const QString& value,
                      int type);
// Writes the four class-root entries in the classic order; true when every write succeeded.
bool CreateFileAssociation(platform::Registry& reg, const QString& typeName, const QString& extension,
                           const QString& description, const QString& programPath);
