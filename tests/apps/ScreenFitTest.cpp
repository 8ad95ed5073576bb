// Dialogs and tool windows of the program lie wholly on a 1280 x 1024 screen, even when the main window
// sits at the screen's right edge, and are wide enough for a title bar to show their whole title.
#include "designer/AppWiring.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"
#include "objects/frmJustification.h"
#include "objects/frmTextBox.h"
#include "platform/PrinterCatalog.h"
#include "platform/ScreenFit.h"
#include "ModalAnswer.h"
#include "ProgramFlows.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::answerModal;

const QSize kScreen(1280, 1024);

// Room a title bar takes besides its text: the window icon and three buttons of at least 20 pixels,
// with a little padding.
constexpr int kTitleBarButtons = 4 * 20 + 16;

int boldTextWidth(const QString& text)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(text);
}

struct Measured {
    QString title;
    QRect frame;
};

// Message boxes shown for real over the active window; each is measured once it is up, then its first
// button is clicked.
class MeasuredMessageBoxes : public platform::FakeUserDialogs {
public:
    std::vector<Measured> shown;
    int messageBox(const QString& text, int buttonsAndIcon, const QString& title) override
    {
        messages.push_back({text, buttonsAndIcon, title});
        answerModal<QMessageBox>([this](QMessageBox* box) {
            shown.push_back({box->windowTitle(), box->frameGeometry()});
            box->buttons().first()->click();
        });
        return platform::QtUserDialogs(QApplication::activeWindow()).messageBox(text, buttonsAndIcon, title);
    }
};

// The screen the offscreen platform gives this program, unless it is 1280 x 1024: then this test runs
// again in a program of its own whose screen is.
bool runOnA1280Screen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->geometry().size() == kScreen) return false;
    if (qEnvironmentVariableIsSet("MORVELANT_SCREEN_FIT_CHILD")) {
        ADD_FAILURE() << "the offscreen platform did not take the screen configuration";
        return true;
    }
    QTemporaryDir dir;
    const QString config = dir.filePath("screen.json");
    EXPECT_TRUE(testsupport::writeAll(config, QStringLiteral(R"({"screens": [{"name": "wide", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96}]})").arg(kScreen.width()).arg(kScreen.height()).toUtf8()));
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("MORVELANT_SCREEN_FIT_CHILD"), QStringLiteral("1"));
    // The one test runs whole in the child, whatever sharding or report file the parent was given.
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_OUTPUT", "GTEST_FILTER"})
        env.remove(QString::fromLatin1(name));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    EXPECT_TRUE(child.waitForFinished(180000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    return true;
}

struct ScreenFit : ::testing::Test {
    testsupport::ScopedRegistry registry;
    testsupport::ScopedPrinters printers{true};
    MeasuredMessageBoxes dialogs;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;
    QRect area;

    void start(int language)
    {
        wiring.reset();
        window.reset();
        Settings(state.registry).SetLanguage(static_cast<qint16>(language));
        state.Language = static_cast<qint16>(language); // as the start-up splash reads it
        state.objResources.reset();
        testsupport::startProgram(state, dialogs, &printers.catalog(), window, wiring);
        // The main window against the screen's right edge.
        area = window->screen()->availableGeometry();
        window->move(area.right() + 1 - window->frameGeometry().width(), area.top() + 40);
        QApplication::setActiveWindow(window.get());
    }

    void TearDown() override
    {
        wiring.reset();
        window.reset();
        platform::stopFittingWindows();
    }

    void expectFits(const QString& what, const QString& title, const QRect& frame)
    {
        SCOPED_TRACE(what.toStdString());
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " on " << area.width() << "x" << area.height();
        EXPECT_GE(frame.width(), boldTextWidth(title) + kTitleBarButtons) << title.toStdString();
    }
};

} // namespace

TEST_F(ScreenFit, DialogsLieOnTheScreenWithTheirWholeTitle)
{
    if (runOnA1280Screen()) return;
    platform::fitWindowsToScreen();
    struct Case { int language; const char *formatter, *invalid, *justification; };
    const Case cases[] = {
        {0, "Text Box Properties", "Invalid Selection", "Set Justification"},
        {2, "Eigenschaften Textbox", "Ungueltige Auswahl", "Ausrichtung eingeben"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        start(c.language);

        // Text Box Properties, opened beside the design from the text box's Formatter command.
        wiring->textBoxHost().dialogs.variableData = [](engine::Recordset*) { return QStringLiteral("<<NAME>>"); };
        window->services.commands.value("mnuAddRichTextBox")();
        window->services.commands.value("mnuTextAddVariableData")();
        window->services.commands.value("mnuTextFormatter")();
        frmTextBox* formatter = wiring->textBoxHost().formatter;
        ASSERT_TRUE(formatter && formatter->isVisible());
        EXPECT_EQ(formatter->windowTitle(), QString::fromUtf8(c.formatter));
        expectFits(QStringLiteral("formatter"), formatter->windowTitle(), formatter->frameGeometry());
        formatter->close();

        // Set Justification, from the text box's alignment command with the caret on the field; cancelled.
        Measured justification;
        answerModal<frmJustification>([&justification](frmJustification* d) {
            justification = {d->windowTitle(), d->frameGeometry()};
            d->reject();
        });
        window->document()->setRtBoxSelection(0, 0, 0);
        window->services.commands.value("mnuTextAlignment")();
        EXPECT_EQ(justification.title, QString::fromUtf8(c.justification));
        expectFits(QStringLiteral("justification"), justification.title, justification.frame);

        // Invalid Selection: a job file whose name does not end in ".mvl".
        dialogs.shown.clear();
        dialogs.fileAnswers.push_back(platform::FileChoice{QStringLiteral("/tmp/letters.txt"), 1});
        window->action("mnuOpenJob")->trigger();
        ASSERT_FALSE(dialogs.shown.empty());
        const Measured& invalid = dialogs.shown.back();
        EXPECT_EQ(invalid.title, QString::fromUtf8(c.invalid));
        expectFits(QStringLiteral("invalid selection"), invalid.title, invalid.frame);
    }
}
