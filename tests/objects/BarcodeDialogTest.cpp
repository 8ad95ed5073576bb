// The barcode dialog: captions, the column and text-box lists, the font scan, the value that only takes
// whole markers, and what Update, Cancel and closing the window store.
#include "objects/frmBarcode.h"
#include "objects/modInstallFont.h"

#include "objects/TextBoxTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using textboxtest::World;

namespace {

// One loaded family out of the option table is enough for true. The font database is shared by the
// whole process, so fonts loaded by an earlier test count as well.
bool barcodeFontsLoaded()
{
    const QStringList families = QFontDatabase::families();
    for (const auto& option : barcode::kFontOptions)
        if (families.contains(QLatin1String(option.fontName))) return true;
    return false;
}

// Fonts stay loaded for the rest of the process. Once a test has called this, the test without
// fonts can no longer run in the same process and skips itself.
void loadFonts() { modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR)); }

// Declared first in the program: the fonts must not be loaded yet in this process. The rows run in
// order: first without any barcode font, then with the POSTNET and PLANET fonts but without the
// Intelligent Mail font.
TEST(BarcodeDialogWithoutFonts, IntelligentMailStaysAvailableAndPostalOptionsNeedTheirFonts)
{
    // Skips instead of failing, because loaded fonts say something about the run and nothing about
    // the dialog.
    if (barcodeFontsLoaded()) GTEST_SKIP() << "SKIPPED: the barcode fonts are already loaded in this process (run it alone)";
    World w;
    // Counts the installation attempts without loading anything, so the postal options are still
    // expected to be disabled after the attempt.
    fakes::FakeObjectEditors editors;
    w.state.objectEditors = &editors;
    const QString imb = QStringLiteral("USPSIMBStandard");
    // Each row gives the font situation, the record before the dialog opens, an optional choice,
    // and the record expected after Update. The size follows the chosen option and is not carried
    // over: a new barcode with size 12 ends as Intelligent Mail with 16, and going from
    // Intelligent Mail to a PLANET font turns 16 into 12.
    struct Case {
        const char* name;
        bool postalFonts;   // the six POSTNET and PLANET fonts are loaded (the Intelligent Mail font never is)
        QString fontName;   // the barcode's font before the dialog opens
        int16_t fontSize;
        int choose;         // option chosen before Update; -1: none
        QString storedName; // after Update
        int16_t storedSize;
    } cases[] = {
        {"no fonts: a POSTNET font is kept, size 12", false, QStringLiteral("StrovixUSPSmed"), 12, -1,
         QStringLiteral("StrovixUSPSmed"), 12},
        {"no fonts: Intelligent Mail keeps size 16", false, imb, 16, -1, imb, 16},
        {"no fonts: a new barcode gets Intelligent Mail", false, QString(), 12, -1, imb, 16},
        {"no fonts: Intelligent Mail chosen over a POSTNET font", false, QStringLiteral("StrovixPlanetlg"), 12, 0, imb, 16},
        {"Intelligent Mail font missing: Intelligent Mail kept", true, imb, 16, -1, imb, 16},
        {"Intelligent Mail font missing: chosen over a PLANET font", true, QStringLiteral("StrovixPlanetlg"), 12, 0, imb, 16},
        {"Intelligent Mail font missing: a PLANET font chosen", true, imb, 16, 2, QStringLiteral("StrovixPlanetmed"), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading cannot be taken back within the test, so rows with postalFonts set have to stay
        // behind the rows without.
        if (c.postalFonts) modInstallFont::InstallBarcodeFonts(QStringLiteral(MORVELANT_FONTS_DIR));
        // Guards the premise of the whole table. If this family were present, an enabled
        // Intelligent Mail option would prove nothing.
        ASSERT_FALSE(QFontDatabase::families().contains(imb));
        // The world and the editors are shared by the rows, so messages and the attempt count
        // start again from nothing for each one.
        w.dialogs.messages.clear();
        editors.installFontsCount = 0;
        // Written before the dialog is constructed, because the constructor picks the checked
        // option from the stored name.
        w.state.Barcodes[1].FONTNAME = c.fontName;
        w.state.Barcodes[1].FONTSIZE = c.fontSize;
        frmBarcode dialog(w.state, 1);
        // Without any postal font: one installation attempt, then the message; with them: neither.
        EXPECT_EQ(editors.installFontsCount, c.postalFonts ? 0 : 1);
        ASSERT_EQ(w.dialogs.messages.size(), c.postalFonts ? 0u : 1u);
        if (!c.postalFonts)
            EXPECT_EQ(w.dialogs.messages[0].text, QStringLiteral("Unable to locate installed Barcode fonts"));
        // This option stays available even when its font is absent, unlike the other six.
        EXPECT_TRUE(dialog.optIMB->isEnabled());
        // Option 0 is Intelligent Mail. Options 1 to 6 need their POSTNET or PLANET fonts and so
        // follow the row's postalFonts flag.
        for (int i = 1; i < 7; ++i) EXPECT_EQ(dialog.fontOption(i)->isEnabled(), c.postalFonts) << i;
        // Checks all seven buttons, so a second checked option would fail too. An empty stored
        // name counts as Intelligent Mail. A stored POSTNET font remains checked even though its
        // button is disabled, which is why Update keeps it.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(dialog.fontOption(i)->isChecked(),
                      QLatin1String(barcode::kFontOptions[i].fontName) == (c.fontName.isEmpty() ? imb : c.fontName))
                << i;
        // Checked from code, which also works on a disabled button; the rows use it for options
        // that are enabled.
        if (c.choose >= 0) dialog.fontOption(c.choose)->setChecked(true);
        dialog.cmdSave->click();
        EXPECT_EQ(w.state.Barcodes[1].FONTNAME, c.storedName);
        EXPECT_EQ(w.state.Barcodes[1].FONTSIZE, c.storedSize);
    }
}

