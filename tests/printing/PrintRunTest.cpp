// The print run's engine and the Print command over a recording printer, a fake clock and a scripted
// event pump: which pages land in which documents, pauses, cancels and failures.
#include "PrintingTestSupport.h"
#include "foundation/Errors.h"
#include "foundation/modMorvelantSettings.h"
#include "printing/PrintRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using printtest::PrintWorld;

namespace {

using Docs = std::vector<QStringList>;

// Joins the fake printing world to a real PrintRun and replaces only the drawing of a page. The
// stub prints one word per page that tells what was printed, the recording target stores it, and
// documents() turns the recording back into pages per document. A test can so state the engine's
// decisions as a short list such as [A B C][D E][F].
struct RunWorld : PrintWorld {
    QStringList labels;
    QStringList menus;
    QStringList modes; // the mode DoPrint got, per page
    bool failAtPage2 = false;
    int pagesPrinted = 0;
    // The callbacks capture this, so a RunWorld must stay where it was built: a copy or a moved
    // object would still write to the lists of the first one.
    printing::RunWindows windows()
    {
        printing::RunWindows w;
        w.setMenusEnabled = [this](bool on) { menus << (on ? "on" : "off"); };
        w.setPageText = [this](const QString& t) { labels << t; };
        return w;
    }
    // The state, printer and clock come from the base class and are already built when this
    // initializer runs. The run refers to the same objects that the tests change later.
    printing::PrintRun run{state, printer, clock, windows()};
    RunWorld()
    {
        // The records hold a capital X while the pause text is a small x, so the pause cases also
        // depend on the match ignoring case.
        state.DocumentState.PauseColumn = "BAG";
        state.DocumentState.PauseText = "x";
        Settings(state.registry).SaveDocPerPage(false);
        run.doPrint = [this](qint16& mode) {
            // The counter only moves when failures are asked for, because && stops at a false
            // flag. The second call throws before it prints, so page one is already in the open
            // document and page two leaves no trace.
            if (failAtPage2 && ++pagesPrinted == 2) throw VbError(482, "Printer error: test refused a new page");
            modes << QString::number(mode);
            // For a normal record page the word is the NAME of the record that is current at that
            // moment. A wrong record position in the engine therefore shows up directly as a wrong
            // letter.
            QString what;
            if (mode == 203) what = "overlay";
            else if (!state.RecordsetOpen || mode == 202) what = "template";
            else what = state.MergeRecordset->Value("NAME").toString();
            printer.target()->Print(what);
        };
    }
    // The BAG column reads empty, X, X, empty, X, empty. That gives two matches in a row, a single
    // match, and records without a match at both ends, which is enough to tell pausing before a
    // match from pausing after it.
    void openRecords()
    {
        state.MergeRecordset = doctest::makeRecordset(
            {"NAME", "BAG"}, {{"A", ""}, {"B", "X"}, {"C", "X"}, {"D", ""}, {"E", "X"}, {"F", ""}});
        state.RecordsetOpen = true;
    }
    // Every ended document as its pages: the texts printed on them, "purge" for a page of bars.
    Docs documents() const
    {
        // The key is document number, then page number, so walking the map gives the pages in
        // print order whatever order the items were recorded in.
        std::map<std::pair<int, int>, QString> pages;
        for (const auto& item : target.items()) {
            // Indexing creates the page even for an item that is neither text nor box, so such a
            // page appears as an empty word. Later items overwrite earlier ones, so the last text
            // or box on a page names it.
            auto& page = pages[{item.document, item.page}];
            if (item.kind == RecordingTarget::Item::Text) page = item.text;
            else if (item.kind == RecordingTarget::Item::FilledBox) page = "purge";
        }
        // Document numbers start at 1 and the list at 0, hence the shift by one below. Pages
        // numbered beyond the ended documents are dropped.
        Docs out(target.endedDocuments().size());
        for (const auto& [key, text] : pages)
            if (key.first >= 1 && key.first <= int(out.size())) out[key.first - 1] << text;
        return out;
    }
};

// Gives one bracket per document with its pages separated by spaces: {{A, B}, {C}} becomes "[A
// B][C]". As a std::string it also reads well in a failure message.
std::string show(const Docs& docs)
{
    std::string s;
    for (const auto& d : docs) s += "[" + d.join(' ').toStdString() + "]";
    return s;
}

// The defaults describe a plain run over all six records, so a table row names only what differs.
// Designated initializers must keep the order of these fields. An empty finalRecord or labels
// skips that check, while expected is compared for every case.
struct RunCase {
    const char* name;
    bool records = true;
    qint16 mode = 201;
    int first = 1, last = 6;
    bool reverse = false;
    bool pause = false;
    bool pauseAfter = false;
    bool purge = false;
    bool purgeAfterPause = false;
    bool docPerPage = false;
    int copies = 1;
    int cancelAtPump = 0; // Cancel pressed inside that event pump
    const char* expected = "";
    const char* finalRecord = "";
    const char* labels = ""; // the monitor's page labels in order, when given
};

class EngineRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(EngineRuns, PrintsTheExpectedDocuments)
{
    const RunCase& c = GetParam();
    RunWorld w;
    if (c.records) w.openRecords();
    Settings(w.state.registry).SaveDocPerPage(c.docPerPage);
    w.printer.PauseSeconds = 1;
    // Pump numbers start at 1, so the default cancelAtPump of 0 never matches and the run goes to
    // its end. The click arrives from inside the pump, as it would from a user while pages are
    // printing.
    w.clock.onPump = [&](int pump) {
        if (pump == c.cancelAtPump) w.printer.cmdCancel_Click();
    };
    PrintRunRequest r;
    r.PrintMode = c.mode;
    r.ReverseOrder = c.reverse;
    r.PausePrint = c.pause;
    r.PauseAfterMatch = c.pauseAfter;
    r.PurgePrint = c.purge;
    r.PurgeAfterPause = c.purgeAfterPause;
    r.Copies = c.copies;
    r.FirstRecord = c.first;
    r.LastRecord = c.last;
    // This call runs the whole job before it returns, pauses included, since the fake clock lets
    // the one-second pauses pass. The checks below therefore see the final state.
    w.run.setPrinterOptions(r);

