#pragma once
// The program's printing side as the windows reach it: the printers over the program's catalog, the
// stored printer of the settings, and the envelope size of the design.
#include "foundation/WindowInterfaces.h"
#include "printing/PrintRun.h"

#include <functional>

#include <memory>

struct AppState;
namespace platform {
class PrinterCatalog;
}
namespace printing {
class PrintSetupDialog;
}

class PrintingService : public IPrinting {
public:
    PrintingService(AppState& state, platform::PrinterCatalog& catalog);
    ~PrintingService() override;

    bool printersInstalled() const override;
    // Makes the file the current printer definition (printing/modPrinterDefs).
    void ReadDefFile(const QString& path) override;
    void ApplyEnvelopeSize(bool Restack) override;
    // The run, the dialogs it shows and the unloading of the print dialog, given by the wiring; without
    // a run Print and Print Current stay disabled.
    struct RunHooks {
        std::function<printing::PrintRun&()> run;
        printing::RunDialogs dialogs;
        std::function<void()> unloadDialog;
    };
    void setRunHooks(RunHooks hooks) { m_hooks = std::move(hooks); }
    bool printRunAvailable() const override { return static_cast<bool>(m_hooks.run); }
    void startPrint() override;
    void unloadPrintDialog() override;
    void setPrinterOptions(PrintRunRequest& request) override;
    void selectStoredPrinter(const StoredPrinterSetup& setup) override;
    void ShowPrinterSetup(bool& accepted) override;
    void mnuPrintersetup_Click() override;
    bool ShowPaperSetup() override;
    void SetCustomSize() override;
    PrinterPage currentPrinterPage() const override;

    // The print-setup dialog to show instead of the program's own (tests script one); null restores it.
    void setPrintSetupDialog(printing::PrintSetupDialog* dialog) { m_scriptedSetup = dialog; }

private:
    AppState& m_state;
    platform::PrinterCatalog& m_catalog;
    std::unique_ptr<printing::PrintSetupDialog> m_setupDialog;
    printing::PrintSetupDialog* m_scriptedSetup = nullptr;
    printing::PrintSetupDialog& setupDialog();
    RunHooks m_hooks;
};
