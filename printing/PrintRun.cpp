/*
 * Carries out a print job from the first dialog to the last EndDoc. startPrint turns the options
 * and the dialog's range into a PrintRunRequest, and setPrinterOptions works through it: it finds
 * the printer, places the recordset, then sends pages through doPrint, parting them with NewPage,
 * EndDoc or a pause. Cancel has no call of its own: it arrives while pump or a wait lets events
 * through and is read from the record printer's PrintCancelled. A VbError ends the run, and its
 * handlers restore the windows before reporting it.
 */
#include "printing/PrintRun.h"

#include "document/AppState.h"
#include "document/modDocument.h"
#include "foundation/Errors.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/Clock.h"
#include "printing/RecordPrinter.h"
#include "render/IPrinterTarget.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace printing {

namespace {
constexpr qint64 SettlingMs = 6000;
// The settling wait lets events through this often, so the monitor repaints and Cancel registers.
constexpr qint64 SettlingStepMs = 100;
} // namespace

QString runDocumentName(const QString& jobFile)
{
    QString job = QFileInfo(jobFile).fileName();
    // The four characters go whatever their case, so "Labels.MVL" gives "Labels". A file called
    // just ".mvl" is left empty and takes the default name below.
    if (job.endsWith(QLatin1String(".mvl"), Qt::CaseInsensitive)) job.chop(4);
    if (job.isEmpty()) job = QStringLiteral("Morvelant");
    return job;
}

QString pdfRunBase(const QString& folder, const QString& jobFile, const QDateTime& start)
{
    const QString stamp = runDocumentName(jobFile) + QLatin1Char('_') + start.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(folder);
    QString base = stamp;
    // The bare stamp counts as the first run, so numbering starts at 2. The pattern wants "_"
    // straight after the base, so files of "X-2" do not make "X" look taken.
    for (int n = 2; !dir.entryList({base + QStringLiteral("_*.pdf")}, QDir::Files).isEmpty(); ++n)
        base = stamp + QLatin1Char('-') + QString::number(n);
    return base;
}

int pdfRunDigits(int mostDocuments)
{
    // Up to 9999 documents give 4 digits and 12000 gives 5; zero or less is counted as 1. The cast
    // gives std::max two arguments of one type.
    return std::max(4, static_cast<int>(QString::number(std::max(1, mostDocuments)).size()));
}

PrintRun::PrintRun(AppState& state, RecordPrinter& printer, platform::Clock& clock, RunWindows windows)
    : m_state(state), m_printer(printer), m_clock(clock), m_windows(std::move(windows))
{
    // The lambda holds this object's address, so a copied PrintRun would go on printing through
    // the one it was copied from.
    doPrint = [this](qint16& mode) { m_printer.DoPrint(mode); };
}

IPrinterTarget& PrintRun::target()
{
    // Following comes before the pointer is read, because it can change which target the record
    // printer holds.
    if (m_windows.followCurrentPrinter) m_windows.followCurrentPrinter();
    IPrinterTarget* t = m_printer.target();
    if (!t) throw VbError(VbErr::PrinterError, QStringLiteral("No printer"));
    return *t;
}

void PrintRun::pageReset(IPrinterTarget& t)
{
    // Needed at the start and again after each EndDoc of a run, so that every new document opens
    // with the design's page. Paper, bin and orientation may throw and so end the run.
    const auto& ds = m_state.DocumentState;
    // A design never given a paper (code 0) leaves the printer's own.
    if (ds.PaperSize > 0) {
        t.setPaperSize(ds.PaperSize);
        // The design's envelope is the page as it lies in the design's orientation.
        if (ds.PaperSize == 256)
            t.setUserSize(std::round(ds.PaperWidth), std::round(ds.PaperHeight),
                          ds.Orientation > 0 ? ds.Orientation : t.Orientation());
    }
    if (ds.PaperBin > 0) t.setPaperBin(ds.PaperBin);
    if (ds.Orientation > 0) t.setOrientation(ds.Orientation);
    try {
        // Quality comes last and on its own: a printer that refuses it keeps its own quality, and
        // the run goes on.
        t.setPrintQuality(ds.PrintQuality);
    } catch (const VbError&) {
    }
}

void PrintRun::pump() { m_clock.processEvents(); }

void PrintRun::showPage(const QString& prefix)
{
    // Counted before it is shown, so the first page reads 1.
    ++m_pageCounter;
    if (m_windows.setPageText) m_windows.setPageText(prefix + QString::number(m_pageCounter));
}

void PrintRun::followRecord(const engine::Recordset& rs)
{
    // Past either end there is no record to name; the counter keeps the one it named last.
    if (rs.EOF() || rs.BOF()) return;
    if (m_state.designWindow) m_state.designWindow->showRunRecord();
}