    EXPECT_EQ(show(w.documents()), c.expected);
    EXPECT_FALSE(w.state.PrintInProgress);
    EXPECT_FALSE(w.target.documentOpen());
    // The engine only switches the menus back on. Switching them off belongs to startPrint, which
    // is not used here.
    EXPECT_EQ(w.menus, QStringList{"on"});
    EXPECT_TRUE(w.dialogs.messages.empty());
    // The record left current is one step past the range when there is one: 2 to 3 with pauses
    // ends on D, and 5 down to 3 ends on B. The full forward run stays on F, the last record.
    if (*c.finalRecord) EXPECT_EQ(w.state.MergeRecordset->Value("NAME").toString(), c.finalRecord);
    if (*c.labels) EXPECT_EQ(w.labels.join(' ').toStdString(), c.labels);
}

// Pausing after breaks where a match is followed by a record without one, so after C and after E.
// Pausing before breaks in front of each match, so before B, C and E, but no empty document
// appears when the first record of the range matches, as with 2 to 3. Labels count printed pages,
// not records, and have a space after the colon only without a recordset. In mode 205 the overlay
// comes ahead of the purge page, and purging after a pause leaves the first document without one.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineRuns,
    ::testing::Values(
        RunCase{.name = "NoRecordsetThreeCopies", .records = false, .copies = 3,
                .expected = "[template template template]", .labels = "Page: 1 Page: 2 Page: 3"},
        RunCase{.name = "TemplateMode", .mode = 202, .expected = "[template]"},
        RunCase{.name = "Plain", .expected = "[A B C D E F]", .finalRecord = "F",
                .labels = "Page:1 Page:2 Page:3 Page:4 Page:5 Page:6"},
        RunCase{.name = "DocPerPage", .docPerPage = true, .expected = "[A][B][C][D][E][F]"},
        RunCase{.name = "PauseAfter", .pause = true, .pauseAfter = true, .expected = "[A B C][D E][F]"},
        RunCase{.name = "PauseBefore", .pause = true, .expected = "[A][B][C D][E F]"},
        RunCase{.name = "PauseBeforeOverTwoToThree", .first = 2, .last = 3, .pause = true, .expected = "[B][C]",
                .finalRecord = "D", .labels = "Page:1 Page:2"},
        RunCase{.name = "ReverseThreeToFive", .first = 3, .last = 5, .reverse = true, .expected = "[E D C]",
                .finalRecord = "B", .labels = "Page:1 Page:2 Page:3"},
        RunCase{.name = "FirstPageOverlay", .mode = 205, .first = 1, .last = 3, .expected = "[overlay A B C]"},
        RunCase{.name = "FirstPageOverlayWithPurge", .mode = 205, .first = 1, .last = 2, .purge = true,
                .expected = "[overlay purge A B]"},
        RunCase{.name = "PurgeBefore", .first = 1, .last = 2, .purge = true, .expected = "[purge A B]"},
        RunCase{.name = "PurgeAfterPause", .pause = true, .pauseAfter = true, .purgeAfterPause = true,
                .expected = "[A B C][purge D E][purge F]"},
        RunCase{.name = "CancelAtTheThirdPage", .cancelAtPump = 3, .expected = "[A B C]", .labels = "Page:1 Page:2 Page:3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A driver that falls back to its own paper when a document ends: every document of the run, each
// record's own or each bundle's, starts again on the design's envelope.
TEST(EngineRun, EveryDocumentStartsOnTheDesignsPaper)
{
    // The two rounds split the run in different ways, by pauses and by one document per record,
    // because both have to set the paper again.
    for (const bool pausing : {false, true}) {
        RunWorld w;
        w.openRecords();
        w.state.DocumentState.PaperSize = 20;
        w.state.DocumentState.Orientation = 2;
        w.state.DocumentState.PaperBin = 4;
        Settings(w.state.registry).SaveDocPerPage(!pausing);
        w.printer.PauseSeconds = 1;
        QStringList settings;
        // The stub is copied and wrapped, so pages are still recorded as before. The wrapper notes
        // the paper the page starts on, then puts the printer on other values to play the driver
        // that falls back.
        const auto print = w.run.doPrint;
        w.run.doPrint = [&](qint16& mode) {
            settings << QStringLiteral("%1/%2/%3").arg(w.target.PaperSize()).arg(w.target.Orientation()).arg(
                            w.target.PaperBin());
            print(mode);
            w.target.setPaperSize(1);
            w.target.setOrientation(1);
            w.target.setPaperBin(7);
        };
        PrintRunRequest r;
        r.FirstRecord = 1;
        r.LastRecord = 6;
        r.PausePrint = pausing;
        r.PauseAfterMatch = true;
        w.run.setPrinterOptions(r);
        EXPECT_EQ(show(w.documents()), pausing ? "[A B C][D E][F]" : "[A][B][C][D][E][F]");
        // The first page of every document.
        QStringList firsts;
        // Runs through the settings list, which has one entry per printed page. With documents of
        // 3, 2 and 1 pages the first pages are entries 0, 3 and 5. Only these are compared,
        // because the wrapper changes the paper after every page and not just at the end of a
        // document.
        int page = 0;
        for (const QStringList& doc : w.documents()) {
            firsts << settings.value(page);
            page += int(doc.size());
        }
        EXPECT_EQ(firsts, QStringList(pausing ? 3 : 6, "20/2/4")) << pausing;
        // The run leaves the printer on the design's paper.
        EXPECT_EQ(w.target.PaperSize(), 20) << pausing;
    }
}

// A user size is the envelope as it lies: every document is set up again on a printer that the run
// already turned, and each must still get the envelope lying the design's way.
TEST(EngineRun, AUserSizeKeepsItsSidesOnAPrinterAlreadyTurned)
{
    RunWorld w;
    w.openRecords();
    w.state.DocumentState.PaperSize = 256;
    // Sizes are in twips, 1440 to the inch: 9.5 x 1440 = 13680 and 4.125 x 1440 = 5940.
    w.state.DocumentState.PaperWidth = 13680; // 9.5 in
    w.state.DocumentState.PaperHeight = 5940; // 4.125 in
    w.state.DocumentState.Orientation = 2;
    Settings(w.state.registry).SaveDocPerPage(true);
    QStringList sides;
    const auto print = w.run.doPrint;
    w.run.doPrint = [&](qint16& mode) {
        // Read before each page is printed. If the sides were swapped again for a printer that is
        // already turned, a later entry would read 5940x13680.
        sides << QStringLiteral("%1x%2").arg(w.target.Width()).arg(w.target.Height());
        print(mode);
    };
    PrintRunRequest r;
    r.FirstRecord = 1;
    r.LastRecord = 3;
    w.run.setPrinterOptions(r);
    EXPECT_EQ(sides.join(u' ').toStdString(), "13680x5940 13680x5940 13680x5940");
}

TEST(EngineRun, CancelInTheSecondPausePrintsNothingMore)
{
    RunWorld w;
    w.openRecords();
    w.printer.PauseSeconds = -1; // a key ends the pause
    int pauses = 0;
    w.clock.onPump = [&](int) {
        // Pumps also happen outside pauses, so they are filtered by the pause state. Either answer
        // ends its pause at once, so the counter equals the number of pauses. The first, before B,
        // is ended by a key and B prints. The second, before C, is cancelled, so C must not
        // appear.
        if (w.printer.PauseState != 1) return;
        if (++pauses == 1) w.printer.Form_KeyPress();
        else w.printer.cmdCancel_Click();
    };
    PrintRunRequest r;
    r.PausePrint = true;
    r.FirstRecord = 1;
    r.LastRecord = 6;
    w.run.setPrinterOptions(r);
    EXPECT_EQ(show(w.documents()), "[A][B]");
    EXPECT_FALSE(w.state.PrintInProgress);
}

TEST(EngineRun, SecondsPauseCountsAndSettlesWithEventsFlowing)
{
    RunWorld w;
    w.openRecords();
    w.printer.PauseSeconds = 5;
    qint64 pauseStart = -1;
    int pumpsInSettling = 0;
    w.clock.onPump = [&](int) {
        // Remembers the fake time of the first pump inside the pause, and the -1 keeps later pumps
        // from moving it.
        if (w.printer.PauseState == 1 && pauseStart < 0) pauseStart = w.clock.now;
        // The last text is empty once the count has been cleared from the label. Pumps seen after
        // that show that the program still handles events before printing goes on.
        if (pauseStart >= 0 && w.view.texts.endsWith("") && w.clock.now < pauseStart + 5000) ++pumpsInSettling;
    };
    PrintRunRequest r;
    r.PausePrint = true;
    r.PauseAfterMatch = true;
    r.FirstRecord = 1;
    // The range ends at D so that there is a single pause, and the first five texts shown can only
    // be its counts.
    r.LastRecord = 4; // A B C, pause, D
    const qint64 before = w.clock.now;
    w.run.setPrinterOptions(r);
    EXPECT_EQ(show(w.documents()), "[A B C][D]");
    const QStringList counts = w.view.texts.mid(0, 5);
    EXPECT_EQ(counts, (QStringList{"1 seconds", "2 seconds", "3 seconds", "4 seconds", "5 seconds"}));
    // The run must take more fake time than the five counted seconds, so printing does not resume
    // the moment the count is done.
    EXPECT_GE(w.clock.now - before, 6000);
    EXPECT_GT(pumpsInSettling, 0);
}

TEST(EngineRun, CurrentRecordAfterACancelledRunPrints)
{
    RunWorld w;
    w.openRecords();
    w.clock.onPump = [&](int pump) {
        if (pump == 1) w.printer.cmdCancel_Click();
    };
    PrintRunRequest r;
    r.FirstRecord = 1;
    r.LastRecord = 6;
    w.run.setPrinterOptions(r);
    // Without the hook nothing presses Cancel in the second run. It prints only if the cancel left
    // over from the first run is cleared when a new one starts.
    w.clock.onPump = nullptr;
    // Drops the pages of the cancelled run, so that documents() shows the second run alone.
    w.target.clearRecording();
    PrintRunRequest one;
    one.PrintMode = 202;
    w.run.setPrinterOptions(one);
    EXPECT_EQ(show(w.documents()), "[template]");
}

// Record A has already been printed when the second page throws, yet its document is killed and
// not ended, so no partial document counts as finished. The message joins a fixed opening with the
// text of the error, and the menus still come back on.
TEST(EngineRun, DeviceFailureAbandonsTheDocumentAndReports)
{
    RunWorld w;
    w.openRecords();
    w.failAtPage2 = true;
    PrintRunRequest r;
    r.FirstRecord = 1;
    r.LastRecord = 6;
    w.run.setPrinterOptions(r);
    EXPECT_TRUE(w.target.endedDocuments().empty());
    EXPECT_EQ(w.target.killedDocuments(), 1);
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_TRUE(w.dialogs.messages[0].text.startsWith("Printer Error. Please check your printer connection."));
    EXPECT_TRUE(w.dialogs.messages[0].text.contains("test refused"));
    EXPECT_FALSE(w.state.PrintInProgress);
    EXPECT_EQ(w.menus, QStringList{"on"});
}

TEST(EngineRun, BarcodeFaceThatIsNotLoadedIsReportedAndEndsTheRun)
{
    RunWorld w;
    w.openRecords();
    // The stub is replaced by the record printer's own drawing, since only that looks up the
    // barcode font.
    w.run.doPrint = [&w](qint16& mode) { w.printer.DoPrint(mode); };
    w.place(ControlKind::pBarcode, 0, 1, 2, 3, 0.3);
    w.state.Barcodes[0].TEXT = "<<NAME>>";
    w.state.Barcodes[0].FONTNAME = "NoSuchBarcodeFace";
    // The design and the barcode name the same missing face. The run must stop before any text
    // reaches the page, because an envelope printed without its bars would be wasted.
    w.design.barcodeFonts[0] = {"NoSuchBarcodeFace", 12};
    PrintRunRequest r;
    r.FirstRecord = 1;
    r.LastRecord = 6;
    w.run.setPrinterOptions(r);
    EXPECT_TRUE(w.target.endedDocuments().empty());
    EXPECT_TRUE(w.target.itemsOf(RecordingTarget::Item::Text).empty());
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.dialogs.messages[0].text, "Error: Unable to locate installed Barcode fonts: NoSuchBarcodeFace\r\nError Number:53");
    EXPECT_FALSE(w.state.PrintInProgress);
}

// The function needs no run, only a state. Codes 380 and 28670 have fixed texts that ignore the
// description passed in, 32755 gives an empty text, and 3021 shows the general form with
// description and number.
TEST(EngineRun, ErrorTable)
{
    AppState state;
    EXPECT_EQ(printing::PrintRun::errorText(state, 32755, "x"), "");
    EXPECT_EQ(printing::PrintRun::errorText(state, 380, "x"), "Page settings specified are not supported by this printer");
    EXPECT_EQ(printing::PrintRun::errorText(state, 28670, "x"), "Error getting information to setup printer");
    EXPECT_EQ(printing::PrintRun::errorText(state, 3021, "No current record."),
              "Error: No current record.\r\nError Number:3021");
}

// ---- The Print command ------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    qint16 mode;
    printing::PrintDialogFields::Range range;
    int from, to;
    const char* expected;
};

class StartPrintRanges : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartPrintRanges, DialogChoicesGiveTheEngineItsRange)
{
    const StartCase& c = GetParam();
    RunWorld w;
    w.openRecords();
    // The move is relative to the first record, two steps from A. It matters for the Selection
    // case, which must print the current record and nothing else.
    w.state.MergeRecordset->Move(2); // C is current
    printing::RunDialogs d;
    d.getPrinterOptions = [&](printing::PrinterOptions& o) { o.PrintMode = c.mode; };
    d.customShowPrinter = [&](printing::PrintDialogFields& f) {
        // The field is already filled when the dialog opens, with the number of records as the
        // highest page a user may choose.
        EXPECT_EQ(f.MaxPage, 6);
        f.range = c.range;
        f.FromPage = c.from;
        f.ToPage = c.to;
        return true;
    };
    w.run.startPrint(d);
    EXPECT_EQ(show(w.documents()), c.expected);
    // startPrint switches the menus off and the end of the run switches them on, each exactly
    // once.
    EXPECT_EQ(w.menus, (QStringList{"off", "on"}));
}

