/*
 * Checks how a fixed-width text file is split into fields. A layout is a list of 1-based columns,
 * the field starts plus one entry just past the record, so {1, 11, 21, 31} means three fields in a
 * 30-character record. Detect samples a file, lets the sampled rows vote on columns and fills
 * record length, entries and preview lines; other tests build the list by hand and then edit,
 * draw, save or load it. Rulers, preview rows and RTF are all drawn from that same list, so their
 * bars have to agree. Inputs are built in memory, apart from one fixture file.
 */
#include "datasources/FixedLengthLayout.h"
#include "datasources/engine/TextDriver.h"
#include "foundation/clsResources.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The caller passes the closing entry itself: for a record length of 30 the list has to end in 31,
// since nothing here adds it.
FixedLengthLayout layoutWith(std::initializer_list<int> entries, int recordLength)
{
    FixedLengthLayout l;
    l.recordLength = recordLength;
    for (int e : entries) l.AddEntry(e);
    return l;
}

QList<int> values(const FixedLengthLayout& l)
{
    QList<int> v;
    for (int i = 0; i < l.count(); ++i) v << l.Val(i);
    return v;
}

// A 60-line file of three fixed columns (10, 10 and 10 wide).
QByteArray regularFile(int lines = 60)
{
    // Each line is "NAME0" plus 5 blanks, "CITY0" plus 5 blanks and "ZIP10000" plus 2 blanks, 30
    // characters before the CR LF. Fields therefore start at 1, 11 and 21 and the record closes at
    // 31, which are the numbers the tests expect.
    QByteArray f;
    for (int i = 0; i < lines; ++i)
        f += QByteArray("NAME") + QByteArray::number(i % 10) + "     CITY" + QByteArray::number(i % 10) + "     " +
             QByteArray("ZIP") + QByteArray::number(10000 + i).right(5) + "  \r\n";
    return f;
}

} // namespace

TEST(FixedLengthLayout, Candidates)
{
    // A candidate is the column after a run of two or more blanks. Ten letters and two blanks put
    // K at 13, while the single blanks of "a b c d" propose nothing. A trailing run counts too: in
    // "ab   cd  " the blanks at 8 and 9 propose column 10, one past the text.
    EXPECT_EQ(FixedLengthLayout::Candidates("ABCDEFGHIJ  KLM"), (std::vector<int>{13}));
    EXPECT_EQ(FixedLengthLayout::Candidates("a b c d"), (std::vector<int>{}));
    EXPECT_EQ(FixedLengthLayout::Candidates("ab   cd  "), (std::vector<int>{6, 10}));
}

TEST(FixedLengthLayout, RulerGoldenAndGrid)
{
    const FixedLengthLayout l = layoutWith({1, 11, 21, 31}, 30);
    // One bar stands before each entry's column, so 30 columns and 4 entries give 34 characters.
    EXPECT_EQ(l.RulerText(), "|....x....x|....x....x|....x....x|");
    const auto grid = l.FieldGrid();
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[0].name, "Field 1");
    // A field ends one column before the next entry: the second runs from 11 to 21 - 1 = 20, which
    // is 10 long. Four entries thus give three grid rows.
    EXPECT_EQ((std::vector<int>{grid[0].start, grid[0].end, grid[0].length}), (std::vector<int>{1, 10, 10}));
    EXPECT_EQ((std::vector<int>{grid[1].start, grid[1].end, grid[1].length}), (std::vector<int>{11, 20, 10}));
    EXPECT_EQ((std::vector<int>{grid[2].start, grid[2].end, grid[2].length}), (std::vector<int>{21, 30, 10}));
    const QString rtf = l.BuildRtf();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Fixedsys;}}"
                               "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}\\cf1 |\\cf0 .\\cf0 .\\cf0 .\\cf0 .\\cf0 x"));
    EXPECT_TRUE(rtf.endsWith("}"));
}

TEST(FixedLengthLayout, DataLineWithBackslashAndBrace)
{
    FixedLengthLayout l = layoutWith({1, 4, 7}, 6);
    // Six characters for two fields of three: a, backslash, b and then {, c, }. Backslash and
    // braces are RTF syntax, so they must be escaped in the RTF but counted as one column each.
    l.previewLines[0] = "a\\b{c}";
    const auto rows = l.PreviewRows();
    QString shown;
    // Row 0 is the ruler, so the first preview line is row 1. Its text is unescaped; escaping
    // happens only on the way to RTF.
    for (const auto& r : rows[1]) shown += r.text;
    EXPECT_EQ(shown, "|a\\b|{c}|");
    EXPECT_TRUE(l.BuildRtf().contains("\\cf1 |\\cf0 a\\\\b\\cf1 |\\cf0 \\{c\\}\\cf1 |\\cf0 \\par"));
}

