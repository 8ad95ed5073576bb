// The paper setup dialog offscreen, and the printer setup with a scripted print-setup dialog, over a
// catalog of stand-in printers: A takes user-defined sizes, B only Letter, A4 and the #10 envelope, C
// only the #9 envelope.
#include "common/FakeWindows.h"
#include "common/StandInPrinters.h"
#include "common/TestSupport.h"
#include "common/TypingSupport.h"
#include "PrinterLocationSupport.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"
#include "platform/PrinterCatalog.h"
#include "printing/frmCustomPaperSize.h"
#include "printing/modPrinterSetup.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::standInPrinter;

// A twip is 1/1440 inch, so a centimetre is 566.93 twips, taken here as the rounded 567, and a
// millimetre is a tenth of that. A unit other than centimetres or millimetres counts as inches.
double twipsPer(int unit) { return unit == ScaleMode::Centimeters ? 567.0 : unit == ScaleMode::Millimeters ? 56.7 : 1440.0; }

// The dialog is declared last, so it is destroyed first, while the state, the catalog and the fake
// windows it was built on are still alive. Keep that order when adding members.
struct PaperWorld {
    testsupport::ScopedRegistry registryFolder;
    QTemporaryDir dir;
    std::unique_ptr<platform::PrinterCatalog> catalog;
    platform::PrinterCatalog* before = nullptr;
    AppState state;
    platform::FakeUserDialogs dialogs;
    fakes::FakeDesignWindow doc;
    std::unique_ptr<frmCustomPaperSize> dialog;

    // The name in current becomes the system's default printer, and so the printer the test starts
    // on. An empty pdfFolder sends the PDF printer's output to the temporary folder, which goes
    // away with the world.
    explicit PaperWorld(const QString& current = "A", int unit = ScaleMode::Inches, qint16 language = 0,
                        const QString& pdfFolder = {})
    {
        platform::PrinterSystemList list;
        list.printers << standInPrinter("A", true, {})
                      << standInPrinter("B", false,
                                        {QPageSize(QPageSize::Letter), QPageSize(QPageSize::A4), QPageSize(QPageSize::Envelope10)})
                      << standInPrinter("C", false, {QPageSize(QPageSize::Envelope9)});
        list.defaultName = current;
        catalog = std::make_unique<platform::PrinterCatalog>(list, pdfFolder.isEmpty() ? dir.path() : pdfFolder, true);
        // The program is handed a plain pointer while this struct keeps ownership. The catalog
        // that was set before is remembered so that the destructor can put it back.
        before = platform::PrinterCatalog::setProgram(catalog.get());
        state.Language = language;
        state.dialogs = &dialogs;
        state.designWindow = &doc;
        state.UnitScaleMode = unit;
        doc.scaleMode = unit;
        // Units per twip, the inverse of twipsPer: 1/1440 for inches. It is single precision, so
        // sizes worked out with it are slightly off in the last digits.
        doc.convert = static_cast<float>(1.0 / twipsPer(unit));
        state.DocumentState.PaperWidth = 13680; // 9.5 x 4 in
        state.DocumentState.PaperHeight = 5760;
    }
    // This body runs before the members are destroyed, so the program no longer points at this
    // catalog when it is freed.
    ~PaperWorld() { platform::PrinterCatalog::setProgram(before); }

    platform::PrinterDevice& current() { return *catalog->current(); }
    // Each call replaces the dialog, so a reference from an earlier call is dead afterwards.
    // Form_Load is called by hand and already changes the current printer's paper, so a test that
    // needs the opening paper must read it first.
    frmCustomPaperSize& open()
    {
        dialog = std::make_unique<frmCustomPaperSize>(state, *catalog);
        dialog->Form_Load();
        return *dialog;
    }
    // Needs open() first, as the dialog is null until then. setText writes the text without any
    // keystroke, so values the boxes would refuse from the keyboard still reach the checks behind
    // OK.
    void ok(const QString& w, const QString& h)
    {
        dialog->txtWidth->setText(w);
        dialog->txtHeight->setText(h);
        dialog->cmdOK_Click();
    }
    Settings settings() { return Settings(state.registry); }
    // Only the texts, in the order the messages were shown. Tests also stream them into failed
    // checks, so that an unexpected message explains the failure.
    QStringList messages() const
    {
        QStringList out;
        for (const auto& m : dialogs.messages) out << m.text;
        return out;
    }
};

