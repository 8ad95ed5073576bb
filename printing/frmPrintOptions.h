#pragma once
// The print options: what a run prints (the mode), reverse order, pausing at bag or bundle boundaries
// and the purge pages. Built afresh for every call of getPrinterOptions; closing it is Cancel.
#include "printing/PrintRun.h"

#include <QDialog>
#include <functional>

struct AppState;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmPrintOptions : public QDialog {
    Q_OBJECT
public:
    // purge prints one purge page and ends the document (the purge button).
    frmPrintOptions(AppState& state, std::function<void()> purge, QWidget* parent = nullptr);

    // Shows the dialog modally; the values go in and come back through options. onShown runs once the
    // dialog is up (tests answer it from there).
    static void getPrinterOptions(AppState& state, printing::PrinterOptions& options, std::function<void()> purge,
                                  const std::function<void(frmPrintOptions&)>& onShown = {});

    bool ReverseOrder = false;
    bool PausePrint = false;
    bool PauseAfterMatch = false;
    bool PurgeAfterPause = false;
    bool PurgePrint = false;
    qint16 PauseSeconds = -1;
    qint16 PrintMode = 200;

    void Form_Load();
    void Form_Activate();
    void set_language();
    void UpdateOptionStates();
    // False when the key press is discarded.
    bool Text1_KeyPress(QChar key);
    void cmdContinue_Click();
    void cmdCancel_Click();
    void cmdPurge_Click();

    QRadioButton *optCont, *optTemplate, *optOverlay, *optVariable, *optFirstOverlay;
    QCheckBox *chkReverse, *chkPrintPause, *chkPurgePrint, *chkPurgeAfterPause;
    QPushButton *cmdPurge, *cmdContinue, *cmdCancel;
    QLabel *lblPurgeWarning, *Label1, *Label2, *Label3, *Label4;
    QGroupBox* Frame1;
    QComboBox* cmbColNames;
    QLineEdit *txtSearch, *Text1;
    QRadioButton *optAnyKey, *optSeconds, *optBefore, *optAfter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void message(const QString& text);

    AppState& m_state;
    std::function<void()> m_purge;
    bool m_closing = false;
};