TEST(FixedLengthLayout, ClickOffsets)
{
    // Offsets count characters of the ruler, bars included. In the first three cases the column is
    // the offset less one for the leading bar: 12 gives 11, which exists and is removed, while 11
    // and 13 give 10 and 12, which are inserted. The ruler is 34 long, so 34 is the spot behind
    // its last bar and 40 lies beyond the text; both change nothing.
    struct Case {
        int offset;
        QList<int> after;
    } cases[] = {
        {12, {1, 21, 31}},         {11, {1, 10, 11, 21, 31}}, {13, {1, 11, 12, 21, 31}},
        {0, {1, 11, 21, 31}},      {1, {1, 11, 21, 31}}, // no second entry 1 (an empty first field)
        {34, {1, 11, 21, 31}},     {40, {1, 11, 21, 31}},
    };
    for (const Case& c : cases) {
        // ToggleAt edits the list in place, so every case needs a fresh layout.
        FixedLengthLayout l = layoutWith({1, 11, 21, 31}, 30);
        l.ToggleAt(c.offset);
        EXPECT_EQ(values(l), c.after) << "offset " << c.offset;
    }
}

TEST(FixedLengthLayout, SamplingARegularFile)
{
    FixedLengthLayout l;
    l.Detect(regularFile());
    EXPECT_EQ(l.recordLength, 30);
    EXPECT_EQ(values(l), (QList<int>{1, 11, 21, 31}));
    // Only the line end is stripped. The trailing blanks stay, as they belong to the last field's
    // width.
    EXPECT_EQ(l.previewLines[0], "NAME0     CITY0     ZIP10000  ");
    // The file has 60 lines, yet index 50 is empty: the preview takes no 51st line.
    EXPECT_EQ(l.previewLines[50], "");
}

TEST(FixedLengthLayout, FiveAgreeingRowsAreNotEnoughSixAre)
{
    for (int agreeing : {5, 6}) {
        FixedLengthLayout l;
        // The sample table is filled by hand, without any file, to test the vote alone. Its rows
        // are numbered from 1. The value 1 stands in ten rows and so passes the vote in both
        // rounds.
        for (int i = 1; i <= 50; ++i) l.samples[i][0] = i <= 10 ? 1 : 0;
        // Column 7 is dropped with five rows and kept with six, so a column needs more than five
        // rows behind it.
        for (int i = 1; i <= agreeing; ++i) l.samples[i][1] = 7;
        const std::vector<int> kept = l.Compare();
        if (agreeing == 5)
            EXPECT_EQ(kept, (std::vector<int>{1}));
        else
            EXPECT_EQ(kept, (std::vector<int>{1, 7}));
        EXPECT_EQ(l.samples[1][0], 1);
    }
}

TEST(FixedLengthLayout, TinyFilesGetOneFieldOverTheRecord)
{
    // Under 26 bytes no position can be sampled; two lines of 22 bytes give a single sampled row.
    for (const QByteArray& f : {QByteArray("AB  CD\r\n"), QByteArray("x"), QByteArray("AB  CD\r\nEF  GH\r\n"),
                                QByteArray("ABCDEFGHIJ  KLMNOPQR\r\n").repeated(2)}) {
        FixedLengthLayout l;
        l.Detect(f);
        // With fewer than six rows no column can win the vote, not even 13 in the 22-byte lines,
        // which do have a double blank. What remains is column 1 and the closing entry, for
        // example {1, 7} for "AB  CD".
        EXPECT_EQ(values(l), (QList<int>{1, l.recordLength + 1})) << f.constData();
    }
    FixedLengthLayout empty;
    // An empty file has no record to lay a field over, so it raises an error instead of giving an
    // empty list.
    EXPECT_THROW(empty.Detect(QByteArray()), VbError);
}

