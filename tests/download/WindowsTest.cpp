/*
 * Runs the download, login and settings windows as live objects against scripted servers, dialog
 * answers and a test registry, and checks their texts, state and files. In the tests built on the
 * rig, START_RIG provides t; registry values and served files are prepared before make() builds
 * the form. The login and settings windows are built directly and write their result into a
 * variable the test keeps. The last test joins both halves: what the download leaves in the
 * updates folder goes to the updater, which installs it.
 */
#include "DownloadRig.h"
#include "QtLanguageSupport.h"
#include "download/frmDownloadSettings.h"
#include "platform/SetupToolkit.h"
#include "update/modRegistry.h"
#include "update/modUpdate.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

using namespace downloadtest;

TEST(DoesNeedUpdate, MacrosFoldersVersionsAndDates)
{
    START_RIG(t);
    t.make();
    const QString win = t.root.path() + "/win/", sys = t.root.path() + "/sys/", fonts = t.root.path() + "/fonts/";
    for (const QString& f : {win, sys, fonts, t.app + "sub/", t.app + "plain/"}) QDir().mkpath(f);
    // Points the macros at folders inside the rig, so the rows do not depend on the machine's own
    // Windows and font folders. They are members of the form and can only be set after make().
    t.form->folders.windows = win;
    t.form->folders.system = sys;
    t.form->folders.fonts = fonts;
    const QDateTime when(QDate(2024, 5, 1), QTime(10, 0));
    t.install(t.app + "in-app.txt", "x", when);
    t.install(t.app + "sub/in-sub.txt", "x", when);
    t.install(win + "in-win.txt", "x", when);
    t.install(sys + "in-sys.txt", "x", when);
    t.install(fonts + "in-fonts.ttf", "x", when);
    t.install(t.app + "plain/in-plain.txt", "x", when);
    t.install(t.app + "lib.DEP", "Version=1.0.0.0\r\n", when);
    const QString same = "2024-05-01 10:00", later = "2024-05-01 10:00:01", earlier = "2024-05-01 09:59";
    const struct {
        QString name, dest, date, version;
        bool needed;
        const char* line;
    } cases[] = {
        {"in-app.txt", "$(AppPath)", same, "", false, "in-app.txtis up to date"},
        {"in-app.txt", "$(appPath)", later, "", true, "in-app.txt, newer version available."},
        {"in-sub.txt", "$(AppPath)\\sub", same, "", false, "in-sub.txtis up to date"},
        {"in-win.txt", "$(WinPath)", same, "", false, "in-win.txtis up to date"},
        {"in-sys.txt", "$(WinSysPath)", same, "", false, "in-sys.txtis up to date"},
        {"in-sys.txt", "$(WINSYSPATHSYSFILE)", same, "", false, "in-sys.txtis up to date"},
        {"in-fonts.ttf", "$(Font)", same, "", false, "in-fonts.ttfis up to date"},
        {"in-plain.txt", t.app + "plain", same, "", false, "in-plain.txtis up to date"},
        {"in-app.txt", "$(AppPath)\\sub", same, "", true, "in-app.txtis a new file"},
        {"lib.DEP", "$(AppPath)", earlier, "1.1", true, "lib.DEP, newer version available."},
        {"lib.DEP", "$(AppPath)", later, "0.9", false, "lib.DEPis up to date"},
        {"lib.DEP", "$(AppPath)", later, "1.0", true, "lib.DEP, newer version available."},
        {"lib.DEP", "$(AppPath)", same, "1.0.0.0", false, "lib.DEPis up to date"},
        {"in-app.txt", "$(AppPath)", earlier, "", false, "in-app.txtis up to date"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.form->DoesNeedUpdate(c.name, c.dest, c.date, c.version), c.needed) << s(c.name) << " " << s(c.dest);
        // The last line is the one this call added, so answer and message are checked against the
        // same row.
        EXPECT_EQ(s(t.form->outputLines().constLast()), c.line) << s(c.dest);
    }
}