TEST(BarcodeDialog, CaptionsInEachLanguage)
{
    loadFonts();
    struct Case {
        int language;
        const char *title, *save, *cancel, *planetSmall, *above, *textBox, *font;
    } cases[] = {
        {0, "Barcode Properties", "Update", "Cancel", "Planet Barcode (small)", "Above Address", "Text Box", "Font"},
        {1, "Propriétés du code à barres", "Mettre à jour", "Annuler", "Code à barres Planet (petit)",
         "Au-dessus de l'adresse", "Zone de texte", "Police"},
        {2, "Barcode Eigenschaften", "Aktualisieren", "Abbrechen", "Planeten Barcode (klein)", "Obere Adresse",
         "Textbox", "Font"},
    };
    // A new world for every language keeps the message list empty at the start, so the last check
    // speaks for this dialog alone.
    for (const Case& c : cases) {
        World w;
        w.state.Language = int16_t(c.language);
        frmBarcode dialog(w.state, 0);
        // The expected texts are UTF-8 literals with accents, so they have to be decoded before
        // the comparison.
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog.cmdSave->text(), QString::fromUtf8(c.save));
        EXPECT_EQ(dialog.cmdCancel->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(dialog.optPlanetsm->text(), QString::fromUtf8(c.planetSmall));
        EXPECT_EQ(dialog.optPosition[1]->text(), QString::fromUtf8(c.above));
        EXPECT_EQ(dialog.Label2->text(), QString::fromUtf8(c.textBox));
        EXPECT_EQ(dialog.Frame1->title(), QString::fromUtf8(c.font));
        // This caption and the next are expected in English whatever the language number.
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Selected Fields"));
        EXPECT_EQ(dialog.optIMB->text(), QStringLiteral("USPS IMB Barcode"));
        EXPECT_TRUE(w.dialogs.messages.empty());
    }
}

TEST(BarcodeDialog, EveryOptionWhoseFontIsLoadedIsEnabled)
{
    loadFonts();
    World w;
    fakes::FakeObjectEditors editors;
    w.state.objectEditors = &editors;
    frmBarcode dialog(w.state, 0);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(dialog.fontOption(i)->isEnabled()) << i;
    // With the fonts in place the scan must not ask for an installation.
    EXPECT_EQ(editors.installFontsCount, 0);
    EXPECT_TRUE(dialog.optIMB->isChecked()); // no font stored yet
}

