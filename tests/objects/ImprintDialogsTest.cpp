// The permit and indicia dialogs: their previews, what their controls do to the working copy, and that
// only OK changes the design.
#include "objects/frmIndicia.h"
#include "objects/frmPermit.h"

#include "common/IndiciaFormsFixture.h"
#include "common/TestSupport.h"
#include "common/TypingSupport.h"
#include "foundation/Errors.h"
#include "foundation/modMorvelantSettings.h"
#include "objects/TextBoxTestSupport.h"
#include "render/IndiciaRenderer.h"
#include "render/RecordingTarget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using textboxtest::World;

namespace {

// Runs `act` on the modal dialog of type D that the next blocking call opens. Call it before that
// call: the zero timer fires only when an event loop runs, which is the dialog's own loop. `act`
// has to close the dialog, or the blocking call never returns.
template <class D>
void whenShown(std::function<void(D&)> act)
{
    // `act` is captured by value because the lambda runs after whenShown has returned. A failed
    // ASSERT leaves only this lambda, not the test that called it.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no modal dialog was shown";
        act(*dialog);
    });
}

// ---- permit ------------------------------------------------------------------------------------------

struct PreviewCase {
    const char* name;
    PermitRecord work;
    QString preview;
};

// The preview is a plain function of the record, so these cases need no dialog. The lines come in
// the order top text, mail class, postage, city or ZIP, permit number, bottom text; an empty top,
// class, number or bottom leaves out its line.
TEST(PermitDialog, PreviewTextForTheImprintsCases)
{
    PermitRecord paid;
    paid.PAID = "USA";
    PermitRecord both;
    // City and ZIP are both filled so that the case shows which one wins: the ZIP line appears and
    // the city does not.
    both.MAILFROMZIP = "10001";
    both.CITYSTATE = "NEW YORK NY";
    PermitRecord full;
    full.PERMITTOP = "TOP";
    full.MAILTYPE = "STANDARD MAIL";
    full.CITYSTATE = "NY";
    full.PERMITNUMBER = "7";
    full.PERMITBOTTOM = "B1\r\nB2";
    // The city line is the exception to leaving out empty parts: with no city and no ZIP the text
    // still ends in CR LF after the postage line. A paid text also splits that line in two, "U.S.
    // POSTAGE" and then "PAID USA".
    const PreviewCase cases[] = {
        {"all empty: an empty city line", {}, "U.S. POSTAGE PAID\r\n"},
        {"a paid text", paid, "U.S. POSTAGE\r\nPAID USA\r\n"},
        {"ZIP takes the city's place", both, "U.S. POSTAGE PAID\r\nMAILED FROM ZIP CODE 10001"},
        {"everything", full, "TOP\r\nSTANDARD MAIL\r\nU.S. POSTAGE PAID\r\nNY\r\nPERMIT NO. 7\r\nB1\r\nB2"},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PermitPreviewText(c.work), c.preview);
    }
}

TEST(PermitDialog, OpensFromTheRecordAndPreviewsWhatIsTyped)
{
    World w;
    w.state.PermitRecord.MAILTYPE = "PRIORITY MAIL";
    w.state.PermitRecord.PERMITTOP = "A\r\nB";
    frmPermit dialog(w.state, FontAttributes{});
    EXPECT_TRUE(dialog.optPriority->isChecked());
    EXPECT_EQ(dialog.working().PERMITTOP, "A\r\nB");
    // Setting the text is enough to refresh the preview. The preview trims what it shows, so "  X
    // " reads "PAID X", and the empty city line leaves the break at the end.
    dialog.txtPaid->setText("  X ");
    EXPECT_EQ(dialog.lblPreview->text(), "A\r\nB\r\nPRIORITY MAIL\r\nU.S. POSTAGE\r\nPAID X\r\n");
    // Keys are sent without Shift, so Z and Y arrive as lower-case letters. Return adds a line
    // break, which the working record must hold as CR LF.
    QTest::keyClick(dialog.txtBottom, Qt::Key_Z);
    QTest::keyClick(dialog.txtBottom, Qt::Key_Return);
    QTest::keyClick(dialog.txtBottom, Qt::Key_Y);
    EXPECT_EQ(dialog.working().PERMITBOTTOM, "z\r\ny") << "the multi-line box hands CR LF breaks";
}

