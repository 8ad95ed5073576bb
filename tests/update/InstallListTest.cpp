/*
 * Runs modUpdate::updateFilesFromList on throwaway installations and checks what it leaves behind:
 * messages, installed files and their modes, dialogs, registry values and the rewritten
 * update.lst. Most tests build an Installation, put files into its updates folder, write the list
 * and call run(), which passes the fixture's fakes in a fresh context and copies the results back.
 * Language, dialog answers, font status and write faults therefore have to be set before run().
 * Files get dates counted from one fixed moment, so newer and older never depend on the clock. The
 * last test skips the list and calls IsSourceNewer directly.
 */
#include "platform/Registry.h"
#include "platform/SetupToolkit.h"
#include "platform/UserDialogs.h"
#include "update/HandOffList.h"
#include "update/modRegistry.h"
#include "update/modUpdate.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::RegRoot;

namespace {

// Stands in for the real font installer: it records each path in call order and returns the preset
// status. A nonzero status plays a failed installation.
class FakeFonts : public platform::FontInstaller {
public:
    QStringList added;
    int status = 0;
    int addFont(const QString& fontFile) override
    {
        added << fontFile;
        return status;
    }
};

// A temporary installation: "inst" is the installation folder ("Path"), "inst/updates" Update's folder.
struct Installation {
    // Member order matters here, since members are built from top to bottom: install needs root,
    // updates needs install, registrar needs registry and res needs language. ScopedRegistry comes
    // first, so it is in place before the registry is opened and goes away after it.
    testsupport::ScopedRegistry scoped;
    QTemporaryDir root;
    QString install = root.filePath("inst") + "/";
    QString updates = install + "updates/";
    platform::Registry registry;
    platform::FakeUserDialogs dialogs;
    FakeFonts fonts;
    platform::RecordingRegistrar registrar{registry, modRegistry::ProductKey()};
    qint16 language = 0;
    // Bound to the language member rather than to its value at this point: a test may set language
    // after construction and still get the other texts.
    updater::clsLanguage res{language};
    QStringList lines;
    QStringList selected;
    // Handed to the context on each run. It receives the number of bytes written so far, and
    // returning true makes the copy fail there.
    std::function<bool(qint64)> writeFault;
    QString fontFolderToOpen;
    int notInstalled = 0;

