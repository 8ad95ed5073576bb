#pragma once
// The print run: the engine that puts one page per record of a range on the current printer (copies,
// reverse order, pauses at bag or bundle boundaries, purge pages, one document per record), and the
// Print command around it (the print-area check, the options, the print dialog, the range).
//
// Everything runs on the UI thread inside the command's handler; the loops let events through once per
// page and once per second of a pause, which is how Cancel and the key that ends a pause arrive. The
// engine knows the windows around it only through RunWindows and the dialogs only through RunDialogs,
// so tests drive it with a recording printer, a fake clock and scripted answers.
#include "foundation/WindowInterfaces.h"

#include <QDateTime>
#include <QString>
#include <functional>

struct AppState;
class IPrinterTarget;
class VbError;
namespace platform {
class Clock;
}
namespace engine {
class Recordset;
}

namespace printing {

class RecordPrinter;

// What the run changes around itself.
struct RunWindows {
    std::function<void(bool)> setMenusEnabled;        // the six menus of the main window
    std::function<void()> showMonitor;                // modeless
    std::function<void()> closeMonitor;
    std::function<void(const QString&)> setPageText;  // lblPageNumber; its paints may be held back
    std::function<void()> showPageText;               // lblPageNumber painted now, whatever was held back
    std::function<void(bool)> setTopMost;
    // The PDF printer's file names of this run: the base and the most documents it may write.
    std::function<void(IPrinterTarget&, int)> beginDocuments;
    // Points the record printer at the printer current now, raising 482 when that printer is no longer
    // installed. The run asks it as it starts, after the print dialog, so the printer chosen there is
    // the one that prints.
    std::function<void()> followCurrentPrinter;
};

// The print options' values, in and out, in the dialog's order.
struct PrinterOptions {
    bool ReverseOrder = false;
    bool PausePrint = false;
    qint32 PauseSeconds = -1;
    bool PauseAfterMatch = false;
    bool PurgePrint = false;
    bool PurgeAfterPause = false;
    qint16 PrintMode = 200;
};

// The print dialog's public fields and the range option chosen.
struct PrintDialogFields {
    qint32 MinPage = 0, MaxPage = 0, FromPage = 0, ToPage = 0;
    bool AllowAll = false, AllowPages = false, AllowSelection = false, AllowCopies = false;
    qint32 Copies = 1;
    enum Range { None, All, Pages, Selection } range = None;
};

struct RunDialogs {
    std::function<void(PrinterOptions&)> getPrinterOptions;
    // False when the dialog was cancelled.
    std::function<bool(PrintDialogFields&)> customShowPrinter;
};

// The PDF printer's file names for one run: "<job>_<yyyyMMdd-HHmmss>" ("Morvelant" for a design never
// saved), with "-2", "-3" appended when files of that base are already in the folder; the number of a
// document padded to the width of the most documents the run may write, at least 4 digits.
QString pdfRunBase(const QString& folder, const QString& jobFile, const QDateTime& start);
// The name of a run's documents, as a queue lists them: the job's file name without ".mvl",
// "Morvelant" for a design never saved.
QString runDocumentName(const QString& jobFile);
int pdfRunDigits(int mostDocuments);

class PrintRun {
public:
    PrintRun(AppState& state, RecordPrinter& printer, platform::Clock& clock, RunWindows windows);

    // One page of the current record; the record printer's DoPrint unless a test puts another.
    std::function<void(qint16&)> doPrint;

    // The engine: one whole print job with these values. Every failure is reported by the run's error
    // table, the document in progress abandoned and the windows restored.
    void setPrinterOptions(PrintRunRequest& request);
    // The Print command.
    void startPrint(const RunDialogs& dialogs);

    // The message for a run's failure ("" for none), in the current language.
    static QString errorText(AppState& state, int number, const QString& description);
    // Shows that message; 482 and 28670 also give the device's own description (naming the file or
    // queue).
    static void report(AppState& state, int number, const QString& description);
    void reportError(int number, const QString& description) { report(m_state, number, description); }

    int pageCounter() const { return m_pageCounter; }

private:
    IPrinterTarget& target();
    void pageReset(IPrinterTarget& target);
    void showPage(const QString& prefix);
    void pump();
    // True when the run ends here (Cancel during the pause).
    bool pauseSequence(PrintRunRequest& request, IPrinterTarget& target, qint64 stamp);
    void evaluatePause(PrintRunRequest& request);
    // The design window's counter follows each step of the run through the records.
    void followRecord(const engine::Recordset& records);
    void restore(bool redraw);

    AppState& m_state;
    RecordPrinter& m_printer;
    platform::Clock& m_clock;
    RunWindows m_windows;
    int m_pageCounter = 0;
};

} // namespace printing
