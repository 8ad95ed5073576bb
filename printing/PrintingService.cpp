#include "printing/PrintingService.h"
#include "printing/modPrinterDefs.h"

#include "document/AppState.h"
#include "foundation/Errors.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/PrinterCatalog.h"
#include "printing/frmCustomPaperSize.h"
#include "printing/modChangeEnvelopeSize.h"
#include "printing/modPrinterSetup.h"

#include <QApplication>

#include <cmath>

PrintingService::PrintingService(AppState& state, platform::PrinterCatalog& catalog)
    : m_state(state), m_catalog(catalog)
{
}

PrintingService::~PrintingService() = default;

bool PrintingService::printersInstalled() const
{
    return !m_catalog.isEmpty();
}

void PrintingService::ReadDefFile(const QString& path) { modPrinterDefs::ReadDefFile(m_state, path); }

void PrintingService::ApplyEnvelopeSize(bool Restack)
{
    modChangeEnvelopeSize::ApplyEnvelopeSize(m_state, Restack);
}

namespace {

// A run in progress refuses a second one; the commands are refused too, this is the last guard. Reaching
// the current printer can fail before the run starts (a queue the system lists but cannot describe);
// the run's own table says so.
template <class Start> void startRun(AppState& state, const PrintingService::RunHooks& hooks, Start&& start)
{
    if (!hooks.run || state.PrintInProgress) return;
    try {
        start(hooks.run());
    } catch (const VbError& e) {
        printing::PrintRun::report(state, e.Number, e.Description);
    }
}

} // namespace

void PrintingService::startPrint()
{
    startRun(m_state, m_hooks, [this](printing::PrintRun& run) { run.startPrint(m_hooks.dialogs); });
}

void PrintingService::unloadPrintDialog()
{
    if (m_hooks.unloadDialog) m_hooks.unloadDialog();
}

void PrintingService::setPrinterOptions(PrintRunRequest& request)
{
    startRun(m_state, m_hooks, [&request](printing::PrintRun& run) { run.setPrinterOptions(request); });
}

void PrintingService::selectStoredPrinter(const StoredPrinterSetup& setup)
{
    if (m_catalog.isEmpty()) throw VbError(VbErr::PrinterDriverError, QStringLiteral("No printers are installed"));
    // An exact name only; no match leaves the current printer.
    m_catalog.select(setup.PrinterName);
    platform::PrinterDevice* printer = m_catalog.current();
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
    // The stored width and height are the page as it lies in the orientation the printer now has.
    if (printer->PaperSize() == 256)
        attempt([&] {
            printer->setUserSize(std::round(setup.PaperWidth), std::round(setup.PaperHeight), printer->Orientation());
        });
}

printing::PrintSetupDialog& PrintingService::setupDialog()
{
    if (m_scriptedSetup) return *m_scriptedSetup;
    if (!m_setupDialog) m_setupDialog = printing::makeQtPrintSetupDialog(m_state, m_catalog);
    return *m_setupDialog;
}

void PrintingService::ShowPrinterSetup(bool& accepted)
{
    printing::ShowPrinterSetup(m_state, m_catalog, setupDialog(), accepted, QApplication::activeWindow());
}

void PrintingService::mnuPrintersetup_Click()
{
    printing::mnuPrintersetup_Click(m_state, m_catalog, setupDialog(), QApplication::activeWindow());
}

bool PrintingService::ShowPaperSetup()
{
    return frmCustomPaperSize::showModal(m_state, m_catalog, QApplication::activeWindow());
}

void PrintingService::SetCustomSize()
{
    modChangeEnvelopeSize::SetCustomSize(m_state);
}

PrinterPage PrintingService::currentPrinterPage() const
{
    PrinterPage page;
    platform::PrinterDevice* p = m_catalog.current();
    if (!p) return page;
    page.DeviceName = p->DeviceName();
    page.PaperSize = p->PaperSize();
    page.Orientation = p->Orientation();
    page.PaperBin = p->PaperBin();
    page.Width = p->Width();
    page.Height = p->Height();
    page.hasPrintQuality = true;
    page.PrintQuality = p->PrintQuality();
    return page;
}