TEST(PaperSetup, UserSizePrinterShowsTheDocumentSizeAndStoresThePageAsReadBack)
{
    PaperWorld w("A");
    const int opening = w.current().PaperSize();
    // Were the opening code 256 already, the next check on the printer would pass without the
    // dialog having done anything.
    ASSERT_NE(opening, 256);
    frmCustomPaperSize& d = w.open();
    EXPECT_EQ(w.current().PaperSize(), 256);
    EXPECT_EQ(w.state.DocumentState.PaperSize, 256);
    EXPECT_EQ(d.txtWidth->text(), "9.5");
    EXPECT_EQ(d.txtHeight->text(), "4");
    EXPECT_EQ(d.cmbPrinters->currentText(), "A");
    EXPECT_EQ(d.cmbPrinters->count(), w.catalog->count()) << "the program's PDF printer is listed too";
    EXPECT_EQ(d.lblType->text(), "Driver A");
    EXPECT_EQ(d.lblWhere->text(), "PORT_A");

    w.ok("6.5", "3.625");
    EXPECT_TRUE(d.applied());
    EXPECT_TRUE(w.dialogs.messages.empty()) << w.messages().join('|').toStdString();
    // 6.5 x 1440 = 9360 and 3.625 x 1440 = 5220. Both are whole twips, so the page read back from
    // the printer equals the size entered and the document, the printer and the settings can be
    // compared exactly.
    EXPECT_DOUBLE_EQ(w.current().Width(), 9360);
    EXPECT_DOUBLE_EQ(w.current().Height(), 5220);
    EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, 9360);
    EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperHeight, 5220);
    EXPECT_EQ(w.state.DocumentState.Orientation, 1);
    Settings s = w.settings();
    EXPECT_EQ(s.GetPrinterName(), "A");
    EXPECT_EQ(s.GetPaperSize(), "256");
    EXPECT_EQ(s.GetOrientation(), "1");
    EXPECT_EQ(s.GetPaperWidth(), "9360");
    EXPECT_EQ(s.GetPaperHeight(), "5220");
    // The design is laid out again at the new size, then the window's layout follows.
    EXPECT_DOUBLE_EQ(w.doc.picture1Width, 6.5);
    // The design window works in the user's unit, so it receives 6.5 x 3.625 rather than twips.
    EXPECT_DOUBLE_EQ(w.doc.picture1Height, 3.625);
    EXPECT_TRUE(w.doc.calls.contains("Form_Resize()"));
}

// Delete edits the size boxes, a paste or a drop of letters is refused whole, and Enter (the dialog has
// no default button) applies nothing; OK then stores what the boxes show.
TEST(PaperSetup, SizeBoxesEditWithDeleteAndRefusePastedLetters)
{
    PaperWorld w("A");
    frmCustomPaperSize& d = w.open();
    d.show();
    // The character at the given index is removed: index 0 of "19.5" leaves "9.5" and index 1 of
    // "41.125" leaves "4.125". These are also the values OK stores further down.
    EXPECT_EQ(typing::deleteAt(d.txtWidth, "19.5", 0), "9.5");
    EXPECT_EQ(typing::deleteAt(d.txtHeight, "41.125", 1), "4.125");
    for (QLineEdit* box : {d.txtWidth, d.txtHeight}) {
        const QString before = box->text();
        // Each paste would replace the whole value, so a box that kept only the acceptable
        // characters would show "9" after "x9" or "4" after "-4". The old text has to survive
        // instead.
        for (const char* refused : {"AB", "x9", "-4"}) EXPECT_EQ(typing::pasteOver(box, refused), before) << refused;
        EXPECT_EQ(typing::dropAtEnd(box, "in"), before);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(d.applied());
        EXPECT_TRUE(d.isVisible());
    }
    d.cmdOK_Click();
    EXPECT_TRUE(d.applied());
    EXPECT_TRUE(w.dialogs.messages.empty()) << w.messages().join('|').toStdString();
    EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, 13680);
    // 4.125 x 1440 = 5940, so the document changed from its 5760 to the edited height, while the
    // width came back to 9.5 in.
    EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperHeight, 5940);
}

// The boxes show the design's envelope, not the largest paper the printer is given while the dialog is
// open; OK unchanged takes the paper that best holds the envelope and keeps its size.
TEST(PaperSetup, PrinterWithoutUserSizesTakesItsLargestThenTheBestFit)
{
    PaperWorld w("B");
    frmCustomPaperSize& d = w.open();
    // By area A4, at 595 x 842 points, is larger than Letter, at 612 x 792, although Letter is the
    // wider of the two.
    EXPECT_EQ(w.current().PaperSize(), 9) << "A4 is B's largest paper";
    EXPECT_EQ(w.state.DocumentState.PaperSize, 9);
    EXPECT_EQ(d.txtWidth->text(), "9.5");
    EXPECT_EQ(d.txtHeight->text(), "4");
    // The #10 envelope is 4.125 x 9.5 in upright, so only when turned does it hold a design 9.5 in
    // wide and 4 in high.
    d.optLandscape->setChecked(true);
    d.cmdOK_Click();
    EXPECT_EQ(w.current().PaperSize(), 20) << "the #10 envelope holds 9.5 x 4 in";
    EXPECT_EQ(w.state.DocumentState.PaperSize, 20);
    EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, 13680);
    EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperHeight, 5760);

    frmCustomPaperSize& again = w.open();
    EXPECT_EQ(again.txtWidth->text(), "9.5");
    // This time the size is taller than it is wide, and the 4 x 8 in still leads to the #10
    // envelope, which is 4.125 x 9.5 in.
    w.ok("4", "8");
    EXPECT_EQ(w.current().PaperSize(), 20);
    EXPECT_EQ(w.state.DocumentState.PaperSize, 20);
    EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, 5760) << "the envelope is the size entered";
    EXPECT_EQ(w.settings().GetPaperSize(), "20");
    // The settings get the width of the printer's own page, rounded to whole twips, whereas the
    // document keeps the 5760 that was entered.
    EXPECT_EQ(w.settings().GetPaperWidth(), QString::number(std::lround(w.current().Width())));
}