TEST(BarcodeDialog, ColumnListWithAndWithoutASource)
{
    loadFonts();
    World w;
    {
        // No table is open yet, and the list is expected to be empty without any failure. The
        // scope ends this dialog before the table opens, and a second one is built to show the
        // columns.
        frmBarcode dialog(w.state, 0);
        EXPECT_EQ(dialog.lstColNames->count(), 0);
    }
    textboxtest::openTable(w.state, {"Name", "Zip", "Plus4"}, 2);
    frmBarcode dialog(w.state, 0);
    // One entry per column, in the order of the table.
    ASSERT_EQ(dialog.lstColNames->count(), 3);
    EXPECT_EQ(dialog.lstColNames->item(0)->text(), QStringLiteral("Name"));
    EXPECT_EQ(dialog.lstColNames->item(2)->text(), QStringLiteral("Plus4"));
}

TEST(BarcodeDialog, TextBoxEntriesListOnlyVisibleBoxesAndStoreTheirIndex)
{
    loadFonts();
    World w;
    w.show(0);
    w.show(1, false);
    w.show(2);
    // An index of -1 means that no text box was chosen, and it shows as an empty selection in the
    // combo box.
    w.state.Barcodes[0].TEXTBOXINDEX = -1;
    frmBarcode dialog(w.state, 0);
    // Box 1 is hidden and gets no entry, so entry numbers and box numbers drift apart: entry 0 is
    // box 0 and entry 1 is box 2.
    ASSERT_EQ(dialog.cmdTextBox->count(), 2);
    EXPECT_EQ(dialog.cmdTextBox->itemText(0), QStringLiteral("Text Box0"));
    EXPECT_EQ(dialog.cmdTextBox->itemText(1), QStringLiteral("Text Box2"));
    EXPECT_EQ(dialog.cmdTextBox->currentIndex(), -1);
    dialog.cmdTextBox->setCurrentIndex(1);
    dialog.optPosition[2]->setChecked(true);
    dialog.cmdSave->click();
    // Entry 1 was picked, yet 2 is stored. Saving the entry's position would attach the barcode to
    // the hidden box 1.
    EXPECT_EQ(w.state.Barcodes[0].TEXTBOXINDEX, 2);
    EXPECT_EQ(w.state.Barcodes[0].POSITION, 2);

    // Opened again, the stored box is chosen; without an entry Update stores -1.
    frmBarcode again(w.state, 0);
    // The reverse mapping: stored box 2 has to be found again at entry 1.
    EXPECT_EQ(again.cmdTextBox->currentText(), QStringLiteral("Text Box2"));
    EXPECT_TRUE(again.optPosition[2]->isChecked());
    again.cmdTextBox->setCurrentIndex(-1);
    again.cmdSave->click();
    EXPECT_EQ(w.state.Barcodes[0].TEXTBOXINDEX, -1);
}

