// The envelope size commands on a scripted printing side: the printer's page becomes the envelope and
// the stored settings, a user-defined paper opens only the custom dialog, a cancelled setup changes
// nothing, and typed sizes always re-lay the window.
#include "designer/EnvelopeSizeCommands.h"

#include "common/FakeWindows.h"
#include "common/TestSupport.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the printing side. The dialogs answer from two public fields and note their calls,
// so a test can check which ones ran and in what order. Reading the page notes nothing, and
// ApplyEnvelopeSize is left to the base class, which records it with its argument.
class PaperSetup : public fakes::FakePrinting {
public:
    bool confirmed = true;
    PrinterPage page;
    void ShowPrinterSetup(bool& accepted) override
    {
        note(QStringLiteral("ShowPrinterSetup()"));
        // The answer goes back through the reference; false plays a user who cancels.
        accepted = confirmed;
    }
    PrinterPage currentPrinterPage() const override { return page; }
    bool ShowPaperSetup() override
    {
        note(QStringLiteral("ShowPaperSetup()"));
        return true;
    }
    void SetCustomSize() override { note(QStringLiteral("SetCustomSize()")); }
};

// Gives each test an empty journal and a complete printer page. AppState only points at the window
// and printing members, so the fixture has to outlive every command run on it.
class EnvelopeSizeTest : public ::testing::Test {
protected:
    testsupport::ScopedRegistry registry;
    AppState state;
    fakes::FakeDesignWindow window;
    PaperSetup printing;

    void SetUp() override
    {
        state.designWindow = &window;
        state.printing = &printing;
        printing.page.DeviceName = QStringLiteral("Mail Room Laser");
        printing.page.PaperSize = 20;
        printing.page.Orientation = 2;
        printing.page.PaperBin = 15;
        // Twips again: 13680 by 5940 is an envelope of 9.5 by 4.125 in.
        printing.page.Width = 13680;
        printing.page.Height = 5940;
        printing.page.hasPrintQuality = true;
        printing.page.PrintQuality = 600;
    }
};

TEST_F(EnvelopeSizeTest, ThePrintersPageBecomesTheEnvelopeAndTheStoredSettings)
{
    EnvelopeSizeCommands::mnuSelectSize_Click(state);
    // Twips become inches by dividing by 1440: 13680 gives 9.5 and 5940 gives 4.125, while
    // DocumentState keeps the twips.
    EXPECT_DOUBLE_EQ(state.EnvelopeWidth, 9.5);
    EXPECT_DOUBLE_EQ(state.EnvelopeHeight, 4.125);
    EXPECT_EQ(state.DocumentState.PaperWidth, 13680);
    EXPECT_EQ(state.DocumentState.PaperHeight, 5940);
    EXPECT_EQ(state.DocumentState.PrintQuality, 600);
    Settings s(state.registry);
    EXPECT_EQ(s.GetPaperWidth(), QStringLiteral("13680"));
    EXPECT_EQ(s.GetPaperHeight(), QStringLiteral("5940"));
    EXPECT_EQ(s.GetPrinterName(), QStringLiteral("Mail Room Laser"));
    EXPECT_EQ(s.GetPaperSize(), QStringLiteral("20"));
    EXPECT_EQ(s.GetOrientation(), QStringLiteral("2"));
    EXPECT_EQ(s.GetPaperBin(), QStringLiteral("15"));
    EXPECT_EQ(s.GetPrintQuality(), QStringLiteral("600"));
    // The false passed to ApplyEnvelopeSize appears as 0 in the journal.
    EXPECT_EQ(printing.calls, (QStringList{"ShowPrinterSetup()", "ApplyEnvelopeSize(0)"}));
    EXPECT_EQ(window.calls.last(), QStringLiteral("Form_Resize()"));
}

TEST_F(EnvelopeSizeTest, AUserDefinedPaperOpensOnlyTheCustomDialog)
{
    // 256 is the paper size that sends the command to the custom dialog. The page still carries a
    // width and a height, so the zeros below show that they were not taken over.
    printing.page.PaperSize = 256;
    EnvelopeSizeCommands::mnuSelectSize_Click(state);
    EXPECT_EQ(printing.calls, (QStringList{"ShowPrinterSetup()", "ShowPaperSetup()"}));
    EXPECT_EQ(state.EnvelopeWidth, 0);
    EXPECT_EQ(state.DocumentState.PaperWidth, 0);
    // Tested as unequal so that the check does not depend on what the settings return when no
    // width is stored.
    EXPECT_NE(Settings(state.registry).GetPaperWidth(), QStringLiteral("13680"));
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(EnvelopeSizeTest, ACancelledSetupChangesNothingAndAMissingQualityKeepsTheOldOne)
{
    printing.confirmed = false;
    EnvelopeSizeCommands::mnuSelectSize_Click(state);
    // The setup dialog is the only call: after a cancel neither the layout nor the custom dialog
    // is reached.
    EXPECT_EQ(printing.calls, QStringList{"ShowPrinterSetup()"});
    EXPECT_EQ(state.EnvelopeWidth, 0);
    EXPECT_TRUE(window.calls.isEmpty());

    printing.confirmed = true;
    // The page still holds 600 as its quality, so the 300 expected below shows that the flag
    // decides and not the number.
    printing.page.hasPrintQuality = false;
    state.DocumentState.PrintQuality = 300;
    EnvelopeSizeCommands::mnuSelectSize_Click(state);
    EXPECT_EQ(state.DocumentState.PrintQuality, 300);
    EXPECT_DOUBLE_EQ(state.EnvelopeWidth, 9.5);
}

TEST_F(EnvelopeSizeTest, CustomCommandsCallThePaperSetupAndTypedSizesAlwaysReLayTheWindow)
{
    EnvelopeSizeCommands::mnuCustomSize_Click(state);
    EnvelopeSizeCommands::mnuCreateEnvelope_Click(state);
    EXPECT_EQ(printing.calls, (QStringList{"ShowPaperSetup()", "SetCustomSize()"}));
    // There is one resize for the two commands together, so a second one would fail here.
    EXPECT_EQ(window.calls, QStringList{"Form_Resize()"});
}

} // namespace
