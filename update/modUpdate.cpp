/*
 * Installs the files named in a hand-off list from an updates folder into the folders the list
 * gives. updateFilesFromList drives the run: it takes each entry through checks on its name,
 * source and destination, then MakeFolderInside, IsSourceNewer and, if the file is to be replaced,
 * ReplaceFile, followed by registration or font installation where they apply. The checks come
 * before anything is created, and a source is deleted only once its entry is settled. Unsettled
 * entries collect in one vector, which replaces the old list unless that was cut short inside an
 * entry. Progress and results reach the caller through UpdateContext.
 */
#include "update/modUpdate.h"

#include "platform/AtomicFile.h"
#include "platform/SetupToolkit.h"
#include "platform/UserDialogs.h"
#include "update/HandOffList.h"
#include "update/modRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <sys/stat.h>

namespace modUpdate {
namespace {

// The text compared with this is upper-cased first, so the constant must stay all upper case or no
// entry would match.
const QString kSelfRegister = QStringLiteral("$(DLLSELFREGISTER)");

// Read-only on Linux: the owner-write bit is clear (access() says nothing for root).
bool isReadOnly(const QString& path, mode_t& mode)
{
    struct stat st;
    // A path that cannot be examined counts as writable, and mode is left untouched.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    mode = st.st_mode & 07777;
    return !(st.st_mode & S_IWUSR);
}

mode_t modeOf(const QString& path, mode_t fallback)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return fallback;
    return st.st_mode & 07777;
}

QString refusalReason(const updater::clsLanguage& res, handoff::Refusal r)
{
    switch (r) {
    case handoff::Refusal::BadName: return res.reasonBadName();
    case handoff::Refusal::NoFolder: return res.reasonNoFolder();
    default: return res.reasonBadDestination();
    }
}

} // namespace

unsigned InstalledMode(const QString& source, const QString& target)
{
    // The fallback of 0 makes a missing file count as not executable. A 0644 source replacing a
    // 0755 target gives 0755, because 0755 & 0111 is not zero; a 0666 source with no target gives
    // 0644.
    const bool executable = (modeOf(source, 0) & 0111) || (modeOf(target, 0) & 0111);
    return executable ? 0755 : 0644;
}

FolderState MakeFolderInside(const QString& folder, const QStringList& allowed)
{
    // The nearest folder that exists decides where the file, or the folders made for it, would land:
    // through a link that may be outside every allowed place.
    QString probe = QDir::cleanPath(folder);
    // With only /opt/app present, /opt/app/a/b climbs two steps to /opt/app. A path that is its
    // own parent, such as /, ends the climb, so the loop cannot run forever.
    while (!QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).path();
        if (up == probe) return FolderState::Outside;
        probe = up;
    }
    const QString real = QFileInfo(probe).canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isDir()) return FolderState::Failed;
    bool inside = false;
    for (const QString& place : allowed) {
        if (place.isEmpty()) continue;
        // An allowed place that does not exist has an empty canonical path and admits nothing. The
        // added slash keeps /opt/app2 from passing as part of /opt/app.
        const QString base = QFileInfo(place).canonicalFilePath();
        if (!base.isEmpty() && (real == base || real.startsWith(base + '/'))) inside = true;
    }
    if (!inside) return FolderState::Outside;
    // Folders are made only after the inside test, so a destination refused as Outside leaves no
    // new folder behind.
    return QFileInfo(folder).isDir() || QDir().mkpath(folder) ? FolderState::Ready : FolderState::Failed;
}

CopyResult ReplaceFile(const QString& source, const QString& target, unsigned mode,
                       const std::function<bool(qint64)>& writeFault)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return CopyResult::SourceError;
    platform::AtomicFile out(target, mode);
    if (!out.open()) return CopyResult::TargetError;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        // A read error returns before commit, so a partly copied file never replaces the target.
        // The two error results are kept apart because the caller stops the whole run on
        // SourceError but skips just one entry on TargetError.
        if (n < 0) return CopyResult::SourceError;
        if (n == 0) break;
        if (!out.write(buffer.constData(), n)) return CopyResult::TargetError;
        written += n;
        // The hook gets the running total, not the chunk size: a 300 KiB file read in full chunks
        // reports 262144, then 307200.
        if (writeFault && writeFault(written)) return CopyResult::TargetError;
    }
    // Carrying the source's time over lets IsSourceNewer find equal dates if the same file is
    // delivered again.
    if (!out.commit(QFileInfo(source).lastModified())) return CopyResult::TargetError;
    return CopyResult::Ok;
}

