/*
 * Writes two text files into the user's data folder, an XML package that ties the file pattern to
 * a MIME type and a .desktop entry that claims that type, then runs the desktop's update tools on
 * the folders. Both texts take the type from mimeType(), so they cannot drift apart. The tools run
 * only once both files are written.
 */
#include "platform/FileAssociation.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace platform {
namespace {

bool writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return bool(WriteFileAtomically(path, text.toUtf8()));
}

void refresh(const QString& tool, const QString& folder)
{
    // A desktop without the tool is not an error: the step is skipped and the caller is not told.
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) return;
    QProcess p;
    p.start(exe, {folder});
    // Holds the caller for about 5 seconds at most; a tool still running then is killed when p is
    // destroyed.
    p.waitForFinished(5000);
}

// The program as the first word of an Exec line: quoted for the Exec rules ("%" doubled; backslash, quote,
// backquote and dollar escaped), then every backslash doubled once more, because the file's own string
// escapes are undone before the Exec rules are applied.
QString desktopQuote(QString s)
{
    s.replace('%', "%%");
    // The backslash goes first, or it would double the ones that the later replacements add.
    s.replace('\\', "\\\\").replace('"', "\\\"").replace('`', "\\`").replace('$', "\\$");
    QString quoted = '"' + s + '"';
    quoted.replace('\\', "\\\\");
    return quoted;
}

} // namespace

bool FileAssociation::writeDesktopEntries(const QString& programPath, const QString& description,
                                          const QString& iconPath, const QString& dataHome)
{
    QString home = dataHome;
    if (home.isEmpty()) home = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (home.isEmpty()) home = QDir::homePath() + "/.local/share";

    const QString mime = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"%1\">\n"
        "    <comment>%2</comment>\n"
        "    <glob pattern=\"*.mvl\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n").arg(mimeType(), description.toHtmlEscaped());
    // "%f" is no place marker for arg(), so it reaches the entry as it stands. All values go in by
    // one call, so a "%1" inside the description is not filled in again.
    const QString desktop = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Morvelant\n"
        "Comment=%1\n"
        "Exec=%2 %f\n"
        "Icon=%3\n"
        "MimeType=%4;\n"
        "Terminal=false\n"
        "Categories=Office;\n").arg(description, desktopQuote(programPath), iconPath, mimeType());

    // When the XML cannot be written, the entry is not tried.
    const bool ok = writeText(home + "/mime/packages/morvelant-job.xml", mime) &&
                    writeText(home + "/applications/morvelant.desktop", desktop);
    if (ok) {
        refresh("update-mime-database", home + "/mime");
        refresh("update-desktop-database", home + "/applications");
    }
    return ok;
}

} // namespace platform
