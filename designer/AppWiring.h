#pragma once
// Puts the program together: the main window's services (document model, job files, merge source
// windows) the text box and object commands. Tests build the same window without it and inject fakes instead.
#include "designer/ObjectCommands.h"
#include "designer/TextBoxCommands.h"

#include <memory>

class frmMorvelant;
struct AppState;

class AppWiring {
public:
    // Fills window.services; the window must outlive this object's use by its commands.
    AppWiring(AppState& state, frmMorvelant& window);

    TextBoxCommands::Host& textBoxHost() { return m_textBox; }
    ObjectCommands::Host& objectHost() { return m_objects; }

private:
    void connectTextBoxCommands();
    void connectObjectCommands();

    AppState& m_state;
    frmMorvelant& m_window;
    TextBoxCommands::Host m_textBox;
    ObjectCommands::Host m_objects;
};