int IsSourceNewer(const QDateTime& sourceDate, const QString& sourceName, const QString& sourceFolder,
                  const QString& destName, const QString& destFolder)
{
    basCommon::VersionRecord source, dest;
    // Versions decide only when both files yield one and the two differ. Equal versions (1) fall
    // through to the dates, so a rebuilt file with an unchanged version still installs when its
    // date is later.
    if (basCommon::ReadFileVersion(sourceFolder + sourceName, source, false) &&
        basCommon::ReadFileVersion(destFolder + destName, dest, false)) {
        const int result = basCommon::CompareVersions(source, dest);
        if (result != 1) return result;
    }
    const QFileInfo destination(destFolder + destName);
    if (!destination.exists()) return 2;
    // Dates are compared in whole seconds, so 10:00:05.1 and 10:00:05.9 count as the same and give
    // 1.
    const qint64 a = sourceDate.toSecsSinceEpoch();
    const qint64 b = destination.lastModified().toSecsSinceEpoch();
    return a > b ? 2 : a < b ? 0 : 1;
}

void RegisterFile(platform::ComponentRegistrar& registrar, std::vector<std::pair<QString, QString>>& list)
{
    for (const auto& [path, kind] : list) {
        if (kind.toUpper() != kSelfRegister) continue;
        registrar.NewAction(QStringLiteral("DllSelfRegister"), '"' + path + '"');
        if (registrar.DLLSelfRegister(path) == 0) registrar.CommitAction();
    }
    list.clear();
}