TEST(FixedLengthLayout, TrailingBlankRunGetsNoExtraEndEntry)
{
    QByteArray f;
    // The text is 10 + 2 + 3 + 2 = 17 characters. The trailing blanks propose column 18, which is
    // also the closing entry 17 + 1, and the list must hold it once.
    for (int i = 0; i < 40; ++i) f += "ABCDEFGHIJ  KLM  \r\n";
    FixedLengthLayout l;
    l.Detect(f);
    EXPECT_EQ(l.recordLength, 17);
    EXPECT_EQ(values(l), (QList<int>{1, 13, 18}));
}

TEST(FixedLengthLayout, TypedValues)
{
    const qint16 english = 0;
    clsResources res(english);
    FixedLengthLayout l = layoutWith({1, 11, 21, 31}, 30);
    // An empty message means the edit was accepted. A refused edit has to leave the list exactly
    // as it was, so the refused cases repeat {1, 11, 21, 31}.
    struct Case {
        const char* what;
        // An edit changes the shared boundary, not a single field. End 1 on field 1 moves the next
        // start to 2, and length 1 gives the same list. End 30 on field 2 gives {1, 11, 31, 31}:
        // equal neighbours are allowed here and leave field 3 with no width. Create, in contrast,
        // refuses a column already listed.
        std::function<FixedLengthLayout::Outcome(FixedLengthLayout&)> edit;
        QString message;
        QList<int> after;
    } cases[] = {
        {"start 1 refused", [&](auto& x) { return x.modifyStart(res, "1"); }, "Value entered must be between 1 and30", {1, 11, 21, 31}},
        {"not numeric", [&](auto& x) { return x.modifyEnd(res, "abc"); }, "Value entered must be a numeric value", {1, 11, 21, 31}},
        {"end of field 1 may be 1", [&](auto& x) { return x.modifyEnd(res, "1"); }, "", {1, 2, 21, 31}},
        {"end 30 accepted", [&](auto& x) { x.SelectField(2); return x.modifyEnd(res, "30"); }, "", {1, 11, 31, 31}},
        {"last end refused", [&](auto& x) { x.SelectField(3); return x.modifyEnd(res, "25"); },
         "New end can not be greater than the start of the end of the next field", {1, 11, 21, 31}},
        {"start onto previous start", [&](auto& x) { x.SelectField(2); return x.modifyStart(res, "1"); },
         "Value entered must be between 1 and30", {1, 11, 21, 31}},
        {"start of field 3 to 11", [&](auto& x) { x.SelectField(3); return x.modifyStart(res, "11"); }, "", {1, 11, 11, 31}},
        {"first start fixed", [&](auto& x) { x.SelectField(1); return x.modifyStart(res, "2"); },
         "Can not change the start value for the first field", {1, 11, 21, 31}},
        {"length of last field", [&](auto& x) { x.SelectField(3); return x.modifyLength(res, "5"); },
         "Can not change the length of the last field", {1, 11, 21, 31}},
        {"length too long", [&](auto& x) { x.SelectField(1); return x.modifyLength(res, "25"); },
         "New length can not extend beyond the end of the next field", {1, 11, 21, 31}},
        {"length 1", [&](auto& x) { x.SelectField(1); return x.modifyLength(res, "1"); }, "", {1, 2, 21, 31}},
        {"create existing", [&](auto& x) { return x.Create(res, "11"); }, "Value is already in the list", {1, 11, 21, 31}},
        {"create 1", [&](auto& x) { return x.Create(res, "1"); }, "Value entered must be between 1 and30", {1, 11, 21, 31}},
        {"create fraction", [&](auto& x) { return x.Create(res, "5.5"); }, "Value entered must be a numeric value", {1, 11, 21, 31}},
        {"create 5", [&](auto& x) { return x.Create(res, "5"); }, "", {1, 5, 11, 21, 31}},
    };
    for (const Case& c : cases) {
        // Each case edits its own copy, so no edit leaks into the next one.
        FixedLengthLayout x = l;
        // Field 1 is the default selection. Cases about another field select it inside their
        // lambda, before the edit.
        x.SelectField(1);
        const auto o = c.edit(x);
        EXPECT_EQ(o.message, c.message) << c.what;
        EXPECT_EQ(values(x), c.after) << c.what;
    }
}