TEST(PermitDialog, ClassCheckBoxAndPaidCheckBox)
{
    World w;
    frmPermit dialog(w.state, FontAttributes{});
    dialog.optStandard->setChecked(true);
    EXPECT_EQ(dialog.working().MAILTYPE, "STANDARD MAIL");
    dialog.chkFCPriority->click(); // ticked: Standard is neither of the two, so nothing changes
    EXPECT_EQ(dialog.working().MAILTYPE, "STANDARD MAIL");
    dialog.chkFCPriority->click(); // cleared: the type goes, even Standard
    EXPECT_EQ(dialog.working().MAILTYPE, "");
    EXPECT_FALSE(dialog.optFirstClass->isEnabled());
    // A disabled radio button can still be checked from code, since disabling stops only the
    // user's input. Ticking the box again then gives the class of the button that is checked.
    dialog.optFirstClass->setChecked(true);
    dialog.chkFCPriority->click();
    EXPECT_EQ(dialog.working().MAILTYPE, "FIRST-CLASS MAIL");

    // The first click ticks the box and the second clears it. Clearing empties PAID in the working
    // copy but leaves the typed text in the disabled box.
    dialog.txtPaid->setText("NONPROFIT");
    dialog.chkPaid->click();
    dialog.chkPaid->click(); // cleared
    EXPECT_EQ(dialog.working().PAID, "");
    EXPECT_EQ(dialog.txtPaid->text(), "NONPROFIT");
    EXPECT_FALSE(dialog.txtPaid->isEnabled());
}

TEST(PermitDialog, OkTrimsAndStoresTheFontCancelAndCloseChangeNothing)
{
    World w;
    w.state.PermitRecord.CITYSTATE = "OLD";
    FontAttributes old;
    old.FontName = "Arial";
    old.FontSize = 10;
    w.window.permit = old;
    platform::FontChoice chosen;
    chosen.name = "Courier New";
    chosen.size = 14;

    // Both ways of leaving without OK must return false and keep the stored city and font, even
    // though the dialog was showing the new font by then.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "Cancel" : "window closed");
        // Each pass presses Font once, so each pass supplies one answer before the dialog opens.
        w.dialogs.fontAnswers.push_back(chosen);
        whenShown<frmPermit>([way](frmPermit& d) {
            d.txtCityState->setText("NEW");
            d.cmdFont_Click();
            EXPECT_EQ(d.lblPreview->font().family(), "Courier New") << "the preview shows the chosen font";
            if (way == 0) d.cmdCancel->click();
            else d.close();
        });
        EXPECT_FALSE(ShowPermitDialog(w.state));
        EXPECT_EQ(w.state.PermitRecord.CITYSTATE, "OLD");
        EXPECT_EQ(w.window.permit.FontName, "Arial");
    }

    w.dialogs.fontAnswers.push_back(chosen);
    // The dialog is driven from inside its own loop: the fields are filled, a font is taken, and
    // the OK click ends the blocking call below.
    whenShown<frmPermit>([](frmPermit& d) {
        d.txtCityState->setText("  CHICAGO IL  ");
        d.txtPermitNumber->setText(" 42 ");
        // Trimming also removes the line break at the end, so only "PRSRT STD" is stored.
        d.txtTop->setPlainText("  PRSRT STD\n");
        d.cmdFont_Click();
        d.cmdOK->click();
    });
    EXPECT_TRUE(ShowPermitDialog(w.state));
    EXPECT_EQ(w.state.PermitRecord.CITYSTATE, "CHICAGO IL");
    EXPECT_EQ(w.state.PermitRecord.PERMITNUMBER, "42");
    EXPECT_EQ(w.state.PermitRecord.PERMITTOP, "PRSRT STD");
    EXPECT_EQ(w.window.permit.FontName, "Courier New");
    EXPECT_EQ(w.window.permit.FontSize, 14);
}

