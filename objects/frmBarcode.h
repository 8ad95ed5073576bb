#pragma once
// "Barcode Properties": the value (merge-field markers only), the check-digit option, the barcode font
// and where the barcode stands (by hand, or glued above or below a text box) of one of the design's
// three postal barcodes.
//
// The value can only grow by whole markers picked from the column list and shrink by whole markers
// (Backspace and Delete); typed, pasted or cut characters never stay. Intelligent Mail is always
// enabled; a POSTNET or PLANET option is enabled only when its font is in the program's font list, and
// such an option that is selected but disabled stores nothing.
#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
struct AppState;
class IDrawingTarget;

namespace barcode {

// The font options in the order Update tests them, with the font name and size each stores.
struct FontOption {
    const char* control;
    const char* fontName;
    int fontSize;
};
inline constexpr std::array<FontOption, 7> kFontOptions = {{
    {"optIMB", "USPSIMBStandard", 16},
    {"optPlanetsm", "StrovixPlanetsm", 12},
    {"optPlanetmed", "StrovixPlanetmed", 12},
    {"optPlanetlg", "StrovixPlanetlg", 12},
    {"optUSPSsm", "StrovixUSPSsm", 12},
    {"optUSPSmed", "StrovixUSPSmed", 12},
    {"optUSPSlg", "StrovixUSPSlg", 12},
}};

// Backspace (deleteKey false) or Delete on the value with this selection: the markers the key reaches
// go as a whole, text outside complete markers goes too. Each marker owns the span from the end of
// the one before it (or 0) to one past its ">>"; with c = selStart (Backspace) or selStart + 1
// (Delete) and e = selStart + selLength, a marker goes when c or e falls in its span or the
// selection [c, e] covers it.
QString RemoveMarkers(const QString& value, int selStart, int selLength, bool deleteKey);

// The text-box index at the end of a "Text Box" entry; -1 when it ends in no number.
int TextBoxIndexOfEntry(const QString& entry);

} // namespace barcode

class frmBarcode : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog for barcode `index` (0-2) of the design.
    frmBarcode(AppState& state, int index, QWidget* parent = nullptr);

    // Shows the dialog for barcode `index` modally; Update stores into that barcode, Cancel and closing
    // the window store nothing. The caller redraws the design.
    static void popUp(AppState& state, int index, QWidget* parent = nullptr);

    // Places barcode `index` (above or below its text box when its position says so, in the design
    // unit), sizes it to its text and draws it for the current record into P, its picture box. A
    // barcode without a font, with a font that is not loaded, or that cannot be placed ends silently,
    // keeping what it could not change; the width is left alone when the text is "".
    static void doDisplay(AppState& state, IDrawingTarget& P, int index);

    QLabel* Label1 = nullptr; // "Selected Fields"
    QListWidget* lstColNames = nullptr;
    QLineEdit* txtBarValue = nullptr;
    QCheckBox* chkDigit = nullptr;
    QGroupBox* Frame1 = nullptr; // "Font"
    QRadioButton* optIMB = nullptr;
    QRadioButton* optUSPSsm = nullptr;
    QRadioButton* optUSPSmed = nullptr;
    QRadioButton* optUSPSlg = nullptr;
    QRadioButton* optPlanetsm = nullptr;
    QRadioButton* optPlanetmed = nullptr;
    QRadioButton* optPlanetlg = nullptr;
    QGroupBox* Position = nullptr;
    std::array<QRadioButton*, 3> optPosition{};
    QLabel* Label2 = nullptr; // "Text Box"
    QComboBox* cmdTextBox = nullptr;
    QPushButton* cmdSave = nullptr;   // "Update"
    QPushButton* cmdCancel = nullptr;

    // The option of kFontOptions[i].
    QRadioButton* fontOption(int i) const;
    QString value() const { return m_value; }
    int index() const { return m_index; }

    void Form_Load();
    void lstColNames_Click(const QString& column);
    void txtBarValue_Change();
    void txtBarValue_KeyDown(int key);
    void cmdSave_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scanFonts();
    void reportError(const char* tag);

    AppState& m_state;
    int m_index;
    QString m_value;
};