TEST(DownloadWindow, StartsWithItsCaptionsTheSecondServerAndTheUpdatesFolder)
{
    START_RIG(t);
    ardentil::SetLanguage(t.registry, "2");
    t.make();
    EXPECT_EQ(t.form->windowTitle().toUtf8(), QByteArray("Updates herunterladen - Morvelant"));
    EXPECT_EQ(t.form->cmdDownload->text(), "Herunterladen");
    EXPECT_TRUE(t.form->chkUpdates->isChecked());
    EXPECT_FALSE(t.form->chkUpdates->isEnabled());
    // isVisible() would be false for a child of a window that is not on screen; isVisibleTo()
    // tells whether the list would appear together with its window.
    EXPECT_FALSE(t.form->lstState->isVisibleTo(t.form.get()));
    EXPECT_EQ(t.form->CancelButton->text(), "Exit");
    EXPECT_EQ(t.form->BaseURL, t.second.url("/"));
    EXPECT_EQ(t.form->UpdatesFolder, t.updates);
    // Building the form is enough to write schema.ini; no download has been started at this point.
    EXPECT_EQ(testsupport::readAll(t.updates + "schema.ini"),
              QByteArray("[updates.tab]\r\nFormat=TabDelimited\r\nMaxScanRows="
                         "0\r\nColNameHeader=True\r\n"));
    QStringList menus;
    for (QAction* a : t.form->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList({"About", "Options"}));
}

// The bar and the labels speak of the file in progress only: what arrived of it so far, the bytes alone
// when no length was announced, and nothing once it failed; never what a file before it showed.
TEST(DownloadWindow, TheFiguresTellOnlyTheFileInProgress)
{
    struct Case {
        const char* name;
        HttpRoute route;
        const char* during; // once the first 1000 bytes arrived; "" when it all comes at once
        const char* after;  // as the window says the file arrived, or once the run stopped at it
    };
    // Pieces of 1000 bytes, 600 ms apart, leave a poll every 5 ms ample time to catch the window
    // at 1000 of 3000, hence 33 on the bar and 33.0%. The copies below differ in one point each:
    // no announced length, or a connection closed after 1500 bytes.
    HttpRoute withLength = answer(200, {}, "OK");
    withLength.pieces = {QByteArray(1000, 'a'), QByteArray(1000, 'b'), QByteArray(1000, 'c')};
    withLength.pauseMs = 600;
    HttpRoute noLength = withLength;
    noLength.chunked = true;
    HttpRoute cutShort = withLength;
    cutShort.closeAfterBytes = 1500;
    const Case cases[] = {
        {"with a length", withLength, "33 | 1000 / 3000 | 33.0% |  | ", "100 | 3000 / 3000 | 100% | k/s | "},
        {"without a length", noLength, "busy | 1000 / ? |  |  | ", "100 | 3000 / 3000 | 100% | k/s | "},
        {"cut short", cutShort, "33 | 1000 / 3000 | 33.0% |  | ", "0 |  /  |  |  | "},
        {"not found", answer(404, "<html>no such file</html>"), "", "0 |  /  |  |  | "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        START_RIG(t);
        t.saveLogin("ann", "pw");
        // The file before it ends at 100 % with a rate of its own.
        t.serveList(t.second, {{"a.txt", "$(AppPath)", "2024-05-01", "", "", ""},
                               {"b.bin", "$(AppPath)", "2024-05-01", "", "", ""}});
        t.serve(t.second, "a.txt", answer(200, "aaa", "OK"));
        t.serve(t.second, "b.bin", c.route);
        t.make();
        // Set by the line that announces b.bin, so the poll cannot take figures left by a.txt for
        // those of b.bin.
        bool started = false;
        std::optional<std::string> during, after;
        // A file that arrives is read at the moment of its message. A failed one has no such
        // message, so its figures are taken after the click returns.
        t.onOutputLine([&](const QString& line) {
            if (line == "Downloading b.bin...") started = true;
            if (line == "Received b.bin") after = t.figures();
        });
        QTimer look;
        // The timer fires while cmdDownload_Click is still running, which needs the click to keep
        // the event loop turning. Only the first reading with bytes in it is kept, as later ones
        // would show 2000 or more.
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (started && !during && t.form->lblRead->text().toLongLong() > 0) during = t.figures();
        });
        look.start(5);
        t.form->cmdDownload_Click();
        look.stop();
        if (!after) after = t.figures();
        if (*c.during) {
            ASSERT_TRUE(during.has_value());
            EXPECT_EQ(*during, c.during);
        }
        EXPECT_EQ(*after, c.after) << s(t.form->outputLines().join(" | "));
    }
}

