#include "designer/EnvelopeSizeCommands.h"

#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"
#include "render/RenderUnits.h"

namespace EnvelopeSizeCommands {

void mnuSelectSize_Click(AppState& state)
{
    IPrinting* printing = state.printing;
    if (!printing) return;
    bool accepted = false;
    printing->ShowPrinterSetup(accepted);
    if (!accepted) return;
    const PrinterPage page = printing->currentPrinterPage();
    if (page.PaperSize == 256) {
        // The custom size dialog applies the size itself.
        printing->ShowPaperSetup();
        return;
    }
    IDesignWindow* w = state.designWindow;
    // The unit's exact twips rather than the single-precision twip length, so that 13680 twips are
    // 9.5 inches and not 9.50000023 in the job file.
    const double perUnit = w ? render::twipsPerUnit(w->ScaleMode()) : 1440.0;
    const double t = perUnit > 0 ? 1.0 / perUnit : double(w->Convert());
    state.EnvelopeHeight = t * page.Height;
    state.EnvelopeWidth = t * page.Width;
    state.DocumentState.PaperHeight = page.Height;
    state.DocumentState.PaperWidth = page.Width;
    Settings settings(state.registry);
    if (page.hasPrintQuality) {
        state.DocumentState.PrintQuality = page.PrintQuality;
        settings.SavePrintQuality(QString::number(page.PrintQuality));
    }
    settings.SavePrinterName(page.DeviceName);
    settings.SavePaperSize(QString::number(page.PaperSize));
    settings.SaveOrientation(QString::number(page.Orientation));
    settings.SavePaperBin(QString::number(page.PaperBin));
    settings.SavePaperWidth(QString::number(page.Width, 'g', 15));
    settings.SavePaperHeight(QString::number(page.Height, 'g', 15));
    printing->ApplyEnvelopeSize(false);
    if (w) w->Form_Resize();
}

void mnuCustomSize_Click(AppState& state)
{
    if (state.printing) state.printing->ShowPaperSetup();
}

void mnuCreateEnvelope_Click(AppState& state)
{
    if (state.printing) state.printing->SetCustomSize();
    // Whether or not a size was entered.
    if (state.designWindow) state.designWindow->Form_Resize();
}

} // namespace EnvelopeSizeCommands
