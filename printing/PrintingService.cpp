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

void PrintingService::startPrint()
{
    // A run in progress refuses a second one; the commands are refused too, this is the last guard.
    if (!m_hooks.run || m_state.PrintInProgress) return;
    try {
        m_hooks.run().startPrint(m_hooks.dialogs);
    } catch (const VbError& e) {
        // Reaching the current printer failed before the run could start (a queue the system lists
        // but cannot describe); the run's own table says so.
        printing::PrintRun::report(m_state, e.Number, e.Description);
    }
}

void PrintingService::unloadPrintDialog()
{
    if (m_hooks.unloadDialog) m_hooks.unloadDialog();
}

void PrintingService::setPrinterOptions(PrintRunRequest& request)
{
    if (!m_hooks.run || m_state.PrintInProgress) return;
    try {
        m_hooks.run().setPrinterOptions(request);
    } catch (const VbError& e) {
        printing::PrintRun::report(m_state, e.Number, e.Description);
    }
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
