#include "designer/AppWiring.h"

#include "designer/ProgramServices.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "platform/PrinterCatalog.h"
#include "printing/JobPrinter.h"
#include "printing/PrintingService.h"
#include "document/AppState.h"
#include "designer/EnvelopeSizeCommands.h"
#include "objects/frmRotateText.h"
#include "objects/frmScaleGraphic.h"
#include "printing/frmPrintMonitor.h"
#include "foundation/modUtils.h"
#include "foundation/Errors.h"
#include "printing/PrintRun.h"
#include "printing/frmPrintOptions.h"
#include "printing/frmShowPrinter.h"
#include "render/IPrinterTarget.h"

AppWiring::AppWiring(AppState& state, frmMorvelant& window, platform::PrinterCatalog* catalog)
    : m_state(state), m_window(window), m_objectEditors(state, window)
{
    state.objectEditors = &m_objectEditors;
    if (!catalog) {
        m_ownCatalog = std::make_unique<platform::PrinterCatalog>();
        catalog = m_ownCatalog.get();
    }
    m_catalog = catalog;
    m_catalogBefore = platform::PrinterCatalog::setProgram(m_catalog);
    m_printing = std::make_unique<PrintingService>(state, *m_catalog);
    m_jobPrinter = std::make_unique<JobPrinter>(*m_catalog);
    state.printing = m_printing.get();
    PrintingService::RunHooks hooks;
    hooks.run = [this]() -> printing::PrintRun& { return printRun(); };
    hooks.dialogs.getPrinterOptions = [this](printing::PrinterOptions& options) {
        frmPrintOptions::getPrinterOptions(m_state, options, [this] {
            // The purge button: one purge page, then the document ends; a failure is the run's.
            printing::PrintRun& run = printRun();
            try {
                nameRunDocuments(1); // the purge page is a document of its own, named as a run's
                printMonitor().printer().DoPrintPurge();
                if (IPrinterTarget* t = printMonitor().printer().target()) t->EndDoc();
            } catch (const VbError& e) {
                if (IPrinterTarget* t = printMonitor().printer().target()) t->KillDoc();
                run.reportError(e.Number, e.Description);
            }
        });
    };
    hooks.dialogs.customShowPrinter = [this](printing::PrintDialogFields& fields) {
        if (!m_showPrinter) m_showPrinter = std::make_unique<frmShowPrinter>(m_state, *m_catalog);
        return m_showPrinter->showFor(fields);
    };
    hooks.unloadDialog = [this] { m_showPrinter.reset(); };
    m_printing->setRunHooks(std::move(hooks));
    connectProgramServices(window, state, jobServices());
    connectTextBoxCommands();
    connectObjectCommands();
    m_window.services.commands.insert(QStringLiteral("mnuPrintersetup"), [this] { m_window.mnuPrintersetup_Click(); });
    m_window.updateCommandStates();
}

AppWiring::~AppWiring()
{
    m_showPrinter.reset();
    if (m_state.objectEditors == &m_objectEditors) m_state.objectEditors = nullptr;
    delete m_monitor; // it waits on this wiring's clock
    if (m_state.printing == m_printing.get()) m_state.printing = nullptr;
    platform::PrinterCatalog::setProgram(m_catalogBefore);
}

JobServices AppWiring::jobServices() const
{
    JobServices services;
    services.printer = m_jobPrinter.get();
    return services;
}

