#include "designer/AppWiring.h"

#include "datasources/frmSearch.h"
#include "datasources/frmSelectTable.h"
#include "datasources/frmSelectTextFormat.h"
#include "datasources/frmViewDatabase.h"
#include "designer/frmMorvelant.h"
#include "document/MergeRTF.h"
#include "document/TextUnits.h"
#include "document/modDocument.h"
#include "document/modJobs.h"

#include <QPointer>

AppWiring::AppWiring(AppState& state, frmMorvelant& window) : m_state(state), m_window(window)
{
    connectDocument();
    connectDataSources();
    connectTextBoxCommands();
    connectDesignWindow();
    m_window.updateCommandStates();
}

void AppWiring::connectDocument()
{
    MainServices& s = m_window.services;
    s.InitDesignDefaults = [this] { InitDesignDefaults(m_state); };
    s.NewDocument = [this] { NewDocument(m_state); };
    s.ClearDocument = [this] { ClearDocument(m_state); };
    s.DocumentHasObjects = [this] { return DocumentHasObjects(m_state); };
    s.SaveJob = [this](const QString& path) { return modJobs::SaveJob(m_state, path); };
    s.loadJob = [this](const QString& path) { return modJobs::loadJob(m_state, path); };
    s.CheckFieldMarkers = [this] { CheckFieldMarkers(m_state); };
}

void AppWiring::connectDataSources()
{
    MainServices& s = m_window.services;
    s.openfile = [this](const QString& location, const QString& table, const QString& connect) {
        frmSelectTable dialog(m_state, &m_window);
        return dialog.openfile(location, table, connect);
    };
    s.DoSelect = [this](const QString& fileName, const QString& folder, bool& header) {
        // The dialog works on a copy, so a Cancel leaves the design's schema record as it was.
        TextFormatChoice choice;
        choice.DELIMITTYPE = m_state.SchemaRecord.DELIMITTYPE;
        choice.COLWIDTH = m_state.SchemaRecord.COLWIDTH;
        choice.DELIMITER = m_state.SchemaRecord.DELIMITER;
        choice.HeaderRow = header;
        frmSelectTextFormat dialog(m_state, &m_window);
        dialog.DoSelect(fileName, folder, header, choice);
        if (dialog.Cancelled) return true;
        m_state.SchemaRecord.DELIMITTYPE = choice.DELIMITTYPE;
        m_state.SchemaRecord.COLWIDTH = choice.COLWIDTH;
        m_state.SchemaRecord.DELIMITER = choice.DELIMITER;
        m_state.DocumentState.HeaderRow = header;
        return false;
    };
    s.showViewDatabase = [this] {
        frmViewDatabase view(m_state, m_state.DocumentState.TemplateMode, &m_window);
        if (view.Form_Load()) view.exec();
        if (m_state.designWindow) m_window.document()->displayDocument();
    };
    s.showSearch = [this] {
        // Modeless and single: a second request brings the open window forward.
        static QPointer<frmSearch> search;
        if (!search) {
            search = new frmSearch(m_state, &m_window);
            search->setAttribute(Qt::WA_DeleteOnClose);
        }
        search->Form_Load();
        search->show();
        search->raise();
        search->activateWindow();
    };
}

void AppWiring::connectTextBoxCommands()
{
    TextBoxCommands::Host& h = m_textBox;
    h.TextBoxIndex = [this] { return int(m_window.document()->TextBoxIndex); };
    h.setTextBoxIndex = [this](int i) { m_window.document()->TextBoxIndex = static_cast<qint16>(i); };
    h.setSelectedKind = [this](float kind) { m_window.document()->SelectedKind = kind; };
    h.templateSelected = [this] { m_window.document()->templateSelected(); };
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

void AppWiring::connectDesignWindow()
{
    // The design window is created on first use; the merge of text boxes is what it draws with.
    DesignServices& ds = m_window.document()->services;
    ds.MergeRTF = [this](int box, bool merge) { MergeRTF(m_state, box, merge); };
}
