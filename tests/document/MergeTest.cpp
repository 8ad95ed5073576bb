// Text boxes merged with the current record: lines, parts, blank lines, casing, and blank runs that
// fill the box width.
#include "DocumentTestSupport.h"
#include "TestSupport.h"
#include "document/BarcodeText.h"
#include "document/MergeRTF.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace doctest;

namespace {

// Every character is 10 wide, a blank 5: widths are predictable without fonts.
struct GridMeasure : merge::IRunMeasure {
    // Widths add up character by character and the font plays no part, so an expected count can be
    // worked out by hand: "Main St" is six letters and one blank, 6*10 + 5 = 65. The narrow "i"
    // that centring measures for the edge also comes out as 10 here.
    double width(const merge::RunFont&, const QString& text) const override
    {
        double w = 0;
        for (QChar c : text) w += c == QLatin1Char(' ') ? 5 : 10;
        return w;
    }
};

// Reports no printer and zero widths, for tests whose results do not depend on the ratio between
// screen and printer fonts.
struct NoPrinter : ITextMeasure {
    bool printerInstalled() const override { return false; }
    double screenWidthTwips(const QFont&, const QString&) const override { return 0; }
    double printerWidthTwips(const QFont&, const QString&) const override { return 0; }
};

struct RatioPrinter : ITextMeasure {
    double ratio = 1.2;
    bool printerInstalled() const override { return true; }
    double screenWidthTwips(const QFont&, const QString&) const override { return 100; }
    double printerWidthTwips(const QFont&, const QString&) const override { return 100 * ratio; }
};

// Blank lines stay in the list as empty strings, which is how the tests tell a kept blank line
// from a removed one. A box without text gives a list of one empty string, not an empty list.
QStringList paragraphs(const fakes::FakeDesignWindow& design, int n)
{
    return design.rtBoxPlainText(n).split(QStringLiteral("\r\n"));
}

// Reads the lines from the box model itself, so tests can check merging without a design window or
// a rendered document.
QStringList lineTexts(const merge::BoxModel& box)
{
    QStringList out;
    for (const merge::Line& l : box.lines) out << l.text();
    return out;
}

// Counts the visual lines that one paragraph wraps into, not the paragraphs of the document. The
// block number must exist, because an invalid block has no layout to ask. The document's text
// width has to be set beforehand, which RenderBox is given the width for.
int lineCount(QTextDocument& doc, int block)
{
    doc.size(); // lays the document out
    const QTextBlock b = doc.findBlockByNumber(block);
    return b.layout()->lineCount();
}

// One record with a Null street between a name and a city, so the middle of three lines merges to
// nothing and the blank-line option decides where it goes: 0 moves the lines up, 1 moves them
// down, 2 leaves the gap.
World addressWorld(int blankLine)
{
    World w;
    w.state.MergeRecordset = makeRecordset({"NAME", "STREET", "CITY"},
                                           {{QVariant("Ann Smith"), QVariant(), QVariant("Paris")}});
    TextBoxRecord& box = w.state.TextBoxes[0];
    box.BLANKLINE = static_cast<int16_t>(blankLine);
    box.Units = std::vector<TextUnit>{field("NAME"), newLine(), field("STREET"), newLine(), field("CITY")};
    w.design.setGeometry(ControlKind::rtBox, 0, ObjectRect{0, 0, 3, 1});
    w.design.setObjectVisible(ControlKind::rtBox, 0, true);
    return w;
}

} // namespace

