#pragma once
// A real write that fails for want of room, for the tests of the programs' writers. Two ways:
// - Tmpfs: as root (as in CI), a 256 KB tmpfs is mounted on a scratch folder for the test; run() fills it
//   to leave the room asked for, runs the writer in this process, and empties it again. The writer meets
//   "No space left on device", as on a full disk.
// - FileSizeLimit: run() forks; the child runs the writer with RLIMIT_FSIZE set to the room and SIGXFSZ
//   ignored, so every write past that size fails ("File too large"), and hands the writer's answer back.
// Each writer test runs under every way this process can use; the writer returns a short text saying what
// it did (its result, its messages), which the test checks together with the files it left.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class FullDisk {
public:
    enum class Way { Tmpfs, FileSizeLimit };

    // Every way this process can use, each ready: the tmpfs only as root, the file-size limit wherever the
    // scratch folder can be made. why says what was left out and why; the caller skips when none is ready.
    static std::vector<std::unique_ptr<FullDisk>> all(QString* why)
    {
        std::vector<std::unique_ptr<FullDisk>> out;
        QStringList missing;
        if (::geteuid() != 0) missing << QStringLiteral("full tmpfs: not root, so no tmpfs can be mounted");
        for (Way way : {Way::Tmpfs, Way::FileSizeLimit}) {
            if (way == Way::Tmpfs && ::geteuid() != 0) continue;
            auto disk = std::make_unique<FullDisk>(way);
            if (disk->ready())
                out.push_back(std::move(disk));
            else
                missing << QString::fromLatin1(disk->name()) + QStringLiteral(": ") + disk->why();
        }
        if (why) *why = missing.join(QStringLiteral("; "));
        if (!missing.isEmpty() && !out.empty()) qInfo("writer test runs without %s", qPrintable(missing.join("; ")));
        return out;
    }
    const char* name() const { return m_way == Way::Tmpfs ? "full tmpfs" : "file-size limit"; }
    // What the system says to the write that does not fit.
    QString reason() const { return QString::fromLocal8Bit(std::strerror(m_way == Way::Tmpfs ? ENOSPC : EFBIG)); }

    explicit FullDisk(Way way) : m_way(way)
    {
        if (!m_dir.isValid()) {
            m_why = QStringLiteral("no scratch folder");
            return;
        }
        m_folder = m_dir.filePath(QStringLiteral("disk"));
        QDir().mkpath(m_folder);
        if (way == Way::Tmpfs) {
            const QByteArray at = QFile::encodeName(m_folder);
            if (::mount("tmpfs", at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0777") != 0) {
                m_why = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
                return;
            }
            m_mounted = true;
        }
        m_ready = true;
    }
    ~FullDisk()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool ready() const { return m_ready; }
    QString why() const { return m_why; }
    // Where the files under test go (the tmpfs, when mounted).
    QString folder() const { return m_folder; }
    QString path(const QString& name) const { return m_folder + '/' + name; }

    // Runs writer with no more than room bytes to spare (a multiple of 4096 on the tmpfs) and returns its
    // answer, or a text starting with "<" when the disk could not be filled or the child failed.
    QString run(qint64 room, const std::function<QString()>& writer)
    {
        if (!m_ready) return QStringLiteral("<not ready: ") + m_why + '>';
        return m_way == Way::Tmpfs ? runOnTmpfs(room, writer) : runLimited(room, writer);
    }

private:
    QString runOnTmpfs(qint64 room, const std::function<QString()>& writer)
    {
        const QByteArray filler = QFile::encodeName(path(QStringLiteral(".filler")));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return QStringLiteral("<cannot make the filler>");
        const QByteArray chunk(4096, 'F');
        qint64 size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (n <= 0) break;
            size += n;
        }
        const bool full = errno == ENOSPC;
        const bool left = ::ftruncate(fd, size > room ? size - room : 0) == 0;
        ::close(fd);
        if (!full || !left || size <= room) {
            ::unlink(filler.constData());
            return QStringLiteral("<cannot fill the tmpfs>");
        }
        const QString answer = writer();
        ::unlink(filler.constData());
        return answer;
    }

    QString runLimited(qint64 room, const std::function<QString()>& writer)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return QStringLiteral("<no pipe>");
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return QStringLiteral("<cannot fork>");
        }
        if (child == 0) {
            ::close(fds[0]);
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(room);
            QByteArray answer;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                answer = "<cannot set the file-size limit>";
            } else {
                try {
                    answer = writer().toUtf8();
                } catch (...) {
                    answer = "<the writer threw>";
                }
            }
            for (qsizetype done = 0; done < answer.size();) {
                const ssize_t n = ::write(fds[1], answer.constData() + done, size_t(answer.size() - done));
                if (n <= 0) break;
                done += n;
            }
            ::_exit(0); // nothing of the test program's own shutdown runs in the child
        }
        ::close(fds[1]);
        QByteArray answer;
        bool timedOut = false;
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, 60000);
            if (ready == 0) {
                timedOut = true;
                break;
            }
            if (ready < 0) {
                if (errno == EINTR) continue;
                break;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            answer.append(buffer, n);
        }
        ::close(fds[0]);
        if (timedOut) ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (timedOut) return QStringLiteral("<the child did not finish within a minute>");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return QStringLiteral("<the child failed>");
        return QString::fromUtf8(answer);
    }

    Way m_way;
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_why;
    bool m_ready = false;
    bool m_mounted = false;
};

} // namespace testsupport
