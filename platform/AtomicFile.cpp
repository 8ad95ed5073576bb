/*
 * Replaces files by way of a temporary neighbour. The order of calls is open, any number of
 * writes, then commit; m_fd and m_temporary record what exists so far, and a failing step goes
 * through fail, which keeps the reason and discards both. WriteFileAtomically runs the whole
 * sequence for one block of bytes.
 */
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray s(6, Qt::Uninitialized);
    // The -1 leaves out the terminating zero, so the index runs from 0 to 61.
    for (char& c : s) c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return s;
}

} // namespace

AtomicFile::AtomicFile(const QString& target, std::optional<unsigned> mode) : m_target(target), m_mode(mode) {}

AtomicFile::~AtomicFile() { discard(); }

// Can be called in any state: both members are reset, so a second call does nothing, and after a
// commit there is no name left to unlink.
void AtomicFile::discard()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty()) ::unlink(m_temporary.constData());
    m_temporary.clear();
}

bool AtomicFile::fail(int error)
{
    m_error = reason(error);
    discard();
    return false;
}

bool AtomicFile::open()
{
    discard();
    m_error.clear();
    const QFileInfo info(m_target);
    const QByteArray stem =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral("."));

    // Read, write and execute bits only: a replaced file never passes on a set-user-ID bit to a file
    // that this user now owns.
    std::optional<mode_t> mode;
    if (m_mode) {
        mode = mode_t(*m_mode & 0777);
    } else {
        struct stat st;
        if (::stat(QFile::encodeName(m_target).constData(), &st) == 0) mode = st.st_mode & 0777;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = stem + randomSuffix();
        // A new file with no mode of its own is made as any new file is, the umask deciding.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? 0600 : 0666);
        if (fd < 0) {
            // O_EXCL refuses a name that is taken, and only that case is worth another suffix.
            if (errno == EEXIST) continue;
            return fail(errno);
        }
        m_fd = fd;
        m_temporary = name;
        // The umask narrows the mode given to open but not fchmod, so the exact bits are set here,
        // before any content is written.
        if (mode && ::fchmod(fd, *mode) != 0) return fail(errno);
        return true;
    }
    return fail(EEXIST);
}

bool AtomicFile::write(const char* data, qint64 size)
{
    if (m_fd < 0) return fail(EBADF);
    while (size > 0) {
        // The system may take only part: of 10000 bytes with 4096 written, 5904 remain for the
        // next round.
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        // Without this a write that makes no progress would loop forever.
        if (n == 0) return fail(ENOSPC);
        data += n;
        size -= n;
    }
    return true;
}

bool AtomicFile::commit(const QDateTime& modified)
{
    if (m_fd < 0) return fail(EBADF);
    // The content must be on the disk before the rename, or a crash could leave the target's name
    // on incomplete data.
    if (::fsync(m_fd) != 0) return fail(errno);
    if (modified.isValid()) {
        const qint64 ms = modified.toMSecsSinceEpoch();
        // Rounds down, because the nanoseconds must not be negative: -1500 ms becomes -2 seconds
        // and 500 ms.
        const qint64 seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(ms - seconds * 1000) * 1000000}};
        ::futimens(m_fd, times); // a date the file system cannot keep is no reason to lose the content
    }
    const int fd = m_fd;
    // Reset before the close, so that discard does not close the same descriptor again if it
    // fails.
    m_fd = -1;
    if (::close(fd) != 0) return fail(errno);
    const QByteArray target = QFile::encodeName(m_target);
    if (std::rename(m_temporary.constData(), target.constData()) != 0) return fail(errno);
    m_temporary.clear();
    return true;
}

FileWrite WriteFileAtomically(const QString& path, const QByteArray& bytes, std::optional<unsigned> mode)
{
    // The file a link points to is the one replaced; the link stays.
    QFileInfo existing(path);
    for (int depth = 0; depth < 128 && existing.isSymLink(); ++depth) existing.setFile(existing.symLinkTarget());
    // The rename needs write permission on the folder only, so a read-only file has to be refused
    // here.
    if (existing.exists() && !existing.isWritable()) return {false, false, reason(EACCES)};

    AtomicFile file(existing.isSymLink() ? path : existing.filePath(), mode);
    if (!file.open()) return {false, false, file.errorString()};
    if (!file.write(bytes) || !file.commit()) return {false, true, file.errorString()};
    return {true, true, {}};
}

} // namespace platform
