// A value out of range in the design window's LEFT and TOP fields and in the rotated text dialog's
// angle box, left by each route a user takes, through the program as it is put together. The message
// boxes are real modal windows (the focus leaves the field while one is up), answered from a timer:
// every attempt to leave brings at most one message, and Escape or Cancel none.
#include "ModalAnswer.h"
#include "ProgramFlows.h"
#include "TestSupport.h"
#include "designer/AppWiring.h"
#include "designer/DrawingSurface.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "objects/frmRotateText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::answerModal;

enum class Route { Enter, Tab, MenuOpened, Escape, CancelButton, MouseOnOK };

const char* routeName(Route r)
{
    switch (r) {
    case Route::Enter: return "Enter";
    case Route::Tab: return "Tab";
    case Route::MenuOpened: return "menu opened";
    case Route::Escape: return "Escape";
    case Route::CancelButton: return "Cancel";
    case Route::MouseOnOK: return "press on OK";
    }
    return "";
}

// Lets queued work run long enough for a message, and any second one, to come up and be answered.
void settle(const std::vector<platform::FakeUserDialogs::Shown>& messages, size_t expected)
{
    QElapsedTimer t;
    t.start();
    while (messages.size() < expected && t.elapsed() < 3000) QTest::qWait(10);
    QTest::qWait(150);
}

void closePopups()
{
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

struct FieldWarningsTest : ::testing::Test {
    testsupport::ScopedRegistry registry;
    testsupport::ScopedPrinters printers{true};
    testsupport::ModalMessageBoxes dialogs;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;

    void SetUp() override
    {
        testsupport::startProgram(state, dialogs, &printers.catalog(), window, wiring);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        closePopups();
        wiring.reset();
        window.reset();
    }
    frmDocument* doc() { return window->document(); }
};

TEST_F(FieldWarningsTest, TooLargeAPositionIsReportedOncePerAttemptAndEscapeSaysNothing)
{
    window->services.commands.value(QStringLiteral("mnuBarcodes"))();
    PictureSurface* barcode = doc()->surface(ControlKind::pBarcode, 0);
    ASSERT_TRUE(barcode->isVisible());
    QTest::mouseClick(barcode, Qt::LeftButton, {}, QPoint(4, 4)); // selects it

    const struct {
        Route route;
        size_t messages;
    } routes[] = {{Route::Enter, 1}, {Route::Tab, 1}, {Route::MenuOpened, 1}, {Route::Escape, 0}};
    for (const bool left : {true, false}) {
        QLineEdit* field = left ? doc()->txtLeft : doc()->txtTop;
        const ObjectRect before = doc()->geometry(ControlKind::pBarcode, 0);
        const QString shown = field->text();
        for (const auto& r : routes) {
            SCOPED_TRACE(std::string(left ? "LEFT, " : "TOP, ") + routeName(r.route));
            dialogs.messages.clear();
            // The window comes back to the front after each message, as the window manager brings it.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
            field->setFocus();
            ASSERT_TRUE(field->hasFocus());
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("99")); // beyond the 9.5 x 4.125 in page either way
            switch (r.route) {
            case Route::Enter: QTest::keyClick(field, Qt::Key_Return); break;
            case Route::Tab: QTest::keyClick(field, Qt::Key_Tab); break;
            case Route::MenuOpened: {
                QAction* first = window->menuBar()->actions().first();
                QTest::mouseClick(window->menuBar(), Qt::LeftButton, {}, window->menuBar()->actionGeometry(first).center());
                break;
            }
            default: QTest::keyClick(field, Qt::Key_Escape); break;
            }
            settle(dialogs.messages, r.messages);
            closePopups();
            EXPECT_EQ(dialogs.messages.size(), r.messages);
            if (r.messages && !dialogs.messages.empty()) {
                EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Value entered is too large"));
                EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Morvelant"));
                EXPECT_EQ(window->focusWidget(), field); // back in the field for another try
            }
            // After the message the field shows where the object is; Escape leaves the typing as it is.
            EXPECT_EQ(field->text(), r.messages ? shown : QStringLiteral("99"));
            const ObjectRect now = doc()->geometry(ControlKind::pBarcode, 0);
            EXPECT_EQ(now.Left, before.Left);
            EXPECT_EQ(now.Top, before.Top);
        }
        field->setText(QStringLiteral("1")); // a value that fits, so that the other field's rows start clean
        QTest::keyClick(field, Qt::Key_Return);
    }
}

