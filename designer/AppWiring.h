#pragma once
// Puts the program together: the printers, the printing side and the job printer, the main window's
// services (document model, job files, merge source windows), the text box and object commands. Tests
// build the same window without it and inject fakes instead. The object editors draw the barcodes.
#include "designer/ObjectCommands.h"
#include "designer/ObjectEditors.h"
#include "designer/TextBoxCommands.h"
#include "document/modJobs.h"
#include "platform/Clock.h"

#include <memory>

class frmMorvelant;
class JobPrinter;
class PrintingService;
class frmPrintMonitor;
class frmShowPrinter;
namespace printing {
class PrintRun;
}
struct AppState;
namespace platform {
class PrinterCatalog;
}

class AppWiring {
public:
    // Fills window.services and state.printing; the window must outlive this object's use by its
    // commands. Without a catalog the system's printers and the PDF printer's own folder are used; the
    // catalog becomes the program's current-printer catalog while the wiring lives.
    AppWiring(AppState& state, frmMorvelant& window, platform::PrinterCatalog* catalog = nullptr);
    ~AppWiring();

    TextBoxCommands::Host& textBoxHost() { return m_textBox; }
    JobServices jobServices() const;
    platform::PrinterCatalog& catalog() { return *m_catalog; }
    // The print monitor, made once; it prints on the current printer with the object renderers bound.
    frmPrintMonitor& printMonitor();

    ObjectCommands::Host& objectHost() { return m_objects; }

private:
    void connectTextBoxCommands();
    void connectObjectRenderers(frmPrintMonitor& monitor);
    void connectObjectCommands();
    printing::PrintRun& printRun();
    // The PDF printer's file names for the documents about to print: the job, the start, the number.
    void nameRunDocuments(int mostDocuments);
    void giveBackKeyboard();

    AppState& m_state;
    frmMorvelant& m_window;
    std::unique_ptr<platform::PrinterCatalog> m_ownCatalog;
    platform::PrinterCatalog* m_catalog = nullptr;
    platform::PrinterCatalog* m_catalogBefore = nullptr;
    std::unique_ptr<PrintingService> m_printing;
    std::unique_ptr<JobPrinter> m_jobPrinter;
    TextBoxCommands::Host m_textBox;
    ObjectEditors m_objectEditors;
    platform::SystemClock m_clock;
    frmPrintMonitor* m_monitor = nullptr; // a child of the main window
    ObjectCommands::Host m_objects;
    std::unique_ptr<printing::PrintRun> m_run;
    std::unique_ptr<frmShowPrinter> m_showPrinter; // hidden between runs
};