// Page numbers count records from 1 and include both ends, so 2 to 4 prints B, C and D.
INSTANTIATE_TEST_SUITE_P(
    Table, StartPrintRanges,
    ::testing::Values(StartCase{"All", 201, printing::PrintDialogFields::All, 0, 0, "[A B C D E F]"},
                      StartCase{"Pages", 201, printing::PrintDialogFields::Pages, 2, 4, "[B C D]"},
                      StartCase{"Selection", 201, printing::PrintDialogFields::Selection, 0, 0, "[C]"}),
    [](const auto& info) { return std::string(info.param.name); });

// However the run ends, the six menus are off while pages print and on again afterwards, and the
// run is over.
TEST(StartPrint, MenusAreOffWhilePrintingAndBackAfterEveryEnd)
{
    enum End { Normal, Cancelled, Failed };
    for (End end : {Normal, Cancelled, Failed}) {
        RunWorld w;
        w.openRecords();
        w.failAtPage2 = end == Failed;
        QStringList menusWhilePrinting;
        const auto print = w.run.doPrint;
        w.run.doPrint = [&](qint16& mode) {
            // Notes the latest menu state before the page is printed, so the page that fails is
            // covered too. value() gives an empty string if no state was recorded yet, which makes
            // the comparison with "off" fail instead of reading outside the list.
            menusWhilePrinting << w.menus.value(w.menus.size() - 1);
            print(mode);
            // Pressed after the first page is done, so the run ends by cancel with at least one
            // page printed.
            if (end == Cancelled) w.printer.cmdCancel_Click();
        };
        printing::RunDialogs d;
        d.getPrinterOptions = [](printing::PrinterOptions& o) { o.PrintMode = 201; };
        d.customShowPrinter = [](printing::PrintDialogFields&) { return true; };
        w.run.startPrint(d);
        // Without this check a run that printed no page would satisfy the comparison of counts
        // below with 0 equal to 0.
        EXPECT_FALSE(menusWhilePrinting.isEmpty()) << end;
        EXPECT_EQ(menusWhilePrinting.count("off"), menusWhilePrinting.size()) << end;
        EXPECT_EQ(w.menus, (QStringList{"off", "on"})) << end;
        EXPECT_FALSE(w.state.PrintInProgress) << end;
        EXPECT_EQ(w.dialogs.messages.size(), end == Failed ? 1u : 0u) << end;
    }
}