TEST(BarcodeDialog, ValueTakesWholeMarkersOnly)
{
    loadFonts();
    World w;
    textboxtest::openTable(w.state, {"Zip", "Plus4"}, 1);
    frmBarcode dialog(w.state, 2);
    dialog.show();
    // A click on a column appends its marker to the value. The Space key below does the same, so
    // the text then holds the marker twice.
    QTest::mouseClick(dialog.lstColNames->viewport(), Qt::LeftButton, {},
                      dialog.lstColNames->visualItemRect(dialog.lstColNames->item(0)).center());
    // From the keyboard: Space on the current column.
    dialog.lstColNames->setFocus();
    QTest::keyClick(dialog.lstColNames, Qt::Key_Space);
    EXPECT_EQ(dialog.txtBarValue->text(), QStringLiteral("<<Zip>><<Zip>>"));

    // Typing, pasting and cutting change nothing.
    dialog.txtBarValue->setFocus();
    // Puts the caret inside the first marker, where accepted characters would break it apart.
    dialog.txtBarValue->setCursorPosition(3);
    QTest::keyClicks(dialog.txtBarValue, QStringLiteral("12a"));
    // Inserting from code takes a different path from typing, so it is tried on its own.
    dialog.txtBarValue->insert(QStringLiteral("xyz"));
    dialog.txtBarValue->selectAll();
    dialog.txtBarValue->cut();
    EXPECT_EQ(dialog.txtBarValue->text(), QStringLiteral("<<Zip>><<Zip>>"));
    // The value kept by the dialog must agree with the text shown in the field.
    EXPECT_EQ(dialog.value(), QStringLiteral("<<Zip>><<Zip>>"));

    // Backspace takes the marker that holds the character after the caret.
    dialog.txtBarValue->setCursorPosition(2);
    // The caret at 2 lies in the first marker, which covers positions 0 to 6, so those seven
    // characters go at once and the second marker remains.
    QTest::keyClick(dialog.txtBarValue, Qt::Key_Backspace);
    EXPECT_EQ(dialog.txtBarValue->text(), QStringLiteral("<<Zip>>"));
    // The remaining text has seven characters, so 7 is its end and no marker holds a character
    // after the caret.
    dialog.txtBarValue->setCursorPosition(7);
    QTest::keyClick(dialog.txtBarValue, Qt::Key_Backspace); // at the end: nothing goes
    EXPECT_EQ(dialog.txtBarValue->text(), QStringLiteral("<<Zip>>"));
    dialog.txtBarValue->setCursorPosition(0);
    QTest::keyClick(dialog.txtBarValue, Qt::Key_Delete);
    EXPECT_EQ(dialog.txtBarValue->text(), QString());
    dialog.cmdSave->click();
    // A value emptied by deleting is stored as an empty text.
    EXPECT_EQ(w.state.Barcodes[2].TEXT, QString());
}

// Tests the rule without a window. Positions from start up to and including start + length are
// reached, and a marker holding one of them goes as a whole. Delete without a selection reaches
// one position more: at 4 it touches 4 and 5, which lie in the first and second marker, so just
// the third is left. A selection is not extended that way: start 6 with length 4 ends at 10, still
// inside the middle marker.
TEST(BarcodeDialog, BackspaceAndDeleteRemoveTheMarkersTheyReach)
{
    // Start 3 with length 5 reaches 8, so it takes the first two markers. Start 5 with length 6
    // reaches 11, the first position of the third span, and so takes that marker too.
    const QString v = QStringLiteral("<<A>><<Bb>><<C>>"); // spans [0,5) [5,11) [11,16)
    const struct {
        const char* name;
        QString value;
        // These describe a line edit's caret or selection; a length of 0 means a caret without a
        // selection.
        int start, length;
        bool del;
        QString expected;
    } cases[] = {
        {"backspace, caret in the first", v, 1, 0, false, QStringLiteral("<<Bb>><<C>>")},
        {"backspace, caret before the second", v, 5, 0, false, QStringLiteral("<<A>><<C>>")},
        {"backspace at the end", v, 16, 0, false, v},
        {"delete, caret before the second", v, 5, 0, true, QStringLiteral("<<A>><<C>>")},
        {"delete, caret on the last character of the first", v, 4, 0, true, QStringLiteral("<<C>>")},
        {"delete, caret before the last character", v, 15, 0, true, QStringLiteral("<<A>><<Bb>>")},
        {"delete at the end", v, 16, 0, true, v},
        {"selection across two markers", v, 3, 5, false, QStringLiteral("<<C>>")},
        {"selection inside the middle one", v, 6, 4, true, QStringLiteral("<<A>><<C>>")},
        // The position after a selection belongs to the next marker's span.
        {"selection of exactly the middle one", v, 5, 6, false, QStringLiteral("<<A>>")},
        {"selection of everything", v, 0, 16, false, QString()},
        {"loose text between markers goes", QStringLiteral("<<A>>xx<<B>>zz"), 0, 0, false, QStringLiteral("<<B>>")},
        {"an unclosed marker goes", QStringLiteral("<<A>><<B"), 0, 0, false, QString()},
        {"the span of a marker begins after the one before", QStringLiteral("<<A>>xx<<B>>"), 5, 0, false,
         QStringLiteral("<<A>>")},
    };
    // Text outside the markers does not survive a removal. In "<<A>>xx<<B>>" the second span runs
    // from 5 to 11 and includes the "xx", so a caret at 5 removes it together with its marker.
    for (const auto& c : cases)
        EXPECT_EQ(barcode::RemoveMarkers(c.value, c.start, c.length, c.del), c.expected) << c.name;
}