// Picking a name in the list only changes the two labels. The switch of printer, the choice of
// paper and the stored name all wait for OK.
TEST(PaperSetup, ChoosingAnotherPrinterInTheList)
{
    PaperWorld w("A");
    frmCustomPaperSize& d = w.open();
    d.cmbPrinters->setCurrentText("B");
    EXPECT_EQ(w.catalog->currentName(), "A") << "nothing changes before OK";
    // Type and Where describe the printer picked.
    EXPECT_EQ(d.lblType->text(), "Driver B");
    EXPECT_EQ(d.lblWhere->text(), "PORT_B");
    d.cmbPrinters->setCurrentText(platform::PrinterCatalog::pdfPrinterName());
    EXPECT_EQ(d.lblType->text(), "PDF");
    EXPECT_EQ(d.lblWhere->text(), w.catalog->pdfFolder());
    d.cmbPrinters->setCurrentText("B");
    // The dialog was opened on A, so B was never given its largest paper here. The paper for 4 x 8
    // in is chosen during OK, on the printer picked in the list.
    w.ok("4", "8");
    EXPECT_TRUE(d.applied());
    EXPECT_EQ(w.catalog->currentName(), "B");
    EXPECT_EQ(w.current().PaperSize(), 20);
    EXPECT_EQ(w.settings().GetPrinterName(), "B");
}

// The PDF printer writing deep under a long home folder: picking it keeps the dialog as it was, its
// location shortened in the middle with the whole of it as the tooltip, at any width of the dialog.
TEST(PaperSetup, ALongLocationKeepsTheDialogsWidthAndButtons)
{
    QTemporaryDir home;
    const QString folder = testsupport::deepPdfFolder(home.path());
    PaperWorld w("A", ScaleMode::Inches, 0, folder);
    frmCustomPaperSize& d = w.open();
    d.show();
    // The shape is recorded while the short "PORT_A" is displayed, and serves as the baseline for
    // both later comparisons: with the long folder and after returning to a short port.
    const printtest::DialogShape opened = printtest::shapeOf(d, {d.cmdOK, d.cmdCancel});
    EXPECT_LE(d.frameGeometry().width(), printtest::ScreenWidth);
    EXPECT_EQ(d.lblWhere->text(), "PORT_A");

    d.cmbPrinters->setCurrentText(platform::PrinterCatalog::pdfPrinterName());
    printtest::expectSameShape(d, opened, printtest::shapeOf(d, {d.cmdOK, d.cmdCancel}));
    // The full folder is passed in because the label's own text is shortened and no longer holds
    // it.
    printtest::expectShorteningFollowsTheWidth(d, *d.lblWhere, folder);

    d.cmbPrinters->setCurrentText("B");
    printtest::expectSameShape(d, opened, printtest::shapeOf(d, {d.cmdOK, d.cmdCancel}));
    EXPECT_EQ(d.lblWhere->text(), "PORT_B");
    EXPECT_EQ(d.lblWhere->toolTip(), "") << "a location shown whole needs no tooltip";
    d.cmdCancel_Click();
}

// The comparison is made in rounded units, not in twips. An entry only slightly wider than the
// page can therefore pass in silence, and the message quotes the rounded page size.
TEST(PaperSetup, WidthWarningComparesWholeUnitsOfTheWidth)
{
    {
        // The #9 envelope turned is a page of 8.875 x 3.875 in: 9 x 4 in whole inches.
        PaperWorld w("C");
        frmCustomPaperSize& d = w.open();
        // Landscape puts the envelope's 8.875 in side across the page. The entered width of 10 is
        // more than the rounded 9, which brings the warning.
        d.optLandscape->setChecked(true);
        w.ok("10", "3");
        ASSERT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.dialogs.messages[0].text,
                  "Warning.  Size entered exceeds the maximum printing area of the printer (9\"x4\")\r\n"
                  "Items placed outside the printing area will not be printed");
        EXPECT_EQ(w.dialogs.messages[0].title, "Warning");
        EXPECT_EQ(w.dialogs.messages[0].buttonsAndIcon, platform::Msg::Exclamation);
        EXPECT_TRUE(d.applied()) << "the entered size applies anyway";
        EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, 14400);
    }
    {
        // 8.4 in on Letter (8.5 in): both round to 8.
        PaperWorld w("B");
        w.open();
        // Letter is the only paper of B that holds this size: A4 is about 8.27 in wide, too narrow
        // for 8.4, and turned it is too low for 10.
        w.ok("8.4", "10");
        // A width of 8.5 in rounding to 8 while 8.875 in rounds to 9 means that halves go to the
        // even number.
        EXPECT_EQ(w.current().PaperSize(), 1);
        EXPECT_TRUE(w.dialogs.messages.empty());
    }
}

