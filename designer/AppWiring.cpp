#include "designer/AppWiring.h"

#include "designer/ProgramServices.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"

AppWiring::AppWiring(AppState& state, frmMorvelant& window) : m_state(state), m_window(window)
{
    connectProgramServices(window, state);
    connectTextBoxCommands();
    if (!m_state.objectEditors) {
        m_editors = std::make_unique<Editors>(window);
        m_state.objectEditors = m_editors.get();
    }
    m_window.updateCommandStates();
}

AppWiring::~AppWiring()
{
    if (m_editors && m_state.objectEditors == m_editors.get()) m_state.objectEditors = nullptr;
}

void AppWiring::Editors::DrawPermit()
{
    if (frmDocument* d = m_window.document()) d->drawPermit();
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
