/*
 * Tests the list of files that is handed to the installer: its reader, its writer, and the rules
 * for where an entry may go. Reader and writer share one format, a marker line followed by entries
 * of three fields, and are checked against fixed bytes as well as against each other. The later
 * tests cover what protects an installation: an old list survives a failed write, a list that lost
 * its start is recognised, and destinations and file names cannot lead out of the known folders.
 */
#include "foundation/VbCompat.h"
#include "update/HandOffList.h"

#include "FullDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace handoff;

TEST(HandOffList, FieldGrammar)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<Entry> entries;
        // True when the file stops after one or two fields of an entry. That entry is dropped,
        // while those before it are still returned.
        bool endedInside;
    };
    // Fields end at a comma or a line end, and three make an entry wherever the lines break, so
    // a.txt alone on a line takes its other two fields from the next. A comma at the end of a line
    // therefore matters: it supplies the empty third field. Blanks before a field are skipped, but
    // those inside quotes are kept.
    const Case cases[] = {
        {"written form", "test\r\na.dll, $(AppPath), \r\nb.ttf, $(Font), $(DLLSELFREGISTER)\r\n",
         {{"a.dll", "$(AppPath)", ""}, {"b.ttf", "$(Font)", "$(DLLSELFREGISTER)"}}, false},
        {"quoted comma and blanks", "test\r\n\"a, b.txt\",   \" $(AppPath)\\x \" , m\r\n",
         {{"a, b.txt", " $(AppPath)\\x ", "m"}}, false},
        {"LF only, no final line end", "test\na.txt,$(AppPath),\nb.txt,$(AppPath),x",
         {{"a.txt", "$(AppPath)", ""}, {"b.txt", "$(AppPath)", "x"}}, false},
        {"short line completed by the next", "test\r\na.txt\r\n$(AppPath), r\r\n", {{"a.txt", "$(AppPath)", "r"}}, false},
        {"ends inside an entry", "test\r\na.txt, $(AppPath), \r\nb.txt, $(AppPath)\r\n",
         {{"a.txt", "$(AppPath)", ""}}, true},
        {"only the first line", "test\r\n", {}, false},
        {"Windows-1252", QByteArray("test\r\ncaf\xe9.txt, $(AppPath), \r\n"),
         {{QString::fromUtf8("café.txt"), "$(AppPath)", ""}}, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(testsupport::writeAll(dir.filePath("update.lst"), c.bytes));
        const ReadResult r = ReadList(dir.filePath("update.lst"));
        EXPECT_TRUE(r.opened) << c.name;
        EXPECT_EQ(r.entries, c.entries) << c.name;
        EXPECT_EQ(r.endedInsideEntry, c.endedInside) << c.name;
    }
    EXPECT_FALSE(ReadList("/nonexistent/update.lst").opened);
}

TEST(HandOffList, WriterRoundTripsThroughTheReader)
{
    QTemporaryDir dir;
    // Chosen to need the quotes: a comma within a field, a blank at its start and one at its end
    // would be lost or misread without them.
    const std::vector<Entry> entries = {
        {"plain.dll", "$(AppPath)", ""},
        {"a, b.txt", "$(AppPath)\\sub, x", "$(DLLSELFREGISTER)"},
        {" lead.txt", "$(WinSysPath) ", ""},
        {QString::fromUtf8("café.txt"), "$(Font)", ""},
    };
    const QString path = dir.filePath("update.lst");
    ASSERT_TRUE(WriteList(path, entries));
    const QByteArray bytes = testsupport::readAll(path);
    EXPECT_TRUE(bytes.startsWith("test\r\nplain.dll, $(AppPath), \r\n\"a, b.txt\", \"$(AppPath)\\sub, x\", "))
        << bytes.constData();
    // One byte for the é, as the list is written in Windows-1252 and not in UTF-8.
    EXPECT_TRUE(bytes.contains("caf\xe9.txt"));
    const ReadResult r = ReadList(path);
    EXPECT_EQ(r.entries, entries);
    // What the field syntax cannot carry is refused, and the old list stays.
    EXPECT_FALSE(WriteList(path, {{"a\"b", "$(AppPath)", ""}}));
    // These characters have no byte in Windows-1252.
    EXPECT_FALSE(WriteList(path, {{QString::fromUtf8("日本.txt"), "$(AppPath)", ""}}));
    EXPECT_EQ(testsupport::readAll(path), bytes);
}

// The list Ardentil writes when the updates folder has just filled up: not written, said so, and a list
// that was there stays whole.
TEST(HandOffList, AFullDiskKeepsTheOldListAndSaysWhy)
{
    QString why;
    const auto disks = testsupport::FullDisk::all(&why);
    if (disks.empty()) GTEST_SKIP() << "SKIPPED: no way to fill a disk here: " << why.toStdString();
    std::vector<Entry> many;
    // 200 lines of 29 to 31 bytes make about 6 KB, more than the 4096 given to run below, so the
    // write can't be completed.
    for (int i = 0; i < 200; ++i) many.push_back({QString("file%1.dll").arg(i), "$(AppPath)\\bin", ""});
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk->name());
        const QString path = disk->path("update.lst");
        // Must be written before run, while the disk still has room.
        ASSERT_TRUE(WriteList(path, {{"old.dll", "$(AppPath)", ""}}));
        const QByteArray old = testsupport::readAll(path);
        const QString answer = disk->run(4096, [&] {
            QString error;
            return WriteList(path, many, &error) ? QString("written") : "not written: " + error;
        });
        EXPECT_EQ(answer.toStdString(), ("not written: " + disk->reason()).toStdString());
        EXPECT_EQ(testsupport::readAll(path), old);
        // Hidden files are listed too, so a half-written temporary file left behind would fail
        // here.
        EXPECT_EQ(QDir(disk->folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"update.lst"});
    }
}