TEST(DownloadWindow, TheButtonsOfItsQuestionsSpeakItsLanguage)
{
    struct Case { const char* language; QStringList buttons; };
    const Case cases[] = {{"2", {"&Ja", "&Nein"}}, {"1", {"&Non", "&Oui"}}, {"0", {"&No", "&Yes"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The button texts come from Qt's own translations. Where a catalogue is not installed the
        // machine is lacking, not the program, so the test is skipped rather than failed.
        const QString missing = testsupport::missingQtCatalogue(QString::fromLatin1(c.language).toInt());
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        START_RIG(t);
        ardentil::SetLanguage(t.registry, c.language);
        t.make();
        EXPECT_EQ(testsupport::questionButtonTexts(t.form.get()), c.buttons);
    }
    // Leaves language 0 in place for the tests that follow, whichever row comes last in the table.
    platform::useQtTranslations(0);
}

// Blanks alone count as nothing entered, yet an accepted login keeps the blanks around it: " a b "
// is stored as typed, and trimming is left to the building of the address. The window writes into
// login only when it accepts, so a refusal leaves it empty.
TEST(LoginWindow, BothFieldsAreRequiredAndTheLoginIsKeptUntrimmed)
{
    platform::FakeUserDialogs dialogs;
    qint16 language = 0;
    ardentil::clsLanguage res(language);
    ardentil::Login login{"", ""};
    QStringList handed;
    ardentil::frmUserPass w(login, res, dialogs, [&](const ardentil::Login& l) { handed << l.user << l.password; });
    EXPECT_EQ(w.windowTitle(), "Authorization");
    EXPECT_EQ(w.txtPassword->echoMode(), QLineEdit::Password);
    const struct {
        const char* user;
        const char* password;
        const char* message;
    } refused[] = {{"   ", "pw", "A User Name has not been entered"}, {"ann", "  ", "A Password has not been entered"}};
    for (const auto& c : refused) {
        w.txtUserName->setText(c.user);
        w.txtPassword->setText(c.password);
        w.cmdOK_Click();
        EXPECT_EQ(s(dialogs.lastMessage()), c.message);
        EXPECT_EQ(dialogs.messages.back().title, "Authorization");
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_TRUE(login.user.isEmpty());
    }
    w.txtUserName->setText(" a b ");
    w.txtPassword->setText("pw");
    w.cmdOK_Click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.cancelled);
    EXPECT_EQ(s(login.user), " a b ");
    // Exactly one pair: the callback ran for the accepted login and not for the two refusals.
    EXPECT_EQ(handed, QStringList({" a b ", "pw"}));

    // A second window starts from the stored login; closing it must drop the edit and leave login
    // as it was.
    ardentil::frmUserPass again(login, res, dialogs, {});
    EXPECT_EQ(s(again.txtUserName->text()), " a b ");
    again.txtUserName->setText("other");
    again.close(); // the close box is Cancel
    EXPECT_TRUE(again.cancelled);
    EXPECT_EQ(s(login.user), " a b ");
}

// The first queued answer, Yes, keeps the address read-only; the second, No, unlocks it. An edit
// stays in the text box until OK: Cancel leaves base alone, and OK copies the text with its
// blanks.
TEST(SettingsWindow, TheAddressIsLockedUntilTheWarningIsAnsweredNo)
{
    platform::FakeUserDialogs dialogs;
    qint16 language = 1;
    ardentil::clsLanguage res(language);
    QString base = "http://second.example/";
    ardentil::frmDownloadSettings w(base, res, dialogs);
    EXPECT_EQ(w.txtURL->text(), base);
    EXPECT_TRUE(w.txtURL->isReadOnly());
    EXPECT_EQ(w.cmdEditURL->text().toUtf8(), QByteArray("Éditer"));
    dialogs.messageAnswers = {platform::Msg::Yes, platform::Msg::No};
    w.cmdEditURL_Click();
    EXPECT_TRUE(w.txtURL->isReadOnly());
    EXPECT_EQ(dialogs.messages.back().title, "WARNING");
    EXPECT_EQ(dialogs.messages.back().buttonsAndIcon, platform::Msg::YesNo | platform::Msg::Exclamation);
    w.cmdEditURL_Click();
    EXPECT_FALSE(w.txtURL->isReadOnly());
    w.txtURL->setText(" http://typed.example ");
    w.cmdCancel_Click();
    EXPECT_EQ(s(base), "http://second.example/");
    // Typed again so that the check of OK does not depend on what Cancel does with the text box.
    w.txtURL->setText(" http://typed.example ");
    w.cmdOK_Click();
    EXPECT_EQ(s(base), " http://typed.example ");
}

namespace {

// Reports that no font was added and does nothing else, so the update leaves the system's fonts
// alone.
class NoFonts : public platform::FontInstaller {
public:
    int addFont(const QString&) override { return 0; }
};

} // namespace

TEST(DownloadThenUpdate, UpdateInstallsExactlyWhatWasDownloaded)
{
    START_RIG(t);
    t.saveLogin("ann", "pw");
    t.registry.setString(platform::RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", t.app);
    QByteArray binary(70000, Qt::Uninitialized);
    // The factor 7 alone would repeat the same bytes every 256; the shift adds 1 for each 512
    // bytes, so a lost or swapped block shows. Byte 0 is 0, while byte 512 is 3584 + 1, which is 1
    // once cut to a char. Line ends and zero bytes occur as well, so a text conversion on the way
    // would show too.
    for (int i = 0; i < binary.size(); ++i) binary[i] = char(i * 7 + (i >> 9));
    // Dated 2001, old.bin is older than its row in the list and has to be replaced, while a,b.txt
    // is not there yet: both reasons for a download occur.
    t.install(t.app + "data/old.bin", "old", QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    t.serveList(t.second, {{"a,b.txt", "$(AppPath)", "2024-05-01", "", "", ""},
                           {"old.bin", "$(AppPath)\\data", "2024-05-01", "", "", ""}});
    t.serve(t.second, "a,b.txt", answer(200, "comma file", "OK"));
    t.serve(t.second, "old.bin", answer(200, binary, "OK"));
    t.make();
    // The update works on what this call leaves in t.updates, so after a failure the checks below
    // would tell nothing new.
    ASSERT_TRUE(t.form->DownloadUpdates("updates.tab")) << s(t.dialogs.lastMessage());

    NoFonts fonts;
    platform::RecordingRegistrar registrar(t.registry, modRegistry::ProductKey());
    qint16 language = 0;
    updater::clsLanguage res(language);
    QStringList lines;
    // Both text callbacks feed one list, so a failing check prints the messages in the order they
    // came.
    modUpdate::UpdateContext ctx{t.registry,
                                 t.dialogs,
                                 fonts,
                                 registrar,
                                 res,
                                 [&](const QString& l) { lines << l; },
                                 [&](const QString& l) { lines << l; }};
    ASSERT_TRUE(modUpdate::updateFilesFromList(ctx, t.updates, t.app)) << s(lines.join('\n'));
    // Checked beside the return value, because files that were not installed are counted
    // separately in the context.
    EXPECT_EQ(ctx.notInstalled, 0) << s(lines.join('\n'));
    EXPECT_EQ(testsupport::readAll(t.app + "a,b.txt"), QByteArray("comma file"));
    EXPECT_EQ(testsupport::readAll(t.app + "data/old.bin"), binary);
}