// Move Up drops the blank line and leaves two paragraphs. Move Down keeps three by putting the
// blank one on top, so the address ends on the bottom line. The template view shows the field
// names, so the street line has text and the option has nothing to act on.
TEST(MergeBlankLines, NullStreetUnderEachOption)
{
    struct Case { const char* what; int blankLine; bool merge; QStringList shown; };
    const Case cases[] = {
        {"Move Up", 0, true, {"Ann Smith", "Paris"}},
        {"Move Down", 1, true, {"", "Ann Smith", "Paris"}},
        {"Leave Blank", 2, true, {"Ann Smith", "", "Paris"}},
        {"template view", 0, false, {"<<NAME>>", "<<STREET>>", "<<CITY>>"}},
    };
    NoPrinter noPrinter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new state for each case, so no document or option carries over from the one before.
        World w = addressWorld(c.blankLine);
        MergeRTF(w.state, 0, c.merge, noPrinter, merge::DefaultRunMeasure());
        EXPECT_EQ(paragraphs(w.design, 0), c.shown);
        // Counts real paragraphs in the document as well, so that a line break inside a single
        // paragraph could not pass for two lines.
        EXPECT_EQ(w.design.rtBoxes[0].document->blockCount(), c.shown.size());
        EXPECT_TRUE(w.design.isObjectVisible(ControlKind::rtBox, 0));
    }
}

