#pragma once
// The US permit imprint's dialog: the imprint's texts and font with a live preview. It edits a copy;
// only OK writes the permit and its font back, so Cancel (or closing the window) changes nothing.
#include "document/DesignModel.h"
#include "foundation/WindowInterfaces.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
struct AppState;

class frmPermit : public QDialog {
    Q_OBJECT
public:
    frmPermit(AppState& state, const FontAttributes& font, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QRadioButton *optFirstClass = nullptr, *optPriority = nullptr, *optStandard = nullptr, *optNone = nullptr;
    QCheckBox *chkFCPriority = nullptr, *chkPaid = nullptr, *chkMailFromZip = nullptr;
    QPlainTextEdit *txtTop = nullptr, *txtBottom = nullptr;
    QLineEdit *txtPaid = nullptr, *txtMailFromZip = nullptr, *txtCityState = nullptr, *txtPermitNumber = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QLabel *lblPaid = nullptr, *lblMailFromZip = nullptr, *lblPreview = nullptr;
    QPushButton *cmdFont = nullptr, *cmdOK = nullptr, *cmdCancel = nullptr;

    // The dialog's working copy and the font it would give the permit.
    const ::PermitRecord& working() const { return m_work; }
    const FontAttributes& chosenFont() const { return m_font; }

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdFont_Click();
    void chkFCPriority_Click();
    void chkPaid_Click();
    void chkMailFromZip_Click();

private:
    void Form_Load();
    void SetCaptions();
    void RefreshPreview();
    void setMailType(const QString& type);

    AppState& m_state;
    ::PermitRecord m_work;
    FontAttributes m_font;
};

// The preview's text for a working copy: the imprint's pieces, each but the last followed by CR LF.
QString PermitPreviewText(const ::PermitRecord& work);

// A multi-line box's text with CR LF line breaks, as the permit record holds them.
QString PermitBoxText(const QPlainTextEdit& box);

// Shows the dialog modally on the design window's permit; OK stores the texts and the font and redraws
// the permit. True when OK was chosen.
bool ShowPermitDialog(AppState& state, QWidget* parent = nullptr);
