// What the user must answer comes up in sight: the program started as a user starts it (the splash
// first, then the main window, whose load runs the daily update check against a loopback server), and
// every dialog of the program while the formatter window is kept on top of the design. On the
// private desktop that xvfb_desktop.sh starts (Xvfb with openbox) the window manager stacks the windows,
// the X server's stacking order says which one is on top, and the buttons are pressed with real clicks
// at their place on the screen, so a window lying over them takes the click instead.
#include "datasources/frmSelectTextFormat.h"
#include "datasources/frmViewDatabase.h"
#include "designer/AppWiring.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "foundation/frmAbout.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modStartUp.h"
#include "objects/frmBarcode.h"
#include "objects/frmCasing.h"
#include "objects/frmIndicia.h"
#include "objects/frmJustification.h"
#include "objects/frmPermit.h"
#include "objects/frmRotateText.h"
#include "objects/frmScaleGraphic.h"
#include "objects/frmTextBox.h"
#include "printing/frmCustomPaperSize.h"
#include "printing/frmPrintOptions.h"
#include "printing/frmShowPrinter.h"
#include "platform/Launcher.h"
#include "platform/UserDialogs.h"
#include "platform/WindowList.h"
#include "render/IndiciaRenderer.h"
#include "services/frmCheckUpdates.h"
#include "services/frmPreferences.h"
#include "services/modINet.h"
#include "LoopbackHttpServer.h"
#include "ModalAnswer.h"
#include "ProgramFlows.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace {

bool onRealDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A command of the main window by its name, as its menu item or key runs it.
void runCommand(frmMorvelant& window, const char* name)
{
    const std::function<void()> run = window.services.commands.value(QString::fromLatin1(name));
    ASSERT_TRUE(run) << name;
    run();
}

// The program's shown top-level windows, bottom to top, as the X server stacks them.
std::vector<QWidget*> ourStacking()
{
    std::vector<QWidget*> out;
    platform::X11WindowList list;
    for (const platform::TopLevelWindow& x : list.windows())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->internalWinId() && quint64(w->internalWinId()) == x.id) out.push_back(w);
    return out;
}

// Offscreen there is no stacking to ask: every window counts as on top.
bool isOnTop(QWidget* window)
{
    if (!onRealDisplay()) return true;
    const std::vector<QWidget*> stack = ourStacking();
    return !stack.empty() && stack.back() == window;
}

bool isAbove(QWidget* upper, QWidget* lower)
{
    if (!onRealDisplay()) return true;
    const std::vector<QWidget*> stack = ourStacking();
    const auto u = std::find(stack.begin(), stack.end(), upper), l = std::find(stack.begin(), stack.end(), lower);
    return u != stack.end() && l != stack.end() && u > l;
}

// A press of the left button at the middle of `button` where it is on the screen: through the X server
// on the desktop, so it lands on whatever window lies there; offscreen on the button.
void realClick(QWidget* button)
{
    if (onRealDisplay()) {
        const QPoint at = button->mapToGlobal(button->rect().center());
        QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                                      "click", "1"});
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

// Once `window` is on the screen (and, on the desktop, the window manager has stacked it), whether it
// is the top window of the program.
bool shownOnTop(QWidget* window)
{
    QTest::qWaitFor([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 3000);
    return QTest::qWaitFor([window] { return isOnTop(window); }, 3000);
}

// Clicks `button` of the dialog really; true when that ended the dialog. A dialog the click did not
// reach is ended by pressing the button directly, so the program goes on.
bool clickEnds(QWidget* dialog, QAbstractButton* button)
{
    realClick(button);
    if (QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 3000)) return true;
    button->click();
    return false;
}

// Moves `window` (as the user would drag it) so that it stands right over `button`.
void standOver(QWidget* window, QWidget* button)
{
    const QPoint at = button->mapToGlobal(button->rect().center());
    window->move(at - window->rect().center());
    (void)QTest::qWaitFor([window, at] { return window->geometry().contains(at); }, 3000);
}