void PrintRun::evaluatePause(PrintRunRequest& r)
{
    // The run asks this after moving on, so the match concerns the record about to print. Without
    // PauseAfterMatch the pause falls before each matching record. With it, a match only arms the
    // pause: for records A, M, M, B where M matches, both M's print and the pause falls before B.
    if (RecordMatches(m_state)) {
        if (r.PauseAfterMatch) {
            r.PausePending = true;
            r.PauseNow = false;
        } else {
            r.PauseNow = true;
            r.PausePending = false;
        }
    } else if (r.PausePending) {
        r.PauseNow = true;
        r.PausePending = false;
    }
}

bool PrintRun::pauseSequence(PrintRunRequest& r, IPrinterTarget& t, qint64 stamp)
{
    // evaluatePause leaves PauseNow alone when there is neither a match nor a pending pause, so a
    // flag not cleared here would stop the run again at every following record.
    r.PauseNow = false;
    t.EndDoc();
    if (m_windows.setTopMost) m_windows.setTopMost(true);
    // The page in hand may be one the monitor held back from the screen; the pause shows it.
    if (m_windows.showPageText) m_windows.showPageText();
    m_printer.PauseState = 1;
    m_printer.PrintWait(m_printer.PauseSeconds);
    // Lowered before Cancel is looked at, so both the cancelled and the continuing way out leave
    // the monitor's place as it was.
    if (m_windows.setTopMost) m_windows.setTopMost(false);
    // After a Cancel nothing more prints: an envelope printed now would land at the head of the next
    // bundle.
    if (m_printer.PrintCancelled) return true;
    // The printer settles for at least six seconds from the pause's start; the window stays live.
    for (qint64 left = SettlingMs - (m_clock.nowMs() - stamp); left > 0; left = SettlingMs - (m_clock.nowMs() - stamp)) {
        // The last step is cut to what is left: with 5950 ms already gone it waits 50 ms, not 100.
        m_clock.waitMs(std::min(left, SettlingStepMs));
        pump();
    }
    // Asked a second time because the settling loop lets events through too.
    if (m_printer.PrintCancelled) return true;
    // EndDoc closed the document, so font and page are set afresh for the next one, before a purge
    // page can use them.
    t.setFontName(QStringLiteral("arial"));
    pageReset(t);
    if (r.PurgeAfterPause) m_printer.DoPrintPurge();
    return false;
}

void PrintRun::restore(bool redraw)
{
    // Menus and the design window's state are not put back here; each caller does that itself.
    m_state.PrintInProgress = false;
    if (redraw && m_state.designWindow) m_state.designWindow->displayDocument();
    if (m_windows.closeMonitor) m_windows.closeMonitor();
}

