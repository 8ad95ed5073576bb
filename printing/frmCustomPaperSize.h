#pragma once
// The paper setup: the printer, the envelope's width and height in the design unit and the orientation.
// Opening already switches the printer to a user-defined size (or, for a printer without one, its
// largest paper); OK applies the values to the printer, stores them and lays the design out again.
// Cancel and the window's close button put back the printer and paper code of the opening and change
// nothing else: the document is written only once the printer has taken the values.
#include "printing/MiddleElidedLabel.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct AppState;
namespace platform {
class PrinterCatalog;
}

class frmCustomPaperSize : public QDialog {
    Q_OBJECT
public:
    frmCustomPaperSize(AppState& state, platform::PrinterCatalog& catalog, QWidget* parent = nullptr);

    // Loads and shows the dialog modally; true when OK applied the values.
    static bool showModal(AppState& state, platform::PrinterCatalog& catalog, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Activate();
    void cmdOK_Click();
    void cmdCancel_Click();
    void optPortrait_Click();
    void optLandscape_Click();
    void cmbPrinters_Click();
    // Key filters: the key to keep, 0 to drop it.
    int txtWidth_KeyPress(int keyAscii);
    int txtHeight_KeyPress(int keyAscii);
    int cmbPrinters_KeyPress(int) const { return 0; }

    // 1 portrait, 2 landscape: which picture picOrientation shows.
    int orientationPicture() const { return m_picture; }
    bool applied() const { return m_applied; }

    QGroupBox* Frame1;
    QComboBox* cmbPrinters;
    QLabel *Label1, *Label4, *Label5, *lblType;
    MiddleElidedLabel* lblWhere;
    QGroupBox* Frame2;
    QRadioButton *optPortrait, *optLandscape;
    QLabel* picOrientation;
    QGroupBox* Frame3;
    QLineEdit *txtWidth, *txtHeight;
    QLabel *Label2, *Label3, *lblWidthUnits, *lblHeightUnits;
    QPushButton *cmdOK, *cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;
    // Esc, Cancel and the close button: the printer and paper code of the opening come back.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_language();
    void restoreOpening();
    QString formatMeasure(double value) const;

    AppState& m_state;
    platform::PrinterCatalog& m_catalog;
    int m_openingCode = 0;
    QString m_openingPrinter;
    // What each box showed at opening and the twips it stands for: a box still showing that text gives
    // the value itself, not its two-decimal rounding, so an OK that changes nothing changes nothing.
    struct ShownMeasure {
        QString text;
        double twips = 0;
    };
    std::optional<ShownMeasure> m_shownWidth, m_shownHeight;
    bool m_loaded = false;
    bool m_applied = false;
    int m_picture = 1;
};
