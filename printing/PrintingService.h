#pragma once
// The program's printing side as the windows reach it: the printers over the program's catalog, the
// stored printer of the settings, and the envelope size of the design.
#include "foundation/WindowInterfaces.h"
#include "printing/PrintRun.h"

#include <functional>

struct AppState;
namespace platform {
class PrinterCatalog;
}

class PrintingService : public IPrinting {
public:
    PrintingService(AppState& state, platform::PrinterCatalog& catalog);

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

private:
    AppState& m_state;
    platform::PrinterCatalog& m_catalog;
    RunHooks m_hooks;
};

namespace printing {
// The envelope size in the design unit from DocumentState's paper (twips), or the page's present size
// where the paper has none; the design page takes it and is drawn again.
void SizePageFromPaper(AppState& state);
} // namespace printing