TEST(PaperSetup, CommaLocaleReadsItsOwnMark)
{
    // A default QLocale copies the current default, which is what the last line of the test puts
    // back.
    const QLocale old;
    // The default locale holds for the whole process. The inner block destroys the world and its
    // dialog before the old locale returns. Use only EXPECT checks in here, as a failing ASSERT
    // would leave the test early and keep German for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        PaperWorld w("A");
        w.state.DocumentState.PaperWidth = 12240;
        frmCustomPaperSize& d = w.open();
        EXPECT_EQ(d.txtWidth->text(), "8,5");
        d.txtWidth->selectAll(); // a key typed now takes the place of the value and its comma
        // The handler returns the character to let it in, or 0 to swallow it. The point is let in
        // as well as the locale's own comma.
        EXPECT_EQ(d.txtWidth_KeyPress(','), ',');
        EXPECT_EQ(d.txtWidth_KeyPress('.'), '.');
        EXPECT_EQ(d.txtWidth_KeyPress('x'), 0);
        // A second mark, or a letter, is refused with the digits typed right after it: never 4,521.
        d.show();
        d.txtHeight->setFocus();
        d.txtHeight->selectAll();
        // The second comma is refused, and the 2, the x and the 1 that follow are dropped with it,
        // which leaves "4,5". Read with the German mark that is 4.5 in, or 6480 twips.
        QTest::keyClicks(d.txtHeight, QStringLiteral("4,5,2x1"));
        EXPECT_EQ(d.txtHeight->text(), "4,5");
        d.cmdOK_Click();
        EXPECT_TRUE(d.applied());
        EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, 12240);
        EXPECT_DOUBLE_EQ(w.current().Width(), 12240);
        EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperHeight, 6480);
    }
    QLocale::setDefault(old);
}

// A refused value has to be caught before anything is applied: the document, the printer's page
// and the design window are all checked for changes.
TEST(PaperSetup, RefusedValuesLeaveTheDocumentAsItWas)
{
    struct Case {
        QString width, height, message;
    };
    // Each case has one bad value beside a good one, so the message shows which box was refused.
    // "1e300" is read as a number and found too large, not invalid, and 2000000 in would be
    // 2,880,000,000 twips.
    const Case cases[] = {
        {"1.2.3", "4", "You must enter a valid width"},
        {"  ", "4", "You must enter a valid width"},
        {"0", "4", "You must enter a valid width"},
        {"-2", "4", "You must enter a valid width"},
        {"5", "abc", "You must enter a valid height"},
        {"5", "0", "You must enter a valid height"},
        {"2000000", "4", "Value entered is too large"},
        {"5", "1e300", "Value entered is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width.toStdString() + " x " + c.height.toStdString());
        PaperWorld w("A");
        frmCustomPaperSize& d = w.open();
        // Read after open(), because opening the dialog changes the page by itself. The comparison
        // is with the page as it stood just before OK.
        const double pageW = w.current().Width();
        w.ok(c.width, c.height);
        EXPECT_EQ(w.messages(), QStringList{c.message});
        EXPECT_EQ(w.dialogs.messages[0].title, "Paper Setup");
        EXPECT_FALSE(d.applied());
        EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, 13680);
        EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperHeight, 5760);
        EXPECT_DOUBLE_EQ(w.current().Width(), pageW);
        EXPECT_FALSE(w.doc.calls.contains("displayDocument()"));
    }
}

// Here the entry passes the dialog's own checks and fails only at the printer, so OK has to undo
// what it had already done, including the switch to the PDF printer.
TEST(PaperSetup, PrinterRefusingTheSizeIsReportedAndPutBack)
{
    // 0.0001 in is no whole twip: the printer chosen in the list refuses it part-way through OK.
    PaperWorld w("A");
    frmCustomPaperSize& d = w.open();
    d.cmbPrinters->setCurrentText(platform::PrinterCatalog::pdfPrinterName());
    // 0.0001 x 1440 = 0.144 twips, which rounds to 0.
    w.ok("0.0001", "4");
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_TRUE(w.dialogs.messages[0].text.endsWith("\nMRV:2744")) << w.dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(d.applied());
    EXPECT_EQ(w.catalog->currentName(), "A") << "the printer current at OK is current again";
    // Code 256 is what opening the dialog gave A. A failed OK goes back to the state just before
    // it, not to the paper from before the dialog opened, as Cancel does.
    EXPECT_EQ(w.current().PaperSize(), 256);
    EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, 13680);
    EXPECT_FALSE(w.doc.calls.contains("displayDocument()"));
}