    // Creating updates also creates the installation folder above it. "Path" is stored without the
    // trailing slash that install carries.
    Installation()
    {
        QDir().mkpath(updates);
        registry.setString(RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", root.filePath("inst"));
    }
    void source(const QString& name, const QByteArray& bytes, qint64 secsAgo = 0)
    {
        put(updates + name, bytes, secsAgo);
    }
    // Removes the file first, so that a read-only or otherwise unusual earlier file cannot
    // influence the new one's mode. A larger secsAgo means an older file: 1000 gives 1699999000.
    // The ASSERT macros leave only this function, so a failure here is recorded but the calling
    // test goes on.
    static void put(const QString& path, const QByteArray& bytes, qint64 secsAgo = 0)
    {
        QFile::remove(path);
        ASSERT_TRUE(testsupport::writeAll(path, bytes)) << path.toStdString();
        QFile f(path);
        // Setting a file time needs an open handle, and ReadWrite keeps the contents just written.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000 - secsAgo), QFileDevice::FileModificationTime);
    }
    // Puts the marker line in front of the rows. An empty body thus gives a valid list without
    // entries, which is not the same as an empty file.
    void list(const QByteArray& body) { ASSERT_TRUE(testsupport::writeAll(updates + "update.lst", "test\r\n" + body)); }
    // Returns the verdict on the list, not on its entries: it stays true when files are refused,
    // missing or fail to copy, and is false when the list is absent, cut off or lacks its marker
    // line. It can be called repeatedly; lines starts afresh each time, while selected, dialogs
    // and fonts keep accumulating.
    bool run()
    {
        lines.clear();
        // Both callbacks append to lines, which preserves the overall order of messages; the
        // second also fills selected, so a test can tell which texts came that way.
        modUpdate::UpdateContext ctx{registry, dialogs, fonts, registrar, res,
                                     [this](const QString& l) { lines << l; },
                                     [this](const QString& l) { lines << l; selected << l; },
                                     {}, 0, writeFault};
        const bool ok = modUpdate::updateFilesFromList(ctx, updates, install);
        // The context lives only for this call, so its results are copied out for the assertions.
        fontFolderToOpen = ctx.fontFolderToOpen;
        notInstalled = ctx.notInstalled;
        return ok;
    }
};

} // namespace

using testsupport::modeOf;

TEST(InstallList, InstallsEachEntryWithItsLines)
{
    Installation t;
    QDir().mkpath(t.install + "sub");
    QDir().mkpath(t.install + "help");
    t.source("app.dll", "new app");
    t.source("sub.txt", "new sub");
    t.source("plain.txt", "plain");
    // The installed file has other bytes but the same date. Since it must survive, the test shows
    // that the decision does not rest on the contents.
    t.source("same.txt", "same", 0);
    t.put(t.install + "same.txt", "installed same", 0);
    // Dated 100 seconds before the installed file, so this source must not replace it.
    t.source("older.txt", "older", 100);
    t.put(t.install + "older.txt", "installed newer", 0);
    t.source("Nofolder.txt", "x");
    // The rows mix spellings on purpose: the placeholder in another case, backslashes as
    // separators, a literal absolute path inside the installation, and a folder that does not
    // exist yet.
    t.list("app.dll, $(AppPath), \r\n"
           "sub.txt, $(APPPATH)\\sub, \r\n"
           "plain.txt, " + QFile::encodeName(t.install) + "help, \r\n"
           "gone.txt, $(AppPath), \r\n"
           "same.txt, $(AppPath), \r\n"
           "older.txt, $(AppPath), \r\n"
           "Nofolder.txt, $(AppPath)\\missing, \r\n");
    EXPECT_TRUE(t.run());
    const QStringList expected = {
        "Updating app.dll...", "Destination: " + t.install, "Copying file...", "File updated",
        "Updating sub.txt...", "Destination: " + t.install + "sub/", "Copying file...", "File updated",
        "Updating plain.txt...", "Destination: " + t.install + "help/", "Copying file...", "File updated",
        "gone.txt is listed but was not delivered to the updates folder",
        "Updating same.txt...", "Destination: " + t.install, "Existing file is up to date",
        "Updating older.txt...", "Destination: " + t.install, "Existing file is up to date",
        "Updating Nofolder.txt...", "Destination: " + t.install + "missing/", "Copying file...", "File updated",
    };
    EXPECT_EQ(t.lines, expected);
    EXPECT_EQ(testsupport::readAll(t.install + "app.dll"), "new app");
    EXPECT_EQ(testsupport::readAll(t.install + "sub/sub.txt"), "new sub");
    EXPECT_EQ(testsupport::readAll(t.install + "help/plain.txt"), "plain");
    EXPECT_EQ(testsupport::readAll(t.install + "same.txt"), "installed same");
    EXPECT_EQ(testsupport::readAll(t.install + "older.txt"), "installed newer");
    EXPECT_EQ(testsupport::readAll(t.install + "missing/Nofolder.txt"), "x") << "its folder was made";
    // Installed, same and older sources leave the updates folder, and the list keeps only what is still
    // to be installed: the file that never arrived.
    EXPECT_EQ(QDir(t.updates).entryList(QDir::Files, QDir::Name), QStringList({"update.lst"}));
    // Only gone.txt counts. The two entries found up to date are settled, although nothing was
    // copied for them.
    EXPECT_EQ(t.notInstalled, 1);
    // The remaining row is written back with its placeholder unexpanded, so the next run resolves
    // the destination again.
    EXPECT_EQ(handoff::ReadList(t.updates + "update.lst").entries,
              std::vector<handoff::Entry>({{"gone.txt", "$(AppPath)", ""}}));
    // The installed file keeps the source's date, so the next comparison finds it up to date.
    EXPECT_EQ(QFileInfo(t.install + "app.dll").lastModified().toSecsSinceEpoch(), 1700000000);
    // The next run sees only what is left, and still does not count it as installed.
    EXPECT_TRUE(t.run());
    EXPECT_EQ(t.lines, QStringList({"gone.txt is listed but was not delivered to the updates folder"}));
    EXPECT_EQ(t.notInstalled, 1);
}

// A missing destination folder is created below the installation, the system folder or the fonts
// folder, but never through a link that leads out of them.
TEST(InstallList, AMissingFolderIsMadeOnlyInsideTheAllowedPlaces)
{
    Installation t;
    QTemporaryDir outside;
    // The link's own path lies inside the installation while its target does not. Comparing path
    // text alone would accept both rows that use it.
    ASSERT_TRUE(QFile::link(outside.path(), t.install + "out"));
    const QString fonts = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/fonts/";
    struct Case {
        const char* name;
        const char* destination;
        QString folder; // made and installed into; empty: refused
    };
    // The first three rows need folders to be made. d.txt would need one made behind the link;
    // e.txt names the link itself, where the folder already exists, so the refusal cannot depend
    // on having to create something.
    const Case cases[] = {
        {"a.txt", "$(AppPath)\\new\\deeper", t.install + "new/deeper/"},
        {"b.txt", "$(WinSysPath)\\drivers", t.install + "system/drivers/"},
        {"c.ttf", "$(Font)\\family", fonts + "family/"},
        {"d.txt", "$(AppPath)\\out\\made", {}},
        {"e.txt", "$(AppPath)\\out", {}},
    };
    QByteArray body;
    for (const Case& c : cases) {
        t.source(c.name, "payload");
        body += QByteArray(c.name) + ", " + c.destination + ", \r\n";
    }
    t.list(body);
    EXPECT_TRUE(t.run());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder.isEmpty()) {
            // A refused source stays in the updates folder, and the message names the folder as
            // the list spells it, not the place the link resolves to.
            EXPECT_TRUE(QFile::exists(t.updates + c.name));
            const QString folder = t.install + (QString(c.name) == "d.txt" ? "out/made/" : "out/");
            EXPECT_TRUE(t.lines.contains(QString("Refused ") + c.name + ": the destination folder " + folder +
                                         " lies outside the installation and the fonts folder"))
                << t.lines.join('\n').toStdString();
        } else {
            EXPECT_EQ(testsupport::readAll(c.folder + c.name), "payload");
        }
    }
    EXPECT_EQ(t.notInstalled, 2);
    EXPECT_TRUE(QDir(outside.path()).isEmpty()) << "nothing made or written through the link";
}

