// The picture scaling dialog and the rotated text dialog on a recording design window.
#include "objects/frmRotateText.h"
#include "objects/frmScaleGraphic.h"

#include "common/FakeWindows.h"
#include "common/TypingSupport.h"
#include "document/AppState.h"

#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Connects the application state to a recording design window and recording message and font
// dialogs. Googletest builds a new fixture for each test, so positions, messages and calls start
// fresh every time.
class DialogsTest : public ::testing::Test {
protected:
    AppState state;
    fakes::FakeDesignWindow window;
    platform::FakeUserDialogs dialogs;
    void SetUp() override
    {
        state.designWindow = &window;
        state.dialogs = &dialogs;
    }
    // Returns a reference into the fake window's geometries, so tests use it both to place a
    // picture and to read the size after OK.
    ObjectRect& picture(int i) { return window.geometries[fakes::FakeDesignWindow::key(ControlKind::pbGraphic, i)]; }
};

// ---- scaling -------------------------------------------------------------------------------------------

TEST_F(DialogsTest, ScaleAppliesBothPercentagesToTheCurrentSize)
{
    struct Case {
        QString x, y;
        double width, height; // from 1 x 1 in
    };
    // However small the result, a percentage above 0 is taken.
    const Case cases[] = {{"100", "100", 1, 1}, {"200", "50", 2, 0.5}, {"12.5", "300", 0.125, 3},
                          {"9", "100", 0.09, 1}, {"0.5", "1", 0.005, 0.01}};
    for (const Case& c : cases) {
        // OK changes the size for good, so each case puts the picture back to 1 x 1 in. The
        // expected sizes are then the percentages divided by 100: "12.5" and "300" give 0.125 by
        // 3.
        picture(2) = ObjectRect{1, 1, 1, 1};
        // A path entered here makes the picture count as loaded, which is what leads to the
        // repaint expected below.
        window.pictures[2] = QStringLiteral("/tmp/logo.png");
        window.calls.clear();
        frmScaleGraphic d(state, 2);
        // Both boxes open at 100 whatever was applied before, because the percentages refer to the
        // present size.
        EXPECT_EQ(d.txtScaleX->text(), QStringLiteral("100"));
        EXPECT_EQ(d.txtScaleY->text(), QStringLiteral("100"));
        d.txtScaleX->setText(c.x);
        d.txtScaleY->setText(c.y);
        d.cmdOK_Click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(picture(2).Width, c.width);
        EXPECT_DOUBLE_EQ(picture(2).Height, c.height);
        EXPECT_EQ(picture(2).Left, 1);
        EXPECT_TRUE(window.calls.contains(QStringLiteral("repaintPicture(2)")));
        // The handles are drawn after the repaint and must be the last call made on the window.
        EXPECT_EQ(window.calls.last(), QStringLiteral("DrawResizeHandles(pbGraphic,2)"));
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DialogsTest, TwoHalfScalingsLeaveAQuarterAndAnEmptyBoxOnlyResizes)
{
    picture(0) = ObjectRect{0, 0, 2, 1};
    // Each pass opens a new dialog, so 50 % applies to what the pass before left: 2 x 1 becomes 1
    // x 0.5 and then 0.5 x 0.25.
    for (int step = 0; step < 2; ++step) {
        frmScaleGraphic d(state, 0);
        d.txtScaleX->setText("50");
        d.txtScaleY->setText("50");
        d.cmdOK_Click();
    }
    EXPECT_DOUBLE_EQ(picture(0).Width, 0.5);
    EXPECT_DOUBLE_EQ(picture(0).Height, 0.25);
    EXPECT_FALSE(window.calls.contains(QStringLiteral("repaintPicture(0)"))); // no picture loaded
}

TEST_F(DialogsTest, ScaleRefusesNonPositiveAndOutOfBoundsValuesAndStaysOpen)
{
    struct Case {
        int language;
        QString x, y, message;
    };
    const QString positive = QStringLiteral("Enter a number greater than 0");
    const QString limits = QStringLiteral("Each side of the scaled picture must be at most 32,767 twips (22.75 inches).");
    // The picture is 1 x 1 in, so a percentage p gives p / 100 × 1440 twips. 2276 % is 32,774.4
    // twips, just over the limit of 32,767, and 2300 % is 33,120. An empty box and plain letters
    // get the same message as 0.
    const Case cases[] = {
        {0, "0", "100", positive},
        {0, "100", "", positive},
        {0, "abc", "100", positive},
        {0, "100", "2300", limits}, // 23 in
        {0, "2276", "100", limits},
        // The title is "Scale" in every language; the texts follow the language.
        {1, "0", "100", QStringLiteral("Entrez un numéro plus grand que 0")},
        {2, "2276", "100", QStringLiteral("Jede Seite des skalierten Bildes darf höchstens 32.767 Twips (22,75 Zoll) lang sein.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + ": " + c.x.toStdString() + " " + c.y.toStdString());
        state.Language = int16_t(c.language);
        // The resources object is dropped along with the language change, so one made for the
        // previous case is not carried on into this one.
        state.objResources.reset();
        picture(1) = ObjectRect{0, 0, 1, 1};
        dialogs.messages.clear();
        window.calls.clear();
        frmScaleGraphic d(state, 1);
        d.txtScaleX->setText(c.x);
        d.txtScaleY->setText(c.y);
        d.cmdOK_Click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Scale"));
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(picture(1).Width, 1);
        EXPECT_EQ(picture(1).Height, 1);
        // A refused value is caught before the window is touched: no resize, no repaint, no
        // handles.
        EXPECT_TRUE(window.calls.isEmpty());
    }
    // The largest side a control takes is accepted: 2275 % of 1 in is 22.75 in = 32,760 twips.
    frmScaleGraphic d(state, 1);
    // Only the width is entered. The height box keeps its opening 100, which leaves that side at 1
    // in.
    d.txtScaleX->setText("2275");
    d.cmdOK_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(DialogsTest, LettersAreDroppedFromBothBoxes)
{
    frmScaleGraphic d(state, 0);
    d.show();
    for (QLineEdit* box : {d.txtScaleX, d.txtScaleY}) {
        box->clear();
        // Key by key: 1 is taken, a is refused, 2 is held back, the point and 5 are taken, and the
        // minus sign and b are refused.
        QTest::keyClicks(box, "1a2.5-b");
        // The 2 that followed the refused letter is held back with it: 1 and 2 never become 12.
        EXPECT_EQ(box->text(), QStringLiteral("1.5"));
    }
}

// ---- rotated text -------------------------------------------------------------------------------------

class RotateDialogTest : public DialogsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it connects the fakes; the dialogs opened by these
        // tests reach the window and the messages through the state.
        DialogsTest::SetUp();
        // Rotated text 1 is the known starting record: it has a text, so Cancel must not treat it
        // as newly inserted, and its angle of 30 shows whether a refused OK changed anything.
        RotateTextRecord& r = state.RotateTexts[1];
        r.FONTNAME = QStringLiteral("Times New Roman");
        r.FONTSIZE = 12;
        r.TEXT = QStringLiteral("Fragile");
        r.ANGLE = 30;
    }
    // The default locale belongs to the process. Left at German, it would change how the tests
    // that run later show and read decimals.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // One of the number boxes, in its dialog (the scale dialog of picture 0, or the angle of rotated
    // text 1), shown with the focus in the box.
    enum Box { ScaleX, ScaleY, Angle };
    // Opens the dialog that holds the box and returns the box. The dialog owns the box and the
    // caller's `dialog` owns the dialog, so the pointer is valid only as long as that unique_ptr
    // keeps it.
    QLineEdit* showNumberBox(Box which, std::unique_ptr<QDialog>& dialog)
    {
        QLineEdit* box = nullptr;
        if (which == Angle) {
            // The concrete type is needed to reach the box; after that the dialog is passed on as
            // a plain QDialog, so callers treat the three boxes alike.
            auto* d = new frmRotateText(state, 1);
            box = d->txtAngle;
            dialog.reset(d);
        } else {
            auto* d = new frmScaleGraphic(state, 0);
            box = which == ScaleX ? d->txtScaleX : d->txtScaleY;
            dialog.reset(d);
        }
        dialog->show();
        box->setFocus();
        return box;
    }
};

TEST_F(RotateDialogTest, AngleTextsAcceptedOrRefusedByOK)
{
    struct Case {
        QString text;
        bool accepted;
        float stored;
    };
    // Both ends of the range are allowed. An empty box counts as 0, and text that starts with a
    // number counts as that number, so "12abc" stores 12. These texts are set from code, not
    // typed, so OK itself has to judge them.
    const Case cases[] = {{"0", true, 0},    {"360", true, 360}, {"360.5", false, 0}, {"-1", false, 0},
                          {"", true, 0},     {"12abc", true, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        state.RotateTexts[1].ANGLE = 30;
        dialogs.messages.clear();
        frmRotateText d(state, 1);
        d.txtAngle->setText(c.text); // as typed or pasted
        d.cmdOK_Click();
        if (c.accepted) {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(state.RotateTexts[1].ANGLE, c.stored);
            EXPECT_TRUE(dialogs.messages.empty());
        } else {
            EXPECT_NE(d.result(), QDialog::Accepted);
            // A refused angle leaves the stored 30 alone and the dialog open.
            EXPECT_EQ(state.RotateTexts[1].ANGLE, 30.0f);
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Angle must be between 0 and 360 degrees"));
            EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Rotate"));
            EXPECT_EQ(dialogs.messages[0].buttonsAndIcon, platform::Msg::Exclamation);
        }
    }
}

TEST_F(RotateDialogTest, EachSpinChangeStepsOneDegree)
{
    struct Case {
        QString from;
        int to; // the scroll bar's new value, from its start at 360
        QString result;
    };
    // Only the direction of the change counts, not its size: from 360 to 700 is still one step. A
    // higher bar value lowers the angle, so "360" becomes "359". At exactly 0 or 360 a step
    // outwards does nothing, while "0.5" steps down to "-0.5" and "359.5" up to "360.5".
    const Case cases[] = {{"0", 361, "0"},       {"0", 359, "1"},     {"360", 359, "360"},   {"360", 700, "359"},
                          {"0.5", 500, "-0.5"},  {"359.5", 0, "360.5"}, {"30", 365, "29"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toStdString() + " -> " + std::to_string(c.to));
        frmRotateText d(state, 1);
        EXPECT_EQ(d.VScroll1->value(), 360);
        EXPECT_EQ(d.LastScrollValue, 360);
        d.txtAngle->setText(c.from);
        d.VScroll1->setValue(c.to);
        EXPECT_EQ(d.txtAngle->text(), c.result);
        // The dialog remembers the new bar value, since the next change is judged up or down
        // against it.
        EXPECT_EQ(d.LastScrollValue, c.to);
    }
}

TEST_F(RotateDialogTest, FontSizesRoundHalfToEvenAndTheFontWaitsForOK)
{
    // Exact halves go to the even neighbour: 10.5 is stored as 10 and 11.5 as 12. Rounding halves
    // up would store 11 for the first.
    for (const auto& [chosen, stored] : {std::pair{10.5, 10}, std::pair{11.5, 12}}) {
        SCOPED_TRACE(chosen);
        // The pass before stored its own font through OK, so the record is put back before the
        // "not yet" check below.
        state.RotateTexts[1].FONTSIZE = 12;
        state.RotateTexts[1].FONTNAME = QStringLiteral("Times New Roman");
        QList<FontAttributes> current;
        frmRotateText d(state, 1);
        // The callback receives the chosen font as soon as the font dialog returns, while the
        // record keeps the old one until OK.
        d.setCurrentFont = [&](const FontAttributes& f) { current << f; };
        platform::FontChoice f;
        f.name = QStringLiteral("Liberation Sans");
        f.size = chosen;
        f.italic = true;
        dialogs.fontAnswers.push_back(f);
        d.cmdFont_Click();
        EXPECT_EQ(state.RotateTexts[1].FONTNAME, QStringLiteral("Times New Roman")); // not yet
        ASSERT_EQ(current.size(), 1);
        EXPECT_EQ(current[0].FontName, f.name);
        d.cmdOK_Click();
        EXPECT_EQ(state.RotateTexts[1].FONTNAME, f.name);
        EXPECT_EQ(state.RotateTexts[1].FONTSIZE, stored);
        EXPECT_TRUE(state.RotateTexts[1].FONTITALIC);
    }
}

TEST_F(RotateDialogTest, CancelAfterAFontChoiceAndACancelledFontDialogLeaveTheRecord)
{
    frmRotateText d(state, 1);
    // An empty answer stands for Cancel in the font dialog. The second answer is a real choice,
    // which the Cancel of this dialog then has to discard.
    dialogs.fontAnswers.push_back(std::nullopt);
    d.cmdFont_Click();
    platform::FontChoice f;
    f.name = QStringLiteral("Liberation Mono");
    f.size = 30;
    f.bold = true;
    dialogs.fontAnswers.push_back(f);
    d.cmdFont_Click();
    d.cmdCancel_Click();
    const RotateTextRecord& r = state.RotateTexts[1];
    EXPECT_EQ(r.FONTNAME, QStringLiteral("Times New Roman"));
    EXPECT_EQ(r.FONTSIZE, 12);
    EXPECT_FALSE(r.FONTBOLD);
    EXPECT_TRUE(dialogs.messages.empty());
    // Cancel hides the object only when its record has no text, as for a new insert. Record 1 says
    // "Fragile" and therefore stays visible.
    EXPECT_FALSE(window.calls.contains(QStringLiteral("setObjectVisible(pbRotateText,1,0)"))); // it has a text
}

TEST_F(RotateDialogTest, ADecimalAngleSurvivesOpenAndOKInACommaLocale)
{
    // In this locale 30.5 is shown as "30,5". OK must read the comma as the decimal mark, since
    // stopping there would store 30.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    state.RotateTexts[1].ANGLE = 30.5f;
    frmRotateText d(state, 1);
    EXPECT_EQ(d.txtAngle->text(), QStringLiteral("30,5"));
    d.cmdOK_Click();
    EXPECT_EQ(state.RotateTexts[1].ANGLE, 30.5f);
    frmRotateText again(state, 1);
    // 361 is one step above the opening 360, so the angle drops by one degree, from 30.5 to 29.5.
    // It is compared as a number, whichever mark the box shows.
    again.VScroll1->setValue(361);
    EXPECT_EQ(frmRotateText::angleValue(again.txtAngle->text()), 29.5);
}

TEST_F(RotateDialogTest, BlankTextAfterAnInsertKeepsTheObjectWhileCancelRemovesIt)
{
    // A record without text is what an object looks like right after it was inserted. It is marked
    // visible so that the test can see whether closing the dialog removes it.
    RotateTextRecord& r = state.RotateTexts[3];
    r.TEXT.clear();
    window.visibility[fakes::FakeDesignWindow::key(ControlKind::pbRotateText, 3)] = true;
    {
        frmRotateText d(state, 3);
        // Blank text makes OK close the dialog without storing anything: the angle stays 0
        // although 45 was entered, and the window displays nothing new.
        d.txtText->setText("   ");
        d.txtAngle->setText("45");
        d.cmdOK_Click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(window.isObjectVisible(ControlKind::pbRotateText, 3));
    EXPECT_TRUE(r.TEXT.isEmpty());
    EXPECT_EQ(r.ANGLE, 0.0f);
    EXPECT_EQ(window.displayCount, 0);
    {
        frmRotateText d(state, 3);
        d.txtText->setText("Urgent");
        // The text typed here is lost. What counts is that the record is still empty, so the
        // object is hidden.
        d.reject(); // Escape and the window's close come here too
    }
    EXPECT_FALSE(window.isObjectVisible(ControlKind::pbRotateText, 3));
    EXPECT_TRUE(r.TEXT.isEmpty());
}

TEST_F(RotateDialogTest, TheLeavingMessageStaysEnglishWhileOKsFollowsTheLanguage)
{
    state.Language = 1; // French
    frmRotateText d(state, 1);
    d.txtAngle->setText("400");
    // Leaving the box and pressing OK each check the angle and report it, so 400 gives two
    // messages: the first in English, the second in French.
    d.txtAngle_LostFocus();
    d.cmdOK_Click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Angle must be between 0 and 360 degrees"));
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(QStringLiteral("Angle doit être entre 0 et 360")));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Texte Retourné"));
}

} // namespace

// ---- keys and pastes in the number boxes ------------------------------------------------------------

// Delete edits as in any text box, a paste or a drop that would bring letters or signs in is refused
// whole, and Enter is OK with what the box holds.
TEST_F(RotateDialogTest, NumberBoxesEditWithDeleteRefusePastedLettersAndTakeEnterAsOk)
{
    // The same steps run on all three boxes, so the percentages and the angle must follow the same
    // editing rules.
    for (Box which : {ScaleX, ScaleY, Angle}) {
        SCOPED_TRACE(which);
        picture(0) = ObjectRect{0, 0, 1, 1};
        std::unique_ptr<QDialog> dialog;
        QLineEdit* box = showNumberBox(which, dialog);
        EXPECT_EQ(typing::deleteAt(box, "1234", 0), "234");
        EXPECT_EQ(typing::deleteAt(box, "254", 1), "24");
        // "-5" is refused although it is a number, because the sign may not be brought in. Each
        // refused paste leaves the "24" from the Delete before it.
        for (const char* refused : {"AB-12", "x-1", "-5"}) EXPECT_EQ(typing::pasteOver(box, refused), "24") << refused;
        EXPECT_EQ(typing::dropAtEnd(box, "7a"), "24");
        EXPECT_EQ(typing::pasteOver(box, "30"), "30");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        if (which == Angle) {
            EXPECT_EQ(state.RotateTexts[1].ANGLE, 30.0f);
        } else {
            // The accepted 30 is a percentage here, which makes the edited side 0.3 in. The other
            // box still says 100, so its side stays 1 in.
            EXPECT_DOUBLE_EQ(picture(0).Width, which == ScaleX ? 0.3 : 1.0);
            EXPECT_DOUBLE_EQ(picture(0).Height, which == ScaleY ? 0.3 : 1.0);
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// The scale boxes and the angle box take the decimal mark of the user's language and the point alike,
// typed or pasted, and read both; a refused key never joins the digits around it into another number.
TEST_F(RotateDialogTest, NumberBoxesTakeTheDecimalMarkOfTheUsersLanguage)
{
    struct Case {
        const char* locale;
        const char* typed;
        const char* shown; // what the box holds after the keys
        double value;      // the percentage or angle OK takes
    };
    const Case cases[] = {
        {"fr_FR", "50,5", "50,5", 50.5}, {"de_DE", "50,5", "50,5", 50.5}, {"de_DE", "50.5", "50.5", 50.5},
        {"fr_FR", "5x0", "5", 5},        // the letter is refused, and the 0 with it: never 50
        {"de_DE", "1,5,5", "1,5", 1.5},  // a second mark likewise: never 1,55
        {"en_US", "50,5", "50", 50},     // where the comma is no decimal mark: never 505
    };
    for (Box which : {ScaleX, ScaleY, Angle}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(which) + " " + c.locale + " " + c.typed);
            // The locale is in place before the dialog opens and lasts for this one case, because
            // it decides both how the opening value is written and which marks are taken.
            typing::UserLocale locale(c.locale);
            picture(0) = ObjectRect{0, 0, 1, 1};
            std::unique_ptr<QDialog> dialog;
            QLineEdit* box = showNumberBox(which, dialog);
            // The box opens with a value in it, such as 100. Selecting it lets the first key
            // replace it instead of adding to it.
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
            // A paste that would make two numbers of the text is refused whole.
            EXPECT_EQ(typing::pasteOver(box, "1,2.5"), QString::fromLatin1(c.shown));
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            if (which == Angle) {
                EXPECT_FLOAT_EQ(state.RotateTexts[1].ANGLE, float(c.value));
            } else {
                EXPECT_DOUBLE_EQ(picture(0).Width, which == ScaleX ? c.value / 100 : 1.0);
                EXPECT_DOUBLE_EQ(picture(0).Height, which == ScaleY ? c.value / 100 : 1.0);
            }
        }
    }
    // A paste reads the same way as the keys.
    typing::UserLocale locale("de_DE");
    // The last pass above worked on the angle and left picture 0 at 1 x 1 in, so 12,5 % makes its
    // width exactly 0.125.
    frmScaleGraphic d(state, 0);
    d.show();
    EXPECT_EQ(typing::pasteOver(d.txtScaleX, "12,5"), QStringLiteral("12,5"));
    d.cmdOK_Click();
    EXPECT_DOUBLE_EQ(picture(0).Width, 0.125);
    EXPECT_TRUE(dialogs.messages.empty());
}

// A value the program put in the box stays editable even where it holds what no key types.
TEST_F(RotateDialogTest, AShownNegativeAngleCanBeCorrected)
{
    // The angle is put straight into the record, which bypasses the range check that OK makes.
    state.RotateTexts[1].ANGLE = -45;
    frmRotateText d(state, 1);
    d.show();
    ASSERT_EQ(d.txtAngle->text(), "-45");
    // With the cursor after the 4, Delete removes the 5. The "-4" that remains is allowed because
    // the minus sign was already there, while a paste of "-x" is still refused.
    d.txtAngle->setCursorPosition(2);
    typing::pressDelete(d.txtAngle);
    EXPECT_EQ(d.txtAngle->text(), "-4");
    EXPECT_EQ(typing::pasteOver(d.txtAngle, "-x"), "-4");
}
