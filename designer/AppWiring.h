#pragma once
// Puts the program together: hands the main window the real document model, job files, merge source
// windows and text box commands. Tests build the same window without it and inject fakes instead.
#include "designer/TextBoxCommands.h"

#include <memory>

class frmMorvelant;
struct AppState;

class AppWiring {
public:
    // Fills window.services; the window must outlive this object's use by its commands.
    AppWiring(AppState& state, frmMorvelant& window);

    TextBoxCommands::Host& textBoxHost() { return m_textBox; }

private:
    void connectDocument();
    void connectDataSources();
    void connectTextBoxCommands();
    void connectDesignWindow();

    AppState& m_state;
    frmMorvelant& m_window;
    TextBoxCommands::Host m_textBox;
};
