#include "update/cUnzip.h"

#include "platform/AtomicFile.h"
#include "update/HandOffList.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <zip.h>

namespace mUnzip {
namespace {

qint64 g_writeFaultAfter = -1;

QString baseName(const QString& member)
{
    const qsizetype cut = std::max(member.lastIndexOf('/'), member.lastIndexOf('\\'));
    return member.mid(cut + 1);
}

enum class MemberKind { Regular, Other };

// What a member is, from the attributes its archiver recorded. Only Unix archivers record a file type
// (the upper half of the external attributes): a mode without type bits (Python's writestr() stores a
// bare 0600) is a plain file as much as S_IFREG is. Every other archiver records MS-DOS attributes,
// where only the folder bit says "not a file". executable: a Unix mode with an execute bit.
MemberKind memberKind(zip_t* za, zip_uint64_t index, bool& executable)
{
    executable = false;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return MemberKind::Regular;
    constexpr zip_uint32_t kDosFolder = 0x10;
    if (opsys == ZIP_OPSYS_UNIX) {
        const mode_t mode = mode_t(attributes >> 16);
        if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) return MemberKind::Other;
        if ((mode & S_IFMT) == 0 && (attributes & kDosFolder)) return MemberKind::Other;
        executable = (mode & 0111) != 0;
        return MemberKind::Regular;
    }
    return (attributes & kDosFolder) ? MemberKind::Other : MemberKind::Regular;
}

struct Closer {
    zip_t* za;
    ~Closer()
    {
        if (za) zip_discard(za);
    }
};

} // namespace

void SetWriteFaultAfter(qint64 bytes) { g_writeFaultAfter = bytes; }

qint32 VBUnzip(updater::cUnzip* owner, const Options& options, int includeCount, const QStringList& includeNames,
               int excludeCount, const QStringList& excludeNames)
{
    int error = 0;
    const QByteArray zipName = QFile::encodeName(options.zipFile);
    zip_t* za = zip_open(zipName.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za) return BadArchive;
    Closer closer{za};
    const QString folder = options.extractDir.isEmpty() ? QDir::currentPath() : options.extractDir;
    if (!options.testOnly && !QFileInfo(folder).isDir()) return WriteError;

    const QStringList include = includeNames.mid(0, includeCount);
    const QStringList exclude = excludeNames.mid(0, excludeCount);
    bool passwordRefused = false;
    qint32 result = Ok;
    QStringList done; // names written by this call
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            result = BadArchive;
            break;
        }
        const QString member = QString::fromUtf8(st.name);
        if (member.endsWith('/') || member.endsWith('\\')) continue; // a folder
        bool executable = false;
        if (memberKind(za, zip_uint64_t(i), executable) != MemberKind::Regular) continue; // links, devices, folders
        QString name = baseName(member);
        if (options.spaceToUnderscore) name.replace(' ', '_');
        if (!handoff::IsBareFileName(name)) continue;
        if (!include.isEmpty() && !include.contains(name)) continue;
        if (exclude.contains(name)) continue;

        bool cancel = false;
        if (owner) emit owner->Cancel(name, cancel);
        if (cancel) return Aborted;

        const QString target = QDir(folder).filePath(name);
        const QFileInfo existing(target);
        // Members land flat, so two of them, or a member and a file delivered on its own, can share a name:
        // the last would silently win.
        if (name.compare(handoff::kListName, Qt::CaseInsensitive) == 0 || done.contains(name) ||
            (options.protectedNames.contains(name) && existing.exists())) {
            if (options.refusals) options.refusals->push_back({member, name});
            if (result == Ok) result = Refused;
            continue;
        }
        if (!options.testOnly && existing.exists()) {
            if (!existing.isFile()) continue; // never replace a folder or a link by a member
            if (options.extractOnlyNewer && (st.valid & ZIP_STAT_MTIME) &&
                existing.lastModified() >= QDateTime::fromSecsSinceEpoch(st.mtime))
                continue;
            if (!options.overwrite) {
                int response = 100;
                if (owner && options.promptToOverwrite) emit owner->OverwritePrompt(name, response);
                if (response != 102) continue;
            }
        }

        zip_file_t* zf = nullptr;
        const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        if (encrypted) {
            if (passwordRefused) continue;
            QString password;
            bool refused = false;
            if (owner) emit owner->PasswordRequest(password, refused);
            password = password.trimmed();
            if (refused || password.isEmpty()) {
                passwordRefused = true; // no second request in this call
                continue;
            }
            zf = zip_fopen_index_encrypted(za, zip_uint64_t(i), 0, password.left(254).toLocal8Bit().constData());
            if (!zf) continue; // a wrong password skips the member
        } else {
            zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        }
        if (!zf) {
            result = BadArchive;
            break;
        }
        if (owner) emit owner->Progress(1, QStringLiteral("  inflating: ") + name);

        // Whatever the archive asked for, nothing it unpacks is writable by others or setuid.
        platform::AtomicFile out(target, executable ? 0755 : 0644);
        if (!options.testOnly && !out.open()) {
            zip_fclose(zf);
            result = WriteError;
            break;
        }
        char buffer[65536];
        qint64 written = 0;
        bool failed = false;
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buffer, sizeof buffer);
            if (n < 0) {
                failed = true;
                result = BadArchive;
                break;
            }
            if (n == 0) break;
            if (options.testOnly) continue;
            if ((g_writeFaultAfter >= 0 && written + n > g_writeFaultAfter) || !out.write(buffer, n)) {
                failed = true;
                result = WriteError;
                break;
            }
            written += n;
        }
        zip_fclose(zf);
        if (failed) break;
        if (options.testOnly) continue;
        const QDateTime stored = (st.valid & ZIP_STAT_MTIME) ? QDateTime::fromSecsSinceEpoch(st.mtime) : QDateTime();
        if (!out.commit(stored)) {
            result = WriteError;
            break;
        }
        done << name;
    }
    return result;
}

} // namespace mUnzip

namespace updater {

bool cUnzip::Unzip()
{
    if (ZipFile.isEmpty()) return true;
    mUnzip::Options options;
    options.extractOnlyNewer = ExtractOnlyNewer;
    options.spaceToUnderscore = SpaceToUnderScore;
    options.promptToOverwrite = PromptToOverwrite;
    options.testOnly = TestZip;
    options.overwrite = OverwriteExisting;
    options.zipFile = ZipFile;
    options.extractDir = UnzipFolder;
    options.protectedNames = ProtectedNames;
    Refusals.clear();
    options.refusals = &Refusals;
    return mUnzip::VBUnzip(this, options, 0, {}, 0, {}) == mUnzip::Ok;
}

} // namespace updater
