#include "designer/AppWiring.h"

#include "designer/ProgramServices.h"
#include "designer/frmMorvelant.h"
#include "platform/PrinterCatalog.h"
#include "printing/JobPrinter.h"
#include "printing/PrintingService.h"
#include "printing/frmPrintMonitor.h"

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
    connectProgramServices(window, state, jobServices());
    connectTextBoxCommands();
    m_window.services.commands.insert(QStringLiteral("mnuPrintersetup"), [this] { m_window.mnuPrintersetup_Click(); });
    m_window.updateCommandStates();
}

AppWiring::~AppWiring()
{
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
        m_window.services.commands.insert(QString::fromLatin1(name), [this, command] { command(m_state, m_textBox); });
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

void AppWiring::connectObjectRenderers(frmPrintMonitor& monitor)
{
    // The indicia, permit and rotated-text renderers are bound here as their objects are built; until
    // then their entries stay empty and print nothing.
    render::ObjectRenderers& renderers = monitor.printer().renderers;
    (void)renderers;
}