TEST(PermitDialog, FontDialogFailureIsReportedWithItsSite)
{
    // A font dialog that fails for another reason than Cancel.
    struct FailingFonts : platform::FakeUserDialogs {
        std::optional<platform::FontChoice> chooseFont(const platform::FontChoice&) override
        {
            // The error must be caught inside cmdFont_Click. The test calls that method directly,
            // so an error that escaped it would end the test before the message is checked.
            throw VbError(5, "Invalid procedure call");
        }
    } failing;
    World w;
    // This replaces the fake that World set up, so the report lands in `failing.messages`.
    // `failing` is declared before the world and the dialog and therefore outlives both.
    w.state.dialogs = &failing;
    frmPermit dialog(w.state, FontAttributes{});
    dialog.cmdFont_Click();
    ASSERT_FALSE(failing.messages.empty());
    EXPECT_TRUE(failing.lastMessage().contains("MRV:2425")) << failing.lastMessage().toStdString();
}

struct CaptionCase {
    // The values used below are 0 for English, 1 for French and 2 for German. The captions are
    // UTF-8 byte strings, hence the conversion before each comparison.
    qint16 language;
    const char* permit;
    const char* font;
    const char* indicia;
    const char* customer;
};

TEST(ImprintDialogs, CaptionsInTheThreeLanguages)
{
    testsupport::ScopedRegistry registry;
    // The folder gets no form rows; the captions checked here do not depend on them.
    formstest::FormsFolder folder({});
    const CaptionCase cases[] = {
        {0, "Permit", "&Font", "Indicia", "Canada Post Customer Number"},
        {1, "Permis", "&Police", "Vignettes Postales", "Num\u00e9ro de client de la SCP"},
        {2, "Zulassung", "&Font", "Freimachungsvermerk", "Kanadische Post-Kundennummer"},
    };
    for (const CaptionCase& c : cases) {
        World w;
        w.state.Language = c.language;
        frmPermit permit(w.state, FontAttributes{});
        EXPECT_EQ(permit.windowTitle(), QString::fromUtf8(c.permit));
        EXPECT_EQ(permit.cmdFont->text(), QString::fromUtf8(c.font));
        // This caption and "English Indicia" below are the same in all three languages.
        EXPECT_EQ(permit.optStandard->text(), "Standard");
        indicia::IndiciaForms forms = folder.forms();
        frmIndicia ind(w.state, forms);
        EXPECT_EQ(ind.windowTitle(), QString::fromUtf8(c.indicia));
        EXPECT_EQ(ind.Label2->text(), QString::fromUtf8(c.customer));
        EXPECT_EQ(ind.optEnglish->text(), "English Indicia");
    }
}

// ---- indicia -----------------------------------------------------------------------------------------

const std::vector<formstest::Row> kForms = {
    {1, "Lettermail", "en1.png", "EN", 0.42, 0.36},
    {2, "Addressed Admail", "en2.png", "EN", 0.5, 0.25},
    {3, "Dimensional Addressed Admail", "en3.png", "EN", 0.4, 0.3},
    {6, "Poste-lettres", "fr6.png", "FR", 0.4, 0.4},
    {7, "Poste-catalogue", "fr7.png", "FR", 0.4, 0.4},
    {8, "Seul", "de8.png", "DE", 0.5, 0.5},
};

struct CodeCase {
    QString stored;
    QString working;
    QString selected; // "" none
};

TEST(IndiciaDialog, OldNumericCodesOnTheDialogsCopyOnly)
{
    testsupport::ScopedRegistry registry;
    formstest::FormsFolder folder(kForms);
    indicia::IndiciaForms forms = folder.forms();
    // Code "2" becomes the type that kForms lists under number 3, so an old code is not the row's
    // number. "4" and "02" have no translation: the text stays as stored and nothing is selected
    // in the list.
    const CodeCase cases[] = {
        {"2", "Dimensional Addressed Admail", "Dimensional Addressed Admail"},
        {"4", "4", ""},
        {"02", "02", ""},
        {"Lettermail", "Lettermail", "Lettermail"},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        World w;
        w.state.IndiciaRecord.MAILTYPE = c.stored;
        w.state.IndiciaRecord.LANGUAGE = "EN";
        frmIndicia dialog(w.state, forms);
        EXPECT_EQ(dialog.working().MAILTYPE, c.working);
        // An index of -1 means no selection and is compared as an empty string.
        EXPECT_EQ(dialog.cmbMailingType->currentIndex() >= 0 ? dialog.cmbMailingType->currentText() : QString(), c.selected);
        dialog.cmdCancel->click();
        EXPECT_EQ(w.state.IndiciaRecord.MAILTYPE, c.stored) << "Cancel keeps the stored code";
    }
}

