#pragma once
// The main window's commands for the design objects other than text boxes: pictures and their graphic
// text, rotated texts, barcodes, the US permit and the Canadian indicia. Inserting shows the first
// hidden control of the kind and places it; deleting hides it and clears its record.
//
// Entry points (namespace ObjectCommands; the menu item of frmMorvelant that calls each):
//   mnuGraphic_Click, mnuNewPicture_Click, mnuScale_Click, mnuGraphicTextFont_Click, mnuDelete_Click
//   mnuRotateText_Click, mnuRotateTextProperties_Click, mnuRotateDelete_Click
//   mnuBarcodes_Click, mnuBarcodeProperties_Click, mnuBarcodeDelete_Click
//   mnuInsertPermit_Click, mnuPermitProperties_Click, mnuPermitDelete_Click
//   mnuInsertIndicia_Click, mnuIndiciaProperties_Click, mnuIndiciaDelete_Click
#include "foundation/WindowInterfaces.h"

#include <functional>

class QWidget;
struct AppState;

namespace ObjectCommands {

// The design window's index variables and the dialogs the commands open.
struct Host {
    qint16* GraphicIndex = nullptr;
    qint16* RotateTextIndex = nullptr;
    qint16* BarcodeIndex = nullptr;
    float* SelectedKind = nullptr;
    // Optional: the font dialog's choice becomes the main window's current font.
    std::function<void(const FontAttributes&)> setCurrentFont;
    // frmScaleGraphic and frmRotateText, shown modally for the current picture / a rotated text.
    std::function<void(int graphicIndex)> scaleGraphic;
    std::function<void(int rotateIndex, bool inserted)> rotateText;
    QWidget* dialogParent = nullptr;
};

// The file dialog's filter of the picture command.
QString pictureFilter();

void mnuGraphic_Click(AppState& state, Host& host);
void mnuNewPicture_Click(AppState& state, Host& host);
void mnuScale_Click(AppState& state, Host& host);
void mnuGraphicTextFont_Click(AppState& state, Host& host);
void mnuDelete_Click(AppState& state, Host& host);

void mnuRotateText_Click(AppState& state, Host& host);
void mnuRotateTextProperties_Click(AppState& state, Host& host);
void mnuRotateDelete_Click(AppState& state, Host& host);

void mnuBarcodes_Click(AppState& state, Host& host);
void mnuBarcodeProperties_Click(AppState& state, Host& host);
void mnuBarcodeDelete_Click(AppState& state, Host& host);

void mnuInsertPermit_Click(AppState& state, Host& host);
void mnuPermitProperties_Click(AppState& state, Host& host);
void mnuPermitDelete_Click(AppState& state, Host& host);

void mnuInsertIndicia_Click(AppState& state, Host& host);
void mnuIndiciaProperties_Click(AppState& state, Host& host);
void mnuIndiciaDelete_Click(AppState& state, Host& host);

} // namespace ObjectCommands