// The program's own dialogs, but the files the test needs are chosen without the file dialog.
class DesktopDialogs : public platform::QtUserDialogs {
public:
    std::deque<platform::FileChoice> files;

    std::optional<platform::FileChoice> openFile(const platform::FileDialogRequest& request) override
    {
        if (files.empty()) return QtUserDialogs::openFile(request);
        const platform::FileChoice chosen = files.front();
        files.pop_front();
        return chosen;
    }
};

} // namespace

// The program starts with the splash; the main window's load finds newer updates on the server and
// asks. The splash, kept on top, has gone before: the question is the top window and its No takes a
// click at its place.
TEST(WindowsInSight, TheUpdateQuestionAtStartIsNotCoveredByTheSplash)
{
    testsupport::LoopbackHttpServer server;
    if (!server.start()) GTEST_SKIP() << "SKIPPED: loopback server cannot listen: " << server.error().toStdString();
    testsupport::HttpRoute newer;
    newer.body = "2099-1-1";
    server.setRoute("/version.jsp", newer);

    testsupport::ScopedRegistry registry;
    testsupport::ScopedPrinters printers{true};
    AppState state;
    Settings(state.registry).SetFirstTime("False"); // no file association written from a test
    platform::QtUserDialogs dialogs;
    platform::FakeLauncher launcher;
    state.dialogs = &dialogs;
    state.launcher = &launcher;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;

    // As the program's main() puts it together, the update server being the loopback one.
    StartUpHooks hooks;
    hooks.showMainWindow = [&] {
        window = std::make_unique<frmMorvelant>(state);
        dialogs.setParent(window.get());
        wiring = std::make_unique<AppWiring>(state, *window, &printers.catalog());
        frmMorvelant* w = window.get();
        window->services.showCheckUpdates = [&state, &server, w] {
            frmCheckUpdates check(state, server.url("/"), w);
            check.mnuDownload_Click = [w] { w->mnuDownload_Click(); };
            check.exec();
        };
        window->MDIForm_Load();
        window->resize(1000, 750);
        window->show();
    };
    // The splash's own timer, shortened.
    hooks.splashShown = [](frmAbout& splash) {
        splash.Timer1->setInterval(300);
        splash.Timer1->start();
    };

    bool asked = false, questionOnTop = false, splashShown = true, noTookTheClick = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text().startsWith("New updates are available"))
                box = b;
        if (!box || asked) return;
        asked = true;
        look.stop();
        questionOnTop = shownOnTop(box);
        splashShown = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmAbout*>(w) && w->isVisible()) splashShown = true;
        noTookTheClick = clickEnds(box, box->button(QMessageBox::No));
    });
    look.start();
    Main(state, {}, hooks);
    look.stop();

    ASSERT_TRUE(asked);
    EXPECT_FALSE(splashShown);
    EXPECT_TRUE(questionOnTop);
    EXPECT_TRUE(noTookTheClick);
    EXPECT_TRUE(launcher.calls.empty()); // No: the download program is not started
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(modINet::GetLastUpdateCheck(state.registry).isEmpty());
    wiring.reset();
    window.reset();
}