namespace {

// Lines of 18 characters and CR LF, all alike except the third, which ends a field at column 13.
// With 11 lines the sampling reads that line in exactly 5 rows, with 12 lines in exactly 6.
QByteArray thirdLineDiffers(int lines)
{
    QByteArray f;
    // The third line has ten letters, two blanks and six letters, so it proposes 13. The other
    // lines have no blanks and propose nothing, which leaves that one line as the sole source of
    // votes for 13.
    for (int i = 0; i < lines; ++i) f += (i == 2 ? QByteArray("ABCDEFGHIJ  KLMNOP") : QByteArray(18, 'A')) + "\r\n";
    return f;
}

// How many sample rows found a field starting at column (sampling alone: the merge writes its
// proposal over row 1).
int rowsHolding(const QByteArray& file, int column)
{
    QBuffer in;
    // The data must be set before the buffer is opened, because QBuffer ignores setData while it
    // is open.
    in.setData(file);
    in.open(QIODevice::ReadOnly);
    FixedLengthLayout l;
    // Process is called instead of Detect so that row 1 still holds its own sample when the rows
    // are counted.
    l.Process(in);
    int n = 0;
    for (int i = 1; i <= FixedLengthLayout::SampleRows; ++i)
        for (int k = 1; k <= FixedLengthLayout::MaxCandidates; ++k)
            if (l.samples[i][k] == column) ++n;
    return n;
}

QString joined(const FixedLengthLayout::Row& row)
{
    // Bars are runs of their own, so the joined text contains them and its offsets match those of
    // the ruler.
    QString s;
    for (const auto& r : row) s += r.text;
    return s;
}

} // namespace

TEST(FixedLengthLayout, RulerRtfGolden)
{
    const FixedLengthLayout l = layoutWith({1, 11, 21, 31}, 30);
    // Every ruler character carries its own colour code. The blank after \cf0 ends the control
    // word and is not shown, so it adds no column.
    const QString block = QStringLiteral("\\cf0 .\\cf0 .\\cf0 .\\cf0 .\\cf0 x\\cf0 .\\cf0 .\\cf0 .\\cf0 .\\cf0 x");
    // Bars use colour 1, the red entry of the colour table in the header; text uses colour 0, the
    // default left open by the table's empty first entry.
    const QString bar = QStringLiteral("\\cf1 |");
    const QString ruler = bar + block + bar + block + bar + block + bar + QStringLiteral("\\par");
    const QString rtf = l.BuildRtf();
    const QString header = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 "
                                          "Fixedsys;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}");
    EXPECT_TRUE(rtf.startsWith(header + ruler)) << rtf.left(400).toStdString();
    EXPECT_EQ(l.RulerText().size(), 34);
    // Empty preview lines still carry every bar, lined up with the ruler's.
    EXPECT_TRUE(rtf.endsWith(QStringLiteral("\\cf0 \\cf1 |\\cf0 \\cf1 |\\cf0 \\cf1 |\\cf0 \\cf1 |\\cf0 \\par}")));
    // Bars stand where the ruler has them, in every data row.
    FixedLengthLayout withData = l;
    withData.previewLines[0] = "NAME0     CITY0     ZIP10000  ";
    const auto rows = withData.PreviewRows();
    // One ruler row and 25 preview rows, whether or not the preview lines hold text.
    ASSERT_EQ(rows.size(), 26u);
    const QString ruler0 = joined(rows[0]), data0 = joined(rows[1]);
    // 30 data characters and 4 bars. This is an ASSERT because the loop below indexes up to 33.
    ASSERT_EQ(data0.size(), 34);
    for (int k = 0; k < 34; ++k) EXPECT_EQ(ruler0[k] == u'|', data0[k] == u'|') << k;
    // The bar flag, not the character, tells a separator from data. The two can be compared here
    // because the sample line itself contains no "|".
    for (const auto& run : rows[1]) EXPECT_EQ(run.bar, run.text == "|");
}

TEST(FixedLengthLayout, SamplesComeFromTheWholeFileRecordLengthFromTheFirstFifty)
{
    // After 50 short lines come many longer ones with a fifth column; the samples reach them (the last
    // one two thirds into the file), the record length does not.
    QByteArray f = regularFile(50);
    // The first 30 characters match the short lines. EXTRA starts at 31, and two blanks after its
    // end at 35 put MORE at 38.
    for (int i = 0; i < 1000; ++i) f += "NAME9     CITY9     ZIP10000  EXTRA  MORE\r\n";
    FixedLengthLayout l;
    l.Detect(f);
    EXPECT_EQ(l.recordLength, 30);
    // More than five rows is what the vote demands, so this confirms that 38 is kept through
    // sampling.
    EXPECT_GT(rowsHolding(f, 38), 5);
    // Entry 31 is both the end of the 30-character record and the start of EXTRA, and appears
    // once. Column 38 stays in the list although it lies past the record length.
    EXPECT_EQ(values(l), (QList<int>{1, 11, 21, 31, 38}));
}