// Changing the language replaces the list and the working copy's language at once. The stored
// record changes only through OK, so the first dialog is cancelled and the second accepted.
TEST(IndiciaDialog, LanguageButtonsRefillTheListAndOnlyOkStores)
{
    testsupport::ScopedRegistry registry;
    formstest::FormsFolder folder(kForms);
    indicia::IndiciaForms forms = folder.forms();
    World w;
    w.state.IndiciaRecord.LANGUAGE = "EN";
    {
        frmIndicia dialog(w.state, forms);
        // kForms has three EN rows. With no mail type stored, the first of them is selected on
        // opening.
        EXPECT_EQ(dialog.cmbMailingType->count(), 3);
        EXPECT_EQ(dialog.cmbMailingType->currentIndex(), 0);
        dialog.optFrench->click();
        EXPECT_EQ(dialog.cmbMailingType->itemText(0), "Poste-lettres");
        EXPECT_EQ(dialog.working().LANGUAGE, "FR");
        dialog.cmdCancel->click();
    }
    EXPECT_EQ(w.state.IndiciaRecord.LANGUAGE, "EN");

    frmIndicia dialog(w.state, forms);
    dialog.optFrench->click();
    // Index 1 of the French list is "Poste-catalogue", the name expected in the record after OK.
    dialog.cmbMailingType->setCurrentIndex(1);
    dialog.txtCPCNumber->setText(" 1234567 ");
    dialog.cmdOK->click();
    EXPECT_EQ(w.state.IndiciaRecord.LANGUAGE, "FR");
    EXPECT_EQ(w.state.IndiciaRecord.MAILTYPE, "Poste-catalogue");
    EXPECT_EQ(w.state.IndiciaRecord.CPCNUMBER, "1234567");
    // OK also saves the language in the settings; it is read back here through a fresh Settings
    // object.
    EXPECT_EQ(Settings(w.state.registry).GetIndiciaLanguage(), "FR");
}

// German has the single row "Seul". Unlike the three English rows, a list of one opens with
// nothing selected, so there is no type to preview and OK stores an empty one.
TEST(IndiciaDialog, ALanguageWithOneTypeSelectsNothingAndOkLeavesTheTypeEmpty)
{
    testsupport::ScopedRegistry registry;
    formstest::FormsFolder folder(kForms);
    indicia::IndiciaForms forms = folder.forms();
    World w;
    w.state.IndiciaRecord.LANGUAGE = "DE";
    frmIndicia dialog(w.state, forms);
    EXPECT_EQ(dialog.cmbMailingType->count(), 1);
    EXPECT_EQ(dialog.cmbMailingType->currentIndex(), -1);
    EXPECT_TRUE(dialog.previewImage().isNull()) << "no preview without a type";
    dialog.cmdOK->click();
    EXPECT_EQ(w.state.IndiciaRecord.MAILTYPE, "");
}