TEST(StartPrint, CancelledOptionsOrDialogPrintNothing)
{
    RunWorld w;
    w.openRecords();
    printing::RunDialogs d;
    // Mode 200 stands for options that were cancelled. startPrint must return before it opens the
    // printer dialog.
    d.getPrinterOptions = [](printing::PrinterOptions& o) { o.PrintMode = 200; };
    bool dialogShown = false;
    // The comma expression records that the dialog was opened and then returns false, as if the
    // user had cancelled it.
    d.customShowPrinter = [&](printing::PrintDialogFields&) { return dialogShown = true, false; };
    w.run.startPrint(d);
    EXPECT_FALSE(dialogShown);
    d.getPrinterOptions = [](printing::PrinterOptions& o) { o.PrintMode = 201; };
    w.run.startPrint(d);
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(w.target.items().empty());
    // Both attempts end before the menus are touched, so nothing has to be switched back on.
    EXPECT_TRUE(w.menus.isEmpty());
}

TEST(StartPrint, PrintAreaWarningCancelledStopsBeforeTheOptions)
{
    RunWorld w;
    w.openRecords();
    // The arguments are left, top, width and height. The area ends at 4 across and 1 down, while
    // the text box starts at 6 and 3, so it lies wholly outside and brings up the warning.
    w.place(ControlKind::picCluster, 0, 0, 0, 4, 1);
    w.place(ControlKind::rtBox, 0, 6, 3, 2, 1);
    // Queues the answer to that warning before startPrint asks, because the call runs through
    // without returning to the test.
    w.dialogs.messageAnswers = {platform::Msg::Cancel};
    bool asked = false;
    printing::RunDialogs d;
    d.getPrinterOptions = [&](printing::PrinterOptions& o) { asked = true, o.PrintMode = 201; };
    w.run.startPrint(d);
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_TRUE(w.dialogs.messages[0].text.contains("is outside printing area"));
    EXPECT_FALSE(asked);
}