TEST(FixedLengthLayout, FiveOrSixSampledRowsOnARealFile)
{
    // The same five-or-six limit as with hand-filled samples, now reached through real files.
    // Entry 19 closes the 18-character record; 13 joins it only when six rows saw the third line.
    struct Case {
        int lines;
        int rows;
        QList<int> layout;
    } cases[] = {{11, 5, {1, 19}}, {12, 6, {1, 13, 19}}};
    for (const Case& c : cases) {
        FixedLengthLayout l;
        l.Detect(thirdLineDiffers(c.lines));
        EXPECT_EQ(rowsHolding(thirdLineDiffers(c.lines), 13), c.rows) << c.lines << " lines";
        EXPECT_EQ(values(l), c.layout) << c.lines << " lines";
    }
}

TEST(FixedLengthLayout, LineEndsAndEncodings)
{
    // The line end must not count towards the record, whichever kind it is: the three variants of
    // the regular file all stay at 30.
    struct Case {
        const char* what;
        QByteArray file;
        int recordLength;
        QString line1;
    } cases[] = {
        {"LF only", regularFile().replace("\r\n", "\n"), 30, "NAME1     CITY1     ZIP10001  "},
        {"CR only", regularFile().replace("\r\n", "\r"), 30, "NAME1     CITY1     ZIP10001  "},
        {"no final line end", regularFile().chopped(2), 30, "NAME1     CITY1     ZIP10001  "},
        {"Windows-1252", QByteArray("M\xFCller  K\xF6ln\r\n").repeated(60), 12, QString::fromUtf8("Müller  Köln")},
    };
    for (const Case& c : cases) {
        FixedLengthLayout l;
        l.Detect(c.file);
        EXPECT_EQ(l.recordLength, c.recordLength) << c.what;
        EXPECT_EQ(l.previewLines[1], c.line1) << c.what;
    }
    FixedLengthLayout l;
    l.Detect(QByteArray("M\xFCller  K\xF6ln\r\n").repeated(60));
    // Müller takes columns 1 to 6 and two blanks follow, so Köln starts at 9 and the 12-character
    // record closes at 13. The bytes FC and F6 are one character each.
    EXPECT_EQ(values(l), (QList<int>{1, 9, 13}));
}

TEST(FixedLengthLayout, Utf8ColumnsCountCharactersAsTheReaderSlicesThem)
{
    // Every other record holds two-byte letters before a column; counted in bytes, those records
    // would propose columns one or two places further right and split "Straße" and "Köln".
    QByteArray file;
    // Both kinds of record are 30 characters wide, in fields of 10, but the accented ones take 33
    // bytes. The literal is split after \x9F because the following e is a hex digit and would be
    // read as part of the escape.
    for (int i = 0; i < 60; ++i)
        file += i % 2 ? "M\xC3\xBCller    K\xC3\xB6ln      Stra\xC3\x9F" "e 1  \r\n" : "Meyer     Bonn      Weg 2     \r\n";
    // The second round puts a UTF-8 byte-order mark in front. It must not count as a column, so
    // the same numbers are expected.
    for (const QByteArray& bytes : {file, QByteArray("\xEF\xBB\xBF") + file}) {
        FixedLengthLayout l;
        l.Detect(bytes);
        EXPECT_EQ(values(l), (QList<int>{1, 11, 21, 31}));
        EXPECT_EQ(l.recordLength, 30);
        EXPECT_EQ(l.previewLines[1], QString::fromUtf8("M\u00fcller    K\u00f6ln      Stra\u00dfe 1  "));
        // The text driver, given the proposed widths, reads the same characters.
        engine::SchemaSection section;
        section.format = engine::SchemaSection::Format::FixedLength;
        section.colNameHeader = false;
        // A width is the distance between neighbouring entries, so the loop starts at 1 and four
        // entries give three columns: 11 - 1, 21 - 11 and 31 - 21, each 10.
        for (int k = 1; k < l.count(); ++k) section.columns.append({QString("F%1").arg(k), "Text", l.Val(k) - l.Val(k - 1)});
        const auto table = engine::parseTextTable(bytes, "t", section, false);
        ASSERT_EQ(table->rows.size(), 60u);
        EXPECT_EQ(table->rows[1], (QVector<QVariant>{QString::fromUtf8("M\u00fcller"), QString::fromUtf8("K\u00f6ln"),
                                                     QString::fromUtf8("Stra\u00dfe 1")}));
    }
    // The schema's character set decides over the bytes' look.
    FixedLengthLayout l;
    // Read as ANSI, the two bytes of ü become two characters, so the word grows from six to seven.
    l.Detect(file, "ANSI");
    EXPECT_EQ(l.previewLines[1].left(7), QString::fromUtf8("M\u00c3\u00bcller"));
}