// While the formatter window is up, kept on top of the design, every dialog and message of the text box
// commands comes up above it, wherever the user has put it, and takes a real click on its own button;
// the formatter is on top of the design again afterwards.
TEST(WindowsInSight, TheTextBoxCommandsDialogsComeUpAboveTheFormatter)
{
    if (!onRealDisplay())
        GTEST_SKIP() << "SKIPPED: needs the private desktop that xvfb_desktop.sh starts (ctest runs this test through it)";
    testsupport::ScopedRegistry registry;
    testsupport::ScopedPrinters printers{true};
    platform::QtUserDialogs dialogs;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;
    testsupport::startProgram(state, dialogs, &printers.catalog(), window, wiring);
    dialogs.setParent(window.get());
    auto command = [&](const char* name) { window->services.commands.value(QString::fromLatin1(name))(); };

    // One box holding "Hello", the caret inside it, and the formatter open beside the design.
    command("mnuAddRichTextBox");
    wiring->textBoxHost().dialogs.fixedText = [](const QString&) { return std::optional<QString>("Hello"); };
    command("mnuTextAddFixedText");
    wiring->textBoxHost().dialogs.fixedText = nullptr;
    state.designWindow->setRtBoxSelection(0, 1, 0);
    command("mnuTextFormatter");
    QPointer<frmTextBox> formatter = wiring->textBoxHost().formatter;
    ASSERT_TRUE(formatter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isAbove(formatter, window.get()); }, 3000));
    // The user has put it over the middle of the design, where the dialogs of the main window come up.
    const QPoint middle = window->frameGeometry().center() - formatter->rect().center();
    formatter->move(middle);
    QTest::qWaitFor([&] { return formatter->pos() == middle; }, 3000);

    struct Case {
        const char* what;
        std::function<void()> ask;                          // the command, as the user gives it
        std::function<QAbstractButton*(QWidget*)> answer;   // the choice made in the dialog; its button
        std::function<bool()> done;                         // what the click brought about
    };
    auto firstUnit = [&]() -> const TextUnit& { return state.TextBoxes[0].Units->front(); };
    const Case cases[] = {
        {"Set Font", [&] { command("mnuTextFont"); },
         [](QWidget* d) -> QAbstractButton* {
             auto* font = qobject_cast<QFontDialog*>(d);
             if (!font) return nullptr;
             QFont f = font->currentFont();
             f.setPointSize(20);
             font->setCurrentFont(f);
             return font->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
         },
         [&] { return firstUnit().FONTSIZE == 20; }},
        {"Set Alignment", [&] { command("mnuTextAlignment"); },
         [](QWidget* d) -> QAbstractButton* {
             auto* j = qobject_cast<frmJustification*>(d);
             if (!j) return nullptr;
             j->optJustification(2)->setChecked(true);
             return j->cmdOK();
         },
         [&] { return firstUnit().JUSTIFICATION == 2; }},
        {"Set Case", [&] { command("mnuTextCase"); },
         [](QWidget* d) -> QAbstractButton* {
             auto* c = qobject_cast<frmCasing*>(d);
             if (!c) return nullptr;
             c->optCase(1)->setChecked(true);
             return c->cmdSave();
         },
         [&] { return state.TextBoxes[0].UPPERCASE == 1; }},
        // Eleven more boxes fill the design; the thirteenth is refused with a message.
        {"text box limit",
         [&] {
             for (int i = 1; i < 12; ++i) command("mnuAddRichTextBox");
             command("mnuAddRichTextBox");
         },
         [](QWidget* d) -> QAbstractButton* {
             auto* box = qobject_cast<QMessageBox*>(d);
             return box && box->text() == "You have reached the limit of text boxes." ? box->button(QMessageBox::Ok)
                                                                                       : nullptr;
         },
         [] { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool came = false, onTop = false, clicked = false;
        testsupport::answerModal<QDialog>([&](QDialog* d) {
            QAbstractButton* button = c.answer(d);
            if (!button) return;
            came = true;
            onTop = shownOnTop(d);
            clicked = clickEnds(d, button);
        });
        c.ask();
        ASSERT_TRUE(came);
        EXPECT_TRUE(onTop);
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(c.done());
        ASSERT_TRUE(formatter && formatter->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return isAbove(formatter, window.get()); }, 3000));
    }
    wiring.reset();
    window.reset();
}

