#pragma once
// Puts the program together: the main window's services (document model, job files, merge source
// windows) and the text box commands. Tests build the same window without it and inject fakes instead.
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

    // The object editors the job loader calls: the permit redrawn on the design window.
    class Editors : public IObjectEditors {
    public:
        explicit Editors(frmMorvelant& window) : m_window(window) {}
        void InstallBarcodeFonts() override {}
        void DrawPermit() override;
        void doDisplay(int) override {}

    private:
        frmMorvelant& m_window;
    };

    AppState& m_state;
    frmMorvelant& m_window;
    TextBoxCommands::Host m_textBox;
    std::unique_ptr<Editors> m_editors;
};
