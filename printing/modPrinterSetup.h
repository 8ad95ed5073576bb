#pragma once
// Printer setup: the user picks the printer and its page in a print-setup dialog; the choice becomes the
// current printer and the document's paper, and the printer-setup command takes the printer's page as
// the envelope.
#include <QString>

#include <memory>

class QWidget;
struct AppState;
namespace platform {
class PrinterCatalog;
}

namespace printing {

// What passes into and out of the print-setup dialog. A paper without a Windows code comes back as a
// user-defined size (256) with its width and height in twips.
struct PrintSetupValues {
    QString DeviceName, DriverName, Port;
    int PaperSize = 0, PaperBin = 0, Orientation = 1, PrintQuality = 0;
    // The further page settings, copied to the printer in this order.
    int ColorMode = 1, Duplex = 1, Copies = 1;
    double PaperWidth = 0, PaperHeight = 0; // twips, for a user-defined size
    int Flags = 0;
};

// The print-setup dialog. show returns false for Cancel.
class PrintSetupDialog {
public:
    virtual ~PrintSetupDialog() = default;
    virtual bool show(PrintSetupValues& values, QWidget* owner) = 0;
};

// The program's dialog: the installed printers of the catalog, with Qt's page setup for the paper and
// orientation of the chosen one.
std::unique_ptr<PrintSetupDialog> makeQtPrintSetupDialog(AppState& state, platform::PrinterCatalog& catalog);

inline constexpr int PrintSetupFlags = 332; // print setup, return a context, no page numbers, no selection

// Shows the dialog preset from the current printer and applies the choice to the printer and to
// DocumentState; accepted is false after Cancel or a failure (reported), when nothing was applied.
void ShowPrinterSetup(AppState& state, platform::PrinterCatalog& catalog, PrintSetupDialog& dialog, bool& accepted,
                      QWidget* owner = nullptr);
// The printer-setup command: the setup, then the printer's page as the envelope, the printer choice in
// the settings, and the design laid out again.
void mnuPrintersetup_Click(AppState& state, platform::PrinterCatalog& catalog, PrintSetupDialog& dialog,
                           QWidget* owner = nullptr);

} // namespace printing
