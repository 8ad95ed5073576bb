/*
 * Runs the updater's main form from start to finish in a temporary installation and checks what it
 * shows, installs and records. UpdaterRun holds the surroundings of one run: registry, folders,
 * and fakes for dialogs, launcher and windows, which make() hands to the form as its services. A
 * test first sets up registry values, windows, package and list, then calls make() and
 * Form_Load(), which looks for the installation and asks the main program to close.
 * Form_Activate() then unpacks and installs. Results are read back from the message lines, the
 * recorded boxes, the disk and the LastUpdated value.
 */
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/SetupToolkit.h"
#include "platform/UserDialogs.h"
#include "platform/WindowList.h"
#include "update/frmAbout.h"
#include "update/frmMain.h"
#include "update/modRegistry.h"

#include "QtLanguageSupport.h"
#include "TestSupport.h"
#include "ZipMaker.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/stat.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using platform::RegRoot;
using updater::frmMain;

namespace {

// Keeps the runs away from the real font system. A complete run is still expected with the 0 it
// returns, and the tests look for the font file on disk instead.
class NoFonts : public platform::FontInstaller {
public:
    int addFont(const QString&) override { return 0; }
};

// The order of the members matters. The folder names are built from root, so root comes before
// them, and the form is declared after the fakes it uses, so it is destroyed before they are.
struct UpdaterRun {
    // Declared ahead of registry, so it is in effect when registry is constructed and is undone
    // only after registry has gone.
    testsupport::ScopedRegistry scoped;
    QTemporaryDir root;
    QString install = root.filePath("inst");
    QString updates = root.filePath("inst/updates");
    platform::Registry registry;
    platform::FakeUserDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::FakeWindowList windows;
    NoFonts fonts;
    platform::RecordingRegistrar registrar{registry, modRegistry::ProductKey()};
    std::unique_ptr<frmMain> w;

    // Member initialisers run before the constructor body, so this reads the value from before the
    // constructor replaces it.
    QByteArray oldData = qgetenv("XDG_DATA_HOME");

    // With withPath false the "Path" value is not written, so a test can store its own or none at
    // all. The folders and the program file are made in both cases.
    explicit UpdaterRun(bool withPath = true)
    {
        // Each run its own fonts folder, so no font installed by another test is found up to date.
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("data")));
        // Makes inst along with inst/updates, so the program file written next has a folder to go
        // into.
        QDir().mkpath(updates);
        // A "Path" folder that is empty is expected to be refused as one that does not hold
        // Morvelant; this file sets the installation apart from such a folder.
        testsupport::writeAll(install + "/morvelant", "the main program");
        if (withPath) registry.setString(RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", install);
    }
    // The environment belongs to the whole process, so the old value goes back for the tests that
    // follow.
    ~UpdaterRun() { qputenv("XDG_DATA_HOME", oldData); }
    // Call it once per run, after the surroundings are ready. A second call would destroy the
    // first form, and the returned reference is good only as long as this object lives.
    frmMain& make()
    {
        w = std::make_unique<frmMain>(
            updater::UpdateServices{registry, dialogs, launcher, windows, fonts, registrar, updates});
        // Replaces the form's pause with nothing, so that the many runs here do not spend real
        // seconds waiting.
        w->waitSeconds = [](int) {};
        return *w;
    }
    // The marker keeps a value that was never written apart from one that holds empty text.
    QString lastUpdated() const
    {
        const auto v = registry.value(RegRoot::LocalMachine, modRegistry::ProductKey(), "LastUpdated");
        return v ? v->text : QString("<missing>");
    }
    // Puts a good package and its list into the updates folder. The members lie in bin/ and fonts/
    // while the list gives bare names, so a run has to unpack them without their folders. It
    // returns void because ASSERT_TRUE can only be used in a function that returns nothing.
    void package()
    {
        ASSERT_TRUE(ziptest::makeZip(updates + "/Pack.ZIP", {{"bin/app.dll", "new app"}, {"fonts/f.ttf", "font"}}));
        // The first line is a header, and the entries follow as name, destination and a closing
        // comma. A list without the header is expected to install nothing, as the failure test
        // shows.
        ASSERT_TRUE(testsupport::writeAll(updates + "/update.lst",
                                          "test\r\napp.dll, $(AppPath), \r\nf.ttf, $(Font), \r\n"));
    }
    // Counts by the English text, so it stays at 0 for a run in French, whose box says "Mise à
    // Jour Complète".
    int completeBoxes() const
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& m : dialogs.messages) n += m.text == "Update Complete";
        return n;
    }
};

} // namespace

