#pragma once
// Puts the program together: the main window's services (document model, job files, merge source
// windows) and the text box commands. Tests build the same window without it and inject fakes instead.
#include "designer/ObjectEditors.h"
#include "designer/TextBoxCommands.h"

#include <memory>

class frmMorvelant;
struct AppState;

class AppWiring {
public:
    // Fills window.services; the window must outlive this object's use by its commands.
    AppWiring(AppState& state, frmMorvelant& window);
    ~AppWiring();

    TextBoxCommands::Host& textBoxHost() { return m_textBox; }

private:
    void connectTextBoxCommands();

    AppState& m_state;
    frmMorvelant& m_window;
    TextBoxCommands::Host m_textBox;
    ObjectEditors m_objectEditors;
};