// Opening the dialog already changes the current printer's paper, so leaving without OK has to
// undo that as well as drop the choices made in the dialog.
TEST(PaperSetup, CancelAndTheCloseButtonRestoreTheOpeningCode)
{
    for (bool closeButton : {false, true}) {
        for (const QString& name : {QString("A"), QString("B")}) {
            SCOPED_TRACE(name.toStdString() + (closeButton ? " close" : " cancel"));
            PaperWorld w(name);
            const int opening = w.current().PaperSize();
            frmCustomPaperSize& d = w.open();
            // A goes to 256 and B to its largest paper, 9. Without this difference the restore
            // checks below would prove nothing.
            EXPECT_NE(w.current().PaperSize(), opening);
            // A different printer and a new width are left pending, to show that neither reaches
            // the catalog or the document.
            d.cmbPrinters->setCurrentText("C");
            d.txtWidth->setText("3");
            if (closeButton) {
                d.show();
                // This goes through the widget's close event rather than the Cancel handler, and
                // must restore just the same.
                d.close();
            } else {
                d.cmdCancel_Click();
            }
            EXPECT_EQ(w.catalog->currentName(), name);
            EXPECT_EQ(w.current().PaperSize(), opening);
            EXPECT_EQ(w.state.DocumentState.PaperSize, opening);
            EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, 13680);
            EXPECT_FALSE(d.isVisible());
        }
    }
}

TEST(PaperSetup, CaptionsAndUnitLabelsInThreeLanguages)
{
    // Language 0 gives English captions, 1 French and 2 German. The unit label follows the
    // language too: inches read "in" in English and "pouces" in French.
    struct Case {
        qint16 language;
        int unit;
        QString caption, landscape, width, units, cancel;
    };
    const Case cases[] = {
        {0, ScaleMode::Inches, "Paper Setup", "Landcape", "Width:", "in", "Cancel"},
        {1, ScaleMode::Inches, "Mise en page", "En Paysage", "Largeur:", "pouces", "Annuler"},
        {2, ScaleMode::Centimeters, "Einstellung Papier", "Querformat", "Breite:", "cm", "Abbrechen"},
        {0, ScaleMode::Millimeters, "Paper Setup", "Landcape", "Width:", "mm", "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString() + " " + c.units.toStdString());
        PaperWorld w("A", c.unit, c.language);
        frmCustomPaperSize& d = w.open();
        EXPECT_EQ(d.windowTitle(), c.caption);
        EXPECT_EQ(d.optLandscape->text(), c.landscape);
        EXPECT_EQ(d.Label2->text(), c.width);
        EXPECT_EQ(d.lblWidthUnits->text(), c.units);
        EXPECT_EQ(d.lblHeightUnits->text(), c.units);
        EXPECT_EQ(d.cmdCancel->text(), c.cancel);
    }
}

// The unit's exact twips: the envelope comes back as the millimetres typed, not 220.0000029.
TEST(PaperSetup, MillimetresConvertWithTheUnitFactor)
{
    PaperWorld w("A", ScaleMode::Millimeters);
    w.state.DocumentState.PaperWidth = 210 * 56.7;
    // 99 x 56.7 = 5613.3, which is no whole twip, yet the box must show a plain 99.
    w.state.DocumentState.PaperHeight = 99 * 56.7;
    frmCustomPaperSize& d = w.open();
    EXPECT_EQ(d.txtWidth->text(), "210");
    EXPECT_EQ(d.txtHeight->text(), "99");
    w.ok("220", "110");
    EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, 220 * 56.7);
    EXPECT_DOUBLE_EQ(w.current().Width(), 12474);
    // The envelope size is held in the user's unit, not in twips. The exact comparison would catch
    // a size converted through the single-precision factor in doc.convert.
    EXPECT_DOUBLE_EQ(w.state.EnvelopeWidth, 220);
    EXPECT_DOUBLE_EQ(w.state.EnvelopeHeight, 110);
}