// While the formatter window is up, kept on top of the design, each dialog that the main window or the
// design opens (with whatever owner it takes) comes up above it, and its Cancel takes a real click even
// where the formatter stands right over that button; the formatter is on top of the design again
// afterwards.
TEST(WindowsInSight, TheProgramsDialogsComeUpAboveTheFormatter)
{
    if (!onRealDisplay())
        GTEST_SKIP() << "SKIPPED: needs the private desktop that xvfb_desktop.sh starts (ctest runs this test through it)";
    testsupport::ScopedRegistry registry;
    testsupport::ScopedPrinters printers{true};
    platform::QtUserDialogs dialogs;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;
    testsupport::startProgram(state, dialogs, &printers.catalog(), window, wiring);
    dialogs.setParent(window.get());
    auto command = [&](const char* name) { runCommand(*window, name); };

    command("mnuAddRichTextBox");
    command("mnuTextFormatter");
    QPointer<frmTextBox> formatter = wiring->textBoxHost().formatter;
    ASSERT_TRUE(formatter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isAbove(formatter, window.get()); }, 3000));

    struct Case {
        const char* what;
        std::function<void()> ask;
        // The Cancel of the dialog looked for; null for any other window, which the command may show on
        // the way (and which this answers itself when it has to).
        std::function<QAbstractButton*(QDialog*)> cancel;
    };
    const auto cancelOf = [](auto* dialog) -> QAbstractButton* { return dialog ? dialog->cmdCancel : nullptr; };
    const Case cases[] = {
        {"Printing Options", [&] { window->mnuFilePrint_Click(); },
         [&](QDialog* d) { return cancelOf(qobject_cast<frmPrintOptions*>(d)); }},
        {"Print", [&] { window->mnuFilePrint_Click(); },
         [&](QDialog* d) -> QAbstractButton* {
             if (auto* o = qobject_cast<frmPrintOptions*>(d)) {
                 o->optTemplate->click(); // the one mode without a data source
                 o->cmdContinue->click();
                 return nullptr;
             }
             return cancelOf(qobject_cast<frmShowPrinter*>(d));
         }},
        {"Paper Setup", [&] { command("mnuCustomSize"); },
         [&](QDialog* d) { return cancelOf(qobject_cast<frmCustomPaperSize*>(d)); }},
        {"permit Properties", [&] { command("mnuPermitProperties"); },
         [&](QDialog* d) { return cancelOf(qobject_cast<frmPermit*>(d)); }},
        {"indicia Properties", [&] { command("mnuIndiciaProperties"); },
         [&](QDialog* d) { return cancelOf(qobject_cast<frmIndicia*>(d)); }},
        {"barcode", [&] {
             command("mnuBarcodes");
             command("mnuBarcodeProperties");
         },
         [&](QDialog* d) { return cancelOf(qobject_cast<frmBarcode*>(d)); }},
        {"rotated text", [&] { command("mnuRotateText"); },
         [&](QDialog* d) { return cancelOf(qobject_cast<frmRotateText*>(d)); }},
        {"Preferences", [&] { window->mnuPreferences_Click(); },
         [&](QDialog* d) { return cancelOf(qobject_cast<frmPreferences*>(d)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The user gives the command from the main window.
        window->activateWindow();
        (void)QTest::qWaitFor([&] { return window->isActiveWindow(); }, 3000);
        bool came = false, onTop = false, clicked = false;
        int waited = 0;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            QAbstractButton* cancel = c.cancel(d);
            if (!cancel) {
                // A message on the way (the tests have no indicia database, no barcode fonts installed) is
                // answered; any other window that is not looked for does not hold the test.
                if (auto* box = qobject_cast<QMessageBox*>(d); box && !box->buttons().isEmpty())
                    box->buttons().first()->click();
                else if (++waited > 250)
                    d->reject();
                return;
            }
            look.stop();
            came = true;
            onTop = shownOnTop(d);
            standOver(formatter, cancel);
            clicked = clickEnds(d, cancel);
        });
        look.start();
        c.ask();
        look.stop();
        ASSERT_TRUE(came);
        EXPECT_TRUE(onTop);
        EXPECT_TRUE(clicked);
        ASSERT_TRUE(formatter && formatter->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return isAbove(formatter, window.get()); }, 3000));
    }
    wiring.reset();
    window.reset();
}