void PrintRun::setPrinterOptions(PrintRunRequest& r)
{
    // Every run starts uncancelled, whichever command started it.
    m_printer.PrintCancelled = false;
    m_printer.PauseState = 0;
    m_pageCounter = 0;
    engine::Recordset* rs = m_state.RecordsetOpen ? m_state.MergeRecordset.get() : nullptr;
    // Without an open recordset every mode prints the template, once per copy; mode 202 does so
    // even when records are open.
    const bool templatePages = !rs || r.PrintMode == 202;
    IPrinterTarget* t = nullptr;
    IDesignWindow* design = m_state.designWindow;

    try {
        t = &target();
        if (!templatePages) {
            rs->MoveFirst();
            if (!r.ReverseOrder) {
                // Record numbers start at 1 and the cursor already stands on the first, so
                // FirstRecord 5 moves 4 on. A reverse run starts at LastRecord instead and walks
                // back.
                if (r.FirstRecord > 1) rs->Move(r.FirstRecord - 1);
            } else {
                rs->Move(r.LastRecord - 1);
            }
            followRecord(*rs);
        }
        if (design) design->setWindowState(1);
        // Variable pages draw their boxes without setting the unit themselves, so every record run
        // starts the printer in the design unit: a fresh printer counts in twips, and one used before
        // a unit change counts in the old unit. Set here rather than before the print dialog, so a
        // printer chosen there gets it too.
        if (r.PrintMode != 202) t->setScaleMode(m_state.UnitScaleMode);
        pageReset(*t);
    } catch (const VbError& e) {
        // This handler is apart from the later one because the target may still be null here and
        // no page has been printed, so there is no document to kill.
        restore(true);
        if (m_windows.setMenusEnabled) m_windows.setMenusEnabled(true);
        if (design) design->setWindowState(2);
        reportError(e.Number, e.Description);
        return;
    }

    bool normalEnd = true;
    try {
        m_printer.SortByTop();
        const bool docPerPage = Settings(m_state.registry).GetDocPerPage();
        const bool pausing = r.PausePrint && !m_state.DocumentState.PauseColumn.isEmpty();
        if (m_windows.beginDocuments) {
            // Records 3 to 7 count as 5 and are passed on as 6 when documents are split; otherwise
            // the run announces 1. An empty or reversed range still counts as one record.
            const int records = templatePages ? 1 : std::max(1, r.LastRecord - r.FirstRecord + 1);
            m_windows.beginDocuments(*t, (docPerPage || pausing) ? records + 1 : 1);
        }
        // Set before the first pump, since PrintingService refuses a second run by this flag and a
        // print command could arrive among the events let through.
        m_state.PrintInProgress = true;
        if (m_windows.showMonitor) m_windows.showMonitor();

        // Mode 205 is two modes in one job: a single page of 203, then 204 for the rest. The
        // change is made in the caller's request, and the local variable is there because doPrint
        // takes its mode by reference.
        if (r.PrintMode == 205) {
            qint16 overlay = 203;
            doPrint(overlay);
            t->NewPage();
            r.PrintMode = 204;
        }
        if (r.PurgePrint) m_printer.DoPrintPurge();

        const QString pagePrefix = m_state.res().frmprintMonitor_setPrinterOptions_page();
        for (qint32 copy = 1; copy <= r.Copies && normalEnd; ++copy) {
            if (templatePages) {
                if (m_printer.PrintCancelled) {
                    normalEnd = false;
                    break;
                }
                pump();
                showPage(QStringLiteral("Page: "));
                // The break comes before each copy but the first, so no empty page trails the last
                // one.
                if (copy > 1) t->NewPage();
                doPrint(r.PrintMode);
                continue;
            }
            // Counts down to -1 on the last page. Records 3 to 7 start at 4, and after the fifth
            // page it is -1, which both ends the loop and holds back the NewPage. A value of 0 or
            // more after a page means another is due.
            qint32 remaining = r.LastRecord - r.FirstRecord;
            if (r.PausePrint) m_pageCounter = 0;
            for (;;) {
                if (!r.ReverseOrder) {
                    if (rs->EOF()) {
                        // Stepping past the end leaves no current record, so the cursor is put
                        // back on the last one. A reverse run does the same at the beginning.
                        rs->MoveLast();
                        followRecord(*rs);
                        break;
                    }
                } else if (rs->BOF()) {
                    rs->MoveFirst();
                    followRecord(*rs);
                    break;
                }
                // The monitor shows the page now in hand; a range that ends here shows no page more.
                if (remaining < 0) break;
                --remaining;
                showPage(pagePrefix);
                pump();
                doPrint(r.PrintMode);
                // Checked before the cursor moves, so a cancelled run stays on the record in hand.
                if (m_printer.PrintCancelled) {
                    normalEnd = false;
                    break;
                }
                if (r.ReverseOrder)
                    rs->MovePrevious();
                else
                    rs->MoveNext();
                followRecord(*rs);
                if (pausing) {
                    // Taken before the pause, so the time spent in EndDoc and in waiting for the
                    // user counts towards the settling time.
                    const qint64 stamp = m_clock.nowMs();
                    evaluatePause(r);
                    // A pause has already closed the document, so the next page needs no NewPage.
                    if (r.PauseNow) {
                        if (pauseSequence(r, *t, stamp)) {
                            normalEnd = false;
                            break;
                        }
                    } else if (remaining >= 0) {
                        t->NewPage();
                    }
                } else if (docPerPage) {
                    t->EndDoc();
                    t->setFontName(QStringLiteral("arial"));
                    pageReset(*t);
                } else if (remaining >= 0) {
                    t->NewPage();
                }
            }
        }

        // A cancelled run passes false and skips the redraw, but still goes through EndDoc below;
        // KillDoc is kept for failures.
        restore(normalEnd);
        t->EndDoc();
        pump();
        pageReset(*t);
    } catch (const VbError& e) {
        // The document the failure interrupted is abandoned; documents completed before it stay.
        t->KillDoc();
        restore(true);
        if (m_windows.setMenusEnabled) m_windows.setMenusEnabled(true);
        if (design) design->setWindowState(2);
        reportError(e.Number, e.Description);
        return;
    }
    if (m_windows.setMenusEnabled) m_windows.setMenusEnabled(true);
    if (design) design->setWindowState(2);
}

QString PrintRun::errorText(AppState& state, int number, const QString& description)
{
    auto& res = state.res();
    switch (number) {
    case 32755:
        // An empty text tells report to show nothing.
        return {};
    case 482:
        return res.FRMPRINTMONITOR_STARTPRINT_ERRNUMBER482();
    case 28670:
        return res.FRMPRINTMONITOR_STARTPRINT_ERRNUMBER28670();
    case 380:
        return res.FRMPRINTMONITOR_STARTPRINT_ERRNUMBER380();
    default:
        return QStringLiteral("Error: ") + description + QStringLiteral("\r\nError Number:") + QString::number(number);
    }
}