TEST(IndiciaDialog, PreviewPutsTheNumbersTopAtItsFractionAndTheNumberTakesDigitsOnly)
{
    testsupport::ScopedRegistry registry;
    formstest::FormsFolder folder(kForms);
    indicia::IndiciaForms forms = folder.forms();
    World w;
    w.state.IndiciaRecord.LANGUAGE = "EN";
    w.state.IndiciaRecord.MAILTYPE = "Addressed Admail";
    frmIndicia dialog(w.state, forms);
    // The letter and the minus sign are refused one by one while the keys around them are kept,
    // which makes "12a.3-" into "12.3".
    QTest::keyClicks(dialog.txtCPCNumber, "12a.3-");
    EXPECT_EQ(dialog.txtCPCNumber->text(), "12.3");
    const QImage preview = dialog.previewImage();
    ASSERT_FALSE(preview.isNull());
    // The last number of the form's row, 0.25 here, is a fraction of the height measured up from
    // the bottom edge. On a preview 200 pixels high the number's top would be at 200 - 50 = 150.
    EXPECT_DOUBLE_EQ(dialog.previewNumberPosition().y(), preview.height() - preview.height() * 0.25);
}

// The customer number edits as any text box does, refuses a paste or a drop of anything but digits and
// the point, and Enter is OK with the number shown. A number stored with other characters stays editable.
TEST(IndiciaDialog, TheNumberEditsWithDeleteRefusesPastedLettersAndTakesEnterAsOk)
{
    testsupport::ScopedRegistry registry;
    formstest::FormsFolder folder(kForms);
    indicia::IndiciaForms forms = folder.forms();
    World w;
    w.state.IndiciaRecord.LANGUAGE = "EN";
    w.state.IndiciaRecord.MAILTYPE = "Lettermail";
    w.state.IndiciaRecord.CPCNUMBER = "AB-12";
    frmIndicia dialog(w.state, forms);
    dialog.show();
    QLineEdit* box = dialog.txtCPCNumber;
    ASSERT_EQ(box->text(), "AB-12");
    // With the cursor after the A, Delete removes the B. The remaining "A-12" still holds
    // characters that cannot be typed, yet the edit goes through.
    box->setCursorPosition(1);
    typing::pressDelete(box);
    EXPECT_EQ(box->text(), "A-12");
    EXPECT_EQ(typing::deleteAt(box, "1234", 0), "234");
    EXPECT_EQ(typing::deleteAt(box, "254", 1), "24");
    // The paste is refused whole and not filtered: the box keeps "24" and does not become "12".
    EXPECT_EQ(typing::pasteOver(box, "AB-12"), "24");
    EXPECT_EQ(typing::dropAtEnd(box, "x9"), "24");
    EXPECT_EQ(typing::pasteOver(box, "1234567"), "1234567");
    // Enter is pressed in the number box itself. It must accept the dialog and store the number
    // just pasted.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(w.state.IndiciaRecord.CPCNUMBER, "1234567");
}

// Once in the program run: neither the dialog opened again nor the canvas drawn after it repeats it.
TEST(IndiciaDialog, AMissingDatabaseIsReportedOnceNamingTheFile)
{
    // Whether the report was already made is remembered outside the dialog. Without this reset, an
    // earlier test in the same process could have used up the one message expected here.
    render::ForgetIndiciaReports();
    testsupport::ScopedRegistry registry;
    World w;
    w.state.IndiciaRecord.MAILTYPE = "Lettermail";
    indicia::IndiciaForms forms(QStringLiteral("/nonexistent/Calvorim.mdb"), QStringLiteral("/nonexistent"));
    {
        frmIndicia dialog(w.state, forms);
        // Switching the language needs the forms a second time, while the message count below must
        // stay at 1.
        dialog.optFrench->click();
    }
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_TRUE(w.dialogs.lastMessage().contains("Calvorim.mdb"));

    frmIndicia again(w.state, forms);
    RecordingTarget box;
    render::IndiciaDrawing d;
    d.forms = &forms;
    d.indiciaBox = &box;
    d.record = w.state.IndiciaRecord;
    // The drawing reports into the same message list as the dialogs, so a repeated report would
    // raise the count to 2.
    d.report = [&w](const QString& m) { w.dialogs.messageBox(m, platform::Msg::Exclamation, {}); };
    render::DrawIndicia(d);
    EXPECT_EQ(w.dialogs.messages.size(), 1u) << w.dialogs.lastMessage().toStdString();
    EXPECT_FALSE(box.itemsOf(RecordingTarget::Item::Kind::Box).empty()) << "the placeholder is still drawn";
}

} // namespace