// Title and window class must both fit. The title is "Morvelant" alone or after a path and " - ",
// with or without " - [Document]" behind it, and upper and lower case count. "Morvelant -
// [Document]" of class Viewer is therefore left alone, and so is "morvelant" of class Morvelant.
TEST(UpdaterRun, FindsAndClosesOnlyTheMainProgram)
{
    struct Win {
        const char* title;
        const char* wmClass;
        bool isMain;
    };
    // Each inner list is one desktop, with its windows in the order they are added. isMain tells
    // which of them must be asked to close.
    const std::vector<std::vector<Win>> cases = {
        {{"Morvelant", "Morvelant", true}},
        {{"Morvelant", "Morvelant", true}, {"Morvelant", "Morvelant", true}},
        {{"C:\\jobs\\a.mvl - Morvelant", "Morvelant", true}},
        {{"Morvelant - [Document]", "Morvelant", true}},
        {{"/home/u/a.mvl - Morvelant - [Document]", "Morvelant", true}},
        {{"Morvelant - [Document]", "Viewer", false}, {"Morvelant - [", "Morvelant", false}},
        {{"Download Updates - Morvelant", "Ardentil", false}, {"Morvelant Update", "Update", false}},
        {{"notes - Morvelant", "Editor", false}, {"morvelant", "Morvelant", false}},
    };
    for (const auto& list : cases) {
        UpdaterRun t;
        std::vector<quint64> mains;
        // One notice is expected for the desktop as a whole, however many main windows it has, and
        // none if it has no such window.
        bool anyMain = false;
        for (const Win& win : list) {
            const quint64 id = t.windows.add(win.title, win.wmClass);
            if (win.isMain) mains.push_back(id);
            anyMain = anyMain || win.isMain;
        }
        frmMain& w = t.make();
        ASSERT_TRUE(w.Form_Load());
        EXPECT_EQ(w.windowTitle(), "Morvelant Update");
        if (anyMain) {
            ASSERT_FALSE(t.dialogs.messages.empty());
            EXPECT_EQ(t.dialogs.messages[0].text, "Morvelant will now be shut down.  Please save any unsaved work, "
                                                  "then press OK to continue");
            EXPECT_EQ(t.dialogs.messages[0].buttonsAndIcon, platform::Msg::Information);
        } else {
            EXPECT_TRUE(t.dialogs.messages.empty());
        }
        // Compares the ids in order, so each main window must get exactly one request. Where mains
        // is empty, this also proves that no other window was asked.
        EXPECT_EQ(t.windows.closeRequests, mains) << list.front().title;
        // The windows have accepted the request by now, and those of other programs must not count
        // as the main program still running.
        EXPECT_FALSE(w.IsAppRunning());
    }
}

// Update's own texts are French or English; the buttons of its questions follow them.
TEST(UpdaterRun, TheButtonsOfItsQuestionsSpeakItsLanguage)
{
    // Language "1" gives French buttons; "2" and "0" both give English ones.
    struct Case { const char* language; QStringList buttons; };
    const Case cases[] = {{"1", {"&Non", "&Oui"}}, {"2", {"&No", "&Yes"}}, {"0", {"&No", "&Yes"}}};
    // The words on the buttons come from Qt's own translation files. Where those are not installed
    // the test is skipped, since the texts could not match.
    const QString missing = testsupport::missingQtCatalogue(1);
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        UpdaterRun t;
        modRegistry::SetLanguage(t.registry, c.language);
        frmMain& w = t.make();
        ASSERT_TRUE(w.Form_Load());
        EXPECT_EQ(testsupport::questionButtonTexts(&w), c.buttons);
    }
    // Qt's translations apply to the whole application, so they are reset here for the tests that
    // run later.
    platform::useQtTranslations(0);
}