TEST(PdfRunNames, BaseAndDigits)
{
    QTemporaryDir dir;
    // A fixed time makes the names predictable: 4 March 2026, 05:06:07 becomes 20260304-050607.
    // The folder and extension of the job file are dropped, and an empty job name falls back to a
    // default one.
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(printing::pdfRunBase(dir.path(), "/x/y/Bulk Mail.mvl", t), "Bulk Mail_20260304-050607");
    EXPECT_EQ(printing::pdfRunBase(dir.path(), "", t), "Morvelant_20260304-050607");
    // An earlier run with the same name and second has left a file. The new run then gets the
    // suffix -2 on its base, so its files do not overwrite the old ones.
    QFile f(dir.filePath("Morvelant_20260304-050607_0001.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(printing::pdfRunBase(dir.path(), "", t), "Morvelant_20260304-050607-2");
    // Numbers have at least four digits and grow with the count of documents, so that sorting the
    // files by name keeps the print order.
    EXPECT_EQ(printing::pdfRunDigits(1), 4);
    EXPECT_EQ(printing::pdfRunDigits(10001), 5);
}

} // namespace

// ---- Runs on the PDF printer, read back with the poppler tools ------------------------------------------

#include "platform/PrinterCatalog.h"
#include "render/PdfReadBack.h"
#include "render/PrinterTarget.h"

namespace {

// Runs the same records through a real PrinterTarget that writes PDF files into a temporary
// folder. Members are destroyed in reverse order: the run goes first, then the target, then the
// catalog whose device the target uses, and the folder last, when nothing writes there any more.
struct PdfRun {
    QTemporaryDir dir;
    RunWorld w;
    std::unique_ptr<platform::PrinterCatalog> catalog;
    std::unique_ptr<PrinterTarget> target;
    explicit PdfRun(const QString& folder = {})
    {
        catalog = std::make_unique<platform::PrinterCatalog>(platform::PrinterSystemList{},
                                                             folder.isEmpty() ? dir.filePath("out") : folder);
        // The device belongs to the catalog, which must stay alive as long as the target and the
        // callback below, since both keep using it.
        platform::PrinterDevice* device = catalog->current();
        target = std::make_unique<PrinterTarget>(*device);
        w.printer.setTarget(target.get());
        w.state.DocumentState.PaperSize = 20;
        w.state.DocumentState.Orientation = 2;
        w.openRecords();
        printing::RunWindows windows = w.windows();
        // Called by the run before its documents start, with the greatest number of documents to
        // expect, from which the width of the file number is taken. The fixed date gives names
        // like Bulk_20260102-030405_0001.pdf.
        windows.beginDocuments = [device](IPrinterTarget&, int most) {
            device->setPdfRunName(printing::pdfRunBase(device->pdfFolder(), "/jobs/Bulk.mvl",
                                                       QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
                                  printing::pdfRunDigits(most));
        };
        run = std::make_unique<printing::PrintRun>(w.state, w.printer, w.clock, windows);
        // The page stub is borrowed from the inner RunWorld. It prints through whatever target the
        // printer has, which is now the PDF one.
        run->doPrint = w.run.doPrint;
    }
    std::unique_ptr<printing::PrintRun> run;
    // Hidden files are listed as well, so a temporary file left behind would break the
    // comparisons. The list is sorted by name.
    QStringList files() const { return QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden); }
    void go(bool pause = false, bool docPerPage = false)
    {
        Settings(w.state.registry).SaveDocPerPage(docPerPage);
        w.printer.PauseSeconds = 1;
        PrintRunRequest r;
        r.FirstRecord = 1;
        r.LastRecord = 6;
        r.PausePrint = pause;
        // Has no effect unless PausePrint is set, so it can stay on for every kind of run.
        r.PauseAfterMatch = true;
        run->setPrinterOptions(r);
    }
};

QString textOf(const QString& pdf) { return pdfread::run("pdftotext", {pdf, "-"}); }

TEST(PdfPrintRun, SixRecordsMakeOneFileOfSixEnvelopePages)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    PdfRun p;
    p.go();
    ASSERT_EQ(p.files(), QStringList{"Bulk_20260102-030405_0001.pdf"});
    const QString pdf = p.dir.filePath("out/Bulk_20260102-030405_0001.pdf");
    const auto sizes = pdfread::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 6u);
    // PDF sizes are in points, 72 to the inch: 9.5 x 72 = 684 wide and 4.125 x 72 = 297 high.
    EXPECT_NEAR(sizes[0].width(), 684, 0.5);
    EXPECT_NEAR(sizes[0].height(), 297, 0.5);
    // pdftotext ends each page with a form feed, so element i is the text of page i + 1.
    const QStringList pages = textOf(pdf).split('\f');
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pages[i].trimmed(), QString(QChar('A' + i)));
}

