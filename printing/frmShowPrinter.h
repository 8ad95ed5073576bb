#pragma once
// The print dialog: the printer (from the program's catalog) with its properties, the record range
// and, for the template, the number of copies. Hidden, never unloaded, between runs, so the range
// option chosen stays chosen. Cancel, or closing it, leaves the printer and the paper as they were.
#include "printing/MiddleElidedLabel.h"
#include "printing/PrintRun.h"

#include <QDialog>
#include <functional>

struct AppState;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace platform {
class PrinterCatalog;
class PrinterDevice;
}

class frmShowPrinter : public QDialog {
    Q_OBJECT
public:
    frmShowPrinter(AppState& state, platform::PrinterCatalog& catalog, QWidget* parent = nullptr);

    qint32 MinPage = 0, MaxPage = 0, FromPage = 0, ToPage = 0;
    bool AllowAll = false, AllowPages = false, AllowSelection = false, AllowCopies = false;
    QString PrinterDeviceName;
    qint32 Copies = 1;

    // Shows the dialog modally; accepted tells whether OK ended it. onShown runs once it is up.
    void customShowPrinter(bool& accepted, const std::function<void(frmShowPrinter&)>& onShown = {});
    // The run's fields in and out.
    bool showFor(printing::PrintDialogFields& fields, const std::function<void(frmShowPrinter&)>& onShown = {});

    void Form_Activate();
    void set_language();
    void cmbPrinters_Click();
    void optPages_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdProperties_Click();

    QComboBox* cmbPrinters;
    QPushButton *cmdProperties, *cmdOK, *cmdCancel;
    QLabel *Label1, *Label2, *Label3, *lblType, *lblFrom, *lblTo, *lblCopies;
    MiddleElidedLabel* lblWhere;
    QGroupBox *Frame1, *Frame2, *frmCopies;
    QRadioButton *optAll, *optPages, *optSelection;
    QLineEdit *txtFrom, *txtTo, *txtCopies;

    // Properties: the printer's page settings dialog; tests put a scripted one in its place. True on OK.
    std::function<bool(QWidget* parent)> propertiesDialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void message(const QString& text);
    void restoreOnCancel();
    void applyDocumentPaper(platform::PrinterDevice& device, bool withQuality);
    void showPrinterDetails();

    AppState& m_state;
    platform::PrinterCatalog& m_catalog;
    bool m_accepted = false;
    QString m_printerAtOpening;
    struct Paper {
        qint32 size = 0, bin = 0, orientation = 0, quality = 0;
        double width = 0, height = 0;
    } m_paperAtOpening;
};
