#include "printing/PrintingService.h"
#include "printing/modPrinterDefs.h"

#include "document/AppState.h"
#include "foundation/Errors.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/PrinterCatalog.h"
#include "render/RenderUnits.h"

#include <cmath>

PrintingService::PrintingService(AppState& state, platform::PrinterCatalog& catalog)
    : m_state(state), m_catalog(catalog)
{
}

bool PrintingService::printersInstalled() const
{
    return !m_catalog.isEmpty();
}

void PrintingService::ReadDefFile(const QString& path) { modPrinterDefs::ReadDefFile(m_state, path); }

void PrintingService::ApplyEnvelopeSize(bool Restack)
{
    (void)Restack;
    printing::SizePageFromPaper(m_state);
}

void PrintingService::startPrint()
{
    // A run in progress refuses a second one; the commands are refused too, this is the last guard.
    if (m_hooks.run && !m_state.PrintInProgress) m_hooks.run().startPrint(m_hooks.dialogs);
}

void PrintingService::unloadPrintDialog()
{
    if (m_hooks.unloadDialog) m_hooks.unloadDialog();
}

void PrintingService::setPrinterOptions(PrintRunRequest& request)
{
    if (m_hooks.run && !m_state.PrintInProgress) m_hooks.run().setPrinterOptions(request);
}

void PrintingService::selectStoredPrinter(const StoredPrinterSetup& setup)
{
    if (m_catalog.isEmpty()) throw VbError(VbErr::PrinterDriverError, QStringLiteral("No printers are installed"));
    platform::PrinterDevice* printer = m_catalog.current();
    if (!printer || printer->DeviceName() != setup.PrinterName) {
        // An exact name only; no match leaves the current printer.
        if (m_catalog.select(setup.PrinterName)) printer = m_catalog.current();
    }
    if (!printer) return;
    // Each value on its own, with errors ignored: a refused one leaves the printer's own.
    auto attempt = [](auto&& step) {
        try {
            step();
        } catch (const VbError&) {
        }
    };
    attempt([&] { printer->setPaperSize(setup.PaperSize); });
    attempt([&] { printer->setOrientation(setup.Orientation); });
    attempt([&] { printer->setPaperBin(setup.PaperBin); });
    attempt([&] { printer->setPrintQuality(setup.PrintQuality); });
    if (printer->PaperSize() == 256) {
        attempt([&] { printer->setWidth(std::round(setup.PaperWidth)); });
        attempt([&] { printer->setHeight(std::round(setup.PaperHeight)); });
    }
}

namespace printing {

void SizePageFromPaper(AppState& state)
{
    IDesignWindow* doc = state.designWindow;
    if (!doc) return;
    const double perUnit = render::twipsPerUnit(doc->ScaleMode());
    if (perUnit <= 0) return;
    const double wTwips = state.DocumentState.PaperWidth > 0 ? state.DocumentState.PaperWidth : doc->Picture1Width() * perUnit;
    const double hTwips = state.DocumentState.PaperHeight > 0 ? state.DocumentState.PaperHeight : doc->Picture1Height() * perUnit;
    state.EnvelopeWidth = wTwips / perUnit;
    state.EnvelopeHeight = hTwips / perUnit;
    doc->setPicture1Size(state.EnvelopeWidth, state.EnvelopeHeight);
    Settings settings(state.registry);
    if (settings.GetShowGrid()) doc->DrawGrid();
    if (settings.GetShowRulers()) doc->DrawRulers();
    doc->displayDocument();
    doc->Form_Resize();
}

} // namespace printing
