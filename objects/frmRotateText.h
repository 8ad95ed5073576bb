#pragma once
// The rotated text dialog: the line of text, its angle and its font for one rotated text of the design.
// Text, angle and font go into the record on OK only; Cancel removes a rotated text that never had a
// text (one just inserted).
#include "foundation/WindowInterfaces.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
struct AppState;

class frmRotateText : public QDialog {
    Q_OBJECT
public:
    frmRotateText(AppState& state, int rotateTextIndex, QWidget* parent = nullptr);

    QLineEdit* txtText = nullptr;
    QLineEdit* txtAngle = nullptr;
    QPushButton* cmdFont = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    qint16 LastScrollValue = 0;

    // Optional: the chosen font also becomes the main window's current font.
    std::function<void(const FontAttributes&)> setCurrentFont;

    void Form_Load();
    void set_language();
    void txtAngle_LostFocus();
    void VScroll1_Change(int value);
    void cmdFont_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override; // Escape and the window's close are Cancel
    void done(int result) override;

    // The angle box's value: its leading number, with "." or the locale's decimal mark; 0 when none.
    static double angleValue(const QString& text);
    // The angle as the box shows it, in the locale's format.
    static QString angleText(double angle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setAngle(double angle);
    bool leavesAngleBox(Qt::FocusReason reason) const;
    AppState& m_state;
    int m_index;
    bool m_fontChosen = false;
    bool m_closing = false;
    FontAttributes m_font; // chosen in the font dialog, size already whole points
};

// Shows the dialog modally for rotated text index.
void rotateText(AppState& state, int index, QWidget* parent = nullptr,
                const std::function<void(const FontAttributes&)>& setCurrentFont = {});