// What the installer takes for a list that was cut short: a file with no field at all, or whose first
// line is an entry rather than the writer's marker.
TEST(HandOffList, AListWithoutItsFirstLineHasNoHeader)
{
    // The first line that isn't blank decides: it is a header if it holds a single field, whatever
    // the text. "a, b" in quotes is one field and passes, while a.dll, $(AppPath) is two and reads
    // as an entry.
    const std::pair<QByteArray, bool> cases[] = {
        {"", false},
        {"\r\n \r\n", false},
        {"a.dll, $(AppPath), \r\nb.dll, $(AppPath), \r\n", false},
        {"a.dll, $(AppPath)\r\n", false},
        {"test\r\n", true},
        {"\r\ntest\r\na.dll, $(AppPath), \r\n", true},
        {"\"a, b\"\r\na.dll, $(AppPath), \r\n", true},
    };
    for (const auto& [bytes, header] : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(testsupport::writeAll(dir.filePath("update.lst"), bytes));
        const ReadResult r = ReadList(dir.filePath("update.lst"));
        // Even an empty file counts as opened, so a caller has to look at hasHeader as well to
        // notice a list that was cut short.
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.hasHeader, header) << bytes.constData();
    }
}

TEST(HandOffList, DestinationsAreConfined)
{
    const Folders f{"/opt/mv/", "/opt/mv/system/", "/home/u/.local/share/fonts/", "/opt/mv/system/"};
    struct Case {
        const char* dest;
        const char* folder; // nullptr: refused
        Refusal refusal;
    };
    // Names in $( ) match in any case and must be followed by a separator or the end. Backslashes
    // become slashes, and the result ends in one slash. Absolute paths must lie in the application
    // folder by whole path parts: /opt/mvx begins with the same letters as /opt/mv but is a
    // different folder. A path with .. is refused outright.
    const Case cases[] = {
        {"$(AppPath)", "/opt/mv/", Refusal::None},
        {"$(appPATH)\\Printers", "/opt/mv/Printers/", Refusal::None},
        {"$(AppPath)/a\\b/", "/opt/mv/a/b/", Refusal::None},
        {"  $(AppPath)  ", "/opt/mv/", Refusal::None},
        {"$(WINPATH)", "/opt/mv/system/", Refusal::None},
        {"$(font)", "/home/u/.local/share/fonts/", Refusal::None},
        {"$(WinSysPath)", "/opt/mv/system/", Refusal::None},
        {"$(WinSysPathSysFile)", "/opt/mv/system/", Refusal::None},
        {"$(winsyspathsysfile)\\sub", "/opt/mv/system/sub/", Refusal::None},
        {"/opt/mv/help", "/opt/mv/help/", Refusal::None},
        {"/opt/mv", "/opt/mv/", Refusal::None},
        {"$(AppPath)\\..\\x", nullptr, Refusal::BadDestination},
        {"$(AppPath)/sub/../../x", nullptr, Refusal::BadDestination},
        {"$(AppPath)x", nullptr, Refusal::BadDestination},
        {"$(WinSysPathX)", nullptr, Refusal::BadDestination},
        {"/etc", nullptr, Refusal::BadDestination},
        {"/opt/mvx", nullptr, Refusal::BadDestination},
        {"/opt/mv/../etc", nullptr, Refusal::BadDestination},
        {"C:\\x", nullptr, Refusal::BadDestination},
        {"relative/x", nullptr, Refusal::BadDestination},
        {"", nullptr, Refusal::BadDestination},
    };
    for (const Case& c : cases) {
        const Resolved r = ResolveDestination(c.dest, f);
        EXPECT_EQ(r.refusal, c.refusal) << c.dest;
        // For a refused destination just the reason is checked, not what the folder field holds.
        if (c.folder) EXPECT_EQ(r.folder, c.folder) << c.dest;
    }
    // A folder that could not be found refuses its entries instead of meaning the root.
    const Folders none{"", "", "", ""};
    // The refusal is NoFolder and not BadDestination, as these texts are well formed. The absolute
    // path gets it too, having no application folder to be compared with.
    for (const char* d : {"$(AppPath)", "$(WinPath)\\x", "$(Font)", "$(WinSysPath)", "/opt/mv/help"})
        EXPECT_EQ(ResolveDestination(d, none).refusal, Refusal::NoFolder) << d;
}

TEST(HandOffList, BareFileNames)
{
    // The backslash is refused along with the slash, although Linux allows it in a file name,
    // because destinations in the list treat both as separators.
    for (const char* bad : {"", ".", "..", "../x", "..\\x", "a/b", "/etc/passwd", "a\\b"})
        EXPECT_FALSE(IsBareFileName(bad)) << bad;
    // The zero character is added as a QChar, since a string literal would be cut off there.
    EXPECT_FALSE(IsBareFileName(QString("a") + QChar(0) + "b"));
    EXPECT_FALSE(IsBareFileName("a\nb"));
    // Two dots are harmless as part of a longer name; just the names "." and ".." stand for
    // folders.
    for (const char* good : {"a.dll", "a, b.txt", "..hidden", "x.."}) EXPECT_TRUE(IsBareFileName(good)) << good;
}
