// The unit list of a text box, the caret mapping, field-marker checks and the font ratio.
#include "DocumentTestSupport.h"
#include "document/PositionAdapter.h"
#include "document/TextUnits.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace doctest;

namespace {
// Gives the same empty list for a box whose Units is unset and for one holding an empty vector, so
// a comparison with this result cannot tell the two apart.
QStringList texts(const AppState& s, int n)
{
    QStringList out;
    if (s.TextBoxes[n].Units)
        for (const TextUnit& u : *s.TextBoxes[n].Units) out << u.TEXT;
    return out;
}
} // namespace

TEST(TextUnitCaret, MappingOfAbBlankCd)
{
    World w;
    // The units end at 2, 3 and 5 characters. A caret on a boundary belongs to the unit that
    // starts there: caret 2 gives unit 1 with end 3, not unit 0. At the end of the text, caret 5
    // gives index 3, one past the last unit, and the end stays 5.
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{unit("AB"), unit(" ", 3), unit("CD")};
    w.design.setPlainText(0, "AB CD");
    struct Case { int caret; int unit; int unitEnd; };
    const Case cases[] = {{0, 0, 2}, {1, 0, 2}, {2, 1, 3}, {3, 2, 5}, {4, 2, 5}, {5, 3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        w.design.setRtBoxSelection(0, c.caret, 0);
        // Starts at a value that no row expects, so the call must write it.
        int unitEnd = -1;
        EXPECT_EQ(GetCaretUnit(w.state, 0, unitEnd), c.unit);
        EXPECT_EQ(unitEnd, c.unitEnd);
    }
}

TEST(TextUnitCaret, LineBreaksCountTwoCharacters)
{
    World w;
    // The break covers positions 2 to 4, because the text holds CR and LF. Position 3, between the
    // two characters, therefore still finds the break, and "CD" starts at 4.
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{unit("AB"), newLine(), unit("CD")};
    w.design.setPlainText(0, "AB\r\nCD");
    int unitEnd = 0;
    EXPECT_EQ(FindUnitAtPosition(w.state, 0, 2, unitEnd), 1);
    EXPECT_EQ(FindUnitAtPosition(w.state, 0, 3, unitEnd), 1);
    EXPECT_EQ(FindUnitAtPosition(w.state, 0, 4, unitEnd), 2);
    // Holds the end from the last call: 2 for "AB", 2 for the break and 2 for "CD".
    EXPECT_EQ(unitEnd, 6);
}

TEST(TextUnitCaret, BoxWithoutUnitsAnswersZeroAndInsertGivesOneUnit)
{
    World w;
    // A start value other than 0 shows that the call resets the end even when the box has no
    // units.
    int unitEnd = 7;
    EXPECT_EQ(GetCaretUnit(w.state, 5, unitEnd), 0);
    EXPECT_EQ(unitEnd, 0);
    // The arguments after the text are the position, the box and the type. Inserting into a box
    // without a list creates the list, which the next line relies on when it dereferences Units.
    InsertTextUnit(w.state, ",", 0, 5, 3);
    ASSERT_EQ(w.state.TextBoxes[5].Units->size(), 1u);
    EXPECT_EQ(w.state.TextBoxes[5].Units->front().TEXT, ",");
    EXPECT_EQ(w.state.TextBoxes[5].Units->front().TYPE, 3);
}

TEST(TextUnitEdit, InsertAndDelete)
{
    World w;
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{unit("A"), unit("B"), unit("C")};
    InsertTextUnit(w.state, "new", 1, 0, 0);
    EXPECT_EQ(texts(w.state, 0), QStringList({"A", "new", "B", "C"}));
    EXPECT_EQ((*w.state.TextBoxes[0].Units)[1].STARTPOINT, 1);
    // Position 4 equals the number of units, so it appends. It is the highest position tried here
    // that is accepted.
    InsertTextUnit(w.state, "end", 4, 0, 0);
    EXPECT_EQ(texts(w.state, 0), QStringList({"A", "new", "B", "C", "end"}));
    // A position beyond the end is refused and leaves the list as it was.
    EXPECT_THROW(InsertTextUnit(w.state, "x", 9, 0, 0), VbError);
    EXPECT_EQ(w.state.TextBoxes[0].Units->size(), 5u);
    // Position 0 would be valid, so it is the box number 12 that raises the error.
    EXPECT_THROW(InsertTextUnit(w.state, "x", 0, 12, 0), VbError);
    // A negative position inserts at the front and keeps the position it was given.
    InsertTextUnit(w.state, "first", -3, 0, 0);
    EXPECT_EQ(texts(w.state, 0), QStringList({"first", "A", "new", "B", "C", "end"}));
    EXPECT_EQ(w.state.TextBoxes[0].Units->front().STARTPOINT, -3);

    struct Case { int k; QStringList after; bool caretMoved; };
    // The index counts from 1: 1 removes "A" and 2 removes "B". 0 also removes the first unit, and
    // 9 is brought back to the last. -1 removes the last unit too, but is the one row where the
    // caret stays where it was.
    const Case cases[] = {
        {1, {"B", "C"}, true}, {0, {"B", "C"}, true}, {9, {"A", "B"}, true}, {2, {"A", "C"}, true}, {-1, {"A", "B"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        World d;
        d.state.TextBoxes[1].Units = std::vector<TextUnit>{unit("A"), unit("B"), unit("C")};
        // The caret starts at 3 so that a move to 0 can be told from no move at all.
        d.design.setRtBoxSelection(1, 3, 0);
        DeleteTextUnit(d.state, c.k, 1);
        EXPECT_EQ(texts(d.state, 1), c.after);
        EXPECT_EQ(d.design.rtBoxSelStart(1), c.caretMoved ? 0 : 3);
    }

    World only;
    only.state.TextBoxes[0].Units = std::vector<TextUnit>{unit("A")};
    // Deleting the only unit leaves one default unit in its place, so the list does not become
    // empty.
    DeleteTextUnit(only.state, 1, 0);
    ASSERT_EQ(only.state.TextBoxes[0].Units->size(), 1u);
    EXPECT_EQ(only.state.TextBoxes[0].Units->front(), TextUnit{});
}

TEST(TextUnitFont, FallbacksAndRounding)
{
    TextUnit u;
    // An empty name discards the whole request: size 12 and all the styles give way to plain Arial
    // 8. The second call shows the same for size 0 with a usable name.
    SetUnitFontFields(u, "", true, true, 12, true, true);
    EXPECT_EQ(u.FONTNAME, "Arial");
    EXPECT_EQ(u.FONTSIZE, 8);
    EXPECT_FALSE(u.FONTBOLD || u.FONTITALIC || u.FONTSTRIKETHRU || u.FONTUNDERLINE);
    SetUnitFontFields(u, "Courier", true, false, 0, false, true);
    EXPECT_EQ(u.FONTNAME, "Arial");
    EXPECT_EQ(u.FONTSIZE, 8);
    EXPECT_FALSE(u.FONTBOLD || u.FONTUNDERLINE);

    struct Case { const char* name; double size; const char* wantName; int wantSize; };
    // Halves round to the even number, so 10.5 gives 10 and 11.5 gives 12. 0.4 rounds to 0, which
    // brings the complete fallback even though a name was given.
    const Case cases[] = {{"", 12, "Arial", 8}, {"Courier", 10.5, "Courier", 10}, {"Courier", 11.5, "Courier", 12},
                          {"Courier", 0.4, "Arial", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        World w;
        w.main.font = FontAttributes{c.name, c.size, true, false, false, false};
        InsertTextUnit(w.state, "x", 0, 0, 0);
        const TextUnit& got = w.state.TextBoxes[0].Units->front();
        EXPECT_EQ(got.FONTNAME, c.wantName);
        EXPECT_EQ(got.FONTSIZE, c.wantSize);
    }
}

TEST(TextUnitFont, SelectionSpanningUnitsGetsTheFont)
{
    World w;
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{unit("AB"), unit(" ", 3), unit("CD"), unit("EF")};
    w.design.setPlainText(0, "AB CDEF");
    // Characters 1 to 3 touch the first three units. A font belongs to a whole unit, so "AB" and
    // "CD" change entirely although only "B" and "C" are selected; "EF" starts at 5 and keeps its
    // font.
    w.design.setRtBoxSelection(0, 1, 3); // "B C"
    SetUnitFont(w.state, 0, "Courier", true, false, 14, false, false);
    const auto& u = *w.state.TextBoxes[0].Units;
    EXPECT_EQ(u[0].FONTNAME, "Courier");
    EXPECT_EQ(u[1].FONTNAME, "Courier");
    EXPECT_EQ(u[2].FONTNAME, "Courier");
    EXPECT_EQ(u[3].FONTNAME, "DejaVu Sans");
    EXPECT_EQ(w.design.rtBoxSelStart(0), 5); // end of the last unit changed
    EXPECT_EQ(w.design.rtBoxSelLength(0), 0);
}

// The design is never changed by the check: it names, once each, the fields no column matches, in the
// order of the boxes and then the barcodes, whatever the case the design and the data write them in.
TEST(TextUnitFields, CheckFieldMarkers)
{
    World w;
    w.state.MergeRecordset = makeRecordset({"CITY", "zip"}, {{QVariant("Paris"), QVariant("75001")}});
    // "NAME" and "Name" count as one field, the empty field is not reported, and "city" matches
    // the column CITY.
    const std::vector<TextUnit> units{unit("Dear "), field("NAME"), field(""), field("city"), field("Name")};
    w.state.TextBoxes[0].Units = units;
    // The second unit only looks like a marker. It is plain text, not a field unit, so FIXED is
    // not reported.
    w.state.TextBoxes[3].Units = std::vector<TextUnit>{field("COUNTRY"), unit("<<FIXED>>")};
    // In a barcode the markers are found in the text itself. The whole name must match, so the
    // column zip does not satisfy ZIPCODE.
    w.state.Barcodes[0].TEXT = "<<ZIPCODE>>";
    w.state.Barcodes[1].TEXT = "<<ZIP>>-<<PLUS4>>";
    w.state.Barcodes[2].TEXT = "<<zip>><<country>>";
    EXPECT_EQ(CheckFieldMarkers(w.state), QStringList({"NAME", "COUNTRY", "ZIPCODE", "PLUS4"}));
    EXPECT_EQ(*w.state.TextBoxes[0].Units, units);
    EXPECT_EQ(texts(w.state, 3), QStringList({"<<COUNTRY>>", "<<FIXED>>"}));
    EXPECT_EQ(w.state.Barcodes[0].TEXT, "<<ZIPCODE>>");
    EXPECT_EQ(w.state.Barcodes[1].TEXT, "<<ZIP>>-<<PLUS4>>");
    EXPECT_EQ(w.state.Barcodes[2].TEXT, "<<zip>><<country>>");

    // A recordset without rows is enough, since the column names alone decide.
    w.state.MergeRecordset = makeRecordset({"Name", "City", "Zip", "ZipCode", "Plus4", "Country"}, {});
    EXPECT_TRUE(CheckFieldMarkers(w.state).isEmpty());

    EXPECT_TRUE(FieldExists(w.state, "ZIP"));
    EXPECT_TRUE(FieldExists(w.state, "zip"));
    EXPECT_FALSE(FieldExists(w.state, "STREET"));
}

TEST(TextUnitFields, NoMergeSourceNamesNothing)
{
    World w;
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{field("NAME")};
    w.state.Barcodes[0].TEXT = "<<ZIP>>";
    // Without a recordset no field exists, yet the check reports none as missing instead of all of
    // them.
    EXPECT_FALSE(FieldExists(w.state, "NAME"));
    EXPECT_TRUE(CheckFieldMarkers(w.state).isEmpty());
    EXPECT_EQ(texts(w.state, 0), QStringList({"<<NAME>>"}));
    EXPECT_EQ(w.state.Barcodes[0].TEXT, "<<ZIP>>");
}

namespace {
struct FakeMeasure : ITextMeasure {
    bool printer = true;
    double screen = 100, paper = 100;
    bool fail = false;
    bool printerInstalled() const override { return printer; }
    double screenWidthTwips(const QFont&, const QString&) const override { return screen; }
    double printerWidthTwips(const QFont&, const QString&) const override
    {
        if (fail) throw VbError(482, "Printer error");
        return paper;
    }
};
} // namespace

TEST(TextUnitMeasure, RatioTable)
{
    struct Case { const char* what; bool printer; double screen, paper; bool fail; double expected; };
    // The ratio is the printer width over the screen width, 60 / 100 = 0.6. A ratio of 0.5 is not
    // used and becomes 1.0, as do a screen width of 0, which cannot be divided by, and a printer
    // error, which must not leave MeasureText.
    const Case cases[] = {
        {"no printer", false, 100, 50, false, 1.0},  {"ratio 0.5", true, 100, 50, false, 1.0},
        {"ratio 0.6", true, 100, 60, false, 0.6},   {"ratio 1.2", true, 100, 120, false, 1.2},
        {"screen width 0", true, 0, 120, false, 1.0}, {"printer fails", true, 100, 120, true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMeasure m;
        m.printer = c.printer;
        m.screen = c.screen;
        m.paper = c.paper;
        m.fail = c.fail;
        EXPECT_DOUBLE_EQ(MeasureText(m, QFont("DejaVu Sans", 10)), c.expected);
    }
}

TEST(TextUnitPositions, AdapterBetweenCrLfAndCursorPositions)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("AB");
    c.insertBlock();
    c.insertText("CD");
    EXPECT_EQ(design::CrLfPlainText(doc), "AB\r\nCD");
    struct Case { int crlf; int cursor; };
    // A block break is one cursor position but two characters of text, so 4 maps to 3. Position 3,
    // inside CR LF, goes back to the end of "AB", and 9 is held at the end of the document, 5.
    const Case toCursor[] = {{0, 0}, {2, 2}, {3, 2}, {4, 3}, {6, 5}, {9, 5}};
    for (const Case& k : toCursor) EXPECT_EQ(design::CrLfToCursor(doc, k.crlf), k.cursor) << k.crlf;
    const Case toCrlf[] = {{0, 0}, {2, 2}, {4, 3}, {6, 5}};
    for (const Case& k : toCrlf) EXPECT_EQ(design::CursorToCrLf(doc, k.cursor), k.crlf) << k.cursor;
}
