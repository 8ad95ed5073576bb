#pragma once
// The object editors as the design window and the start-up reach them: the barcode fonts and the
// barcode drawing on the design window's picture boxes, and the permit redrawn on the design window.
#include "foundation/WindowInterfaces.h"

class frmMorvelant;
struct AppState;

class ObjectEditors : public IObjectEditors {
public:
    ObjectEditors(AppState& state, frmMorvelant& window) : m_state(state), m_window(window) {}
    void InstallBarcodeFonts() override;
    void DrawPermit() override;
    bool hasEditor(Editor editor) const override { (void)editor; return true; }
    void barcodePopUp(int barcodeIndex) override;
    void showPermit() override;
    void showIndicia() override;
    void doDisplay(int barcodeIndex) override;

private:
    AppState& m_state;
    frmMorvelant& m_window;
};