TEST(BarcodeDialog, UpdateStoresTheFontAndItsSize)
{
    loadFonts();
    // Option 0 is expected with size 16, the others in the table with 12.
    const struct {
        int option;
        const char* fontName;
        int16_t size;
    } cases[] = {{0, "USPSIMBStandard", 16}, {1, "StrovixPlanetsm", 12}, {3, "StrovixPlanetlg", 12},
                 {4, "StrovixUSPSsm", 12},   {6, "StrovixUSPSlg", 12}};
    for (const auto& c : cases) {
        World w;
        // Starts from a font that no row chooses, so each row has to change the stored name.
        w.state.Barcodes[1].FONTNAME = QStringLiteral("StrovixUSPSmed");
        frmBarcode dialog(w.state, 1);
        EXPECT_TRUE(dialog.optUSPSmed->isChecked());
        // The options exclude one another, so checking this one releases the option restored from
        // the record.
        dialog.fontOption(c.option)->setChecked(true);
        dialog.chkDigit->setChecked(true);
        dialog.cmdSave->click();
        EXPECT_EQ(w.state.Barcodes[1].FONTNAME, QLatin1String(c.fontName));
        EXPECT_EQ(w.state.Barcodes[1].FONTSIZE, c.size) << c.fontName;
        EXPECT_TRUE(w.state.Barcodes[1].CALCHECKDIGIT);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(BarcodeDialog, CancelEscapeAndClosingStoreNothing)
{
    loadFonts();
    // 0 presses Cancel, 1 presses Escape, and 2 closes the window.
    for (int way = 0; way < 3; ++way) {
        World w;
        textboxtest::openTable(w.state, {"Zip"}, 1);
        w.show(3);
        // A reference to the live record, so a write by the dialog at any moment would be seen in
        // the checks below.
        BarcodeRecord& record = w.state.Barcodes[0];
        record.TEXT = QStringLiteral("<<Zip>>");
        record.FONTNAME = QStringLiteral("StrovixPlanetmed");
        record.FONTSIZE = 12;
        frmBarcode dialog(w.state, 0);
        dialog.show();
        // Calls the click handler directly to add a second Zip marker. Together with the next four
        // lines it makes the dialog differ from the record in its text, font, check digit,
        // position and text box.
        dialog.lstColNames_Click(QStringLiteral("Zip"));
        dialog.optIMB->setChecked(true);
        dialog.chkDigit->setChecked(true);
        dialog.optPosition[1]->setChecked(true);
        dialog.cmdTextBox->setCurrentIndex(0);
        if (way == 0) dialog.cmdCancel->click();
        else if (way == 1) QTest::keyClick(&dialog, Qt::Key_Escape);
        else dialog.close();
        // The dialog was shown first, so being invisible now means that this way of leaving closed
        // it.
        EXPECT_FALSE(dialog.isVisible()) << way;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << way;
        // One marker is left in the record, although the dialog's own value had grown to two.
        // Edits stay in the dialog until Update copies them.
        EXPECT_EQ(record.TEXT, QStringLiteral("<<Zip>>")) << way;
        EXPECT_EQ(record.FONTNAME, QStringLiteral("StrovixPlanetmed"));
        EXPECT_FALSE(record.CALCHECKDIGIT);
        EXPECT_EQ(record.POSITION, 0);
    }
}

} // namespace