void AppWiring::connectTextBoxCommands()
{
    TextBoxCommands::Host& h = m_textBox;
    h.TextBoxIndex = [this] { return int(m_window.document()->TextBoxIndex); };
    h.setTextBoxIndex = [this](int i) { m_window.document()->TextBoxIndex = static_cast<qint16>(i); };
    h.setSelectedKind = [this](float kind) { m_window.document()->SelectedKind = kind; };
    h.templateSelected = [this] { m_window.document()->templateSelected(); };
    h.raiseTextBox = [this](int i) { m_window.document()->rtBox(i)->raise(); };
    h.setCurrentFont = [this](const FontAttributes& f) { m_window.setCurrentFont(f); };
    h.dialogParent = &m_window;
    // The formatter follows the design while it stays open: the columns of whatever data were opened
    // last, and whether a record or the template is shown.
    QObject::connect(m_window.document(), &frmDocument::displayed, &m_window, [this] {
        if (m_textBox.formatter) m_textBox.formatter->followDesign();
    });

    using namespace TextBoxCommands;
    const std::pair<const char*, void (*)(AppState&, Host&)> commands[] = {
        {"mnuAddRichTextBox", mnuAddRichTextBox_Click},
        {"mnuTextAddFixedText", mnuTextAddFixedText_Click},
        {"mnuTextAddVariableData", mnuTextAddVariableData_Click},
        {"mnuTextAddComma", mnuTextAddComma_Click},
        {"mnuTextAddPeriod", mnuTextAddPeriod_Click},
        {"mnuTextAddSpace", mnuTextAddSpace_Click},
        {"mnuTextAddNewLine", mnuTextAddNewLine_Click},
        {"mnuTextCase", mnuTextCase_Click},
        {"mnuTextAlignment", mnuTextAlignment_Click},
        {"mnuTextFont", mnuTextFont_Click},
        {"mnuTextDelete", mnuTextDelete_Click},
        {"mnuTextDeleteUnit", mnuTextDeleteUnit_Click},
        {"mnuTextDesignView", mnuTextDesignView_Click},
        {"mnuTextDesignView2", mnuTextDesignView_Click},
        {"mnuTextTemplate", mnuTextTemplate_Click},
        {"mnuTextFormatter", mnuTextFormatter_Click},
    };
    for (const auto& [name, command] : commands)
        m_window.services.commands.insert(QString::fromLatin1(name), [this, command = command] { command(m_state, m_textBox); });
}

frmPrintMonitor& AppWiring::printMonitor()
{
    if (!m_monitor) {
        m_monitor = new frmPrintMonitor(m_state, m_clock, &m_window);
        m_monitor->setWindowFlag(Qt::Window);
        connectObjectRenderers(*m_monitor);
    }
    return *m_monitor;
}

printing::PrintRun& AppWiring::printRun()
{
    frmPrintMonitor& monitor = printMonitor();
    monitor.printerTarget(); // the current printer, followed when it changed since the last run
    if (!m_run) {
        printing::RunWindows w;
        w.setMenusEnabled = [this](bool on) { m_window.setRunMenusEnabled(on); };
        w.showMonitor = [this, &monitor] {
            // The design window takes no input while its design prints.
            if (m_window.document()) m_window.document()->setEnabled(false);
            monitor.show();
            monitor.raise();
        };
        w.closeMonitor = [this, &monitor] {
            monitor.showPageText();
            monitor.hide();
            if (m_window.document()) m_window.document()->setEnabled(true);
            giveBackKeyboard();
        };
        w.setPageText = [&monitor](const QString& text) { monitor.setPageText(text); };
        w.showPageText = [&monitor] { monitor.showPageText(); };
        w.setTopMost = [&monitor](bool on) { SetTopMost(&monitor, on); };
        w.beginDocuments = [this](IPrinterTarget&, int most) { nameRunDocuments(most); };
        w.followCurrentPrinter = [this, &monitor] {
            monitor.printerTarget();
            // A queue removed since the list was read would take the run and print nothing.
            const QString name = m_catalog->currentName();
            if (!name.isEmpty() && !m_catalog->installed(name))
                throw VbError(VbErr::PrinterError, QStringLiteral("Printer error: %1 is not installed").arg(name));
        };
        m_run = std::make_unique<printing::PrintRun>(m_state, monitor.printer(), m_clock, std::move(w));
    }
    return *m_run;
}

// During a run the monitor holds the keyboard (a pause takes it every second). Once the monitor is gone
// the main window takes it back itself: left to the window manager, it can go to nothing at all, and
// the user's keys then do nothing until a click.
void AppWiring::giveBackKeyboard()
{
    m_window.activateWindow();
    m_window.raise();
    if (frmDocument* d = m_window.document()) d->setFocus();
}

void AppWiring::nameRunDocuments(int mostDocuments)
{
    platform::PrinterDevice* device = m_catalog->current();
    if (!device) return;
    // A queue lists the job by this name, so several mailings waiting in it can be told apart.
    device->setDocName(printing::runDocumentName(m_state.DocumentState.JobFileName));
    if (!device->isPdf()) return;
    device->setPdfRunName(printing::pdfRunBase(device->pdfFolder(), m_state.DocumentState.JobFileName,
                                               QDateTime::currentDateTime()),
                          printing::pdfRunDigits(mostDocuments));
}