// Names are compared without regard to case, so app.dll and APP.DLL clash. Neither row wins: which
// destination was meant cannot be told. The unrelated row between them is still installed.
TEST(InstallList, TwoRowsForOneNameInstallNeither)
{
    Installation t;
    QDir().mkpath(t.install + "sub");
    t.source("app.dll", "body");
    t.source("other.txt", "other");
    t.list("app.dll, $(AppPath), \r\nother.txt, $(AppPath), \r\nAPP.DLL, $(AppPath)\\sub, \r\n");
    EXPECT_TRUE(t.run());
    // The refusal of the first row is already the first message, so the clash is known before any
    // entry is installed.
    EXPECT_EQ(t.lines.first(), "Refused app.dll: the list names this file more than once");
    EXPECT_TRUE(t.lines.contains("Refused APP.DLL: the list names this file more than once"));
    // Counts rows, not files: one delivered file with two rows gives 2.
    EXPECT_EQ(t.notInstalled, 2);
    EXPECT_FALSE(QFile::exists(t.install + "app.dll"));
    EXPECT_FALSE(QFile::exists(t.install + "sub/APP.DLL"));
    EXPECT_EQ(testsupport::readAll(t.install + "other.txt"), "other");
    EXPECT_TRUE(QFile::exists(t.updates + "app.dll"));
}

// Walks one French installation through four states: no list, an up-to-date file, an undelivered
// file and a list without rows. The first returns false, the others true.
TEST(InstallList, FrenchLinesAndTheMissingList)
{
    Installation t;
    t.language = 1;
    EXPECT_FALSE(t.run());
    // The missing list is announced through the second callback, hence the check on selected.
    EXPECT_EQ(t.selected, QStringList({QString::fromUtf8("Liste des mises à jour (") + t.updates +
                                       "update.lst) n'a pas trouvé. Passer la mise à jour"}));
    t.source("same.txt", "s");
    t.put(t.install + "same.txt", "s");
    t.list("same.txt, $(AppPath), \r\n");
    EXPECT_TRUE(t.run());
    EXPECT_EQ(t.lines.last(), "Fichier existant est mettre à jour");
    t.list("gone.txt, $(AppPath), \r\n");
    EXPECT_TRUE(t.run());
    EXPECT_EQ(t.lines, QStringList({QString::fromUtf8(
                           "gone.txt figure dans la liste mais n'a pas été livré dans le dossier des mises à jour")}));
    // With only the marker line left there is nothing to do: success and no messages.
    t.list("");
    EXPECT_TRUE(t.run());
    EXPECT_TRUE(t.lines.isEmpty());
}

