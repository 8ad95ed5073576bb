#pragma once
// Writing a file that replaces another, so that the file is always either the old one or the whole new
// one. The new content goes to a temporary file in the same folder; every step is checked (each write
// goes straight to the system, then fsync and close) before the temporary file is renamed over the
// target. A buffered writer would report a small write as done and only find the full disk when it
// flushes at the end, after the caller was told all was well; here a full disk, a file-size limit or an
// I/O error fails the step it happens in, the target stays as it was and the temporary file goes.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace platform {

class AtomicFile {
public:
    // mode: the permissions of the new file. Without one, the new file takes those of the file it
    // replaces, or the usual ones for a new file (0666 less the umask). The temporary file has them
    // from its first byte, so a private file is never readable by others, not even half written.
    explicit AtomicFile(const QString& target, std::optional<unsigned> mode = std::nullopt);
    ~AtomicFile(); // removes the temporary file unless it was committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes the temporary file: "." + the target's name + a random suffix, hidden beside the target.
    bool open();
    // All of it, or false.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Puts the content on the disk, gives it the modification time when one is given, closes it and
    // renames it over the target.
    bool commit(const QDateTime& modified = QDateTime());

    QString target() const { return m_target; }
    // The system's reason for the step that failed, e.g. "No space left on device".
    QString errorString() const { return m_error; }

private:
    bool fail(int error);
    void discard();

    QString m_target;
    std::optional<unsigned> m_mode;
    QByteArray m_temporary; // encoded name of the temporary file while it exists
    int m_fd = -1;
    QString m_error;
};

struct FileWrite {
    bool ok = false;
    bool opened = false; // the temporary file was made; false: the folder is missing or takes no new file
    QString error;       // the system's reason when not ok
    explicit operator bool() const { return ok; }
};

// The whole new content of path in one call, through AtomicFile. A path that is a link writes the file
// it points to, and an existing file the user may not write is refused, as the toolkit's own save file
// does.
FileWrite WriteFileAtomically(const QString& path, const QByteArray& bytes, std::optional<unsigned> mode = std::nullopt);

} // namespace platform