// File names are appended to updatesFolder and to the resolved folder without a separator, so both
// must already end in one. The notInstalled count is added to and not reset here, so it covers a
// single run only if the caller starts it at 0.
bool updateFilesFromList(UpdateContext& ctx, const QString& updatesFolder, const QString& installPath)
{
    const updater::clsLanguage& res = ctx.res;
    const handoff::Folders folders{installPath, basCommon::GetWindowsDir(ctx.registry),
                                   basCommon::GetFontsFolder(), basCommon::GetSystemDir(ctx.registry)};
    const QString listPath = updatesFolder + handoff::kListName;
    // A missing list gives only a message line, while a list that exists but cannot be opened gets
    // an error box.
    if (!QFileInfo::exists(listPath)) {
        ctx.addToMessageList(res.modUpdate_updateFilesFromList_AddToMessageList1() + listPath +
                             res.modUpdate_updateFilesFromList_AddToMessageList2());
        return false;
    }
    const handoff::ReadResult list = handoff::ReadList(listPath);
    if (!list.opened) {
        modRegistry::ReportError(ctx.dialogs, 75, QStringLiteral("Path/File access error: ") + listPath,
                                 QStringLiteral("2005"));
        return false;
    }
    // A list cut short is reported as the original's reader reported reading past its end.
    auto damagedList = [&ctx] {
        modRegistry::ReportError(ctx.dialogs, 62, QStringLiteral("Input past end of file"), QStringLiteral("2005"));
        return false;
    };
    // An empty list, or one whose first line is an entry, is what is left of a list that was not
    // written whole: nothing in it can be trusted, so nothing is installed.
    if (!list.hasHeader) return damagedList();

    // Two rows for one name would install one body in both places' stead: neither is installed.
    QMap<QString, int> rowsPerName;
    // Case is folded, so "Tool.dll" and "TOOL.DLL" share one key with a count of 2, and the loop
    // below refuses both.
    for (const handoff::Entry& e : list.entries) ++rowsPerName[e.fileName.toCaseFolded()];

    // The list keeps the entries still to be installed, so a listed file that is missing from the
    // updates folder was never delivered, and a run after a partial one does not take the files it
    // installed before for missing ones.
    std::vector<handoff::Entry> remaining;
    auto keepRemaining = [&] {
        // A list cut inside an entry stays as it is on disk, since remaining can hold only entries
        // that were read.
        if (!list.endedInsideEntry) handoff::WriteList(listPath, remaining);
    };
    auto notInstalled = [&](const handoff::Entry& e, const QString& line) {
        if (!line.isEmpty()) ctx.addLine(line);
        ++ctx.notInstalled;
        remaining.push_back(e);
    };
    // The folder from GetWindowsDir is passed to the resolver but is not allowed here in its own
    // right; a destination must lie under one of these three.
    const QStringList allowedFolders = {folders.appPath, folders.system, folders.fonts};

    for (const handoff::Entry& e : list.entries) {
        const QString& name = e.fileName;
        // This test comes first because the name is joined to folder paths further down.
        if (!handoff::IsBareFileName(name)) {
            notInstalled(e, res.refused(name, res.reasonBadName()));
            continue;
        }
        if (rowsPerName.value(name.toCaseFolded()) > 1) {
            notInstalled(e, res.refused(name, res.reasonListedTwice()));
            continue;
        }
        const QString source = updatesFolder + name;
        const QFileInfo sourceInfo(source);
        if (!sourceInfo.isFile()) {
            notInstalled(e, res.notDelivered(name));
            continue;
        }
        ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages1() + name + QStringLiteral("..."));
        const QDateTime sourceDate = sourceInfo.lastModified();

        const handoff::Resolved dest = handoff::ResolveDestination(e.destination, folders);
        if (!dest.ok()) {
            notInstalled(e, res.refused(name, refusalReason(res, dest.refusal)));
            continue;
        }
        const QString& folder = dest.folder;
        // Both sides are cleaned so that a trailing slash or a "." part does not hide that they
        // are the same folder.
        if (QDir::cleanPath(folder) == QDir::cleanPath(updatesFolder)) {
            // Installing a file over itself would end with the installed file deleted as a source.
            notInstalled(e, res.refused(name, res.reasonBadDestination()));
            continue;
        }
        const FolderState state = MakeFolderInside(folder, allowedFolders);
        if (state != FolderState::Ready) {
            notInstalled(e, res.refused(name, state == FolderState::Outside ? res.reasonFolderOutside(folder)
                                                                            : res.reasonFolderNotMade(folder)));
            continue;
        }
        ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages2() + folder);

        const int newer = IsSourceNewer(sourceDate, name, updatesFolder, name, folder);
        if (newer == 0) {
            ctx.addLine(QStringLiteral("Existing file is up to date"));
        } else if (newer == 1) {
            ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages8());
        } else {
            const QString target = folder + name;
            const bool exists = QFileInfo::exists(target);
            mode_t oldMode = 0;
            const bool readOnly = exists && isReadOnly(target, oldMode);
            const bool selfRegister = e.mark.trimmed().toUpper() == kSelfRegister;
            ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages4());
            // The copy is renamed over the target, which needs write permission on the folder and
            // not on the old file, so a read-only mark is respected only through this branch.
            // Self-registering files are refused without a question; for others the user decides.
            if (readOnly) {
                if (selfRegister) {
                    notInstalled(e, res.modUpdate_updateFilesFromList_lstMessages9());
                    continue;
                }
                const int answer = ctx.dialogs.messageBox(target + res.modUpdate_updateFilesFromList_msgbox(),
                                                          platform::Msg::YesNo | platform::Msg::Question);
                if (answer != platform::Msg::Yes) {
                    ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages6());
                    // A declined file stays on the list for a later run but is not added to
                    // notInstalled.
                    remaining.push_back(e);
                    continue;
                }
            }
            // The mode is worked out before the copy, while the old target is still there to show
            // whether it was executable.
            const CopyResult copied = ReplaceFile(source, target, InstalledMode(source, target), ctx.writeFault);
            if (copied == CopyResult::SourceError) {
                modRegistry::ReportError(ctx.dialogs, 53, QStringLiteral("File not found: ") + source,
                                         QStringLiteral("2005"));
                remaining.push_back(e);
                // The entries not yet reached must be kept too, or rewriting the list would drop
                // them. If the third of five fails, the third to fifth join whatever was kept
                // earlier. Stepping on from &e works because e refers to an element of the
                // contiguous entries.
                for (auto it = &e + 1; it != list.entries.data() + list.entries.size(); ++it) remaining.push_back(*it);
                keepRemaining();
                return false;
            }
            if (copied == CopyResult::TargetError) {
                notInstalled(e, res.modUpdate_updateFilesFromList_lstMessages9());
                continue;
            }
            if (selfRegister) {
                ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages5());
                std::vector<std::pair<QString, QString>> registration{{target, kSelfRegister}};
                RegisterFile(ctx.registrar, registration);
            } else {
                const QString kind = name.right(3).toUpper();
                if (kind == QLatin1String("FON")) {
                    ctx.fonts.addFont(target);
                } else if (kind == QLatin1String("TTF")) {
                    // Each TrueType font overwrites this, so the last one decides. It is set
                    // before addFont, whose nonzero status is shown to the user but does not undo
                    // the copy.
                    ctx.fontFolderToOpen = folder;
                    const int status = ctx.fonts.addFont(target);
                    if (status != 0)
                        ctx.dialogs.messageBox(res.modUpdate_updateFilesFromList_msgbox2() + QStringLiteral(" Win.Ini: ") +
                                               QString::number(status));
                }
            }
            ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages7());
        }
        // Files just installed and files found the same or older both arrive here. Every path that
        // keeps an entry has left this pass earlier, so a kept entry still has its source.
        QFile::remove(source);
    }
    // The entries read before the cut have been processed by now; the damage is reported last and
    // turns the result into false.
    if (list.endedInsideEntry) return damagedList();
    keepRemaining();
    return true;
}

} // namespace modUpdate