// A box left as it opened stands for the stored size, not for its two-decimal text: 9.5 x 4.125 in shows
// "4.13" (5947 twips), and on B that no longer fits the #10 envelope. An edited box is read as typed.
TEST(PaperSetup, BoxesLeftAsTheyOpenedKeepTheStoredSize)
{
    struct Case {
        const char* name;
        int unit;
        const char* printer;  // chosen in the list
        const char* width;    // typed; nullptr: left as it opened
        const char* height;
        double paperWidth, paperHeight; // twips the document stores after OK
        int code;
    };
    // The stored 5940 twips are exactly the 4.125 in width of the #10 envelope, so there is no
    // slack: in centimetres the box shows 10.48, which read back would be 5942 twips. The typed
    // cases are 9 x 1440 = 12960, 100 x 56.7 = 5670 and 24 x 567 = 13608, and the box left alone
    // keeps its stored twips.
    const Case cases[] = {
        {"inches", ScaleMode::Inches, "A", nullptr, nullptr, 13680, 5940, 256},
        {"millimetres", ScaleMode::Millimeters, "A", nullptr, nullptr, 13680, 5940, 256},
        {"centimetres", ScaleMode::Centimeters, "A", nullptr, nullptr, 13680, 5940, 256},
        {"inches to B", ScaleMode::Inches, "B", nullptr, nullptr, 13680, 5940, 20},
        {"millimetres to B", ScaleMode::Millimeters, "B", nullptr, nullptr, 13680, 5940, 20},
        {"centimetres to B", ScaleMode::Centimeters, "B", nullptr, nullptr, 13680, 5940, 20},
        {"width typed", ScaleMode::Inches, "A", "9", nullptr, 12960, 5940, 256},
        {"height typed", ScaleMode::Millimeters, "A", nullptr, "100", 13680, 5670, 256},
        {"width typed to B", ScaleMode::Centimeters, "B", "24", nullptr, 24 * 567.0, 5940, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaperWorld w("A", c.unit);
        // Set before open(), because the dialog fills its boxes from the document when it loads.
        w.state.DocumentState.PaperHeight = 5940;
        frmCustomPaperSize& d = w.open();
        d.cmbPrinters->setCurrentText(c.printer);
        d.optLandscape->setChecked(true); // the envelope as it lies, which B's #10 envelope holds turned
        if (c.width) d.txtWidth->setText(c.width);
        if (c.height) d.txtHeight->setText(c.height);
        d.cmdOK_Click();
        ASSERT_TRUE(d.applied()) << w.messages().join('|').toStdString();
        EXPECT_TRUE(w.dialogs.messages.empty()) << w.messages().join('|').toStdString();
        EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, c.paperWidth);
        EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperHeight, c.paperHeight);
        EXPECT_EQ(w.current().PaperSize(), c.code);
        // Only a user-defined page equals the envelope. With code 20 the page is that of the #10
        // paper, so its size is not compared with the document's. QString::number keeps six
        // significant digits, enough for these five-digit twips.
        if (c.code == 256) {
            EXPECT_DOUBLE_EQ(w.current().Width(), c.paperWidth);
            EXPECT_DOUBLE_EQ(w.current().Height(), c.paperHeight);
            EXPECT_EQ(w.settings().GetPaperWidth(), QString::number(c.paperWidth));
            EXPECT_EQ(w.settings().GetPaperHeight(), QString::number(c.paperHeight));
        }
    }
}

// From a printer without user sizes, which was given its largest paper on opening, to one that takes
// them: the printer chosen gets the design's envelope as its page, in either orientation, without a
// warning; its paper is not the named paper of the printer before or the best fit around it.
TEST(PaperSetup, APrinterTakingUserSizesChosenAfterOneWithoutGetsThePageOfTheDesign)
{
    struct Case {
        const char* from;
        QString to;
        bool landscape;
    };
    const Case cases[] = {
        {"B", "A", false}, {"B", "A", true},
        {"C", platform::PrinterCatalog::pdfPrinterName(), false}, {"C", platform::PrinterCatalog::pdfPrinterName(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to.toStdString() + (c.landscape ? " landscape" : " portrait"));
        PaperWorld w(c.from);
        frmCustomPaperSize& d = w.open();
        const double openedWidth = 13680, openedHeight = 5760; // the design's 9.5 x 4 in
        // The starting printer must be on one of its named papers, otherwise the case would not
        // show that paper being left behind.
        ASSERT_NE(w.current().PaperSize(), 256);
        d.cmbPrinters->setCurrentText(c.to);
        (c.landscape ? d.optLandscape : d.optPortrait)->setChecked(true);
        d.cmdOK_Click();
        ASSERT_TRUE(d.applied()) << w.messages().join('|').toStdString();
        EXPECT_TRUE(w.dialogs.messages.empty()) << w.messages().join('|').toStdString();
        EXPECT_EQ(w.catalog->currentName(), c.to);
        EXPECT_EQ(w.current().PaperSize(), 256);
        // Code 1 is portrait and 2 landscape. The width and height checked below are the same for
        // both, so turning the page must not swap them.
        EXPECT_EQ(w.current().Orientation(), c.landscape ? 2 : 1);
        // The boxes were left: the design keeps its envelope, and the new page is that envelope.
        EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, openedWidth);
        EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperHeight, openedHeight);
        EXPECT_DOUBLE_EQ(w.current().Width(), std::round(openedWidth));
        EXPECT_DOUBLE_EQ(w.current().Height(), std::round(openedHeight));
        // This looks at the QPrinter itself, not only at the numbers the device reports. A point
        // is 20 twips, so 13680 x 5760 twips is 684 x 288 points, and the tolerance of 20 twips is
        // one point.
        const QSizeF page = w.current().qprinter().pageLayout().fullRect(QPageLayout::Point).size();
        EXPECT_NEAR(page.width() * 20, openedWidth, 20);
        EXPECT_NEAR(page.height() * 20, openedHeight, 20);
        EXPECT_EQ(w.settings().GetPaperSize(), "256");
        EXPECT_EQ(w.state.DocumentState.PaperSize, 256);
    }
}

