#pragma once
// "Text Box Properties": a modeless tool window above the main window for composing the current text
// box: typed fixed text sent line by line, column names inserted as fields, separator and line-break
// buttons, and the blank-line option. Every button acts on the box that is current when it is pressed.
//
// The logic is in the functions of namespace textbox, which need no widgets; the window calls them.
// AddUnitAtCaret is also the step every unit command of the main window is built on.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
struct AppState;
struct DataContext;

// What the window calls outside itself: the design window's current text box and the main window's
// public separator and line-break commands.
struct TextBoxFormatterHost {
    std::function<int()> TextBoxIndex;
    std::function<void()> mnuTextAddComma_Click;
    std::function<void()> mnuTextAddPeriod_Click;
    std::function<void()> mnuTextAddSpace_Click;
    std::function<void()> mnuTextAddNewLine_Click;
};

namespace textbox {

// A text box can be edited only while it is on the design (its control visible); the record of a
// deleted box must not collect units that would come back when the slot is reused.
bool BoxInUse(const AppState& state, int box);

// True while the design shows a record: the boxes then hold the record's values instead of the units'
// markers, so a caret position there names no unit, and whatever is inserted waits for the template.
bool ShowsRecord(const AppState& state);

// Inserts a unit at the caret of `box` (the unit under the caret moves one place on), redraws the
// design and puts the caret behind the new text. Does nothing and returns False when the box is not in
// use, the design shows a record or the unit cannot be placed.
bool AddUnitAtCaret(AppState& state, int box, const QString& text, int type);

// A host whose separator and line-break buttons insert directly with AddUnitAtCaret.
TextBoxFormatterHost DirectHost(AppState& state, std::function<int()> textBoxIndex);

// Column names of the merge source in field order; empty without one.
QStringList ColumnNames(const DataContext& data);

// Send: each line of `text` (lines end in CR LF or LF) becomes a fixed-text unit, even an empty one,
// followed by a line-break unit from the host; what follows the last line break, when anything, becomes
// a last fixed-text unit. An empty text, a box not in use or a record on the design changes nothing.
// True when it sent.
bool SendStaticText(AppState& state, const TextBoxFormatterHost& host, const QString& text);

// Double-click on a column: the field "<<" column ">>" at the caret, then a " " separator from the host
// when `addSpace`. A column that is blank when trimmed, or a box not in use, changes nothing.
bool InsertColumn(AppState& state, const TextBoxFormatterHost& host, const QString& column, bool addSpace);

// The blank-line option (0 move up, 1 move down, 2 leave blank) of the current box, then a redraw.
bool SetBlankLine(AppState& state, const TextBoxFormatterHost& host, int option);

} // namespace textbox

class frmTextBox : public QWidget {
    Q_OBJECT
public:
    frmTextBox(AppState& state, TextBoxFormatterHost host, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPlainTextEdit* txtStatic = nullptr;
    QPushButton* cmdSend = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* lstColNames = nullptr;
    QCheckBox* chkAddSpace = nullptr;
    QPushButton* cmdComma = nullptr;
    QPushButton* cmdPeriod = nullptr;
    QPushButton* cmdSpace = nullptr;
    QPushButton* cmdNewLine = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QRadioButton*, 3> optBlankLine{};
    QPushButton* cmdClose = nullptr;

    void Form_Load();
    void Form_Activate();
    void cmdSend_Click();
    void lstColNames_DblClick();
    void cmdComma_Click();
    void cmdPeriod_Click();
    void cmdSpace_Click();
    void cmdNewLine_Click();
    void optBlankLine_Click(int index);
    void cmdClose_Click();

    // Brings the window up to date with the design: the columns of the data open now, and the inserting
    // controls usable only while the template is shown. Called whenever the design is redrawn.
    void followDesign();

    QLabel* lblRecordShown = nullptr; // why the inserting controls wait, while a record is shown

protected:
    bool event(QEvent* event) override;

private:
    void fillColumnList();
    void reportError(const char* tag);
    AppState& m_state;
    TextBoxFormatterHost m_host;
};