// A value that is absent, empty or only blanks must end the same way: Form_Load() returns false
// after one critical box, and the open main window gets no close request.
TEST(UpdaterRun, WithoutAnInstallationPathTheProgramEnds)
{
    // A null pointer stands for a value that is never written. The cast gives the three elements
    // one type, without which the list would not compile.
    for (const char* path : {static_cast<const char*>(nullptr), "", "   "}) {
        UpdaterRun t(false);
        if (path) t.registry.setString(RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", path);
        t.windows.add("Morvelant", "Morvelant");
        EXPECT_FALSE(t.make().Form_Load());
        ASSERT_EQ(t.dialogs.messages.size(), 1u);
        EXPECT_EQ(t.dialogs.messages[0].text, "Could not retrieve application path");
        EXPECT_EQ(t.dialogs.messages[0].buttonsAndIcon, platform::Msg::Critical);
        EXPECT_EQ(t.dialogs.messages[0].title, "Morvelant Update");
        EXPECT_TRUE(t.windows.closeRequests.empty());
    }
}

// The main program ignores the close request, so Form_Activate() must stop before it touches the
// package. Pack.ZIP stays, app.dll does not appear and the button remains enabled for another try.
TEST(UpdaterRun, AMainProgramThatStaysOpenStopsTheRun)
{
    UpdaterRun t;
    t.package();
    t.windows.add("/home/u/a.mvl - Morvelant", "Morvelant", /*refusesClose=*/true);
    frmMain& w = t.make();
    ASSERT_TRUE(w.Form_Load());
    w.Form_Activate();
    // The first box is the shutdown notice from Form_Load(), the second the refusal from
    // Form_Activate().
    ASSERT_EQ(t.dialogs.messages.size(), 2u);
    EXPECT_EQ(t.dialogs.messages[1].text,
              "Morvelant is still running.  Please close Morvelant in order to perform the update");
    EXPECT_EQ(t.dialogs.messages[1].title, "Morvelant Update");
    EXPECT_TRUE(QFile::exists(t.updates + "/Pack.ZIP"));
    EXPECT_FALSE(QFile::exists(t.install + "/app.dll"));
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_EQ(t.lastUpdated(), "<missing>");
}

// The reference case: package and list are good and no main program is open. The failure test
// below starts from the same package and spoils one thing at a time.
TEST(UpdaterRun, ACompleteRunInstallsRecordsTheDateAndSaysSo)
{
    UpdaterRun t;
    t.package();
    frmMain& w = t.make();
    ASSERT_TRUE(w.Form_Load());
    w.Form_Activate();
    // Follows the variable set by the constructor, so the font goes to data/fonts/ under this
    // run's temporary folder.
    const QString fonts = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/fonts/";
    // The lines are compared as a whole, so their order counts: unpacking first, then four lines
    // for each entry in the order of the list, then the closing three with a single blank at the
    // end.
    const QStringList expected = {
        "Decompressing Pack.ZIP",
        "Updating app.dll...", "Destination: " + t.install + "/", "Copying file...", "File updated",
        "Updating f.ttf...", "Destination: " + fonts, "Copying file...", "File updated",
        "--------------", "Update Complete", " ",
    };
    EXPECT_EQ(w.messages(), expected);
    // The last row is the selected one, so the newest line is the current one in the list box.
    EXPECT_EQ(w.lstMessages->currentRow(), w.lstMessages->count() - 1);
    EXPECT_EQ(testsupport::readAll(t.install + "/app.dll"), "new app");
    EXPECT_EQ(testsupport::readAll(fonts + "f.ttf"), "font");
    EXPECT_FALSE(QFile::exists(t.updates + "/Pack.ZIP"));
    EXPECT_TRUE(QFile::exists(t.updates + "/update.lst")) << "the list stays";
    EXPECT_EQ(t.lastUpdated(), QDate::currentDate().toString("yyyy-MM-dd"));
    ASSERT_EQ(t.dialogs.messages.size(), 1u);
    EXPECT_EQ(t.dialogs.messages[0].text, "Update Complete");
    EXPECT_EQ(t.dialogs.messages[0].title, "Update");
    EXPECT_EQ(t.dialogs.messages[0].buttonsAndIcon, platform::Msg::Information);
    // The run installed a font, and exactly one launch is expected: the fonts folder opened for
    // the user.
    ASSERT_EQ(t.launcher.calls.size(), 1u);
    EXPECT_EQ(t.launcher.calls[0].verb, "explore");
    EXPECT_EQ(t.launcher.calls[0].program, fonts);
    // Success switches the button off, while the failed runs in this file leave it on.
    EXPECT_FALSE(w.cmdUpdate->isEnabled());
}

// Each kind begins with the good package and damages one thing. The checks after the switch that
// stand outside a condition hold for all kinds; the conditional ones cover what differs, such as
// the last line shown or which files remain.
TEST(UpdaterRun, EveryKindOfFailureLeavesNoDateAndTheButtonEnabled)
{
    enum Kind { NoList, EmptyList, HeaderlessList, DamagedPackage, RefusedEntry, MissingFolder, FailedCopy, NoDisplay };
    for (Kind kind :
         {NoList, EmptyList, HeaderlessList, DamagedPackage, RefusedEntry, MissingFolder, FailedCopy, NoDisplay}) {
        SCOPED_TRACE(int(kind));
        UpdaterRun t;
        t.package();
        // Stays empty for NoDisplay, whose branch below checks the box and does not read it.
        QString lastLine;
        switch (kind) {
        case NoList:
            QFile::remove(t.updates + "/update.lst");
            lastLine = "Update list (" + t.updates + "/update.lst) not found.  Skipping update";
            break;
        case EmptyList: // what a full disk left of the list
            ASSERT_TRUE(testsupport::writeAll(t.updates + "/update.lst", ""));
            lastLine = "Decompressing Pack.ZIP";
            break;
        // The first entry now stands where the header belongs, and the outcome must be the same as
        // for an empty list.
        case HeaderlessList:
            ASSERT_TRUE(testsupport::writeAll(t.updates + "/update.lst", "app.dll, $(AppPath), \r\nf.ttf, $(Font), \r\n"));
            lastLine = "Decompressing Pack.ZIP";
            break;
        // A zip without a comment ends in a 22-byte end record that leads to its directory.
        // Cutting 30 bytes removes that record and a piece of the directory before it.
        case DamagedPackage: {
            const QByteArray zip = testsupport::readAll(t.updates + "/Pack.ZIP");
            ASSERT_TRUE(testsupport::writeAll(t.updates + "/Pack.ZIP", zip.left(zip.size() - 30)));
            lastLine = "Could not unpack Pack.ZIP; it is kept for another try";
            break;
        }
        // Only app.dll points outside the installation. The font entry is still good, so the count
        // is 1 and not 2.
        case RefusedEntry:
            ASSERT_TRUE(testsupport::writeAll(t.updates + "/update.lst",
                                              "test\r\napp.dll, /etc, \r\nf.ttf, $(Font), \r\n"));
            lastLine = "1 file(s) not installed; press Update to try again";
            break;
        case MissingFolder:
            // Inside the installation, but through a link to a folder outside it.
            ASSERT_TRUE(QFile::link(QDir::tempPath(), t.install + "/elsewhere"));
            // The link leads to the temporary folder, in which nowhere does not exist. The list
            // has this one entry, so the count is 1.
            ASSERT_TRUE(testsupport::writeAll(t.updates + "/update.lst",
                                              "test\r\napp.dll, $(AppPath)\\elsewhere\\nowhere, \r\n"));
            lastLine = "1 file(s) not installed; press Update to try again";
            break;
        // The fault itself is set further down, because it belongs to the form, which does not
        // exist yet. Both entries fail, hence 2.
        case FailedCopy: lastLine = "2 file(s) not installed; press Update to try again"; break;
        // Without a window list nobody can tell whether the main program is open, so the run must
        // not go ahead.
        case NoDisplay: t.windows.isAvailable = false; break;
        }
        frmMain& w = t.make();
        // Returns true whatever number it is given, so neither of the two copies can succeed.
        if (kind == FailedCopy) w.writeFault = [](qint64) { return true; };
        ASSERT_TRUE(w.Form_Load());
        w.Form_Activate();
        EXPECT_EQ(t.lastUpdated(), "<missing>");
        EXPECT_TRUE(w.cmdUpdate->isEnabled());
        EXPECT_EQ(t.completeBoxes(), 0);
        EXPECT_FALSE(w.messages().contains("Update Complete"));
        EXPECT_FALSE(w.lastRunComplete());
        // Form_Load() still succeeds and shows no box; the only one comes from Form_Activate(),
        // before the package is opened.
        if (kind == NoDisplay) {
            ASSERT_EQ(t.dialogs.messages.size(), 1u);
            EXPECT_TRUE(t.dialogs.messages[0].text.contains("Cannot check whether Morvelant is running"));
            EXPECT_EQ(t.dialogs.messages[0].title, "Error");
            EXPECT_TRUE(QFile::exists(t.updates + "/Pack.ZIP")) << "nothing unpacked";
            EXPECT_FALSE(QFile::exists(t.install + "/app.dll"));
        } else {
            EXPECT_EQ(w.messages().last(), lastLine);
        }
        if (kind == DamagedPackage) {
            EXPECT_TRUE(QFile::exists(t.updates + "/Pack.ZIP"));
            EXPECT_FALSE(QFile::exists(t.install + "/app.dll")) << "no list processing";
        }
        // The package is unpacked before the list is read, so app.dll already lies in the updates
        // folder when reading the list fails.
        if (kind == EmptyList || kind == HeaderlessList) {
            EXPECT_FALSE(QFile::exists(t.install + "/app.dll")) << "nothing installed";
            EXPECT_TRUE(QFile::exists(t.updates + "/app.dll")) << "the unpacked file stays for another try";
            QStringList shown;
            for (const auto& m : t.dialogs.messages) shown << m.text;
            // Joining the texts checks their number too, as a second box would add " | " and its
            // own text. The comparison uses std::string so that a mismatch prints readably.
            EXPECT_EQ(shown.join(" | ").toStdString(), "Error: 62\r\nInput past end of file\r\n2005");
        }
    }
}

// Closing the About box must start the run once more, whereas the box that ends a run must not, or
// every run would lead to another.
TEST(UpdaterRun, ClosingTheAboutBoxRunsAgainAMessageBoxDoesNot)
{
    UpdaterRun t;
    t.package();
    frmMain& w = t.make();
    ASSERT_TRUE(w.Form_Load());
    w.show();
    w.Form_Activate();
    EXPECT_EQ(t.completeBoxes(), 1);
    // Removes the date of the first run, so the date found at the end can only come from the
    // second.
    t.registry.deleteValue(RegRoot::LocalMachine, modRegistry::ProductKey(), "LastUpdated");
    QString aboutTitle;
    // Presses OK in the About box once it is the active modal window, and until then tries again
    // every 10 ms. It is a std::function because a lambda cannot refer to itself by name, and here
    // it has to schedule itself.
    std::function<void()> answer = [&] {
        auto* about = qobject_cast<updater::frmAbout*>(QApplication::activeModalWidget());
        if (!about) {
            QTimer::singleShot(10, answer);
            return;
        }
        aboutTitle = about->windowTitle();
        about->cmdOK->click();
    };
    // Must be queued before the trigger, which does not return until the About box is closed.
    QTimer::singleShot(0, answer);
    w.mnuAbout->trigger();
    EXPECT_EQ(aboutTitle, "About");
    EXPECT_EQ(t.completeBoxes(), 2) << "the run repeated once, not after its own message box";
    EXPECT_EQ(t.lastUpdated(), QDate::currentDate().toString("yyyy-MM-dd"));
    // The first run removed the package, so the second has nothing to unpack. The list box may be
    // empty or end with the blank line of a complete run.
    EXPECT_TRUE(w.messages().isEmpty() || w.messages().last() == " ");
}

// Language "1" changes the window title, the buttons, the message lines and the box, while the
// About entry of the menu keeps its English caption.
TEST(UpdaterRun, FrenchCaptionsAndMessages)
{
    UpdaterRun t;
    t.registry.setString(RegRoot::LocalMachine, modRegistry::RegistrationKey(), "Current Language", "1");
    t.package();
    frmMain& w = t.make();
    ASSERT_TRUE(w.Form_Load());
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Morvelant Mettre à jour"));
    EXPECT_EQ(w.cmdExit->text(), "Quitter");
    EXPECT_EQ(w.cmdUpdate->text(), QString::fromUtf8("Mettre à jour"));
    EXPECT_EQ(w.mnuAbout->text(), "About");
    w.Form_Activate();
    EXPECT_EQ(w.messages().first(), QString::fromUtf8("Décompression Pack.ZIP"));
    ASSERT_EQ(t.dialogs.messages.size(), 1u);
    EXPECT_EQ(t.dialogs.messages[0].text, QString::fromUtf8("Mise à Jour Complète"));
    EXPECT_EQ(t.dialogs.messages[0].title, QString::fromUtf8("Mettre à jour"));
}

namespace {

// Uses lstat, so a link is reported itself and not the file it leads to. The mask drops the file
// type but keeps setuid, setgid and sticky: a setuid file of mode 04755 would not pass as 0755. A
// missing entry gives 0.
unsigned entryModeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

} // namespace

// Archivers record file types differently, and some not at all. A member counts as regular unless
// its attributes say otherwise, and the installed mode is 0755 or 0644 whatever else the package
// asked for.
TEST(UpdaterRun, EveryRegularMemberIsInstalledWhateverArchiverMadeThePackage)
{
    struct Case {
        const char* what;
        ziptest::PyMember member;
        bool regular;
        unsigned mode; // of the installed file
    };
    // The last two fields are the system that made the entry and its external attributes. For Unix
    // (3) the mode sits in the upper 16 bits; for MS-DOS (0) the low byte holds the attributes,
    // 0x10 marking a folder. In 0104777 the leading 010 means a regular file and the 4 setuid;
    // 0755 is expected, so setuid and the write rights of group and others are gone.
    const Case cases[] = {
        {"writestr(): mode 0600 without a type", {"bin/app.dll", "body"}, true, 0644},
        {"Info-ZIP on Unix: regular 0755", {"bin/app.dll", "body", 3, 0100755u << 16}, true, 0755},
        {"MS-DOS attributes only (archive bit)", {"bin/app.dll", "body", 0, 0x20}, true, 0644},
        {"regular 0777 with setuid", {"bin/app.dll", "body", 3, 0104777u << 16}, true, 0755},
        {"symbolic link", {"bin/app.dll", "/etc/passwd", 3, 0120777u << 16}, false, 0},
        {"fifo", {"bin/app.dll", "", 3, 0010644u << 16}, false, 0},
        {"MS-DOS folder bit", {"bin/app.dll", "", 0, 0x10}, false, 0},
    };
    QTemporaryDir made;
    std::vector<std::pair<QString, std::vector<ziptest::PyMember>>> packages;
    // The size is read before the new element goes in, so the files are named 0, 1, 2 and so on,
    // and packages[i] belongs to cases[i].
    for (const Case& c : cases) packages.push_back({made.filePath(QString::number(packages.size())), {c.member}});
    // The packages are made in one call before the first run; a reason in the result means they
    // could not be made, and the test is skipped.
    const QString why = ziptest::makePythonZips(packages);
    if (!why.isEmpty()) GTEST_SKIP() << "SKIPPED: " << why.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        UpdaterRun t;
        ASSERT_TRUE(QFile::copy(packages[i].first, t.updates + "/pack.zip"));
        ASSERT_TRUE(testsupport::writeAll(t.updates + "/update.lst", "test\r\napp.dll, $(AppPath), \r\n"));
        frmMain& w = t.make();
        ASSERT_TRUE(w.Form_Load());
        w.Form_Activate();
        const QStringList lines = w.messages();
        // A member that is not a regular file is passed over without spoiling the package, so the
        // package is removed even when nothing could be installed from it.
        EXPECT_FALSE(QFile::exists(t.updates + "/pack.zip"));
        if (c.regular) {
            EXPECT_EQ(testsupport::readAll(t.install + "/app.dll"), "body");
            EXPECT_EQ(entryModeOf(t.install + "/app.dll"), c.mode);
            EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({"Update Complete", " "}));
            EXPECT_EQ(t.lastUpdated(), QDate::currentDate().toString("yyyy-MM-dd"));
        } else {
            EXPECT_FALSE(QFileInfo(t.install + "/app.dll").exists());
            // exists() follows links and would miss one whose target is absent, so the link itself
            // is asked for separately.
            EXPECT_FALSE(QFileInfo(t.updates + "/app.dll").isSymLink());
            EXPECT_EQ(lines, QStringList({"Decompressing pack.zip",
                                          "app.dll is listed but was not delivered to the updates folder",
                                          "1 file(s) not installed; press Update to try again"}));
            EXPECT_EQ(t.lastUpdated(), "<missing>");
            EXPECT_TRUE(w.cmdUpdate->isEnabled());
            EXPECT_EQ(t.completeBoxes(), 0);
        }
    }
}

