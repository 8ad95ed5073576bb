/*
 * Drives the help class and its viewer window on a sample help file, on damaged files and on the
 * help files the program ships. The fixture supplies a registry, a recorder in place of message
 * boxes and a temporary program folder. A test sets fields such as CHMFile first, then calls one
 * of the HHDisplay methods, which read them, and then looks at the viewer, the recorded messages
 * or the last popup. Opening a file can fail, so the viewer is checked before it is used. The
 * placement and shipped-file tests work on the viewer class directly, without the fixture.
 */
#include "services/HTMLHelp.h"

#include "TestSupport.h"
#include "platform/HelpReader.h"
#include "platform/Registry.h"
#include "platform/UserDialogs.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QWhatsThis>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The folder comes from the build as a string literal and is joined to the file name at compile
// time.
const QString Sample = QStringLiteral(MORVELANT_TEST_HELP_DIR "/sample.chm");

// The order of the members matters: help is declared last and so destroyed first, while the
// registry and the dialogs it was given still exist. The scoped registry in turn is set up before
// the registry object and outlives it.
struct HelpTest : ::testing::Test {
    testsupport::ScopedRegistry scoped;
    platform::Registry registry;
    platform::FakeUserDialogs dialogs;
    QTemporaryDir dir;
    // Saved while the fixture is constructed, before SetUp replaces the variable.
    QByteArray oldProgramDir = qgetenv("MORVELANT_PROGRAM_DIR");
    // Built before SetUp sets the program folder, so the class has to look the folder up when it
    // needs it and not in its constructor.
    std::unique_ptr<HTMLHelp> help = std::make_unique<HTMLHelp>(registry, &dialogs);

    void SetUp() override
    {
        if (!QFile::exists(Sample)) GTEST_SKIP() << "SKIPPED: the sample help file was not built (chmcmd missing?)";
        qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(dir.path()));
    }
    // The environment belongs to the whole process, so a value left behind would reach the tests
    // that follow.
    void TearDown() override { qputenv("MORVELANT_PROGRAM_DIR", oldProgramDir); }

    QString copy(const QString& name)
    {
        const QString target = dir.filePath(name);
        // QFile::copy does not overwrite, so an earlier copy of that name has to go first.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(Sample, target));
        return target;
    }
    // Only the texts, in the order shown; titles and icons are read from dialogs.messages where a
    // test needs them.
    QStringList texts() const
    {
        QStringList out;
        for (const auto& m : dialogs.messages) out << m.text;
        return out;
    }
    // May be called only after a display call has made the viewer.
    QString shownText() const { return help->viewer()->browser()->toPlainText(); }
};

} // namespace

TEST_F(HelpTest, DefaultTopicLinksAndImagesResolveInsideTheFile)
{
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // The temporary folder is the program folder here, so a red window icon shows that the icon
    // was loaded from it.
    ASSERT_TRUE(red.save(dir.filePath("Morvelant.ico"), "ICO")); // the program's icon
    help->CHMFile = Sample;
    // No topic is set, so the file's default topic opens; nullptr means there is no calling
    // window.
    help->HHDisplayTopicURL(nullptr);
    ASSERT_TRUE(help->viewer());
    EXPECT_TRUE(help->viewer()->isVisible());
    EXPECT_EQ(help->viewer()->windowIcon().pixmap(16).toImage().pixelColor(8, 8).name(), "#ff0000");
    EXPECT_EQ(help->viewer()->currentTopic(), "/intro.html");
    EXPECT_TRUE(shownText().contains("This sample explains envelopes"));
    platform::ChmBrowser* b = help->viewer()->browser();
    // Collects what the page asked for and the file did not have.
    EXPECT_TRUE(b->missing.isEmpty()) << b->missing.join(',').toStdString();
    // The relative name is looked up from the page on show. Decoding it to 8 x 8 shows that the
    // real bytes of the picture came back.
    const QImage stamp = QImage::fromData(b->loadResource(QTextDocument::ImageResource, QUrl("images/stamp.png")).toByteArray());
    EXPECT_EQ(stamp.size(), QSize(8, 8));
    // Following the link, then the link back up a folder.
    b->setSource(b->source().resolved(QUrl("topics/envelopes.html")));
    EXPECT_EQ(help->viewer()->currentTopic(), "/topics/envelopes.html");
    EXPECT_TRUE(shownText().contains("Monarch"));
    b->setSource(b->source().resolved(QUrl("../intro.html")));
    EXPECT_EQ(help->viewer()->currentTopic(), "/intro.html");
    // The history is now intro, envelopes, intro, so one step back is envelopes.
    b->backward();
    EXPECT_EQ(help->viewer()->currentTopic(), "/topics/envelopes.html");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(help->viewer()->contentsTree()->topLevelItemCount(), 1);
    EXPECT_EQ(help->viewer()->indexList()->count(), 2);
}