// Each row breaks one rule for names or destinations: a name with a path in it, an absolute or
// relative place outside the installation, a climb out with "..", or the updates folder itself as
// the target. All are refused, and each one counts as not installed.
TEST(InstallList, UnsafeNamesAndDestinationsAreRefusedAndNothingLeavesTheTree)
{
    Installation t;
    QTemporaryDir outside;
    struct Case {
        QByteArray line;
        const char* name;
    };
    const Case cases[] = {
        {"../x.txt, $(AppPath), ", "../x.txt"},
        {"..\\x.txt, $(AppPath), ", "..\\x.txt"},
        {QFile::encodeName(outside.path()) + "/x.txt, $(AppPath), ", nullptr},
        {"a.txt, /etc, ", "a.txt"},
        {"b.txt, " + QFile::encodeName(outside.path()) + ", ", "b.txt"},
        {"c.txt, C:\\Windows, ", "c.txt"},
        {"d.txt, $(AppPath)\\..\\.., ", "d.txt"},
        {"e.txt, relative, ", "e.txt"},
        {"f.txt, $(AppPath)\\updates, ", "f.txt"},
    };
    QByteArray body;
    for (const Case& c : cases) body += c.line + "\r\n";
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"}) t.source(n, "payload");
    // "../x.txt" seen from the updates folder is this very file. Because it exists, the refusal
    // must come from the name and not from a missing source, and its unchanged contents show that
    // it was not touched.
    ASSERT_TRUE(testsupport::writeAll(t.root.filePath("inst/x.txt"), "above"));
    t.list(body);
    EXPECT_TRUE(t.run());
    EXPECT_EQ(t.notInstalled, int(std::size(cases)));
    int refusedLines = 0;
    // Each match adds one, as a bool converts to 0 or 1.
    for (const QString& l : t.lines) refusedLines += l.startsWith("Refused ");
    EXPECT_EQ(refusedLines, int(std::size(cases))) << t.lines.join('\n').toStdString();
    EXPECT_TRUE(t.lines.contains("Refused a.txt: destination outside the installation"));
    EXPECT_TRUE(t.lines.contains("Refused ../x.txt: not a plain file name"));
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    EXPECT_EQ(testsupport::readAll(t.root.filePath("inst/x.txt")), "above");
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"})
        EXPECT_TRUE(QFile::exists(t.updates + n)) << n << " stays for the user to see";
    EXPECT_FALSE(QFile::exists("/etc/a.txt"));
}

// The new contents must not reach the target until they are complete: a copy that breaks off
// leaves the old file, no temporary, and the source for another attempt.
TEST(InstallList, AFailedCopyKeepsTheInstalledFile)
{
    Installation t;
    const QByteArray big(1 << 20, 'n');
    t.source("big.dll", big);
    t.put(t.install + "big.dll", "old bytes", 1000);
    t.list("big.dll, $(AppPath), \r\n");
    // Fails once 262144 of the 1048576 bytes are written, about a quarter, so the copy is well
    // under way when it stops.
    t.writeFault = [](qint64 written) { return written >= 256 * 1024; };
    EXPECT_TRUE(t.run());
    EXPECT_EQ(testsupport::readAll(t.install + "big.dll"), "old bytes");
    EXPECT_EQ(t.lines.last(), "Could not write to file, skipping");
    EXPECT_EQ(t.notInstalled, 1);
    EXPECT_TRUE(QFile::exists(t.updates + "big.dll"));
    // Hidden files are listed too, since a leftover temporary could have a name beginning with a
    // dot.
    EXPECT_EQ(QDir(t.install).entryList(QDir::Files | QDir::Hidden), QStringList({"big.dll"})) << "no temporary left";
    // Neither the list nor the source is put back before this second run, so it succeeds only if
    // the failed run kept both.
    t.writeFault = {};
    EXPECT_TRUE(t.run());
    EXPECT_EQ(testsupport::readAll(t.install + "big.dll"), big);
    EXPECT_EQ(t.notInstalled, 0);
}

