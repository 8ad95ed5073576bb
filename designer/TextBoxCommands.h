#pragma once
// The main window's text box commands, without widgets of their own: inserting a text box, building its
// content from units at the caret, case, alignment, font, deleting, the template label and the
// formatter window, and the two font-copy helpers.
//
// Entry points (namespace TextBoxCommands; the menu item of frmMorvelant that calls each):
//   mnuAddRichTextBox_Click        Insert > Text Box (toolbar text box button)
//   doAddRichTextBox               public: initialise and show one text box
//   mnuTextAddFixedText_Click      text box popup "Add Fixed Text"
//   mnuTextAddVariableData_Click   text box popup "Add Variable Data"
//   mnuTextAddComma_Click          text box popup "Add Comma"       (public; the formatter's "," button)
//   mnuTextAddPeriod_Click         text box popup "Add Period"      (public; the formatter's "." button)
//   mnuTextAddSpace_Click          text box popup "Add Space"       (public; the formatter's Space button)
//   mnuTextAddNewLine_Click        text box popup "Add New Line"    (public; the formatter's NewLine button)
//   mnuTextCase_Click              text box popup "Set Case"
//   mnuTextAlignment_Click         text box popup "Set Alignment"
//   mnuTextFont_Click              text box popup "Set Font"
//   mnuTextDelete_Click            text box popup "Delete All"
//   mnuTextDeleteUnit_Click        text box popup "Delete Unit"
//   mnuTextDesignView_Click        text box popup "Design View" and mnuTextDesignView2 of the empty design
//   mnuTextTemplate_Click          text box popup "Template"
//   mnuTextFormatter_Click         text box popup "Formatter"
//   CopyFontAttributes, CopyRTBoxFontAttributes   public font copies (render/FontCopy.h)
//
// Every command acts on the design window's current text box. While that box is not on the design (it
// was deleted), the unit commands, case, alignment and font do nothing.
#include "foundation/WindowInterfaces.h"
#include "render/FontCopy.h"
#include "objects/frmTextBox.h"
#include "objects/frmVariableData.h"

#include <QPointer>
#include <functional>
#include <optional>

class IDrawingTarget;
class QFont;
class QWidget;
struct AppState;
namespace engine {
class Recordset;
}

namespace TextBoxCommands {

// The value dialogs the commands ask. nullopt means the user cancelled. Unset entries use the real
// modal dialogs (frmFixedText, frmVariableData, frmCasing, frmJustification).
struct ValueDialogs {
    std::function<std::optional<QString>(const QString& current)> fixedText;
    // "<<" column ">>", "<<>>" when nothing was chosen, empty when there is nothing to choose or on Cancel.
    std::function<QString(engine::Recordset* recordset)> variableData;
    std::function<std::optional<int>(int current)> setCase;
    std::function<std::optional<int>(int current)> setJustification;
};

// What the commands need of the main and design windows beyond IMainWindow and IDesignWindow. The main
// window keeps one host for its lifetime (the formatter window's buttons call back through it).
struct Host {
    std::function<int()> TextBoxIndex;           // frmDocument::TextBoxIndex
    std::function<void(int)> setTextBoxIndex;
    std::function<void(float)> setSelectedKind;  // frmDocument::SelectedKind
    std::function<void()> templateSelected;      // frmDocument::templateSelected
    std::function<void(int)> raiseTextBox;       // optional: the shown box brought to the front
    // Optional: the main window's font dialog keeps the font chosen last, which new units take.
    std::function<void(const FontAttributes&)> setCurrentFont;
    ValueDialogs dialogs;
    QWidget* dialogParent = nullptr;             // the main window
    QPointer<frmTextBox> formatter;              // the one formatter window, while it is open
    QPointer<frmVariableData> variableDataWindow; // stays loaded, hidden, after its first use
};

void mnuAddRichTextBox_Click(AppState& state, Host& host);
// Sizes in the design unit. The box starts as a fresh designed box: TYPE 100, BLANKLINE 0, no units.
void doAddRichTextBox(AppState& state, Host& host, int index, double top, double left, double height, double width);

void mnuTextAddFixedText_Click(AppState& state, Host& host);
void mnuTextAddVariableData_Click(AppState& state, Host& host);
void mnuTextAddComma_Click(AppState& state, Host& host);
void mnuTextAddPeriod_Click(AppState& state, Host& host);
void mnuTextAddSpace_Click(AppState& state, Host& host);
void mnuTextAddNewLine_Click(AppState& state, Host& host);

void mnuTextCase_Click(AppState& state, Host& host);
void mnuTextAlignment_Click(AppState& state, Host& host);
void mnuTextFont_Click(AppState& state, Host& host);
void mnuTextDelete_Click(AppState& state, Host& host);
void mnuTextDeleteUnit_Click(AppState& state, Host& host);
void mnuTextDesignView_Click(AppState& state, Host& host);
void mnuTextTemplate_Click(AppState& state, Host& host);
void mnuTextFormatter_Click(AppState& state, Host& host);

// The formatter window's host: the current box and the four public commands above.
TextBoxFormatterHost FormatterHost(AppState& state, Host& host);

// The font copies live with the drawing targets; the commands' callers reach them here as well.
using ::CopyFontAttributes;
using ::CopyRTBoxFontAttributes;

} // namespace TextBoxCommands