TEST(FixedLengthLayout, SpreadsheetPrintFileWithCarriageReturnsOnly)
{
    // Has to come before the fixture is opened, so that a checkout lacking the fixture folder
    // skips instead of failing.
    SKIP_WITHOUT_FIXTURES();
    QFile f(testsupport::fixture("text/write.prn"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    FixedLengthLayout l;
    l.Detect(f);
    // A file this small is sampled on the same few lines by many rows, so their columns count.
    EXPECT_EQ(l.recordLength, 27);
    EXPECT_EQ(l.previewLines[1], "TRUE FALSE          sheetjs");
    EXPECT_EQ(l.previewLines[3], "baz        qux");
    // The sheetjs text starts at 21 after ten blanks and ends at 27, hence 21 and 28. The single
    // blank between TRUE and FALSE proposes nothing, and column 12, where qux starts on its line,
    // does not make it into the layout.
    EXPECT_EQ(values(l), (QList<int>{1, 21, 28}));
}

TEST(FixedLengthLayout, BackslashAndBraceFromTheFile)
{
    QByteArray f;
    for (int i = 0; i < 30; ++i) f += "C:\\DIR  {X}  END\r\n";
    FixedLengthLayout l;
    l.Detect(f);
    // C:\DIR fills 1 to 6, {X} starts at 9 and END at 14, and the 16-character record closes at
    // 17. The blanks between belong to the field before them.
    ASSERT_EQ(values(l), (QList<int>{1, 9, 14, 17}));
    EXPECT_EQ(joined(l.PreviewRows()[1]), "|C:\\DIR  |{X}  |END|");
    EXPECT_TRUE(l.BuildRtf().contains("\\cf0 \\cf1 |\\cf0 C:\\\\DIR  \\cf1 |\\cf0 \\{X\\}  \\cf1 |\\cf0 END\\cf1 |\\cf0 \\par"));
}

TEST(FixedLengthLayout, OddFilesAreLaidOutOrRefusedNeverOverflowed)
{
    {   // one-character records still get their one field
        FixedLengthLayout l;
        l.Detect(QByteArray("A\r\n").repeated(60));
        EXPECT_EQ(values(l), (QList<int>{1, 2}));
    }
    {   // more than 200 blank runs: the runs past the 200th are ignored
        FixedLengthLayout l;
        l.Detect((QByteArray("a  ").repeated(250) + "\r\n").repeated(60));
        EXPECT_EQ(l.recordLength, 750);
        // Column 1, the 200 accepted runs and the closing entry make 202.
        ASSERT_EQ(l.count(), 202);
        // Run n ends at column 3n, so the 200th proposes 3 * 200 + 1 = 601. The closing entry 751
        // follows directly.
        EXPECT_EQ(l.Val(200), 601);
        EXPECT_EQ(l.Val(201), 751);
    }
    {   // a record longer than a column number can hold is refused with a message
        FixedLengthLayout l;
        try {
            l.Detect(QByteArray(40000, 'x') + "\r\n");
            // Reached only if Detect did not throw; without it a silently accepted record would
            // pass.
            ADD_FAILURE() << "no error";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number, 6);
            EXPECT_TRUE(e.Description.contains("32766")) << e.Description.toStdString();
        }
    }
    {   // the longest record that fits
        FixedLengthLayout l;
        // 32764 letters, one blank and y make 32766. The closing entry is then 32767, the largest
        // signed 16-bit number, which is why 32766 is the limit. The single blank proposes no
        // column.
        l.Detect((QByteArray(32764, 'x') + " y\r\n").repeated(3));
        EXPECT_EQ(l.recordLength, 32766);
        EXPECT_EQ(values(l), (QList<int>{1, 32767}));
    }
}

TEST(FixedLengthLayout, LengthPastAnyColumnIsRefusedNotOverflowed)
{
    const qint16 english = 0;
    clsResources res(english);
    FixedLengthLayout l = layoutWith({1, 100, 32000, 32767}, 32766);
    l.SelectField(2);
    // Field 2 starts at 100, so this length would put the next start at 100 + 32766 = 32866, more
    // than 16 bits can hold. The sum has to be compared in a wider type or it would wrap and look
    // valid.
    const auto o = l.modifyLength(res, "32766");
    EXPECT_EQ(o.message, "New length can not extend beyond the end of the next field");
    // The refusal also returns the current length for the input box: 32000 - 100 = 31900.
    EXPECT_EQ(o.restore, "31900");
    EXPECT_EQ(values(l), (QList<int>{1, 100, 32000, 32767}));
}

TEST(FixedLengthLayout, CreateFindsAColumnWrittenOtherwise)
{
    const qint16 english = 0;
    clsResources res(english);
    // The typed text is compared by its numeric value: "011" is 11, " 21 " is 21, and "1e1" is 10
    // and therefore new. 31 is found as the closing entry and reported as a duplicate, while 32 is
    // out of range.
    struct Case {
        const char* typed;
        QString message;
        QList<int> after;
    } cases[] = {
        {"011", "Value is already in the list", {1, 11, 21, 31}},
        {" 21 ", "Value is already in the list", {1, 11, 21, 31}},
        {"1e1", "", {1, 10, 11, 21, 31}},
        {"abc", "Value entered must be a numeric value", {1, 11, 21, 31}},
        {"31", "Value is already in the list", {1, 11, 21, 31}},
        {"32", "Value entered must be between 1 and30", {1, 11, 21, 31}},
        {"30", "", {1, 11, 21, 30, 31}},
    };
    for (const Case& c : cases) {
        FixedLengthLayout l = layoutWith({1, 11, 21, 31}, 30);
        EXPECT_EQ(l.Create(res, c.typed).message, c.message) << c.typed;
        EXPECT_EQ(values(l), c.after) << c.typed;
    }
}

TEST(FixedLengthLayout, TemplateTextAndLoad)
{
    const qint16 english = 0;
    clsResources res(english);
    FixedLengthLayout detected;
    detected.Detect(regularFile());
    // The closing entry is written as well, one number per line with CR LF, so a loaded template
    // carries its own record end.
    EXPECT_EQ(detected.TemplateText(), QByteArray("1\r\n11\r\n21\r\n31\r\n"));

    // Lines that are not positive whole numbers are skipped and the rest is sorted. A single
    // number past the closing entry, such as 32 for a 30-character record, refuses the whole
    // template.
    struct Case {
        const char* what;
        QByteArray file;
        QString message;
        QList<int> after;
    } cases[] = {
        {"round trip", "1\r\n5\r\n11\r\n31\r\n", "", {1, 5, 11, 31}},
        {"blank and junk lines skipped", "1\r\n\r\n   \r\nabc\r\n6\r\n2.5\r\n-4\r\n0\r\n31", "", {1, 6, 31}},
        {"unsorted, LF only", "31\n1\n16\n", "", {1, 16, 31}},
        {"past the record", "1\r\n11\r\n32\r\n", "Value in template larger than record length", {1, 11, 21, 31}},
        {"nothing usable", "\r\nx\r\n", "Value entered must be a numeric value", {1, 11, 21, 31}},
    };
    for (const Case& c : cases) {
        FixedLengthLayout l = detected;
        l.AddEntry(7); // an edit the refused templates must not keep
        const auto o = l.LoadTemplate(res, c.file);
        EXPECT_EQ(o.message, c.message) << c.what;
        // True for refused templates too: they put the detected list back, so the edit at 7 has
        // gone.
        EXPECT_TRUE(o.changed) << c.what;
        EXPECT_EQ(values(l), c.after) << c.what;
        if (o.refused()) EXPECT_EQ(o.title, "Error") << c.what;
    }
    FixedLengthLayout l = detected;
    EXPECT_EQ(l.LoadTemplate(res, "1\r\n32\r\n").icon, 48);
    FixedLengthLayout back = detected;
    back.AddEntry(5);
    FixedLengthLayout other = detected;
    EXPECT_FALSE(other.LoadTemplate(res, back.TemplateText()).refused());
    // Saving an edited layout and loading it into an unedited one must give the same list, here
    // {1, 5, 11, 21, 31}.
    EXPECT_EQ(values(other), values(back));
}