// A read-only target leads to a question, and both answers are tried on a new installation. The
// single recorded message shows that the writable target and the file without a target ask
// nothing.
TEST(InstallList, ReadOnlyTargetsAndModes)
{
    for (int answer : {platform::Msg::No, platform::Msg::Yes}) {
        Installation t;
        t.source("ro.txt", "new");
        t.put(t.install + "ro.txt", "old", 1000);
        QFile::setPermissions(t.install + "ro.txt", QFile::ReadOwner | QFile::ReadGroup);
        t.source("tool", "#!/bin/sh\n");
        t.put(t.install + "tool", "old tool", 1000);
        QFile::setPermissions(t.install + "tool", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        t.source("fresh.txt", "fresh");
        QFile::setPermissions(t.updates + "fresh.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        t.list("ro.txt, $(AppPath), \r\ntool, $(AppPath), \r\nfresh.txt, $(AppPath), \r\n");
        t.dialogs.messageAnswers = {answer};
        EXPECT_TRUE(t.run());
        ASSERT_EQ(t.dialogs.messages.size(), 1u);
        EXPECT_EQ(t.dialogs.messages[0].text, t.install + "ro.txt is read-only.  Overwrite?");
        EXPECT_EQ(t.dialogs.messages[0].buttonsAndIcon, platform::Msg::YesNo | platform::Msg::Question);
        if (answer == platform::Msg::No) {
            EXPECT_TRUE(t.lines.contains("Skipping read-only file"));
            EXPECT_EQ(testsupport::readAll(t.install + "ro.txt"), "old");
            EXPECT_TRUE(QFile::exists(t.updates + "ro.txt"));
            // After No the source remains in the updates folder, yet it is not counted as a
            // failure.
            EXPECT_EQ(t.notInstalled, 0) << "the user's decision, not a failure";
        } else {
            EXPECT_EQ(testsupport::readAll(t.install + "ro.txt"), "new");
            // The replaced file does not keep its read-only mode; it gets the ordinary 0644.
            EXPECT_EQ(modeOf(t.install + "ro.txt"), 0644u);
        }
        EXPECT_EQ(testsupport::readAll(t.install + "tool"), "#!/bin/sh\n");
    }
}

// The table comes down to one rule: the result is 0755 if the source or the file it replaces is
// executable, otherwise 0644. For example, tool arrives as 0644 but replaces a 0700 file and
// becomes 0755, while shared.txt, 0664 over 0666, becomes 0644. Setuid and sticky bits are dropped
// from either side.
TEST(InstallList, InstalledFilesAreNeverWritableByOthersNorSetuid)
{
    struct Case {
        const char* name;
        unsigned sourceMode;
        int targetMode; // of the file it replaces; -1: none
        unsigned installed;
    };
    const Case cases[] = {
        {"private.txt", 0600, -1, 0644},  {"open.txt", 0666, -1, 0644},     {"all.bin", 0777, -1, 0755},
        {"setuid.bin", 04755, -1, 0755},  {"tool", 0644, 0700, 0755},       {"shared.txt", 0664, 0666, 0644},
        {"sticky.bin", 01775, 0644, 0755}, {"was.bin", 0600, 04755, 0755},
    };
    Installation t;
    QByteArray body;
    for (const Case& c : cases) {
        t.source(c.name, "new", 0);
        // Uses chmod directly because QFile's permission flags cannot express the setuid and
        // sticky bits. It has to follow source(), which creates the file anew.
        ASSERT_EQ(::chmod(QFile::encodeName(t.updates + c.name).constData(), c.sourceMode), 0);
        if (c.targetMode >= 0) {
            t.put(t.install + c.name, "old", 1000);
            ASSERT_EQ(::chmod(QFile::encodeName(t.install + c.name).constData(), mode_t(c.targetMode)), 0);
        }
        body += QByteArray(c.name) + ", $(AppPath), \r\n";
    }
    t.list(body);
    EXPECT_TRUE(t.run());
    EXPECT_EQ(t.notInstalled, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(testsupport::readAll(t.install + c.name), "new") << c.name;
        EXPECT_EQ(modeOf(t.install + c.name), c.installed) << c.name;
    }
}

// The third field of a row asks for self-registration, in either case of letters. On this path a
// read-only target is skipped without a question and counted as not installed, unlike an ordinary
// file that the user declines to overwrite.
TEST(InstallList, SelfRegistrationIsRecordedAndAReadOnlyTargetSkipped)
{
    Installation t;
    t.source("comp.dll", "component");
    t.source("locked.dll", "component");
    t.put(t.install + "locked.dll", "old", 1000);
    QFile::setPermissions(t.install + "locked.dll", QFile::ReadOwner);
    t.list("comp.dll, $(AppPath), $(dllselfregister)\r\nlocked.dll, $(AppPath), $(DLLSELFREGISTER)\r\n");
    EXPECT_TRUE(t.run());
    // Registration comes after the copy and before the success line.
    EXPECT_EQ(t.lines.mid(0, 5), QStringList({"Updating comp.dll...", "Destination: " + t.install, "Copying file...",
                                              "Registering DLL...", "File updated"}));
    EXPECT_EQ(t.lines.last(), "Could not write to file, skipping");
    EXPECT_TRUE(t.dialogs.messages.empty()) << "no read-only question on this path";
    // The value's name is the full installed path in double quotes; its text tells how the
    // component was registered.
    const auto rec = t.registry.value(RegRoot::LocalMachine, modRegistry::ProductKey() + "\\Components",
                                      '"' + t.install + "comp.dll\"");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->text, "DllSelfRegister");
    EXPECT_EQ(t.notInstalled, 1);
}

// The status of 1 applies to both fonts, but only the TrueType one leads to a message. The
// mixed-case extension shows that the type is recognised regardless of case.
TEST(InstallList, FontsAreAddedAndTheirFailureShown)
{
    Installation t;
    t.source("a.TtF", "font");
    t.source("b.fon", "font");
    t.list("a.TtF, $(Font), \r\nb.fon, $(Font), \r\n");
    t.fonts.status = 1;
    EXPECT_TRUE(t.run());
    const QString fonts = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/fonts/";
    EXPECT_EQ(t.fonts.added, QStringList({fonts + "a.TtF", fonts + "b.fon"}));
    EXPECT_EQ(t.fontFolderToOpen, fonts);
    ASSERT_EQ(t.dialogs.messages.size(), 1u) << "the .fon result is not examined";
    EXPECT_EQ(t.dialogs.messages[0].text, "Error Adding Entry to  Win.Ini: 1");
}

// The one test here with the real installer and fontconfig's own fc-list, so it is skipped where
// the font or the tool is absent.
TEST(InstallList, ATrueTypeFontIsListedByFontconfigAfterwards)
{
    const QString font = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    if (!QFile::exists(font) || QStandardPaths::findExecutable("fc-list").isEmpty())
        GTEST_SKIP() << "SKIPPED: fonts-liberation or fontconfig is not installed";
    Installation t;
    QTemporaryDir data;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    // Points the user's data folder at an empty directory, so the font goes there instead of into
    // the real one. It must be set before the update, and the fc-list process needs it as well.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    ASSERT_TRUE(QFile::copy(font, t.updates + "MvTest.ttf"));
    t.list("MvTest.ttf, $(Font), \r\n");
    platform::FontconfigInstaller real;
    // Built by hand because run() passes the fake fonts. The members not named here keep their
    // defaults.
    modUpdate::UpdateContext ctx{t.registry, t.dialogs, real, t.registrar, t.res,
                                 [&](const QString& l) { t.lines << l; }, [&](const QString& l) { t.lines << l; }};
    EXPECT_TRUE(modUpdate::updateFilesFromList(ctx, t.updates, t.install));
    EXPECT_TRUE(t.dialogs.messages.empty()) << t.dialogs.lastMessage().toStdString();
    QProcess list;
    // Read at this moment, so the child process sees the changed XDG_DATA_HOME.
    list.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // The pattern ":" matches every font, and "file" limits the output to paths.
    list.start("fc-list", {":", "file"});
    ASSERT_TRUE(list.waitForFinished(60000));
    qputenv("XDG_DATA_HOME", old);
    EXPECT_TRUE(QString::fromUtf8(list.readAllStandardOutput()).contains(data.path() + "/fonts/MvTest.ttf"));
}

// The row for b.txt lacks its second comma, so the list ends before the third field. Rows already
// read are still carried out: a.txt is installed first, then error 62 is shown and the call
// returns false.
TEST(InstallList, AListEndingInsideAnEntryIsReportedAfterTheEntriesBeforeIt)
{
    Installation t;
    t.source("a.txt", "a");
    t.list("a.txt, $(AppPath), \r\nb.txt, $(AppPath)\r\n");
    EXPECT_FALSE(t.run());
    EXPECT_EQ(testsupport::readAll(t.install + "a.txt"), "a");
    ASSERT_EQ(t.dialogs.messages.size(), 1u);
    EXPECT_TRUE(t.dialogs.messages[0].text.startsWith("Error: 62\r\n"));
    EXPECT_TRUE(t.dialogs.messages[0].text.endsWith("\r\n2005"));
    EXPECT_EQ(t.dialogs.messages[0].title, "Error");
}

// A list that was not written whole (an empty file, or entries without the marker line before them) is
// reported as the damaged list it is, and nothing in it is installed or touched.
TEST(InstallList, AnEmptyOrHeaderlessListIsDamagedAndInstallsNothing)
{
    // In the last case, a reader that simply dropped the first line would lose a.txt and install
    // b.txt, which is why both files are checked.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", ""},
        {"blank lines", "\r\n\r\n"},
        {"no marker line", "a.txt, $(AppPath), \r\nb.txt, $(AppPath), \r\n"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Installation t;
        t.source("a.txt", "a");
        t.source("b.txt", "b");
        // Written directly, since list() would add the marker line whose absence is being tested.
        ASSERT_TRUE(testsupport::writeAll(t.updates + "update.lst", bytes));
        EXPECT_FALSE(t.run());
        EXPECT_TRUE(t.lines.isEmpty()) << t.lines.join(" | ").toStdString();
        QStringList shown;
        for (const auto& m : t.dialogs.messages) shown << m.text;
        // Joining the messages checks their number and text at once, and a mismatch prints all of
        // them.
        EXPECT_EQ(shown.join(" | ").toStdString(), "Error: 62\r\nInput past end of file\r\n2005");
        EXPECT_FALSE(QFile::exists(t.install + "a.txt"));
        EXPECT_FALSE(QFile::exists(t.install + "b.txt"));
        EXPECT_EQ(testsupport::readAll(t.updates + "a.txt"), "a");
        EXPECT_EQ(testsupport::readAll(t.updates + "update.lst"), bytes);
    }
}

// The result is 2 for a newer source, 1 for an equal one and 0 for an older one. Versions decide
// first and dates only break a tie; without a destination file the source counts as newer.
TEST(InstallList, IsSourceNewerByVersionThenDate)
{
    QTemporaryDir src, dst;
    auto write = [](const QString& path, const QByteArray& text, qint64 secs) {
        // put() subtracts its argument from 1700000000, so passing the difference leaves secs
        // itself as the file time: 100 becomes 1700000000 - (1700000000 - 100) = 100.
        Installation::put(path, text, 1700000000 - secs);
    };
    struct Case {
        const char* srcVersion;
        const char* dstVersion; // nullptr: no destination file
        qint64 srcTime, dstTime;
        int expected;
    };
    const Case cases[] = {
        {"2.0", "1.9", 100, 200, 2}, // newer version wins over an older date
        {"1.0", "1.9", 200, 100, 0},
        {"1.5", "1.5", 200, 100, 2}, // equal versions fall back to the dates
        {"1.5", "1.5", 100, 100, 1},
        {"1.5", "1.5", 100, 200, 0},
        {"1.5", nullptr, 100, 0, 2},
    };
    for (const Case& c : cases) {
        write(src.filePath("x.dep"), QByteArray("Version=") + c.srcVersion + "\r\n", c.srcTime);
        // Clears the previous round's destination, which would otherwise still be there in the
        // case that expects none.
        QFile::remove(dst.filePath("x.dep"));
        if (c.dstVersion) write(dst.filePath("x.dep"), QByteArray("Version=") + c.dstVersion + "\r\n", c.dstTime);
        const QDateTime date = QFileInfo(src.filePath("x.dep")).lastModified();
        EXPECT_EQ(modUpdate::IsSourceNewer(date, "x.dep", src.path() + "/", "x.dep", dst.path() + "/"), c.expected)
            << c.srcVersion << " " << (c.dstVersion ? c.dstVersion : "-");
    }
}
