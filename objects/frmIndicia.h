#pragma once
// The Canadian indicia's dialog: mailing type, language and customer number with a live preview. It
// works on its own copy of the indicia; only OK writes it back and stores the language setting, so
// Cancel (or closing the window) changes nothing.
#include "document/DesignModel.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct AppState;

namespace indicia {
class IndiciaForms;
}

class frmIndicia : public QDialog {
    Q_OBJECT
public:
    frmIndicia(AppState& state, indicia::IndiciaForms& forms, QWidget* parent = nullptr);

    QComboBox* cmbMailingType = nullptr;
    QLineEdit* txtCPCNumber = nullptr;
    QRadioButton *optEnglish = nullptr, *optFrench = nullptr;
    QLabel* picPreview = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;

    const ::IndiciaRecord& working() const { return m_work; }
    // Where the last preview put the customer number's top-left, in the preview's pixels.
    QPointF previewNumberPosition() const { return m_numberAt; }
    const QImage& previewImage() const { return m_preview; }

    void cmdOK_Click();
    void cmdCancel_Click() { reject(); }
    void optEnglish_Click();
    void optFrench_Click();
    void ShowPreview();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void SetCaptions();
    void FillMailingTypes();
    // A missing file's message, once in the program run for its key (shared with the canvas).
    void report(const QString& key, const QString& message);

    AppState& m_state;
    indicia::IndiciaForms& m_forms;
    ::IndiciaRecord m_work;
    QImage m_preview;
    QPointF m_numberAt;
};

// An old job's numeric mailing-type code replaced by its name ("0" Addressed Admail, "1" Publication
// Mail, "2" Dimensional Addressed Admail, "3" Lettermail); any other text comes back as it was.
QString IndiciaNameOfCode(const QString& mailType);

// Shows the dialog modally on the design's indicia; OK stores it and the language setting and redraws
// the indicia. True when OK was chosen.
bool ShowIndiciaDialog(AppState& state, QWidget* parent = nullptr);