// ---- printer setup ---------------------------------------------------------------------------------------

struct ScriptedSetup : printing::PrintSetupDialog {
    std::vector<printing::PrintSetupValues> shown;
    std::function<bool(printing::PrintSetupValues&)> answer; // empty: Cancel
    bool show(printing::PrintSetupValues& v, QWidget*) override
    {
        // The copy is taken before the answer edits the values, so shown holds what the setup
        // offered, not what was chosen.
        shown.push_back(v);
        return answer ? answer(v) : false;
    }
};

// Settings stored before, so that a value the setup does not write reads back as it was rather than
// as the default the current printer gives.
void storeSettings(PaperWorld& w)
{
    Settings s = w.settings();
    s.SavePrinterName("A");
    s.SavePaperSize("1");
    s.SaveOrientation("1");
    s.SavePaperBin("7");
    s.SavePaperWidth("12240");
    s.SavePaperHeight("15840");
    s.SavePrintQuality("600");
}

// A copy of the printer, the document and the stored settings at one moment. It holds values, not
// references, so later changes to the world do not reach it.
struct Snapshot {
    QString printer;
    int code, bin, quality, orientation;
    double width, height;
    ::DocumentState doc;
    QStringList settings;
    static Snapshot of(PaperWorld& w)
    {
        Settings s = w.settings();
        platform::PrinterDevice& p = w.current();
        // The values are matched to the members by position, so a new member needs its value at
        // the same place here. Tests also index the settings list: 3 is the paper bin and 6 the
        // print quality.
        return {w.catalog->currentName(), p.PaperSize(), p.PaperBin(), p.PrintQuality(), p.Orientation(), p.Width(),
                p.Height(), w.state.DocumentState,
                {s.GetPrinterName(), s.GetPaperSize(), s.GetOrientation(), s.GetPaperBin(), s.GetPaperWidth(),
                 s.GetPaperHeight(), s.GetPrintQuality()}};
    }
    // EXPECT checks let one run report each field that differs, instead of stopping at the first.
    void expectSame(const Snapshot& o) const
    {
        EXPECT_EQ(printer, o.printer);
        EXPECT_EQ(code, o.code);
        EXPECT_EQ(bin, o.bin);
        EXPECT_EQ(quality, o.quality);
        EXPECT_EQ(orientation, o.orientation);
        EXPECT_DOUBLE_EQ(width, o.width);
        EXPECT_DOUBLE_EQ(height, o.height);
        EXPECT_EQ(doc.PaperSize, o.doc.PaperSize);
        EXPECT_EQ(doc.PaperBin, o.doc.PaperBin);
        EXPECT_EQ(doc.Orientation, o.doc.Orientation);
        EXPECT_EQ(doc.PrintQuality, o.doc.PrintQuality);
        EXPECT_DOUBLE_EQ(doc.PaperWidth, o.doc.PaperWidth);
        EXPECT_EQ(settings, o.settings);
    }
};

TEST(PrinterSetup, CancelLeavesEverythingUntouched)
{
    PaperWorld w("A");
    storeSettings(w);
    ScriptedSetup setup;
    const Snapshot before = Snapshot::of(w);
    printing::mnuPrintersetup_Click(w.state, *w.catalog, setup);
    ASSERT_EQ(setup.shown.size(), 1u);
    const printing::PrintSetupValues& preset = setup.shown[0];
    EXPECT_EQ(preset.DeviceName, "A");
    EXPECT_EQ(preset.DriverName, "Driver A");
    EXPECT_EQ(preset.Port, "PORT_A");
    // The dialog is offered the paper the printer has now, not the "1" that storeSettings put in
    // the settings.
    EXPECT_EQ(preset.PaperSize, before.code);
    EXPECT_EQ(preset.Flags, 332);
    EXPECT_EQ(preset.Copies, 1);
    Snapshot::of(w).expectSame(before);
    // After Cancel the design window must not be laid out or displayed again, so it receives no
    // call at all.
    EXPECT_TRUE(w.doc.calls.isEmpty()) << w.doc.calls.join(' ').toStdString();
    EXPECT_TRUE(w.dialogs.messages.empty());
    EXPECT_FALSE(w.current().TrackDefault());
}

