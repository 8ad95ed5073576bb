/*
 * Has the desktop entries written into a temporary folder that stands for the user's data folder,
 * then reads the resulting files back as text. One test looks at the type description and the
 * launcher, one at the quoting of the program path, and one at the caches built from both. Each
 * call gets a fresh folder, so nothing read back can come from an earlier call or from the real
 * desktop.
 */
#include "platform/FileAssociation.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that can't be opened reads as an empty string, so a missing entry shows up as a failed
// text comparison in the caller.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Gives the first Exec line without its line end, or an empty string if there is none.
QString execLine(const QString& desktopFile)
{
    for (const QString& line : readText(desktopFile).split('\n'))
        if (line.startsWith("Exec=")) return line;
    return {};
}

} // namespace

TEST(FileAssociation, MimeTypeAndDesktopEntryOpenJobFilesWithTheProgram)
{
    QTemporaryDir home;
    ASSERT_TRUE(platform::FileAssociation::writeDesktopEntries("/opt/morvelant/morvelant", "Morvelant Job File",
                                                               "/opt/morvelant/Morvelant.ico", home.path()));
    const QString mime = readText(home.filePath("mime/packages/morvelant-job.xml"));
    EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-morvelant-job\">")) << mime.toStdString();
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.mvl\"/>")) << mime.toStdString();
    EXPECT_TRUE(mime.contains("<comment>Morvelant Job File</comment>")) << mime.toStdString();
    const QString desktop = readText(home.filePath("applications/morvelant.desktop"));
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
    // The line breaks on both sides pin the whole line, so a longer key or an extra type would not
    // match.
    EXPECT_TRUE(desktop.contains("\nMimeType=application/x-morvelant-job;\n")) << desktop.toStdString();
    EXPECT_TRUE(desktop.contains("\nIcon=/opt/morvelant/Morvelant.ico\n")) << desktop.toStdString();
}

// The Exec line is read in two steps: the file's string escapes, then the Exec quoting; a program folder
// with any of the characters either step treats specially must survive both.
TEST(FileAssociation, ExecLineQuotesTheProgramPathForBothReadingSteps)
{
    // Raw strings show the bytes as they stand in the file. A quote in the path becomes \" by the
    // Exec quoting, then \\" by the string escapes; a backslash doubles twice, giving four. A
    // percent sign is doubled because a single one starts a field code such as %f.
    const std::pair<QString, QString> rows[] = {
        {"/opt/morvelant/morvelant", R"(Exec="/opt/morvelant/morvelant" %f)"},
        {"/home/ann/My Programs/morvelant", R"(Exec="/home/ann/My Programs/morvelant" %f)"},
        {"/opt/50%/morvelant", R"(Exec="/opt/50%%/morvelant" %f)"},
        {R"(/opt/a"b$c`d/morvelant)", R"(Exec="/opt/a\\"b\\$c\\`d/morvelant" %f)"},
        {R"(/opt/a\b/morvelant)", R"(Exec="/opt/a\\\\b/morvelant" %f)"},
    };
    for (const auto& [program, exec] : rows) {
        QTemporaryDir home;
        ASSERT_TRUE(platform::FileAssociation::writeDesktopEntries(program, "Morvelant Job File", "", home.path()));
        EXPECT_EQ(execLine(home.filePath("applications/morvelant.desktop")), exec) << program.toStdString();
    }
}

// The desktop finds job files and the program through its caches, which the entries are refreshed into.
TEST(FileAssociation, TheDesktopsCachesNameTheJobTypeAndTheProgram)
{
    // Either tool missing skips the whole test, since each builds one of the two caches read
    // below.
    for (const char* tool : {"update-mime-database", "update-desktop-database"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "SKIPPED: " << tool << " is not installed (scripts/packages.txt installs it)";
    QTemporaryDir home;
    ASSERT_TRUE(platform::FileAssociation::writeDesktopEntries("/opt/morvelant/morvelant", "Morvelant Job File", "",
                                                               home.path()));
    // The caches are read as soon as the call returns, so the refresh must have finished by then.
    EXPECT_TRUE(readText(home.filePath("mime/globs2")).contains("application/x-morvelant-job:*.mvl"));
    EXPECT_TRUE(readText(home.filePath("applications/mimeinfo.cache"))
                    .contains("application/x-morvelant-job=morvelant.desktop;"));
}
