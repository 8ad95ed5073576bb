#pragma once
// The program's printing side as the windows reach it: the printers over the program's catalog, the
// stored printer of the settings, and the envelope size of the design.
#include "foundation/WindowInterfaces.h"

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
    // No print run yet: Print and Print Current stay disabled.
    bool printRunAvailable() const override { return false; }
    void selectStoredPrinter(const StoredPrinterSetup& setup) override;

private:
    AppState& m_state;
    platform::PrinterCatalog& m_catalog;
};

namespace printing {
// The envelope size in the design unit from DocumentState's paper (twips), or the page's present size
// where the paper has none; the design page takes it and is drawn again.
void SizePageFromPaper(AppState& state);
} // namespace printing