TEST(PrinterSetup, NameDifferingInCaseSwitchesAndBinAndQualityStayOutOfTheSettings)
{
    PaperWorld w("A");
    storeSettings(w);
    const QStringList settingsBefore = Snapshot::of(w).settings;
    ScriptedSetup setup;
    setup.answer = [](printing::PrintSetupValues& v) {
        // The catalog knows this printer as "B", and that spelling, not the one the dialog
        // returned, must become the current name and be stored.
        v.DeviceName = "b";
        v.PaperSize = 20;
        v.PaperBin = 4;
        v.PrintQuality = -3;
        v.Orientation = 2;
        return true;
    };
    // Starts as false, so the true checked below can only come from the call.
    bool accepted = false;
    printing::ShowPrinterSetup(w.state, *w.catalog, setup, accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(w.catalog->currentName(), "B");
    EXPECT_EQ(w.current().PaperSize(), 20);
    EXPECT_EQ(w.current().PaperBin(), 4);
    EXPECT_EQ(w.current().PrintQuality(), -3);
    EXPECT_EQ(w.current().Orientation(), 2);
    EXPECT_EQ(w.state.DocumentState.PaperSize, 20);
    EXPECT_EQ(w.state.DocumentState.PaperBin, 4);
    EXPECT_EQ(w.state.DocumentState.PrintQuality, -3);
    EXPECT_EQ(w.state.DocumentState.Orientation, 2);
    EXPECT_EQ(Snapshot::of(w).settings, settingsBefore) << "the setup alone writes no setting";

    // The same answer is given again, now through the menu command, which stores the printer name,
    // paper and orientation. The bin of 4 and quality of -3 reach the printer and the document,
    // while the settings keep the values stored before.
    printing::mnuPrintersetup_Click(w.state, *w.catalog, setup);
    Settings s = w.settings();
    EXPECT_EQ(s.GetPrinterName(), "B");
    EXPECT_EQ(s.GetPaperSize(), "20");
    EXPECT_EQ(s.GetOrientation(), "2");
    EXPECT_EQ(s.GetPaperBin(), settingsBefore[3]);
    EXPECT_EQ(s.GetPrintQuality(), settingsBefore[6]);
}

TEST(PrinterSetup, CommandTakesThePrintersPageAsTheEnvelope)
{
    PaperWorld w("A");
    // 5 x 3 in, different from the page the setup returns, so the later checks can only pass if
    // the envelope was replaced.
    w.state.DocumentState.PaperWidth = 7200;
    w.state.DocumentState.PaperHeight = 4320;
    ScriptedSetup setup;
    setup.answer = [](printing::PrintSetupValues& v) {
        v.PaperSize = 256;
        // 13680 / 1440 = 9.5 and 5940 / 1440 = 4.125, the envelope expected in inches below.
        v.PaperWidth = 13680;
        v.PaperHeight = 5940;
        v.Orientation = 1;
        return true;
    };
    printing::mnuPrintersetup_Click(w.state, *w.catalog, setup);
    EXPECT_DOUBLE_EQ(w.state.EnvelopeWidth, 9.5);
    EXPECT_DOUBLE_EQ(w.state.EnvelopeHeight, 4.125);
    EXPECT_DOUBLE_EQ(w.doc.picture1Width, 9.5);
    EXPECT_DOUBLE_EQ(w.doc.picture1Height, 4.125);
    EXPECT_DOUBLE_EQ(w.state.DocumentState.PaperWidth, 13680);
    EXPECT_EQ(w.settings().GetPaperWidth(), "13680");
    EXPECT_EQ(w.settings().GetPaperHeight(), "5940");
    EXPECT_EQ(w.settings().GetPaperSize(), "256");
    // One entry means the window was laid out once for the whole command. The next check wants the
    // document displayed first, so that the layout works with the new size.
    EXPECT_EQ(w.doc.calls.filter("Form_Resize").size(), 1);
    EXPECT_LT(w.doc.calls.indexOf("displayDocument()"), w.doc.calls.indexOf("Form_Resize()"));
}

TEST(PrinterSetup, NoPrinterIsReportedAndNotAccepted)
{
    // Built by hand, because PaperWorld comes with printers. The catalog is passed straight to the
    // setup and not set as the program's.
    testsupport::ScopedRegistry registryFolder;
    QTemporaryDir dir;
    // With an empty system list and false as the last argument the catalog has no printer to
    // offer, not even the PDF one.
    platform::PrinterCatalog none(platform::PrinterSystemList{}, dir.path(), false);
    AppState state;
    platform::FakeUserDialogs dialogs;
    state.dialogs = &dialogs;
    ScriptedSetup setup;
    // Starts as true, so the setup has to clear it itself. A caller's old value must not pass for
    // an acceptance.
    bool accepted = true;
    printing::ShowPrinterSetup(state, none, setup, accepted);
    EXPECT_FALSE(accepted);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Errors!\r\nDESCRIPTION:No printers are installed");
    EXPECT_TRUE(setup.shown.empty());
}

} // namespace
