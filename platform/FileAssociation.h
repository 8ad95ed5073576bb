#pragma once
// The desktop side of the job-file association: a MIME type for "*.mvl" and a .desktop entry that opens
// such files with the program, written into the user's data folder.
#include <QString>

namespace platform {

class FileAssociation {
public:
    // dataHome empty: $XDG_DATA_HOME or ~/.local/share. Returns false when a file could not be written.
    static bool writeDesktopEntries(const QString& programPath, const QString& description,
                                    const QString& iconPath, const QString& dataHome = {});
    static QString mimeType() { return QStringLiteral("application/x-morvelant-job"); }
};

} // namespace platform