// One clash refuses the package as a whole: it is kept, the list and the delivered file keep their
// content, and even the harmless app.dll is not installed.
TEST(UpdaterRun, APackageMemberNeverReplacesTheListOrAFileOfTheList)
{
    struct Case {
        const char* what;
        std::vector<ziptest::Member> members;
        const char* refusedLine;
    };
    // Members are compared by bare name, without their folder and without regard to case:
    // cfg/UPDATE.LST clashes with update.lst, and y/app.dll with x/app.dll, which came first.
    const Case cases[] = {
        {"the hand-off list", {{"app.dll", "new app"}, {"cfg/UPDATE.LST", "test\r\nx, /etc, \r\n"}},
         "Refused cfg/UPDATE.LST in pack.zip: it would replace UPDATE.LST"},
        {"a listed file delivered on its own", {{"bin/own.txt", "from the package"}, {"app.dll", "new app"}},
         "Refused bin/own.txt in pack.zip: it would replace own.txt"},
        {"two members of one name", {{"x/app.dll", "new app"}, {"y/app.dll", "other body"}},
         "Refused y/app.dll in pack.zip: it would replace app.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdaterRun t;
        ASSERT_TRUE(ziptest::makeZip(t.updates + "/pack.zip", c.members));
        // own.txt is on the list but lies in the updates folder as a file of its own, so a member
        // of that name would overwrite it.
        const QByteArray list = "test\r\napp.dll, $(AppPath), \r\nown.txt, $(AppPath), \r\n";
        ASSERT_TRUE(testsupport::writeAll(t.updates + "/update.lst", list));
        ASSERT_TRUE(testsupport::writeAll(t.updates + "/own.txt", "delivered"));
        frmMain& w = t.make();
        ASSERT_TRUE(w.Form_Load());
        w.Form_Activate();
        EXPECT_EQ(w.messages(), QStringList({"Decompressing pack.zip", c.refusedLine,
                                             "Could not unpack pack.zip; it is kept for another try"}));
        EXPECT_EQ(testsupport::readAll(t.updates + "/update.lst"), list);
        EXPECT_EQ(testsupport::readAll(t.updates + "/own.txt"), "delivered");
        EXPECT_TRUE(QFile::exists(t.updates + "/pack.zip"));
        EXPECT_FALSE(QFile::exists(t.install + "/app.dll")) << "nothing installed";
        EXPECT_EQ(t.lastUpdated(), "<missing>");
    }
}

// The folder must be absolute, must not be a system folder or the home folder, and must hold the
// program. Form_Load() has to refuse before it closes a window, unpacks anything or creates a
// folder.
TEST(UpdaterRun, AnInstallationFolderSettingThatConfinesNothingIsRefused)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(QDir().mkpath(scratch.filePath("empty")));
    // A link must not get round the rule, so this one is expected to fare like /usr itself.
    ASSERT_TRUE(QFile::link("/usr", scratch.filePath("usr-link")));
    const QString paths[] = {"/", "relative/inst", "/usr", "/etc", "/usr/local", QDir::homePath(),
                             scratch.filePath("empty"), scratch.filePath("usr-link"), scratch.filePath("missing")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        UpdaterRun t(false);
        t.registry.setString(RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", path);
        t.windows.add("Morvelant", "Morvelant");
        t.package();
        EXPECT_FALSE(t.make().Form_Load());
        ASSERT_EQ(t.dialogs.messages.size(), 1u);
        EXPECT_EQ(t.dialogs.messages[0].text, "The installation folder setting \"Path\" (" + path +
                                                  ") is not a folder that holds Morvelant; nothing is installed");
        EXPECT_EQ(t.dialogs.messages[0].buttonsAndIcon, platform::Msg::Critical);
        EXPECT_TRUE(t.windows.closeRequests.empty());
        EXPECT_TRUE(QFile::exists(t.updates + "/Pack.ZIP"));
        EXPECT_FALSE(QFileInfo::exists(QDir(path).filePath("system"))) << "no special folder made there";
    }
}