TEST(MergeBlankLines, WhatCountsAsBlank)
{
    // The 3 passed to unit() marks a separator such as a blank or a comma. Blankness is judged on
    // the whole line after merging: a Null street followed by a blank separator is a blank line,
    // while a lone comma is text and stays.
    struct Case { const char* what; std::vector<TextUnit> units; int blankLine; bool merge; QStringList shown; };
    const Case cases[] = {
        {"line of a single blank separator is blank", {field("NAME"), newLine(), unit(" ", 3), newLine(), field("CITY")}, 0, true, {"Ann", "Paris"}},
        {"line of a comma is not blank", {field("NAME"), newLine(), unit(",", 3), newLine(), field("CITY")}, 0, true, {"Ann", ",", "Paris"}},
        {"value of blanks only is blank and trimmed", {field("NAME"), newLine(), field("BLANKS"), newLine(), field("CITY")}, 2, true, {"Ann", "", "Paris"}},
        {"field and separator with a Null field", {field("STREET"), unit(" ", 3), newLine(), field("CITY")}, 0, true, {"Paris"}},
        {"a column the data lack, Move Up", {field("NAME"), newLine(), field("COUNTRY"), newLine(), field("CITY")}, 0, true, {"Ann", "Paris"}},
        {"a column the data lack, Leave Blank", {field("NAME"), newLine(), field("COUNTRY"), newLine(), field("CITY")}, 2, true, {"Ann", "", "Paris"}},
        {"a column the data lack, template view", {field("COUNTRY")}, 0, false, {"<<COUNTRY>>"}},
        {"two new lines, Move Up", {field("NAME"), newLine(), newLine(), field("CITY")}, 0, true, {"Ann", "Paris"}},
        {"two new lines, Leave Blank", {field("NAME"), newLine(), newLine(), field("CITY")}, 2, true, {"Ann", "", "Paris"}},
        {"two new lines, template view", {field("NAME"), newLine(), newLine(), field("CITY")}, 0, false, {"<<NAME>>", "", "<<CITY>>"}},
        {"values are trimmed", {unit("["), field("PADDED"), unit("]")}, 0, true, {"[x y]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // PADDED has blanks outside and inside. Between the literal brackets it must become "[x
        // y]": the outer blanks go and the inner one stays. BLANKS is trimmed down to nothing and
        // so behaves like a Null value.
        w.state.MergeRecordset = makeRecordset({"NAME", "STREET", "CITY", "BLANKS", "PADDED"},
                                               {{QVariant("Ann"), QVariant(), QVariant("Paris"), QVariant("   "), QVariant("  x y ")}});
        w.state.TextBoxes[4].BLANKLINE = static_cast<int16_t>(c.blankLine);
        w.state.TextBoxes[4].Units = c.units;
        merge::BoxModel box = merge::BuildBoxModel(w.state, 4, c.merge);
        // A width of 1000 has room for 100 letters, and these units are left-justified, so no
        // alignment blanks get into the compared text.
        merge::LayoutBox(box, GridMeasure{}, 1000);
        EXPECT_EQ(lineTexts(box), c.shown);
    }
}

TEST(MergeCasing, UpperCaseAppliesToMergedValuesOnly)
{
    struct Case { int upper; bool merge; QString shown; };
    // The literal "to: " keeps its lower case even with the option on. The field is written "name"
    // while the column is "NAME", so the lookup must ignore case, and the template view shows the
    // name as it was typed.
    const Case cases[] = {{1, true, "to: ANN SMITH"}, {0, true, "to: Ann Smith"}, {1, false, "to: <<name>>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        World w;
        w.state.MergeRecordset = makeRecordset({"NAME"}, {{QVariant("Ann Smith")}});
        w.state.TextBoxes[0].UPPERCASE = static_cast<int16_t>(c.upper);
        w.state.TextBoxes[0].Units = std::vector<TextUnit>{unit("to: "), field("name")};
        merge::BoxModel box = merge::BuildBoxModel(w.state, 0, c.merge);
        merge::LayoutBox(box, GridMeasure{}, 1000);
        EXPECT_EQ(lineTexts(box), QStringList{c.shown});
    }
}

TEST(MergeJustification, PrecedenceOfRightOverCentreOverLeft)
{
    // Each letter is one unit; the digit is its justification (0 left, 1 right, 2 centre).
    struct Case { const char* units; const char* left; const char* centre; const char* right; };
    const Case cases[] = {
        {"a0b0", "ab", "", ""},
        {"a0b1", "a", "", "b"},
        {"a1b2", "", "", "ab"},  // a centred unit after a right one joins the right part
        {"a2b0", "", "ab", ""},  // a left unit after a centred one joins the centre
        {"a2b1", "", "a", "b"},  // a right unit after a centred one goes right, the centred stays
        {"a0b2c1d0", "a", "b", "cd"},
        {"a7b0", "ab", "", ""},  // an unknown justification counts as left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        World w;
        std::vector<TextUnit> units;
        const QString layout = QString::fromLatin1(c.units);
        // Reads the layout two characters at a time. "a0b2c1d0" becomes four units: a on the left,
        // b in the centre, c on the right, and d, which asks for the left but joins the right part
        // because it follows c.
        for (int i = 0; i + 1 < layout.size(); i += 2) units.push_back(unit(layout.mid(i, 1), 0, layout[i + 1].digitValue()));
        w.state.TextBoxes[0].Units = units;
        // The parts are already sorted when the model is built, so this test needs no measure and
        // no layout step.
        const merge::BoxModel box = merge::BuildBoxModel(w.state, 0, true);
        ASSERT_EQ(box.lines.size(), 1u);
        auto joined = [](const std::vector<merge::Run>& part) {
            QString s;
            for (const merge::Run& r : part) s += r.text;
            return s;
        };
        EXPECT_EQ(joined(box.lines[0].left), c.left);
        EXPECT_EQ(joined(box.lines[0].centre), c.centre);
        EXPECT_EQ(joined(box.lines[0].right), c.right);
    }
}

TEST(MergeAlignment, BlankRunsFromWidths)
{
    // Box 200 wide; letters 10, blanks 5.
    struct Case { const char* what; std::vector<TextUnit> units; int before; int after; };
    // The sums reach exactly 200, so a line as wide as the box still fits. A right part that is
    // too wide keeps one blank before it, which separates it from the left text: 10 + 300 exceeds
    // 200, yet the count is 1. A centred part that is too wide gets none at all.
    const Case cases[] = {
        {"right part after left", {unit("ab"), unit("cd", 0, 1)}, 32, 0},    // 20 + 32*5 + 20 = 200
        {"right part alone", {unit("abc", 0, 1)}, 34, 0},                     // 34*5 + 30 = 200
        {"right part wider than the box", {unit("x"), unit(QString(30, 'r'), 0, 1)}, 1, 0},
        {"centre alone, narrow i for the edge", {unit("abcd", 0, 2)}, 15, 15}, // 40 + 30*5 + 10 = 200
        {"left, centre and right", {unit("a"), unit("bb", 0, 2), unit("c", 0, 1)}, 16, 16}, // 10+32*5+20+10 = 200
        {"centre wider than the box", {unit(QString(25, 'c'), 0, 2)}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.state.TextBoxes[0].Units = c.units;
        merge::BoxModel box = merge::BuildBoxModel(w.state, 0, true);
        merge::LayoutBox(box, GridMeasure{}, 200);
        EXPECT_EQ(box.lines[0].blanksBefore, c.before);
        EXPECT_EQ(box.lines[0].blanksAfter, c.after);
    }
}

// Checks the computed blank runs against Qt's own line breaking with real fonts. The count must be
// the largest that fits: as laid out, each line stays on one visual line, and a single extra blank
// makes it wrap onto a second.
TEST(MergeAlignment, RenderedRightAndCentreLinesFitAndOneMoreBlankWraps)
{
    World w;
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{
        unit("Left"), unit("Right", 0, 1), newLine(),
        unit("A"), unit("Middle", 0, 2), unit("End", 0, 1), newLine(),
        unit("Centred", 0, 2, "Liberation Serif", 12)};
    // Layout and rendering must use the same width, otherwise the blanks would be counted for one
    // box and wrapped in another.
    const double width = 280;
    merge::BoxModel box = merge::BuildBoxModel(w.state, 0, true);
    merge::LayoutBox(box, merge::DefaultRunMeasure(), width);
    ASSERT_EQ(box.lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Without an alignment run there would be no blank to lengthen below, and the second half
        // of the check would prove nothing.
        ASSERT_GT(box.lines[i].blanksBefore, 0);
        QTextDocument fits;
        merge::RenderBox(box, fits, width);
        EXPECT_EQ(lineCount(fits, i), 1);

        // Works on a copy, so the extra blank does not reach the document rendered for the next
        // line.
        merge::BoxModel wider = box;
        for (merge::Run& r : wider.lines[i].runs)
            if (r.blank) {
                r.text += QLatin1Char(' '); // one more blank in the run the line was laid out with
                break;
            }
        if (wider.lines[i].right.empty()) // a centred line's right edge is measured with a narrow letter
            wider.lines[i].runs.push_back(merge::Run{"i", wider.lines[i].runs.back().font, false});
        QTextDocument wraps;
        merge::RenderBox(wider, wraps, width);
        EXPECT_EQ(lineCount(wraps, i), 2);
    }
}

// With no usable width, or one far too large, the search for the blank count must still end. At
// 1e12 and 5 per blank the line would take about 200 billion blanks, so the count is capped at
// 4096. At zero or below, the right part still keeps one blank before it.
TEST(MergeAlignment, WidthsThatNeverWrapStayBounded)
{
    World w;
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{unit("a"), unit("b", 0, 1), newLine(), unit("c", 0, 2)};
    for (double width : {0.0, -5.0, 1e12}) {
        merge::BoxModel box = merge::BuildBoxModel(w.state, 0, true);
        QElapsedTimer t;
        t.start();
        merge::LayoutBox(box, GridMeasure{}, width);
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_GE(box.lines[0].blanksBefore, 1);
        EXPECT_LE(box.lines[0].blanksBefore, 4096);
        // The blanks on both sides of a centred part share the one cap, so the sum is checked and
        // not each side.
        EXPECT_LE(box.lines[1].blanksBefore + box.lines[1].blanksAfter, 4096);
    }
}

// On screen the font is scaled by the printer's width over the screen's, 10 * 1.2 = 12 points, so
// that lines break as they will on paper. While printing, the size stays at 10, since scaling
// there would apply the ratio twice.
TEST(MergeFonts, ScreenSizesScaledUnlessPrinting)
{
    World w;
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{unit("Hello", 0, 0, "Liberation Sans", 10)};
    w.design.setGeometry(ControlKind::rtBox, 0, ObjectRect{0, 0, 3, 1});
    RatioPrinter printer;
    struct Case { bool printing; double size; };
    for (const Case c : {Case{false, 12.0}, Case{true, 10.0}}) {
        w.state.PrintInProgress = c.printing;
        MergeRTF(w.state, 0, false, printer, merge::DefaultRunMeasure());
        // Fetched again after each merge, because merging hands the window a document for the box.
        const QTextDocument& doc = *w.design.rtBoxes[0].document;
        const QTextCharFormat f = doc.begin().begin().fragment().charFormat();
        EXPECT_DOUBLE_EQ(f.fontPointSize(), c.size);
        EXPECT_TRUE(f.fontFamilies().toStringList().contains("Liberation Sans"));
    }
}

TEST(MergeErrors, EmptyBoxesUnknownColumnsAndMissingRecords)
{
    NoPrinter noPrinter;
    World w;
    w.design.setObjectVisible(ControlKind::rtBox, 1, true);
    // A box without units still receives a document, an empty one, so text from an earlier merge
    // cannot remain. The box itself stays visible.
    MergeRTF(w.state, 1, true, noPrinter, merge::DefaultRunMeasure());
    EXPECT_EQ(w.design.rtBoxes[1].documentsSet, 1);
    EXPECT_TRUE(w.design.rtBoxPlainText(1).isEmpty());
    EXPECT_TRUE(w.design.isObjectVisible(ControlKind::rtBox, 1));

    World bad = addressWorld(0);
    MergeRTF(bad.state, 0, true, noPrinter, merge::DefaultRunMeasure());
    const QString before = bad.design.rtBoxPlainText(0);
    // The new field stands on the city line, so an empty merge leaves the text exactly as it was.
    bad.state.TextBoxes[0].Units->push_back(field("COUNTRY")); // a column the data lack merges empty
    EXPECT_NO_THROW(MergeRTF(bad.state, 0, true, noPrinter, merge::DefaultRunMeasure()));
    EXPECT_EQ(bad.design.rtBoxPlainText(0), before);
    // An index of 12 raises an error and is not treated as an empty box.
    EXPECT_THROW(MergeRTF(bad.state, 12, true, noPrinter, merge::DefaultRunMeasure()), VbError);

    // Leave Blank is needed here: with Move Up the three empty lines would be dropped and there
    // would be nothing to count.
    World eof = addressWorld(2);
    eof.state.MergeRecordset->MoveNext(); // after the last record: fields have no text
    MergeRTF(eof.state, 0, true, noPrinter, merge::DefaultRunMeasure());
    EXPECT_EQ(paragraphs(eof.design, 0), QStringList({"", "", ""}));
}

TEST(MergeCaret, RenderedTemplateMapsBackToItsUnits)
{
    // The blanks that push a right part into place belong to the unit after them; the line break
    // counts two characters, as the text positions of the design always did.
    NoPrinter noPrinter;
    World w;
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{field("NAME"), newLine(), unit("Left"), unit("Right", 0, 1)};
    w.design.setGeometry(ControlKind::rtBox, 0, ObjectRect{0, 0, 3, 1});
    MergeRTF(w.state, 0, false, noPrinter, merge::DefaultRunMeasure());
    const QString plain = w.design.rtBoxPlainText(0);
    ASSERT_TRUE(plain.startsWith("<<NAME>>\r\nLeft  ")) << plain.toStdString();
    ASSERT_TRUE(plain.endsWith(" Right"));
    // The number of alignment blanks depends on the installed fonts, so positions inside "Right"
    // are counted back from the end.
    const int end = static_cast<int>(plain.size());
    struct Case { int caret; int unit; };
    // "<<NAME>>" fills positions 0 to 7, the line break 8 and 9, and "Left" 10 to 13. Position 14
    // is the first alignment blank and already belongs to unit 3. A caret behind the last
    // character gives 4, one past the last unit.
    const Case cases[] = {{0, 0}, {7, 0}, {8, 1}, {9, 1}, {10, 2}, {13, 2}, {14, 3}, {end - 5, 3}, {end - 1, 3}, {end, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        w.design.setRtBoxSelection(0, c.caret, 0);
        int unitEnd = 0;
        EXPECT_EQ(GetCaretUnit(w.state, 0, unitEnd), c.unit);
    }
}

TEST(MergeSources, AddressFromARealCsvFile)
{
    SKIP_WITHOUT_FIXTURES();
    NoPrinter noPrinter;
    World w;
    auto db = engine::OpenDatabase(testsupport::fixture("text"), false, true, "Text;HDR=yes;");
    // The folder is opened as the database and the file is its table, with "#" in place of the dot
    // in the file name.
    w.state.MergeRecordset = db->OpenRecordset("comma_in_quotes#csv");
    TextBoxRecord& box = w.state.TextBoxes[0];
    box.UPPERCASE = 1;
    box.Units = std::vector<TextUnit>{field("first"), unit(" ", 3), field("last"), newLine(), field("address"), newLine(),
                                      field("city"), unit(" ", 3), field("zip")};
    w.state.Barcodes[0].TEXT = "<<zip>>";
    w.state.Barcodes[0].CALCHECKDIGIT = true;

    MergeRTF(w.state, 0, true, noPrinter, merge::DefaultRunMeasure());
    // The comma in the last line is part of the city value, since the units put just a blank
    // between city and ZIP Code. It must survive reading as data and not split the column.
    EXPECT_EQ(paragraphs(w.design, 0), QStringList({"JOHN DOE", "120 ANY ST.", "ANYTOWN, WW 08123"}));
    // The ZIP Code keeps its leading zero; five digits and a check digit make no POSTNET barcode.
    EXPECT_EQ(GetIMBarcodeText(w.state, 0, true), "08123");
    EXPECT_EQ(GetBarcodeText(w.state, 0, true), "");
}

// A merged value of several lines (a memo field) makes lines of its own: the right and centre parts
// are placed by the width of the line they stand on, not of the whole value. Box 200 wide; letters 10,
// blanks 5.
TEST(MergeLineBreaks, AValueOfTwoLinesIsLaidOutAsTwoLines)
{
    struct Case {
        const char* what;
        QString memo;
        std::vector<TextUnit> units;
        QStringList lines; // the laid-out lines, alignment blanks shown as their count in brackets
    };
    const auto memo = [](int justification = 0) { return field("MEMO", justification); };
    // CR LF, a lone LF and a lone CR each break the value. What precedes the value stays on its
    // first line and what follows goes on its last: "x" stands beside "ab", and "zz" beside "Main
    // St".
    const Case cases[] = {
        {"left value, right part after it", "Suite 5\r\nMain St", {memo(), unit("zz", 0, 1)},
         {"Suite 5", "Main St[23]zz"}},                                         // 65 + 23*5 + 20 = 200
        {"right-aligned value", "ab\ncdef", {memo(1)}, {"[36]ab", "[32]cdef"}}, // 36*5 + 20, 32*5 + 40
        {"centred value", "ab\rcd", {unit("x"), memo(2)}, {"x[16]ab[16]", "[17]cd[17]"}}, // 10+16*5+20+16*5+10, 17*5+20+17*5+10
        {"one line", "Suite 5", {memo(), unit("zz", 0, 1)}, {"Suite 5[23]zz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.state.MergeRecordset = makeRecordset({"MEMO"}, {{QVariant(c.memo)}});
        w.state.TextBoxes[0].Units = c.units;
        merge::BoxModel box = merge::BuildBoxModel(w.state, 0, true);
        merge::LayoutBox(box, GridMeasure{}, 200);
        QStringList got;
        for (const merge::Line& line : box.lines) {
            QString text;
            // Shows just the alignment runs as counts. The blank inside "Suite 5" belongs to the
            // value and appears as itself, so the two kinds cannot be confused.
            for (const merge::Run& r : line.runs) text += r.blank ? QStringLiteral("[%1]").arg(r.text.size()) : r.text;
            got << text;
        }
        EXPECT_EQ(got, c.lines);
    }
}