TEST(PdfPrintRun, PausesAndDocPerPageNameTheirFilesInPrintOrder)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    PdfRun paused;
    paused.go(true);
    const QStringList files = paused.files();
    ASSERT_EQ(files, (QStringList{"Bulk_20260102-030405_0001.pdf", "Bulk_20260102-030405_0002.pdf",
                                  "Bulk_20260102-030405_0003.pdf"}));
    std::vector<size_t> counts;
    for (const QString& f : files) counts.push_back(pdfread::pageSizes(paused.dir.filePath("out/" + f)).size());
    // The pauses fall after C and after E, which gives files of three, two and one pages.
    EXPECT_EQ(counts, (std::vector<size_t>{3, 2, 1}));

    PdfRun each;
    each.go(false, true);
    EXPECT_EQ(each.files().size(), 6);
    EXPECT_EQ(each.files().last(), "Bulk_20260102-030405_0006.pdf");
}

TEST(PdfPrintRun, AnUnwritableFolderIsReportedAndLeavesNothing)
{
    PdfRun probe;
    // An ordinary file stands where the output folder needs a parent directory, so the folder
    // cannot be created. It lies in the folder of a second PdfRun, which lives until the test
    // ends.
    const QString blocker = probe.dir.filePath("blocker");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    PdfRun p(blocker + "/out");
    p.go();
    ASSERT_EQ(p.w.dialogs.messages.size(), 1u);
    EXPECT_TRUE(p.w.dialogs.messages[0].text.contains(blocker)) << p.w.dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(p.w.state.PrintInProgress);
    // Nothing may be left beside the blocking file, hidden files included.
    EXPECT_EQ(QDir(probe.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"blocker"});
}

