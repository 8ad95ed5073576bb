#include "update/modUpdate.h"

#include "platform/SetupToolkit.h"
#include "platform/UserDialogs.h"
#include "update/HandOffList.h"
#include "update/SafeFile.h"
#include "update/modRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sys/stat.h>

namespace modUpdate {
namespace {

const QString kSelfRegister = QStringLiteral("$(DLLSELFREGISTER)");

// Read-only on Linux: the owner-write bit is clear (access() says nothing for root).
bool isReadOnly(const QString& path, mode_t& mode)
{
    struct stat st;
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

CopyResult ReplaceFile(const QString& source, const QString& target, unsigned mode,
                       const std::function<bool(qint64)>& writeFault)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return CopyResult::SourceError;
    QTemporaryFile out(safefile::TemporaryTemplate(target));
    if (!out.open()) return CopyResult::TargetError;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) return CopyResult::SourceError;
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n) return CopyResult::TargetError;
        written += n;
        if (writeFault && writeFault(written)) return CopyResult::TargetError;
    }
    if (!safefile::CommitReplacement(out, target, mode, QFileInfo(source).lastModified()))
        return CopyResult::TargetError;
    return CopyResult::Ok;
}

int IsSourceNewer(const QDateTime& sourceDate, const QString& sourceName, const QString& sourceFolder,
                  const QString& destName, const QString& destFolder)
{
    basCommon::VersionRecord source, dest;
    if (basCommon::ReadFileVersion(sourceFolder + sourceName, source, false) &&
        basCommon::ReadFileVersion(destFolder + destName, dest, false)) {
        const int result = basCommon::CompareVersions(source, dest);
        if (result != 1) return result;
    }
    const QFileInfo destination(destFolder + destName);
    if (!destination.exists()) return 2;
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

bool updateFilesFromList(UpdateContext& ctx, const QString& updatesFolder, const QString& installPath)
{
    const updater::clsLanguage& res = ctx.res;
    const handoff::Folders folders{installPath, basCommon::GetWindowsDir(ctx.registry),
                                   basCommon::GetFontsFolder(), basCommon::GetSystemDir(ctx.registry)};
    const QString listPath = updatesFolder + QStringLiteral("update.lst");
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

    for (const handoff::Entry& e : list.entries) {
        const QString& name = e.fileName;
        if (!handoff::IsBareFileName(name)) {
            ctx.addLine(res.refused(name, res.reasonBadName()));
            ++ctx.notInstalled;
            continue;
        }
        const QString source = updatesFolder + name;
        const QFileInfo sourceInfo(source);
        if (!sourceInfo.isFile()) continue; // installed by an earlier, partial run
        ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages1() + name + QStringLiteral("..."));
        const QDateTime sourceDate = sourceInfo.lastModified();

        const handoff::Resolved dest = handoff::ResolveDestination(e.destination, folders);
        if (!dest.ok()) {
            ctx.addLine(res.refused(name, refusalReason(res, dest.refusal)));
            ++ctx.notInstalled;
            continue;
        }
        const QString& folder = dest.folder;
        if (QDir::cleanPath(folder) == QDir::cleanPath(updatesFolder)) {
            // Installing a file over itself would end with the installed file deleted as a source.
            ctx.addLine(res.refused(name, res.reasonBadDestination()));
            ++ctx.notInstalled;
            continue;
        }
        if (!QFileInfo(folder).isDir()) {
            ++ctx.notInstalled;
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
            mode_t mode = exists ? modeOf(target, 0644) : (modeOf(source, 0644) & 0777);
            const bool selfRegister = e.mark.trimmed().toUpper() == kSelfRegister;
            ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages4());
            if (readOnly) {
                if (selfRegister) {
                    ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages9());
                    ++ctx.notInstalled;
                    continue;
                }
                const int answer = ctx.dialogs.messageBox(target + res.modUpdate_updateFilesFromList_msgbox(),
                                                          platform::Msg::YesNo | platform::Msg::Question);
                if (answer != platform::Msg::Yes) {
                    ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages6());
                    continue;
                }
                mode = oldMode | S_IWUSR;
            }
            const CopyResult copied = ReplaceFile(source, target, mode, ctx.writeFault);
            if (copied == CopyResult::SourceError) {
                modRegistry::ReportError(ctx.dialogs, 53, QStringLiteral("File not found: ") + source,
                                         QStringLiteral("2005"));
                return false;
            }
            if (copied == CopyResult::TargetError) {
                ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages9());
                ++ctx.notInstalled;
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
                    ctx.fontFolderToOpen = folder;
                    const int status = ctx.fonts.addFont(target);
                    if (status != 0)
                        ctx.dialogs.messageBox(res.modUpdate_updateFilesFromList_msgbox2() + QStringLiteral(" Win.Ini: ") +
                                               QString::number(status));
                }
            }
            ctx.addLine(res.modUpdate_updateFilesFromList_lstMessages7());
        }
        QFile::remove(source);
    }
    if (list.endedInsideEntry) {
        modRegistry::ReportError(ctx.dialogs, 62, QStringLiteral("Input past end of file"), QStringLiteral("2005"));
        return false;
    }
    return true;
}

} // namespace modUpdate