void AppWiring::connectObjectRenderers(frmPrintMonitor& monitor)
{
    // The indicia, permit and rotated-text renderers are bound here as their objects are built; until
    // then their entries stay empty and print nothing.
    render::ObjectRenderers& renderers = monitor.printer().renderers;
    if (frmDocument* d = m_window.document()) d->bindImprintRenderers(renderers);
}

void AppWiring::connectObjectCommands()
{
    frmDocument* doc = m_window.document();
    ObjectCommands::Host& h = m_objects;
    h.GraphicIndex = &doc->GraphicIndex;
    h.RotateTextIndex = &doc->RotateTextIndex;
    h.BarcodeIndex = &doc->BarcodeIndex;
    h.SelectedKind = &doc->SelectedKind;
    h.setCurrentFont = [this](const FontAttributes& f) { m_window.setCurrentFont(f); };
    h.dialogParent = &m_window;
    h.scaleGraphic = [this](int i) { scaleGraphic(m_state, i, &m_window); };
    h.rotateText = [this](int i, bool) {
        rotateText(m_state, i, &m_window, [this](const FontAttributes& f) { m_window.setCurrentFont(f); });
    };

    using namespace ObjectCommands;
    using Editor = IObjectEditors::Editor;
    struct Entry {
        const char* name;
        void (*command)(AppState&, Host&);
        bool available;
    };
    const auto editor = [this](Editor e) { return m_state.objectEditors && m_state.objectEditors->hasEditor(e); };
    const Entry commands[] = {
        {"mnuGraphic", mnuGraphic_Click, true},
        {"mnuNewPicture", mnuNewPicture_Click, true},
        {"mnuScale", mnuScale_Click, static_cast<bool>(h.scaleGraphic)},
        {"mnuGraphicTextFont", mnuGraphicTextFont_Click, true},
        {"mnuDelete", mnuDelete_Click, true},
        {"mnuRotateText", mnuRotateText_Click, static_cast<bool>(h.rotateText)},
        {"mnuRotateTextProperties", mnuRotateTextProperties_Click, static_cast<bool>(h.rotateText)},
        {"mnuRotateDelete", mnuRotateDelete_Click, true},
        {"mnuBarcodes", mnuBarcodes_Click, true},
        {"mnuBarcodeProperties", mnuBarcodeProperties_Click, editor(Editor::Barcode)},
        {"mnuBarcodeDelete", mnuBarcodeDelete_Click, true},
        {"mnuInsertPermit", mnuInsertPermit_Click, true},
        {"mnuPermitProperties", mnuPermitProperties_Click, editor(Editor::Permit)},
        {"mnuPermitDelete", mnuPermitDelete_Click, true},
        {"mnuInsertIndicia", mnuInsertIndicia_Click, editor(Editor::Indicia)},
        {"mnuIndiciaProperties", mnuIndiciaProperties_Click, editor(Editor::Indicia)},
        {"mnuIndiciaDelete", mnuIndiciaDelete_Click, true},
    };
    for (const Entry& e : commands) {
        if (!e.available) continue;
        auto command = e.command;
        m_window.services.commands.insert(QString::fromLatin1(e.name), [this, command] { command(m_state, m_objects); });
    }
    // The envelope size commands are the printing side's paper and printer setup.
    if (m_state.printing) {
        using namespace EnvelopeSizeCommands;
        m_window.services.commands.insert(QStringLiteral("mnuSelectSize"), [this] { mnuSelectSize_Click(m_state); });
        m_window.services.commands.insert(QStringLiteral("mnuCustomSize"), [this] { mnuCustomSize_Click(m_state); });
        m_window.services.commands.insert(QStringLiteral("mnuCreateEnvelope"), [this] { mnuCreateEnvelope_Click(m_state); });
    }
    // The double press on the permit and the indicia opens the same dialogs.
    if (editor(Editor::Permit)) doc->services.showPermit = [this] { m_state.objectEditors->showPermit(); };
    if (editor(Editor::Indicia)) doc->services.showIndicia = [this] { m_state.objectEditors->showIndicia(); };
}