void PrintRun::report(AppState& state, int number, const QString& description)
{
    QString text = errorText(state, number, description);
    if (text.isEmpty() || !state.dialogs) return;
    // The table's texts name no file or queue; the device's description does.
    if ((number == 482 || number == 28670) && !description.isEmpty()) text += QStringLiteral("\r\n") + description;
    state.dialogs->messageBox(text);
}

void PrintRun::startPrint(const RunDialogs& dialogs)
{
    m_printer.PauseSeconds = -1;
    m_printer.PrintCancelled = false;
    m_printer.PauseState = 0;
    Settings settings(m_state.registry);
    PrinterOptions options;
    options.PauseAfterMatch = settings.GetPauseAfter();
    engine::Recordset* rs = m_state.RecordsetOpen ? m_state.MergeRecordset.get() : nullptr;
    IDesignWindow* design = m_state.designWindow;
    // Tells the handler below whether the menus were switched off, so a failure in the dialogs
    // does not touch them.
    bool menusOff = false;
    try {
        const QString warning = m_printer.checkUnPrintable();
        if (!warning.trimmed().isEmpty() && m_state.dialogs
            && m_state.dialogs->messageBox(warning, platform::Msg::OKCancel) == platform::Msg::Cancel)
            return;

        options.PauseSeconds = -1;
        if (dialogs.getPrinterOptions) dialogs.getPrinterOptions(options);
        // 200 is also the default of PrinterOptions, so a run whose options were never filled in
        // stops here.
        if (options.PrintMode == 200) return;
        m_printer.PauseSeconds = options.PauseSeconds;

        m_printer.setStaticArray(options.PrintMode);
        // Pausing needs a column to watch; without one the request goes out as a plain run.
        const bool pausing = options.PausePrint && !m_state.DocumentState.PauseColumn.isEmpty();

        PrintDialogFields f;
        qint32 first = 1, last = 1, copies = 1;
        if (options.PrintMode == 202) {
            m_state.DocumentState.TemplateMode = true;
            if (design) design->displayDocument();
            f.range = PrintDialogFields::None;
            f.Copies = 1;
            f.AllowCopies = true;
            if (!dialogs.customShowPrinter || !dialogs.customShowPrinter(f)) return;
            if (f.Copies < 1) return;
            copies = f.Copies;
            // The range is not used for template pages, so zeros do no harm; copies alone set the
            // page count.
            first = last = 0;
        } else if (options.PrintMode == 203) {
            // One page only: first and last keep their starting value of 1.
            f.MinPage = f.MaxPage = f.FromPage = f.ToPage = 1;
            f.AllowPages = true;
            f.range = PrintDialogFields::Pages;
            if (!dialogs.customShowPrinter || !dialogs.customShowPrinter(f)) return;
            copies = f.Copies;
        } else {
            int count = 1;
            int current = 1;
            if (rs) {
                const int position = rs->AbsolutePosition();
                count = rs->RecordCount();
                // AbsolutePosition counts from 0, so position 4 is record 5. With no current
                // record the result may fall below 1, which the Selection case raises to 1.
                current = position + 1;
                if (count < 1) count = 1;
            }
            f.MinPage = f.FromPage = 1;
            f.MaxPage = f.ToPage = count;
            f.AllowAll = f.AllowPages = f.AllowSelection = true;
            f.range = PrintDialogFields::All;
            if (!dialogs.customShowPrinter || !dialogs.customShowPrinter(f)) return;
            if (f.range == PrintDialogFields::Pages) {
                first = f.FromPage;
                last = f.ToPage;
            } else if (f.range != PrintDialogFields::Selection) {
                first = 1;
                last = count;
            } else {
                first = last = rs ? std::max(1, current) : 1;
            }
            copies = f.Copies;
        }

        // Left until after the last early return, so no cancelled dialog has to switch the menus
        // back on.
        if (m_windows.setMenusEnabled) m_windows.setMenusEnabled(false);
        menusOff = true;
        PrintRunRequest request;
        request.PrintMode = options.PrintMode;
        request.ReverseOrder = options.ReverseOrder;
        request.PausePrint = pausing;
        request.Copies = copies;
        request.FirstRecord = first;
        request.LastRecord = last;
        request.PauseAfterMatch = options.PauseAfterMatch;
        request.PurgePrint = options.PurgePrint;
        request.PurgeAfterPause = options.PurgeAfterPause;
        // It reports its own VbErrors and switches the menus back on, so the handler below mainly
        // serves the steps before it.
        setPrinterOptions(request);
    } catch (const VbError& e) {
        m_state.PrintInProgress = false;
        if (menusOff && m_windows.setMenusEnabled) m_windows.setMenusEnabled(true);
        reportError(e.Number, e.Description);
    }
}

} // namespace printing
