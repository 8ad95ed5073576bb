// The row format and the job-file reader, without a design.
#include "JobTestSupport.h"
#include "TestSupport.h"
#include "document/JobFile.h"
#include "foundation/Errors.h"

#include <gtest/gtest.h>

using namespace jobfile;
using jobtest::ScopedLocale;

// The type of a value decides its text, not its size: a third is written with 7 significant digits
// as a float and 15 as a double. fixed4 rounds to four places and drops trailing zeros, so
// 8.123456 gives 8.1235 and 12.0 gives 12. A bool is written as a word, while the int -1 stays a
// number.
TEST(JobRowFormat, ValueFormsUnderPointLocale)
{
    ScopedLocale loc('.');
    struct Case {
        JobValue value;
        const char* text;
    } cases[] = {
        {JobValue(9.5f), "9.5"},
        {JobValue(2.0f), "2"},
        {JobValue(1.0f / 3.0f), "0.3333333"},
        {JobValue(4.125), "4.125"},
        {JobValue(1.0 / 3.0), "0.333333333333333"},
        {JobValue::fixed4(10.5), "10.5"},
        {JobValue::fixed4(8.123456), "8.1235"},
        {JobValue::fixed4(12.0), "12"},
        {JobValue(true), "True"},
        {JobValue(false), "False"},
        {JobValue(-1), "-1"},
        {JobValue(int16_t(100)), "100"},
        {JobValue(""), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.text(), QString::fromUtf8(c.text)) << c.text;
}

// Two settings are kept apart here: CommaNumericLocale changes the number format of the process,
// ScopedLocale the one jobs are written in. The text has to follow the second.
TEST(JobRowFormat, MeasuresDoNotFollowTheProcessNumberFormat)
{
    // A desktop with a decimal comma must not change what a point-locale job holds.
    testsupport::CommaNumericLocale german;
    // Without a comma locale in force both expectations would hold for a formatter that does
    // follow the process, so the test is skipped rather than passed.
    if (!german.active()) GTEST_SKIP() << "no locale with a decimal comma can be set up on this system";
    ScopedLocale loc('.');
    EXPECT_EQ(JobValue::fixed4(10.5).text(), "10.5");
    EXPECT_EQ(JobValue::fixed4(8.123456).text(), "8.1235");
}

TEST(JobRowFormat, SemicolonLocaleWritesCommaDecimals)
{
    ScopedLocale loc(',');
    // The comma is taken by the decimals, so the list separator moves to the semicolon.
    EXPECT_EQ(GetListSeparator(), ";");
    EXPECT_EQ(FormatJobRow("GLOBAL", "", "", "ENVELOPE_WIDTH", 9.5),
              R"("GLOBAL";"";"";"ENVELOPE_WIDTH";"9,5")");
    // Text goes out as it is, with its own comma and semicolon: the decimal mark of the locale
    // changes numbers, and the quotes keep separators inside the field.
    EXPECT_EQ(FormatJobRow("TEXTBOX", 0, 0, "TEXT", "a,b;c"), R"("TEXTBOX";"0";"0";"TEXT";"a,b;c")");
}

TEST(JobRowFormat, QuoteInValueIsDoubledAndReadsBack)
{
    ScopedLocale loc('.');
    // The value ends in a quote, so the row ends in three: two stand for the quote in the value
    // and the third closes the field. A reader that pairs them wrongly runs on into the next row.
    const QString row = FormatJobRow("PERMIT", "", "", "PERMITTOP", "Say \"hi\", \"");
    EXPECT_EQ(row, R"("PERMIT","","","PERMITTOP","Say ""hi"", """)");
    // The PAID row behind it shows that the reader found the true end of the first value.
    const QByteArray file = (HeaderRow(",") + "\r\n" + row + "\r\n" + FormatJobRow("PERMIT", "", "", "PAID", "x") +
                             "\r\n").toLatin1();
    const JobTable t = JobTable::parse(file);
    ASSERT_EQ(t.rows().size(), 2u);
    EXPECT_EQ(t.rows()[0].VALUE, "Say \"hi\", \"");
    EXPECT_EQ(t.rows()[1].CONTROL_MEMBER, "PAID");
}

TEST(JobReader, LineBreakInsideFieldAndLfOnlyFiles)
{
    ScopedLocale loc('.');
    const QByteArray crlf = "\"CONTROL_TYPE\",\"CONTROL_NUM\",\"UNIT_NUM\",\"CONTROL_MEMBER\",\"VALUE\"\r\n"
                            "\"TEXTBOX\",\"0\",\"1\",\"TEXT\",\"\r\n\"\r\n"
                            "\"TEXTBOX\",\"0\",\"1\",\"TYPE\",\"2\"\r\n";
    QByteArray lf = crlf;
    // This swaps the break inside the quoted value as well as the row ends. The value is therefore
    // expected to hold whichever break its file uses, since the reader does not normalise it.
    lf.replace("\r\n", "\n");
    for (const QByteArray& bytes : {crlf, lf}) {
        const JobTable t = JobTable::parse(bytes);
        ASSERT_EQ(t.rows().size(), 2u);
        EXPECT_EQ(t.rows()[0].VALUE, bytes == crlf ? "\r\n" : "\n");
        EXPECT_EQ(t.rows()[1].CONTROL_MEMBER, "TYPE");
        EXPECT_EQ(t.rows()[1].VALUE, "2");
    }
}

TEST(JobReader, SeparatorComesFromTheHeaderRow)
{
    ScopedLocale loc('.'); // this locale would say ","
    const QByteArray bytes = "\"CONTROL_TYPE\";\"CONTROL_NUM\";\"UNIT_NUM\";\"CONTROL_MEMBER\";\"VALUE\"\r\n"
                             "\"GLOBAL\";\"\";\"\";\"ENVELOPE_WIDTH\";\"9,5\"\r\n";
    const JobTable t = JobTable::parse(bytes);
    EXPECT_EQ(t.separator(), ';');
    ASSERT_EQ(t.rows().size(), 1u);
    EXPECT_EQ(t.rows()[0].VALUE, "9,5");
    // The text of the value is kept as read, and the conversion takes 9,5 as 9.5 although the
    // locale in force uses a point.
    EXPECT_DOUBLE_EQ(jobNumberOrThrow(t.rows()[0].VALUE), 9.5);
}

TEST(JobReader, ColumnsAreFoundByName)
{
    // No column is in its usual place, the fields have no quotes, and UNIT_NUM is empty: the two
    // commas after BARCODE must still count as a field, or the 2 would land in the wrong column.
    const QByteArray bytes = "VALUE,CONTROL_MEMBER,CONTROL_TYPE,UNIT_NUM,CONTROL_NUM\nx,TEXT,BARCODE,,2\n";
    const JobTable t = JobTable::parse(bytes);
    ASSERT_EQ(t.rows().size(), 1u);
    EXPECT_EQ(t.rows()[0].CONTROL_TYPE, "BARCODE");
    EXPECT_EQ(t.rows()[0].CONTROL_NUM, "2");
    EXPECT_EQ(t.rows()[0].VALUE, "x");
}

TEST(JobReader, BrokenFilesEndInAnErrorNamingTheLine)
{
    // No header: a clear error.
    EXPECT_THROW(JobTable::parse("hello,world\r\n"), VbError);
    EXPECT_THROW(JobTable::parse(""), VbError);
    const QByteArray head = "\"CONTROL_TYPE\",\"CONTROL_NUM\",\"UNIT_NUM\",\"CONTROL_MEMBER\",\"VALUE\"\r\n";
    const QByteArray good = "\"GLOBAL\",\"\",\"\",\"FILENAME\",\"a\r\nb\"\r\n"; // lines 2 and 3
    const struct {
        QByteArray tail;
        int line;
    } cases[] = {
        {"\"GLOBAL\"\r\n", 4},                                  // too few fields
        {"\"GLOBAL\",\"\",\"\",\"FILENAME\",\"x\",\"y\"\r\n", 4}, // too many
        {"\"GLOBAL\",\"\",\"\",\"FILENAME\",\"open\r\nend", 4},   // a quote never closed
        {"\"GLOBAL\",\"\",\"\",\"FILENAME\",\"x\"", 4},            // no line end after the last row
        {"\"GLOBAL\",\"\",\"\",\"FILENAME\",\"x\"\r", 4},          // cut between CR and LF
        {"\"GLOBAL\",\"\",\"\",\"FILE", 4},
    };
    for (const auto& c : cases) {
        try {
            JobTable::parse(head + good + c.tail);
            ADD_FAILURE() << "read as a job: " << c.tail.toStdString();
        } catch (const DamagedJob& e) {
            EXPECT_EQ(e.Line, c.line) << c.tail.toStdString();
        }
    }
    // The complete rows alone read, with the line each starts on.
    const JobTable t = JobTable::parse(head + good + "\r\n" + "\"PERMIT\",\"\",\"\",\"PAID\",\"x\"\r\n");
    ASSERT_EQ(t.rows().size(), 2u);
    EXPECT_EQ(t.rows()[0].LINE, 2);
    EXPECT_EQ(t.rows()[1].LINE, 5);
}

TEST(JobReader, BareQuotesOfOlderFilesAreKept)
{
    // The quotes around best are not doubled, and neither is followed by a separator or a line
    // end, so they belong to the value and do not close it.
    const JobTable t = JobTable::parse("\"CONTROL_TYPE\",\"CONTROL_NUM\",\"UNIT_NUM\",\"CONTROL_MEMBER\",\"VALUE\"\r\n"
                                       "\"PERMIT\",\"\",\"\",\"PERMITTOP\",\"the \"best\" mail\"\r\n"
                                       "\"PERMIT\",\"\",\"\",\"PAID\",\"x\"\r\n");
    ASSERT_EQ(t.rows().size(), 2u);
    EXPECT_EQ(t.rows()[0].VALUE, "the \"best\" mail");
    EXPECT_EQ(t.rows()[1].VALUE, "x");
}

TEST(JobReader, Windows1252AndUtf8WithMark)
{
    const QByteArray head = "\"CONTROL_TYPE\",\"CONTROL_NUM\",\"UNIT_NUM\",\"CONTROL_MEMBER\",\"VALUE\"\r\n";
    // Without a mark the bytes are read as Windows-1252, where E9 is é and 80 is the euro sign.
    const JobTable ansi = JobTable::parse(head + "\"TEXTBOX\",\"0\",\"0\",\"TEXT\",\"Caf\xE9 \x80\"\r\n");
    EXPECT_EQ(ansi.rows()[0].VALUE, QString::fromUtf8("Café €"));
    // The three bytes in front mark UTF-8, where é takes two bytes. They must not become part of
    // the first column name, or CONTROL_TYPE would not be found.
    const JobTable utf8 = JobTable::parse("\xEF\xBB\xBF" + head + "\"TEXTBOX\",\"0\",\"0\",\"TEXT\",\"Caf\xC3\xA9\"\r\n");
    EXPECT_EQ(utf8.rows()[0].VALUE, QString::fromUtf8("Café"));
}

TEST(JobReader, QueriesMatchTheLoadersConditions)
{
    const JobTable t = JobTable::parse("CONTROL_TYPE,CONTROL_NUM,UNIT_NUM,CONTROL_MEMBER,VALUE\n"
                                       "TEXTBOX,1,-1,NUMUNITS,0\n"
                                       "textbox,1,0,TEXT,a\n"
                                       "SCHEMA,,10,COLWIDTH,7\n"
                                       "SCHEMA,,2,COLWIDTH,3\n"
                                       "SCHEMA,,0,COLWIDTH,1\n"
                                       "TEXTBOX,11,-1,NUMUNITS,0\n");
    // A query field that is left unset does not restrict the result; those that are set must all
    // match.
    JobQuery box;
    box.CONTROL_TYPE = "TEXTBOX";
    box.UNIT_NUM = "-1";
    box.CONTROL_NUM = "1";
    ASSERT_EQ(t.select(box).size(), 1u); // "11" is not "1"
    JobQuery unit;
    unit.UNIT_NUM = "0";
    unit.CONTROL_NUM = "1";
    ASSERT_EQ(t.select(unit).size(), 1u);
    EXPECT_EQ(t.select(unit)[0]->VALUE, "a");
    JobQuery type;
    type.CONTROL_TYPE = "TEXTBOX"; // text compares ignore case, as the database engine did
    EXPECT_EQ(t.select(type).size(), 3u);
    JobQuery widths;
    widths.CONTROL_TYPE = "SCHEMA";
    widths.CONTROL_MEMBER = "COLWIDTH";
    // The file has these columns in the order 10, 2, 0. Sorted as text, 10 would come before 2 and
    // the widths would go to the wrong columns.
    const auto ordered = t.selectByUnitNumber(widths);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0]->VALUE, "1");
    EXPECT_EQ(ordered[1]->VALUE, "3");
    EXPECT_EQ(ordered[2]->VALUE, "7"); // column 10 after column 2
}

TEST(JobNumbers, EitherDecimalMarkWhereUnambiguous)
{
    // Both locales must give the same numbers, because a job may have been written under the other
    // one.
    for (QChar dec : {QChar('.'), QChar(',')}) {
        ScopedLocale loc(dec);
        EXPECT_DOUBLE_EQ(*jobNumber("9.5"), 9.5);
        EXPECT_DOUBLE_EQ(*jobNumber("9,5"), 9.5);
        EXPECT_DOUBLE_EQ(*jobNumber("-0,125"), -0.125);
        EXPECT_DOUBLE_EQ(*jobNumber("1E-05"), 1e-05);
        EXPECT_DOUBLE_EQ(*jobNumber("4"), 4.0);
        // Text that is no number gives an empty result here, while jobNumberOrThrow raises an
        // error and does not settle for the 1.5 at the front.
        EXPECT_FALSE(jobNumber("abc").has_value());
        EXPECT_FALSE(jobNumber("").has_value());
        EXPECT_THROW(jobNumberOrThrow("1.5cm"), VbError);
    }
}

TEST(JobNumbers, BooleansAndLeadingNumbers)
{
    ScopedLocale loc('.');
    EXPECT_TRUE(jobBool("TRUE"));
    EXPECT_FALSE(jobBool("false"));
    // Numbers count as booleans too: 0 is false and -1 is true. Other words and empty text are
    // errors, not false.
    EXPECT_TRUE(jobBool("-1"));
    EXPECT_FALSE(jobBool("0"));
    EXPECT_THROW(jobBool("yes"), VbError);
    EXPECT_THROW(jobBool(""), VbError);
    // Leading blanks are skipped and reading stops at the first character that is not part of the
    // number; with no number at all the result is 0.
    EXPECT_EQ(leadingInt(" 12abc"), 12);
    EXPECT_EQ(leadingInt("2.5"), 2); // halves to even
    EXPECT_EQ(leadingInt("3.5"), 4);
    EXPECT_EQ(leadingInt("x"), 0);
    // 40000 is over 32767, the top of a 16-bit integer, so leadingInt refuses it where leadingLong
    // takes it.
    EXPECT_THROW(leadingInt("40000"), VbError);
    EXPECT_EQ(leadingLong("40000"), 40000);
}
