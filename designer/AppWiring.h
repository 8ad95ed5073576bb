#pragma once
// Puts the program together: the main window's services (document model, job files, merge source
// windows) and the text box commands. Tests build the same window without it and inject fakes instead.
#include "designer/TextBoxCommands.h"
#include "platform/Clock.h"

#include <memory>

class frmMorvelant;
class frmPrintMonitor;
struct AppState;

class AppWiring {
public:
    // Fills window.services; the window must outlive this object's use by its commands.
    AppWiring(AppState& state, frmMorvelant& window);

    TextBoxCommands::Host& textBoxHost() { return m_textBox; }
    // The print monitor, made once; it prints on the current printer with the object renderers bound.
    frmPrintMonitor& printMonitor();

private:
    void connectTextBoxCommands();
    void connectObjectRenderers(frmPrintMonitor& monitor);

    AppState& m_state;
    frmMorvelant& m_window;
    TextBoxCommands::Host m_textBox;
    platform::SystemClock m_clock;
    frmPrintMonitor* m_monitor = nullptr; // a child of the main window
};
