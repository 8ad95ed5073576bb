#pragma once
// Where the program lives and what version it is. The program folder is the folder of the running
// executable ($MORVELANT_PROGRAM_DIR overrides it, for tests and for running from a build tree).
#include <QString>

namespace platform {

struct AppVersion {
    int Major = MORVELANT_VERSION_MAJOR;
    int Minor = MORVELANT_VERSION_MINOR;
    int Revision = MORVELANT_VERSION_REVISION;
};

class AppInfo {
public:
    static QString programFolder();     // no trailing separator
    static QString programFilePath();   // the executable itself (no ".exe" on Linux)
    static QString programFileName();   // file name of the executable, e.g. "morvelant"
    static QString programBaseName();   // file name without extension
    static AppVersion version() { return {}; }
    // A folder the program may write its scratch files into: the program folder when it is writable,
    // else the per-user data folder ($XDG_DATA_HOME/Quorvane/Morvelant), created on demand.
    static QString dataFolder();
    static bool isWritableFolder(const QString& folder);
};

} // namespace platform