// A dialog that refuses what the user entered says so in a message while it stays open. The message is
// the top window, the dialog that raised it stays above the main window (and above the text box window
// when that is up) while the message shows, and once the message is answered with a real click on its
// button the dialog is still there above the main window.
TEST(WindowsInSight, ADialogsOwnMessageComesUpAboveTheDialogWhichStaysAboveTheMainWindow)
{
    if (!onRealDisplay())
        GTEST_SKIP() << "SKIPPED: needs the private desktop that xvfb_desktop.sh starts (ctest runs this test through it)";
    testsupport::ScopedRegistry registry;
    testsupport::ScopedPrinters printers{true};
    DesktopDialogs dialogs;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;
    testsupport::startProgram(state, dialogs, &printers.catalog(), window, wiring);
    dialogs.setParent(window.get());
    auto command = [&](const char* name) { runCommand(*window, name); };

    // Data to pause on (File > Open of a CSV file with its column names first) and a picture to scale.
    QTemporaryDir dir;
    const QString csv = dir.filePath("people.csv");
    ASSERT_TRUE(testsupport::writeAll(csv, "NAME,ZIP\r\nAnn,12345\r\nBob,67890\r\n"));
    dialogs.files.push_back({csv, 1});
    testsupport::answerModal<frmSelectTextFormat>([](frmSelectTextFormat* d) {
        d->optCSV->click();
        d->chkHeader->setChecked(true);
        d->cmdContinue->click();
        testsupport::answerModal<frmViewDatabase>([](frmViewDatabase*) {});
    });
    window->mnuFileOpen_Click();
    ASSERT_TRUE(state.MergeRecordset);
    QImage art(60, 40, QImage::Format_RGB32);
    art.fill(Qt::darkGreen);
    const QString png = dir.filePath("mark.png");
    ASSERT_TRUE(art.save(png));
    dialogs.files.push_back({png, 1});
    command("mnuGraphic");
    ASSERT_TRUE(state.designWindow->isObjectVisible(ControlKind::pbGraphic, 0));

    const auto typeInto = [](QLineEdit* box, const char* text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
    };
    const auto refusedPause = [](QDialog* d) -> QAbstractButton* {
        auto* o = qobject_cast<frmPrintOptions*>(d);
        if (!o) return nullptr;
        o->optCont->click();
        o->chkPrintPause->click();
        o->cmbColNames->setCurrentIndex(-1);
        o->cmbColNames->clearEditText();
        return o->cmdContinue;
    };
    const auto okOf = [](QWidget* w, const QString& text) -> QAbstractButton* {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box && box->text() == text ? box->button(QMessageBox::Ok) : nullptr;
    };
    // Paper Setup with 0 typed into one of its boxes, OK to be pressed.
    const auto paperBoxZero = [&typeInto](QLineEdit* frmCustomPaperSize::*box) {
        return [&typeInto, box](QDialog* d) -> QAbstractButton* {
            auto* p = qobject_cast<frmCustomPaperSize*>(d);
            if (!p) return nullptr;
            typeInto(p->*box, "0");
            return p->cmdOK;
        };
    };
    const QString pauseColumn = state.res().FRMPRINTOPTIONS_CMDCONTINUE_CLICK_MSGBOX2();
    ASSERT_EQ(pauseColumn, "You must choose which column contains bag/bundle information");
    QPointer<frmTextBox> formatter;

    struct Case {
        const char* what;
        std::function<void()> open;
        // When `d` is the dialog looked for: the entry it refuses is made, and the button that raises the
        // message is given; else null.
        std::function<QAbstractButton*(QDialog* d)> refuse;
        // When `w` is the message looked for: the button that answers it; else null.
        std::function<QAbstractButton*(QWidget* w)> answer;
    };
    const Case cases[] = {
        {"Printing Options: no pause column", [&] { window->mnuFilePrint_Click(); }, refusedPause,
         [&](QWidget* w) { return okOf(w, pauseColumn); }},
        {"Paper Setup: width", [&] { command("mnuCustomSize"); }, paperBoxZero(&frmCustomPaperSize::txtWidth),
         [&](QWidget* w) { return okOf(w, state.res().CUSTOMPAPERINVALIDWIDTH()); }},
        {"Paper Setup: height", [&] { command("mnuCustomSize"); }, paperBoxZero(&frmCustomPaperSize::txtHeight),
         [&](QWidget* w) { return okOf(w, state.res().CUSTOMPAPERINVALIDHEIGHT()); }},
        {"rotated text: angle", [&] { command("mnuRotateText"); },
         [&](QDialog* d) -> QAbstractButton* {
             auto* r = qobject_cast<frmRotateText*>(d);
             if (!r) return nullptr;
             r->txtAngle->setText("400");
             return r->cmdOK;
         },
         [&](QWidget* w) { return okOf(w, state.res().FRMROTATETEXT_CMDOK_CLICK_MSGBOX()); }},
        {"Scale: no size", [&] { command("mnuScale"); },
         [&](QDialog* d) -> QAbstractButton* {
             auto* s = qobject_cast<frmScaleGraphic*>(d);
             if (!s) return nullptr;
             typeInto(s->txtScaleX, "0");
             return s->cmdOK;
         },
         [&](QWidget* w) { return okOf(w, state.res().FRMSCALEGRAPHIC_CMDOK_CLICK()); }},
        // The tests have no indicia forms: the first look at the French forms reports it.
        {"indicia: no forms", [&] { command("mnuIndiciaProperties"); },
         [&](QDialog* d) -> QAbstractButton* {
             auto* i = qobject_cast<frmIndicia*>(d);
             if (!i) return nullptr;
             render::ForgetIndiciaReports();
             return i->optFrench;
         },
         [](QWidget* w) -> QAbstractButton* {
             auto* box = qobject_cast<QMessageBox*>(w);
             return box ? box->button(QMessageBox::Ok) : nullptr;
         }},
        // The permit's own question is its font dialog.
        {"permit: Font", [&] { command("mnuPermitProperties"); },
         [](QDialog* d) -> QAbstractButton* {
             auto* p = qobject_cast<frmPermit*>(d);
             return p ? p->cmdFont : nullptr;
         },
         [](QWidget* w) -> QAbstractButton* {
             auto* font = qobject_cast<QFontDialog*>(w);
             return font ? font->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel) : nullptr;
         }},
        // The text box window kept on top of the design: the dialog comes up above it, and its message
        // above the dialog.
        {"Printing Options over the text box window",
         [&] {
             command("mnuAddRichTextBox");
             command("mnuTextFormatter");
             formatter = wiring->textBoxHost().formatter;
             ASSERT_TRUE(formatter);
             ASSERT_TRUE(QTest::qWaitFor([&] { return isAbove(formatter, window.get()); }, 3000));
             window->mnuFilePrint_Click();
         },
         refusedPause, [&](QWidget* w) { return okOf(w, pauseColumn); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->activateWindow();
        (void)QTest::qWaitFor([&] { return window->isActiveWindow(); }, 3000);
        QPointer<QDialog> dialog;
        bool came = false, messageOnTop = false, dialogAbove = false, clicked = false, stillAbove = false;
        int waited = 0;
        const auto aboveTheRest = [&] {
            return dialog && isAbove(dialog, window.get()) && (!formatter || isAbove(dialog, formatter));
        };
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            if (!dialog) {
                if (QAbstractButton* raise = c.refuse(d)) {
                    dialog = d;
                    QTimer::singleShot(0, raise, &QAbstractButton::click);
                } else if (auto* box = qobject_cast<QMessageBox*>(d); box && !box->buttons().isEmpty()) {
                    box->buttons().first()->click(); // a message on the way to the dialog
                } else if (++waited > 250) {
                    d->reject();
                }
                return;
            }
            if (d == dialog) return;
            QAbstractButton* answer = c.answer(d);
            if (!answer) return;
            look.stop();
            came = true;
            messageOnTop = shownOnTop(d);
            dialogAbove = aboveTheRest();
            clicked = clickEnds(d, answer);
            stillAbove = dialog && dialog->isVisible() && QTest::qWaitFor(aboveTheRest, 3000);
            if (dialog) dialog->reject();
        });
        look.start();
        c.open();
        look.stop();
        ASSERT_TRUE(came);
        EXPECT_TRUE(messageOnTop);
        EXPECT_TRUE(dialogAbove);
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(stillAbove);
    }
    wiring.reset();
    window.reset();
}
