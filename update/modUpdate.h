#pragma once
// Installing the files of the hand-off list from the updates folder. Every name and destination in the
// list is confined (see HandOffList.h); a target is replaced through a temporary file renamed over it,
// so a failed copy leaves the installed file as it was; and the caller learns how many entries were not
// installed, so a partial install is never reported as complete.
#include "update/basCommon.h"
#include "update/clsLanguage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace platform {
class ComponentRegistrar;
class FontInstaller;
class Registry;
class UserDialogs;
} // namespace platform

namespace modUpdate {

struct UpdateContext {
    platform::Registry& registry;
    platform::UserDialogs& dialogs;
    platform::FontInstaller& fonts;
    platform::ComponentRegistrar& registrar;
    const updater::clsLanguage& res;
    std::function<void(const QString&)> addLine;          // a progress line, added without selecting it
    std::function<void(const QString&)> addToMessageList; // a line added and selected

    // Results of the call.
    QString fontFolderToOpen; // the folder of the last TrueType font installed
    int notInstalled = 0;     // entries refused, never delivered, without a usable folder, or whose copy failed

    // Test seam: called after each chunk written to a target's temporary file with the bytes so far;
    // returning true fails the write there.
    std::function<bool(qint64)> writeFault;
};

// True when the whole list was read; false when it is missing or an error stopped it (reported with
// "2005"). Entries that were not installed are counted in context.notInstalled.
bool updateFilesFromList(UpdateContext& context, const QString& updatesFolder, const QString& installPath);

// 2 = install (newer, or nothing to compare with), 1 = same, 0 = the installed file is newer.
int IsSourceNewer(const QDateTime& sourceDate, const QString& sourceName, const QString& sourceFolder,
                  const QString& destName, const QString& destFolder);

// (path, kind) pairs; registers each "$(DLLSELFREGISTER)" entry, then empties the list.
void RegisterFile(platform::ComponentRegistrar& registrar, std::vector<std::pair<QString, QString>>& list);

// 0755 when the new file or the one it replaces is executable, else 0644: never writable by others, never
// setuid, whatever mode the package gave it.
unsigned InstalledMode(const QString& source, const QString& target);

// Ready when the folder lies (links resolved) inside one of the allowed folders and exists or was made.
enum class FolderState { Ready, Outside, Failed };
FolderState MakeFolderInside(const QString& folder, const QStringList& allowed);

enum class CopyResult { Ok, SourceError, TargetError };
// Copies source to target through a temporary file in the target's folder renamed over it; the new file
// gets the given mode and the source's modification time.
CopyResult ReplaceFile(const QString& source, const QString& target, unsigned mode,
                       const std::function<bool(qint64)>& writeFault = {});

} // namespace modUpdate