// Unlike a device failure, a cancel ends the document properly: the two pages printed by the
// second pump stay in a file that the tools can read.
TEST(PdfPrintRun, ACancelledRunLeavesAValidFileOfThePagesBefore)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    PdfRun p;
    p.w.clock.onPump = [&](int pump) {
        if (pump == 2) p.w.printer.cmdCancel_Click();
    };
    p.go();
    ASSERT_EQ(p.files(), QStringList{"Bulk_20260102-030405_0001.pdf"});
    EXPECT_EQ(pdfread::pageSizes(p.dir.filePath("out/Bulk_20260102-030405_0001.pdf")).size(), 2u);
}


// Print All, Print Variable and Print First Page Overlay through the Print command with the record
// printer's own drawing: the name box's first text sits at the box's design position on every page, on
// a printer never used before (which counts in twips) and on one a run left in the unit used before a
// unit change. A barcode drawn after the box sets its own unit, which once hid the fault from the
// second page on.
struct UnitCase {
    const char* name;
    qint16 mode;
    // When set, a first run is made in inches, and the design is then changed to centimetres
    // before the run that is checked.
    bool unitChanged;
    bool barcode;
};

// Found by the test framework through the argument's namespace. It prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class VariableRunUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(VariableRunUnits, FirstTextOfEveryPageSitsAtTheBoxPosition)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    const UnitCase& c = GetParam();
    // The real drawing is used here, and it ends the run with an error if the barcode face is not
    // loaded.
    printtest::loadBarcodeFonts();
    PdfRun p;
    p.run->doPrint = [&p](qint16& mode) { p.w.printer.DoPrint(mode); };
    p.w.state.MergeRecordset = doctest::makeRecordset({"NAME", "ZIP"}, {{"Ann", "12345"}, {"Bob", "54321"}, {"Cal", "11111"}});
    p.w.state.TextBoxes[0].Units = std::vector<TextUnit>{doctest::field("NAME"), doctest::newLine()};
    p.w.state.Barcodes[0].TEXT = "<<ZIP>>";
    p.w.state.Barcodes[0].FONTNAME = "StrovixUSPSsm";
    p.w.design.barcodeFonts[0] = {"StrovixUSPSsm", 12};
    p.w.state.TextBoxes[1].Units = std::vector<TextUnit>{doctest::unit("Fixed"), doctest::newLine()};
    // The name box at 2 in, 1.5 in; the barcode below it; a fixed text for the overlay page.
    auto design = [&p, &c](int unit, double perInch) {
        p.w.state.UnitScaleMode = unit;
        p.w.design.scaleMode = unit;
        // The factor turns twips into design units: 1 / 1440 for inches and 2.54 / 1440 for
        // centimetres. Positions are scaled by the same perInch, so the box stays at the same
        // place on paper, 2 inches being 5.08 centimetres.
        p.w.design.convert = float(perInch / 1440.0);
        p.w.place(ControlKind::rtBox, 0, 2 * perInch, 1.5 * perInch, 3 * perInch, 1 * perInch);
        p.w.place(ControlKind::pBarcode, 0, 2 * perInch, 2.6 * perInch, 3 * perInch, 0.3 * perInch, c.barcode);
        p.w.place(ControlKind::rtBox, 1, 6 * perInch, 3.2 * perInch, 2 * perInch, 0.5 * perInch);
    };
    auto printWith = [&p](qint16 mode) {
        printing::RunDialogs dialogs;
        dialogs.getPrinterOptions = [mode](printing::PrinterOptions& o) { o.PrintMode = mode; };
        dialogs.customShowPrinter = [](printing::PrintDialogFields& f) { return f.range = printing::PrintDialogFields::All, true; };
        p.run->startPrint(dialogs);
    };
    design(5, 1.0);
    if (c.unitChanged) {
        printWith(201); // leaves the printer counting in inches
        design(7, 2.54);
    }
    // The first run's files stay in the folder, so they are noted here and removed from the later
    // list. What remains must be the one file of the run under test.
    const QStringList before = p.files();
    printWith(c.mode);
    EXPECT_TRUE(p.w.dialogs.messages.empty()) << p.w.dialogs.lastMessage().toStdString();
    QStringList files = p.files();
    for (const QString& f : before) files.removeAll(f);
    ASSERT_EQ(files.size(), 1) << p.files().join(' ').toStdString();
    const std::vector<pdfread::Word> words = pdfread::words(p.dir.filePath("out/" + files.front()));
    QStringList expected = {"Ann", "Bob", "Cal"};
    // Mode 205 puts a page with the fixed text in front of the records, 201 prints the name and
    // the fixed text on each page, and 204 prints the names alone.
    if (c.mode == 205) expected.prepend("Fixed");
    else if (c.mode == 201) expected = {"Ann Fixed", "Bob Fixed", "Cal Fixed"};
    std::vector<int> pages;
    for (const pdfread::Word& word : words) pages.push_back(word.page);
    // Words come in page order, so the page of the last word is the number of pages with text. The
    // check for an empty list avoids reading a last element that does not exist.
    ASSERT_EQ(pages.empty() ? 0 : pages.back(), expected.size());
    for (int page = 1; page <= expected.size(); ++page) {
        QStringList texts;
        const pdfread::Word* first = nullptr;
        for (const pdfread::Word& word : words) {
            // The bars' own characters are not the texts looked at here.
            if (word.page != page || !word.text.front().isLetter()) continue;
            texts << word.text;
            if (!first) first = &word;
        }
        ASSERT_EQ(texts.join(' '), expected[page - 1]) << "page " << page;
        // The fixed text of the overlay page has its own place.
        const bool overlay = c.mode == 205 && page == 1;
        // Expected places in points: 2 x 72 = 144 for the name box and 6 x 72 = 432 for the fixed
        // text.
        EXPECT_NEAR(first->xMin, overlay ? 432 : 144, 2) << "page " << page;
        // Heights follow the same way: 1.5 x 72 = 108 and 3.2 x 72 = 230.4. The added 2 allows for
        // the text starting slightly below the top of its box.
        EXPECT_NEAR(first->yMin, overlay ? 230.4 + 2 : 108 + 2, 3) << "page " << page;
    }
}

// The fresh cases start on an unused printer and the others after a run in another unit. Mode 204
// is tried with and without the barcode in both situations, because the barcode's own unit could
// hide an error on later pages.
INSTANTIATE_TEST_SUITE_P(
    Table, VariableRunUnits,
    ::testing::Values(UnitCase{"AllFresh", 201, false, false}, UnitCase{"VariableFresh", 204, false, false},
                      UnitCase{"VariableFreshWithBarcode", 204, false, true},
                      UnitCase{"OverlayFirstFresh", 205, false, false},
                      UnitCase{"AllAfterUnitChange", 201, true, true},
                      UnitCase{"VariableAfterUnitChange", 204, true, false},
                      UnitCase{"VariableAfterUnitChangeWithBarcode", 204, true, true},
                      UnitCase{"OverlayFirstAfterUnitChange", 205, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