namespace {

// Stands where the desktop's browser and mail program would: every address handed to the desktop.
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    DesktopRecorder()
    {
        // Qt calls the handler by its name, so open has to be a slot and the class needs Q_OBJECT.
        // The moc file is included at the end of this source for that reason.
        for (const char* scheme : Schemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopRecorder() override
    {
        // The handlers hold for the whole process and would otherwise point to an object that no
        // longer exists.
        for (const char* scheme : Schemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }

private:
    // "chm" too: a topic of the file must never reach the desktop.
    static constexpr const char* Schemes[] = {"http", "https", "mailto", "chm"};
};

// Where the link to `href` is drawn in the topic view, in its viewport's coordinates; (-1, -1) when the
// topic has no such link.
QPoint linkPoint(QTextBrowser* browser, const QString& href)
{
    // Goes through the laid-out text piece by piece and compares the link exactly as the page
    // wrote it, not in its resolved form.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isAnchor() || f.charFormat().anchorHref() != href) continue;
            QTextCursor cursor(browser->document());
            // The middle character of the link, so that the point lies well inside its text and
            // not on its edge.
            cursor.setPosition(f.position() + f.length() / 2);
            return browser->cursorRect(cursor).center();
        }
    return {-1, -1};
}

} // namespace

// A click on a link of a help page: a topic of the file opens in the help window, in any of the forms
// help pages write links in, and Back and Forward retrace it; web and mail addresses go to the desktop;
// a link to a topic the file lacks leaves the page as it is.
TEST_F(HelpTest, ALinkClickedInAPageOpensItsTopicHereOrGoesToTheDesktop)
{
    // Lives for the whole test, so no click can start a real browser or mail program.
    DesktopRecorder desktop;
    help->CHMFile = Sample;
    help->HHDisplayTopicURL(nullptr);
    platform::HelpViewer* viewer = help->viewer();
    ASSERT_TRUE(viewer);
    platform::ChmBrowser* b = viewer->browser();
    // An empty topic and an empty desktop address together mean that the click does nothing
    // visible.
    struct Case {
        const char* name;
        const char* from;
        const char* href;
        const char* topic;     // the topic shown after the click; "" for "the page stays"
        const char* fragment;
        const char* heading;   // the first words of the topic shown
        const char* desktop;   // the address the desktop got, "" for none
    };
    // The start page matters, because relative links count from its folder: "sizes.html" on
    // /topics/envelopes.html means /topics/sizes.html.
    const Case cases[] = {
        {"into a folder", "/intro.html", "topics/envelopes.html", "/topics/envelopes.html", "", "Envelopes", ""},
        {"beside the page", "/topics/envelopes.html", "sizes.html", "/topics/sizes.html", "", "Sizes", ""},
        {"up a folder", "/topics/envelopes.html", "../intro.html", "/intro.html", "", "Welcome", ""},
        {"to an anchor of another page", "/topics/sizes.html", "envelopes.html#monarch", "/topics/envelopes.html", "monarch",
         "Envelopes", ""},
        {"to an anchor of the page", "/topics/sizes.html", "#table", "/topics/sizes.html", "table", "Sizes", ""},
        {"from the file's root", "/intro.html", "chm:/topics/sizes.html", "/topics/sizes.html", "", "Sizes", ""},
        {"a web address", "/intro.html", "http://www.example.com/morvelant", "", "", "Welcome", "http://www.example.com/morvelant"},
        {"a mail address", "/intro.html", "mailto:support@example.com", "", "", "Welcome", "mailto:support@example.com"},
        {"a topic the file lacks", "/topics/sizes.html", "retired.html", "", "", "Sizes", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from its own page, whatever the row before left on show.
        ASSERT_TRUE(viewer->showTopic(c.from));
        desktop.opened.clear();
        // Taken after the start page was opened, so that a difference later can come only from the
        // click.
        const int history = b->backwardHistoryCount();
        const QPoint at = linkPoint(b, c.href);
        // Fatal, since a click at (-1, -1) would hit nothing and say nothing about the link.
        ASSERT_NE(at, QPoint(-1, -1)) << "no link to " << c.href;
        // A real mouse click on the viewport, so the browser's own link handling is tested and not
        // just a call to setSource.
        QTest::mouseClick(b->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(b->toPlainText().startsWith(c.heading)) << b->toPlainText().left(40).toStdString();
        // For a topic of the file the desktop must get nothing, and that includes the address with
        // the "chm" scheme.
        if (*c.desktop) EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl(c.desktop)});
        else EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.value(0).toString().toStdString();
        // The page stayed, so the history must not have grown either, and there is nothing for
        // Back to retrace.
        if (!*c.topic) {
            EXPECT_EQ(viewer->currentTopic(), c.from);
            EXPECT_EQ(b->backwardHistoryCount(), history);
            continue;
        }
        EXPECT_EQ(viewer->currentTopic(), c.topic);
        EXPECT_EQ(b->source().fragment(), c.fragment);
        // The window's Back returns to the page of the link, Forward follows it again.
        ASSERT_TRUE(viewer->backAction()->isEnabled());
        viewer->backAction()->trigger();
        EXPECT_EQ(viewer->currentTopic(), c.from);
        // In the row with "#table" the page is the same before and after the click, so only the
        // empty fragment shows that Back did anything.
        EXPECT_TRUE(b->source().fragment().isEmpty());
        ASSERT_TRUE(viewer->forwardAction()->isEnabled());
        viewer->forwardAction()->trigger();
        EXPECT_EQ(viewer->currentTopic(), c.topic);
        EXPECT_EQ(b->source().fragment(), c.fragment);
        // The followed link is the newest entry, so nothing may lie ahead of it.
        EXPECT_FALSE(viewer->forwardAction()->isEnabled());
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HelpTest, KeywordSearchWordAndContextNumberFindTheirTopic)
{
    help->CHMFile = Sample;
    struct Case {
        const char* name;
        std::function<void(HTMLHelp&)> show;
    };
    // The first two rows write the keyword in different case and find the same topic. In the
    // second, the parts are separated by a semicolon and the unknown first part is passed over.
    const Case cases[] = {
        {"index keyword", [](HTMLHelp& h) { h.HHKeyword = "Size of Envelopes"; h.HHDisplayKeyword(nullptr); }},
        {"second of two keywords", [](HTMLHelp& h) { h.HHKeyword = "nothing;size of envelopes"; h.HHDisplayKeyword(nullptr); }},
        {"context number", [](HTMLHelp& h) { h.HHTopicID = 1001; h.HHDisplayTopicID(nullptr); }},
        {"topic path", [](HTMLHelp& h) { h.HHTopicURL = "topics/envelopes.html"; h.HHDisplayTopicURL(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, so that a topic left open by the row before cannot pass for a
        // result.
        HTMLHelp h(registry, &dialogs);
        h.CHMFile = Sample;
        c.show(h);
        ASSERT_TRUE(h.viewer());
        EXPECT_EQ(h.viewer()->currentTopic(), "/topics/envelopes.html");
    }
    help->HHDisplaySearch(nullptr);
    // The tabs are contents 0, index 1 and search 2.
    EXPECT_EQ(help->viewer()->tabs()->currentIndex(), 2);
    // The search ignores case as well: the topic has the word as "Monarch".
    help->viewer()->showSearch("MONARCH letter");
    EXPECT_EQ(help->viewer()->searchResults(), QStringList{"/topics/envelopes.html"});
    help->viewer()->showSearch("welcome");
    EXPECT_EQ(help->viewer()->searchResults(), QStringList{"/intro.html"});
    help->viewer()->showSearch("zebra");
    // A word found nowhere gives an empty list and, as the last check shows, no message.
    EXPECT_TRUE(help->viewer()->searchResults().isEmpty());
    help->HHDisplayIndex(nullptr);
    EXPECT_EQ(help->viewer()->tabs()->currentIndex(), 1);
    help->HHDisplayContents(nullptr);
    EXPECT_EQ(help->viewer()->tabs()->currentIndex(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HelpTest, UnknownKeywordShowsTheMessageOrTheFallbackTopic)
{
    help->CHMFile = Sample;
    help->HHKeyword = "zebra";
    help->HHMsgTitle = "Sample";
    help->HHMsgText = "No topic for that word";
    // With no fallback topic set, an unknown keyword brings the caller's own message under the
    // caller's own title.
    help->HHDisplayKeyword(nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "No topic for that word");
    EXPECT_EQ(dialogs.messages[0].title, "Sample");
    // The default topic is open all the same.
    EXPECT_EQ(help->viewer()->currentTopic(), "/intro.html");

    // With a fallback topic set, the same unknown keyword opens that topic, and the number of
    // messages stays at 1.
    help->HHDefaultURL = "topics/envelopes.html";
    help->HHDisplayKeyword(nullptr);
    EXPECT_EQ(help->viewer()->currentTopic(), "/topics/envelopes.html");
    EXPECT_EQ(dialogs.messages.size(), 1u);

    // Cleared again, or the fallback would take the place of the message expected for the unknown
    // link name.
    help->HHDefaultURL.clear();
    help->HHALink = "nothing";
    help->HHDisplayALink(nullptr);
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(HelpTest, FilesThatAreNoHelpFiles)
{
    // Only the case of the file name differs from a normal help file, and it must open.
    const QString upper = copy("HELP.CHM");
    const QString text = dir.filePath("notes.txt");
    ASSERT_TRUE(testsupport::writeAll(text, "plain text\r\n"));
    // The right extension on plain text: the name alone does not make a help file.
    const QString renamed = dir.filePath("renamed.chm");
    ASSERT_TRUE(testsupport::writeAll(renamed, "plain text renamed\r\n"));
    const QString truncated = dir.filePath("cut.chm");
    // The first 300 bytes are genuine, so the file starts like a help file and then breaks off.
    ASSERT_TRUE(testsupport::writeAll(truncated, testsupport::readAll(Sample).left(300)));
    // Only the path is made, never the file. It gets a different message from the files that exist
    // but cannot be read.
    const QString missing = dir.filePath("gone.chm");
    struct Case {
        QString file;
        QString message; // empty: shown without a message
    };
    const Case cases[] = {
        {upper, {}},
        {text, text + " is not a valid HTML Help file."},
        {renamed, renamed + " is not a valid HTML Help file."},
        {truncated, truncated + " is not a valid HTML Help file."},
        {missing, "The file " + missing + " does not exist.\nPlease make sure the correct path and file name have been specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        dialogs.messages.clear();
        // A new object for each row, so that a window opened for one file is not taken for that of
        // the next.
        HTMLHelp h(registry, &dialogs);
        h.CHMFile = c.file;
        h.HHDisplayTopicURL(nullptr);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            ASSERT_TRUE(h.viewer());
            EXPECT_TRUE(h.viewer()->isVisible());
        } else {
            ASSERT_EQ(texts(), QStringList{c.message});
            EXPECT_EQ(dialogs.messages[0].title, "HTML Help Class");
            EXPECT_EQ(dialogs.messages[0].buttonsAndIcon, 48);
            // Either no viewer was made or it stays hidden; both are right for a refused file.
            EXPECT_TRUE(!h.viewer() || !h.viewer()->isVisible());
        }
    }
}

// Files damaged so that the help-file library divides by zero, reads past its buffers or asks for
// gigabytes: the library runs only in the help reader, so this program goes on (it would end here if
// the library ran inside it). A reader that dies or is stopped ends in the class's own message; the
// read past a buffer does not stop the reader, so that file opens with what the reader read.
TEST_F(HelpTest, DamagedHelpFilesNeverEndTheProgram)
{
    struct Case {
        const char* name;
        // True when the class must answer with its message, false when the file opens in spite of
        // the damage.
        bool refused;
    };
    const Case cases[] = {
        {"fpe.chm", true}, {"fpe-read.chm", true}, {"fpe-open.chm", true}, {"oom.chm", true}, {"heap-overflow.chm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QStringLiteral(MORVELANT_TEST_DATA_DIR "/help-damaged/") + c.name;
        // An empty list for the file that opens, so the same comparison also shows that no message
        // came.
        const QStringList expected = c.refused ? QStringList{file + " is not a valid HTML Help file."} : QStringList{};
        dialogs.messages.clear();
        HTMLHelp h(registry, &dialogs);
        h.CHMFile = file;
        QElapsedTimer t;
        t.start();
        h.HHDisplayContents(nullptr);
        // A reader that hangs is stopped at its time limit; the 2 seconds on top leave room for
        // the rest of the call.
        EXPECT_LT(t.elapsed(), platform::helpReaderLimits().timeoutMs + 2000);
        EXPECT_EQ(texts(), expected);
        if (c.refused) {
            EXPECT_EQ(dialogs.messages[0].buttonsAndIcon, 48);
            EXPECT_TRUE(!h.viewer() || !h.viewer()->isVisible());
            // A popup read from the file fails the same way.
            dialogs.messages.clear();
            // Type 1 takes the popup's text from a file inside the help file, so this goes through
            // the damaged file a second time by another route.
            h.HHPopupType = 1;
            h.HHPopupFile = "popups.txt";
            h.HHDisplayPopup(nullptr);
            EXPECT_EQ(texts(), expected);
            // Nothing could be read, so no popup may be recorded.
            EXPECT_EQ(h.lastPopupText(), "");
        } else {
            ASSERT_TRUE(h.viewer());
            EXPECT_TRUE(h.viewer()->isVisible());
        }
        // The same object then opens a sound file.
        dialogs.messages.clear();
        // One failed reader must not spoil the object: the sound file opens without a message and
        // at its default topic.
        h.CHMFile = Sample;
        h.HHDisplayTopicURL(nullptr);
        EXPECT_TRUE(dialogs.messages.empty());
        ASSERT_TRUE(h.viewer());
        EXPECT_EQ(h.viewer()->currentTopic(), "/intro.html");
    }
}

// The window's own buttons and tabs speak the program's interface language, also after it changed.
TEST_F(HelpTest, ButtonsAndTabsFollowTheInterfaceLanguage)
{
    struct Case {
        qint16 language;
        // The order matters, as the list is compared as a whole with the texts collected below.
        QStringList texts; // back, forward, home, contents, index, search, list topics
    };
    const Case cases[] = {
        {0, {"&Back", "&Forward", "&Home", "&Contents", "In&dex", "&Search", "&List Topics"}},
        {1, {"&Précédent", "&Suivant", "&Accueil", "S&ommaire", "In&dex", "&Rechercher", "A&fficher les rubriques"}},
        {2, {"&Zurück", "&Vorwärts", "Start&seite", "&Inhalt", "In&dex", "S&uchen", "&Themen anzeigen"}},
    };
    // Declared before the help object, which gets its address and so must not outlive it.
    qint16 language = 0;
    HTMLHelp h(registry, &dialogs, &language);
    h.CHMFile = Sample;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Only the variable changes. The object is the same in all rows, so it has to read the
        // language again at each display call and relabel its window.
        language = c.language;
        h.HHDisplayContents(nullptr);
        platform::HelpViewer* v = h.viewer();
        ASSERT_TRUE(v);
        const QStringList shown{v->backAction()->text(),    v->forwardAction()->text(), v->homeAction()->text(),
                                v->tabs()->tabText(0),      v->tabs()->tabText(1),      v->tabs()->tabText(2),
                                v->listTopicsButton()->text()};
        EXPECT_EQ(shown, c.texts);
    }
}

// However large the window was made, it opens wholly inside the free area of the screen that shows
// the window it was asked from.
TEST_F(HelpTest, WindowOpensWhollyOnTheScreenOfTheCallingWindow)
{
    QWidget main;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect available = screen->availableGeometry();
    // Fills the lower half of the screen, so a help window centred on it could run over the bottom
    // edge unless it is moved up.
    main.setGeometry(available.adjusted(0, available.height() / 2, 0, 0));
    main.show();
    help->CHMFile = Sample;
    help->HHDisplayContents(&main);
    ASSERT_TRUE(help->viewer()->isVisible());
    // Checked on its own, because on a desktop with several screens the right size alone would not
    // show the right screen.
    EXPECT_EQ(help->viewer()->screen(), screen);
    // frameGeometry includes the title bar and borders, which have to be inside as well.
    EXPECT_TRUE(available.contains(help->viewer()->frameGeometry())) << available.width() << "x" << available.height();
}

// Checks the arithmetic alone with made-up screens, so it needs no window and no second monitor.
TEST(HelpWindowPlacement, SizeBoundedAndFrameMovedInsideTheFreeArea)
{
    // Left, top, right and bottom: the frame adds 16 to the width and 40 to the height, so 900 x
    // 620 becomes 916 x 660.
    const QMargins frame(8, 32, 8, 8);
    // 984 high once the panel is taken off.
    const QRect screen1024(0, 0, 1280, 1024 - 40);  // a panel at the bottom
    const QRect secondScreen(1280, 0, 1920, 1080);  // to the right of the first
    struct Case {
        const char* name;
        QSize wanted;
        QRect available, anchor, expected;
    };
    // Centred, x is (1280 - 916) / 2 = 182 and y is (984 - 660) / 2 = 162. The low window has its
    // centre at (200, 850), which would give x -258 and y 520; these are held to 0 and 984 - 660 =
    // 324. On the second screen x is held to 3200 - 916 = 2284 and y to 1080 - 660 = 420.
    const Case cases[] = {
        {"centred over the calling window", {900, 620}, screen1024, {0, 0, 1280, 984}, {182, 162, 916, 660}},
        {"no calling window: centred on the screen", {900, 620}, screen1024, {}, {182, 162, 916, 660}},
        {"calling window low on the screen: moved up", {900, 620}, screen1024, {0, 700, 400, 300}, {0, 324, 916, 660}},
        {"larger than the screen: bounded", {2000, 1500}, screen1024, {}, {0, 0, 1280, 984}},
        {"on the second screen", {900, 620}, secondScreen, {2900, 900, 300, 200}, {2284, 420, 916, 660}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect got = platform::HelpViewer::placement(c.wanted, c.available, c.anchor, frame);
        // The expected rectangles include the frame.
        EXPECT_EQ(got, c.expected) << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
        // Must hold in every row, also where the wanted size is larger than the screen.
        EXPECT_TRUE(c.available.contains(got));
    }
}

TEST_F(HelpTest, RegisteredFoldersCompleteABareName)
{
    // A folder other than the program folder, so finding the file there can come only from the
    // registration.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("sample.chm");
    ASSERT_TRUE(QFile::copy(Sample, target));
    help->HHRegister(target);
    EXPECT_TRUE(dialogs.messages.empty());
    // Only the file name of the path counts: the folder given here does not exist, and the
    // registered one is reported.
    help->HHCheckRegistry("C:\\any\\sample.chm");
    EXPECT_EQ(help->HHRegFileName(), "sample.chm");
    EXPECT_EQ(help->HHRegFilePath(), elsewhere.path());
    EXPECT_TRUE(help->HHRegFileExists());
    help->CHMFile = "sample.chm";
    help->HHDisplayTopicURL(nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
    // The display call writes the completed path back into CHMFile.
    EXPECT_EQ(help->CHMFile, target);
    EXPECT_EQ(help->viewer()->currentTopic(), "/intro.html");

    // The first of three calls that bring a message: a name already registered, then a name
    // without a folder. The first HHUnRegister below succeeds silently, and the second finds
    // nothing left to remove.
    help->HHRegister(target);
    help->HHRegister("bare.chm");
    help->HHUnRegister(target);
    help->HHUnRegister(target);
    EXPECT_EQ(texts(), QStringList({"The file sample.chm is already registered.  HHRegister will not be run as no action need be taken.",
                                    "Cannot register bare.chm without having a supplied path.\"",
                                    "The file sample.chm is not registered.  HHUnRegister will not be run as no action need be taken."}));
    // The notice that nothing needs doing carries 64, the refusal 48.
    EXPECT_EQ(dialogs.messages[0].buttonsAndIcon, 64);
    EXPECT_EQ(dialogs.messages[1].buttonsAndIcon, 48);
    // A failed lookup also clears the name found by the earlier one, so no old result stays
    // behind.
    help->HHCheckRegistry("sample.chm");
    EXPECT_EQ(help->HHRegFileName(), "");
    EXPECT_FALSE(help->HHRegFileExists());
    // Unregistered, a bare name is looked for in the program folder.
    QString bare = "sample.chm";
    // The name is passed by reference: it is completed with the program folder even though the
    // answer is false, as no such file lies there.
    EXPECT_FALSE(help->EnsureFileExists(bare));
    EXPECT_EQ(bare, dir.filePath("sample.chm"));
    // 1 gives the help file with the program folder in front, 2 a bare file name, and any number
    // without a meaning, such as 3, an empty text.
    EXPECT_EQ(help->HHSetHelpFile(1), dir.path() + "/Library.chm");
    EXPECT_EQ(help->HHSetHelpFile(2), "Library.txt");
    EXPECT_EQ(help->HHSetHelpFile(3), "");
}

TEST_F(HelpTest, Popups)
{
    // Type 4 shows the text in HHPopupText; type 1, used further down, reads it from a file inside
    // the help file.
    help->HHPopupType = 4;
    help->HHPopupText = "";
    help->HHDisplayPopup(nullptr);
    EXPECT_EQ(help->lastPopupText(), "");

    help->HHPopupText = "Address block";
    help->HHPopupTextBold = true;
    help->HHPopupTextItalic = true;
    help->HHDisplayPopup(nullptr);
    EXPECT_EQ(help->lastPopupText(), "Address block");
    // Face, size, character set and styles in one string. The comparison is exact, so the blank
    // after "Italic" belongs to the expected text, and "Underline" further down has none.
    EXPECT_EQ(help->lastPopupFont(), "Arial, 10, ascii, Bold Italic ");
    // Styles and colours go back to their defaults after showing.
    EXPECT_FALSE(help->HHPopupTextBold);
    EXPECT_EQ(help->HHPopupTextFont, "Arial");
    // Each showing resets the fields, so a caller has to set the font again before every popup
    // that should differ from the default.
    help->HHPopupTextFont = "Courier";
    help->HHPopupTextSize = "12";
    help->HHPopupTextUnderline = true;
    help->HHDisplayPopup(nullptr);
    EXPECT_EQ(help->lastPopupFont(), "Courier, 12, ascii, Underline");

    help->HHPopupType = 1;
    help->CHMFile = Sample;
    help->HHPopupFile = "popups.txt";
    // Picks the text with this number out of the popup file.
    help->HHPopupID = 2;
    help->HHDisplayPopup(nullptr);
    EXPECT_EQ(help->lastPopupText(), "Second popup text.");
    // Refused because of its extension, with a message that names the file; the popup shown before
    // stays the last one.
    help->HHPopupFile = "popups.doc";
    help->HHDisplayPopup(nullptr);
    EXPECT_EQ(texts(), QStringList{"The file specified as the text popup source, 'popups.doc', is not a valid popup file."});

    dialogs.messages.clear();
    // These types show nothing and give no message. The text stays that of the popup shown before,
    // which is how the test tells that "never" was not shown.
    for (int type : {0, 2, 3}) {
        help->HHPopupType = type;
        help->HHPopupText = "never";
        help->HHDisplayPopup(nullptr);
        EXPECT_EQ(help->lastPopupText(), "Second popup text.") << type;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HelpTest, WindowTypeOwnerWhatsThisAndTheWindowHandle)
{
    // Zero stands for no window, before the first display and again after HHClose.
    EXPECT_EQ(help->HHWndHandle(), 0u);
    help->HHPopupFile = Sample;
    // Without a help window the call gives a message and leaves the mouse mode alone.
    help->HHInvokeWhatsThisHelp(nullptr);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(texts(), QStringList{"No HTML Help window handle to retrieve."});

    QWidget owner;
    help->CHMFile = Sample;
    help->HHWindow = "main";
    // Makes the calling window the owner, which keeps the help window above it.
    help->HHShowOnTop = true;
    help->HHDisplayContents(&owner);
    // The window type is joined to the file name with ">".
    EXPECT_EQ(help->lastFileArgument(), Sample + ">main");
    EXPECT_EQ(help->lastOwner(), &owner);
    EXPECT_EQ(help->viewer()->parentWidget(), &owner);
    // It has a parent now but must still be a window of its own, not a part drawn inside the
    // owner.
    EXPECT_TRUE(help->viewer()->isWindow());
    EXPECT_NE(help->HHWndHandle(), 0u);
    help->HHClose();
    EXPECT_EQ(help->HHWndHandle(), 0u);
    EXPECT_EQ(texts().last(), "The last HTML Help window opened has been closed.");
    help->HHShowOnTop = false;
    // A blank window type counts as none, so the ">" part is missing below.
    help->HHWindow = " ";
    help->HHDisplayContents(&owner);
    EXPECT_EQ(help->lastFileArgument(), Sample);
    // Without HHShowOnTop the calling window is not taken as owner, although it is passed in. The
    // viewer then has no parent either, so it is not deleted along with owner when the test ends.
    EXPECT_EQ(help->lastOwner(), nullptr);
    EXPECT_EQ(help->viewer()->parentWidget(), nullptr);
    help->HHInvokeWhatsThisHelp(&owner);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // The mode applies to the whole application and would otherwise still be on in the tests that
    // follow.
    QWhatsThis::leaveWhatsThisMode();
}

// The program's own help files: each opens at a topic in its language, and every link and picture of
// every topic lies inside its file.
TEST(ShippedHelp, EachFileOpensInItsLanguageAndEveryLinkResolves)
{
    struct Case {
        const char* file;
        const char* heading;
        // Whether the file has the three topics on permits, barcodes and indicia; it must have all
        // of them or none.
        bool usTopics;
    };
    const Case cases[] = {
        {"Help.chm", "The main window", true},
        {"HelpFR.chm", "La fenêtre principale", true},
        {"HelpFR_FR.chm", "La fenêtre principale", false},
        {"HelpDE.chm", "Das Hauptfenster", true},
    };
    // Catches the value of each href or src written in double quotes, in upper or lower case.
    // Built once for all the files.
    static const QRegularExpression ref(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]+)\""), QRegularExpression::CaseInsensitiveOption);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        platform::HelpViewer viewer;
        // Fatal, as everything after it reads from the opened file.
        ASSERT_TRUE(viewer.open(QStringLiteral(MORVELANT_PROGRAM_BUILD_DIR "/") + c.file));
        viewer.showDefaultTopic();
        // The heading is in the file's own language, so a file built from the wrong pages would
        // fail here.
        EXPECT_TRUE(viewer.browser()->toPlainText().startsWith(QString::fromUtf8(c.heading))) << viewer.browser()->toPlainText().left(60).toStdString();
        const QStringList topics = viewer.file().topics();
        EXPECT_EQ(topics.contains("/permit.html"), c.usTopics);
        EXPECT_EQ(topics.contains("/barcodes.html"), c.usTopics);
        EXPECT_EQ(topics.contains("/indicia.html"), c.usTopics);
        EXPECT_GE(topics.size(), 6);
        int links = 0;
        for (const QString& topic : topics) {
            const QString html = QString::fromUtf8(viewer.file().read(topic));
            for (auto it = ref.globalMatch(html); it.hasNext();) {
                // Targets are relative to the topic they stand in, so they are resolved against it
                // before the file is asked for them.
                const QString target = platform::ChmFile::resolve(topic, it.next().captured(1));
                EXPECT_TRUE(viewer.file().exists(target)) << topic.toStdString() << " -> " << target.toStdString();
                ++links;
            }
        }
        // Guards the check itself: if the pattern matched nothing, the loop above would pass
        // without testing a single link.
        EXPECT_GT(links, topics.size());
        // The entries of the contents tree and of the index lead to topics too, and no page's text
        // shows where they go.
        for (const auto& e : viewer.file().contents()) EXPECT_TRUE(viewer.file().exists(e.local)) << e.local.toStdString();
        for (const auto& e : viewer.file().index()) EXPECT_TRUE(viewer.file().exists(e.local)) << e.local.toStdString();
    }
}

#include "HTMLHelpTest.moc"