// Once the message is answered, the refused value no longer stands in the way: the click that follows
// does what it was for (a menu of the menu bar opens, the other field takes the focus) and brings no
// message again, however the refusal came (Enter, or Tab out of the field).
TEST_F(FieldWarningsTest, AfterARefusedPositionTheNextClickDoesWhatItWasFor)
{
    window->services.commands.value(QStringLiteral("mnuBarcodes"))();
    PictureSurface* barcode = doc()->surface(ControlKind::pBarcode, 0);
    ASSERT_TRUE(barcode->isVisible());
    QTest::mouseClick(barcode, Qt::LeftButton, {}, QPoint(4, 4)); // selects it
    const ObjectRect before = doc()->geometry(ControlKind::pBarcode, 0);
    enum class Click { Menu, OtherField };
    for (const bool left : {true, false}) {
        QLineEdit* field = left ? doc()->txtLeft : doc()->txtTop;
        QLineEdit* other = left ? doc()->txtTop : doc()->txtLeft;
        const QString shown = field->text();
        ASSERT_FALSE(shown.isEmpty());
        for (const Route refusal : {Route::Enter, Route::Tab}) {
            for (const Click click : {Click::Menu, Click::OtherField}) {
                SCOPED_TRACE(std::string(left ? "LEFT, " : "TOP, ") + routeName(refusal)
                             + (click == Click::Menu ? ", then the menu" : ", then the other field"));
                dialogs.messages.clear();
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, QStringLiteral("99"));
                QTest::keyClick(field, refusal == Route::Enter ? Qt::Key_Return : Qt::Key_Tab);
                settle(dialogs.messages, 1);
                ASSERT_EQ(dialogs.messages.size(), 1u);
                EXPECT_EQ(field->text(), shown);
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
                ASSERT_EQ(window->focusWidget(), field);

                QAction* first = window->menuBar()->actions().first();
                if (click == Click::Menu) {
                    QTest::mouseClick(window->menuBar(), Qt::LeftButton, {},
                                      window->menuBar()->actionGeometry(first).center());
                } else {
                    QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
                }
                // Time for a message the click would bring, and for its answer to close the menu.
                QElapsedTimer t;
                t.start();
                while (dialogs.messages.size() < 2 && t.elapsed() < 500) QTest::qWait(10);
                QTest::qWait(100);
                EXPECT_EQ(dialogs.messages.size(), 1u);
                if (click == Click::Menu) {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    EXPECT_TRUE(menu && menu->menuAction() == first) << "the menu is not open";
                    closePopups();
                } else {
                    EXPECT_EQ(window->focusWidget(), other);
                }
                const ObjectRect now = doc()->geometry(ControlKind::pBarcode, 0);
                EXPECT_EQ(now.Left, before.Left);
                EXPECT_EQ(now.Top, before.Top);
            }
        }
    }
}

TEST_F(FieldWarningsTest, AnAngleOutOfRangeIsReportedOncePerAttemptAndEscapeOrCancelCloseSilently)
{
    const QString message = QStringLiteral("Angle must be between 0 and 360 degrees");
    const struct {
        Route route;
        size_t messages;
        bool staysOpen;
    } routes[] = {
        {Route::Enter, 1, true},       {Route::Tab, 1, true},           {Route::MouseOnOK, 1, true},
        {Route::MenuOpened, 0, true},  {Route::Escape, 0, false},       {Route::CancelButton, 0, false},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(routeName(r.route));
        dialogs.messages.clear();
        bool open = false;
        bool answered = false;
        answerModal<frmRotateText>([&](frmRotateText* d) {
            answered = true;
            // Focus moves without a word to the dialog while its window is not yet the active one, and a Tab
            // would then leave the angle box without the check that leaving it runs.
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            d->txtText->setText(QStringLiteral("Fragile"));
            d->txtAngle->setFocus();
            d->txtAngle->selectAll();
            QTest::keyClicks(d->txtAngle, QStringLiteral("400"));
            switch (r.route) {
            case Route::Enter: QTest::keyClick(d->txtAngle, Qt::Key_Return); break;
            case Route::Tab: QTest::keyClick(d->txtAngle, Qt::Key_Tab); break;
            case Route::MouseOnOK: QTest::mouseClick(d->cmdOK, Qt::LeftButton); break;
            case Route::MenuOpened: {
                // The angle box's own menu, closed again once it is up.
                QTimer::singleShot(50, [] { closePopups(); });
                QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), d->txtAngle->mapToGlobal(QPoint(2, 2)));
                QApplication::sendEvent(d->txtAngle, &menu);
                break;
            }
            case Route::Escape: QTest::keyClick(d->txtAngle, Qt::Key_Escape); break;
            case Route::CancelButton: QTest::mouseClick(d->cmdCancel, Qt::LeftButton); break;
            }
            settle(dialogs.messages, r.messages);
            open = d->isVisible();
        });
        window->services.commands.value(QStringLiteral("mnuRotateText"))();
        ASSERT_TRUE(answered);
        EXPECT_EQ(open, r.staysOpen);
        EXPECT_EQ(dialogs.messages.size(), r.messages);
        for (const auto& shown : dialogs.messages) {
            EXPECT_EQ(shown.text, message);
            EXPECT_EQ(shown.title, QStringLiteral("Rotate"));
        }
        // Nothing was stored; the rotated text that never had a text is taken off the design again.
        EXPECT_TRUE(state.RotateTexts[0].TEXT.isEmpty());
        EXPECT_FALSE(doc()->isObjectVisible(ControlKind::pbRotateText, 0));
    }
}

} // namespace
