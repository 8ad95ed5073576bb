#pragma once
// The print monitor: a small modeless window that shows the page count and the pause prompt while a run
// prints, with Cancel. Its record printing, wait, check and purge live in RecordPrinter, which it owns;
// the run (startPrint, setPrinterOptions) drives both.
//
// Key presses while it is active end a key wait; Escape is such a key too (it does not close the
// window), and closing the window by its frame is Cancel. During a wait the focus goes to txtFocus, so
// Space or Enter resumes printing and never presses Cancel.
#include "printing/RecordPrinter.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class PrinterTarget;
namespace platform {
class PrinterDevice;
}

class frmPrintMonitor : public QDialog, public printing::IMonitorView {
    Q_OBJECT
public:
    frmPrintMonitor(AppState& state, platform::Clock& clock, QWidget* parent = nullptr);
    ~frmPrintMonitor() override;

    void Form_Load();
    void set_language();
    void Form_KeyPress();
    void cmdCancel_Click();

    printing::RecordPrinter& printer() { return m_printer; }

    // The printer the monitor prints on: the one given here (tests give a recording printer), else the
    // program's current printer, followed when the current printer changes. Null when there is none.
    void setPrinterTarget(IPrinterTarget* target);
    IPrinterTarget* printerTarget();

    // The fields of the run, kept in the record printer.
    bool& PrintCancelled() { return m_printer.PrintCancelled; }
    qint16& PauseState() { return m_printer.PauseState; }
    qint32& PauseSeconds() { return m_printer.PauseSeconds; }

    QLabel* Label1 = nullptr;
    QLabel* lblPageNumber = nullptr;
    QLabel* lblWaitTime = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLineEdit* txtFocus = nullptr;

    // The page line. The label always holds the page in hand, but the screen gets it at most 25 times a
    // second: a paint for every page of a fast run piles up in the display, which then shows a page
    // long gone while Cancel is pressed. A page held back is painted once events next flow after that
    // 40 ms, or at once by showPageText.
    void setPageText(const QString& text);
    void showPageText();

    // IMonitorView
    void setWaitText(const QString& text) override;
    bool monitorVisible() const override { return isVisible(); }
    void takeFocus() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);

    AppState& m_state;
    printing::RecordPrinter m_printer;
    IPrinterTarget* m_givenTarget = nullptr;
    std::unique_ptr<PrinterTarget> m_currentTarget;
    platform::PrinterDevice* m_currentDevice = nullptr;
    quint64 m_generation = 0;
    QElapsedTimer m_pagePainted;
    QTimer m_pageHeldBack;
};
