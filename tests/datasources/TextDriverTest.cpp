// The text driver on the shared text fixtures (values as Python's csv module read them) and on the
// shapes the corpus lacks, written by the test itself.
#include "TestSupport.h"
#include "datasources/engine/Engine.h"
#include "datasources/engine/FieldText.h"
#include "foundation/Errors.h"
#include "datasources/engine/SchemaIni.h"
#include "datasources/engine/TextDriver.h"
#include "tools/DumpTable.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// An invalid QVariant, which show() prints as a bare Null, so the expected rows below tell it from
// an empty string.
const QVariant N; // Null

QStringList fieldNames(const Recordset& rs)
{
    QStringList names;
    for (const Field& f : rs.Fields()) names << f.Name;
    return names;
}

// Reads the whole recordset by position and leaves it at EOF, so a caller that needs the current
// record has to move again. An empty recordset returns early, before MoveFirst is called on it.
std::vector<QVector<QVariant>> allRows(Recordset& rs)
{
    std::vector<QVector<QVariant>> rows;
    if (rs.RecordCount() == 0) return rows;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        QVector<QVariant> row;
        for (int i = 0; i < rs.FieldCount(); ++i) row << rs.Value(i);
        rows.push_back(row);
    }
    return rows;
}

// Quotes each value so that '' and Null, or the text 'Null' and a real Null, come out different in
// the comparison; for example {"1", N} gives '1', Null.
QString show(const QVector<QVariant>& row)
{
    QStringList s;
    for (const QVariant& v : row) s << (v.isValid() ? "'" + v.toString() + "'" : "Null");
    return s.join(", ");
}

// Compares rows as show() text, which leaves the variants' types out of the comparison. The size
// ASSERT returns from this helper alone, guarding the indexing of expected; the calling test
// carries on.
void expectRows(Recordset& rs, const std::vector<QVector<QVariant>>& expected, const QString& what)
{
    const auto rows = allRows(rs);
    ASSERT_EQ(rows.size(), expected.size()) << what.toStdString();
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(show(rows[i]).toStdString(), show(expected[i]).toStdString()) << what.toStdString() << " row " << i;
}

} // namespace

TEST(TextDriver, SharedFixtures)
{
    SKIP_WITHOUT_FIXTURES();
    const QString folder = testsupport::fixture("text");
    struct Case {
        QString table;
        QStringList fields;
        // The leading rows to compare, which may be fewer than the table holds; count is the full
        // number of records.
        std::vector<QVector<QVariant>> firstRows;
        int count;
    } cases[] = {
        {"comma_in_quotes#csv", {"first", "last", "address", "city", "zip"},
         {{"John", "Doe", "120 any st.", "Anytown, WW", "08123"}}, 1},
        {"escaped_quotes.csv", {"a", "b"}, {{"1", "ha \"ha\" ha"}, {"3", "4"}}, 2},
        // utf8.csv has no byte-order mark; its bytes are valid UTF-8, so it is read as UTF-8.
        {"utf8#csv", {"a", "b", "c"}, {{"1", "2", "3"}, {"4", "5", QString::fromUtf8("\xca\xa4")}}, 2},
        {"newlines#csv", {"a", "b", "c"}, {{"1", "2", "3"}, {"Once upon \na time", "5", "6"}, {"7", "8", "9"}}, 3},
        {"quotes_and_newlines#csv", {"a", "b"}, {{"1", "ha \n\"ha\" \nha"}, {"3", "4"}}, 2},
        // A lone 0xA9 is not UTF-8: Windows-1252 gives the copyright sign, as ISO-8859-1 would.
        {"test_latin1#csv", {"a", "b", "c"}, {{"1", "2", "3"}, {"4", "5", QString(QChar(0xA9))}}, 2},
    };
    auto db = OpenDatabase(folder, false, true, "Text;HDR=yes;");
    for (const Case& c : cases) {
        auto rs = db->OpenRecordset(c.table);
        EXPECT_EQ(fieldNames(*rs).join('|').toStdString(), c.fields.join('|').toStdString()) << c.table.toStdString();
        EXPECT_EQ(rs->RecordCount(), c.count) << c.table.toStdString();
        auto rows = allRows(*rs);
        // Cuts the rows to the shorter of the two lists so that the loop cannot index past either;
        // a file with too few rows is caught by the count check above.
        rows.resize(std::min(rows.size(), c.firstRows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(show(rows[i]).toStdString(), show(c.firstRows[i]).toStdString()) << c.table.toStdString();
    }
    const QStringList names = db->TableDefs();
    EXPECT_TRUE(names.contains("comma_in_quotes#csv"));
    EXPECT_FALSE(names.contains("write#prn")); // not a text extension the driver lists
}

TEST(TextDriver, SchemaIniFixtures)
{
    SKIP_WITHOUT_FIXTURES();
    auto db = OpenDatabase(testsupport::fixture("text/schema-ini"), false, true, "Text;HDR=yes;");
    struct Case {
        QString table;
        int count;
        // Spot checks by name, for wide tables; the number of fields is checked against the size
        // of firstRow.
        QStringList someFields;
        QVector<QVariant> firstRow;
    } cases[] = {
        {"bpfile#txt", 51, {"StudyNr", "Age", "Pulse"},
         {"05-006", "61", "BASE", "ZIT", "1", "2019/11/04", "10:21:22", "142", "87", "76"}},
        // Fixed length without a header; column types in schema.ini are not applied: every column is
        // text, so the zero-padded house number keeps its zeros.
        {"ggddata#txt", 20, {"MUTDAT", "PRSHUINUM", "PRSANDNAM"},
         {"20171016104951", "P", "0345643", "Tj.", N, "Hekking", "Gedoogstraat", "00012", N, "1403ET", "Juinen",
          "M", "19410810", "E"}},
        {"orders#txt", 10, {"OrderID", "ArtNo", "BrandName"},
         {"40361", "07/03/2019", "4006633374668", "2", "59.95", "Brake Pads Ceramic", "ATE"}},
        // medicine.csv is UTF-8 without a CharacterSet key; read as UTF-8 (see the next test).
        {"medicine#csv", 50, {"Code", "MedicatieNaam", "StopDatum"},
         {"1001", "Anna", "C10AA05", "LIPITOR TABLET OMHULD 10MG", "10,0", "mg", "23-4-2014", "12-5-2014"}},
    };
    for (const Case& c : cases) {
        auto rs = db->OpenRecordset(c.table);
        EXPECT_EQ(rs->RecordCount(), c.count) << c.table.toStdString();
        EXPECT_EQ(rs->FieldCount(), c.firstRow.size()) << c.table.toStdString();
        for (const QString& f : c.someFields) EXPECT_GE(rs->FieldIndex(f), 0) << f.toStdString();
        // Read without MoveFirst: a freshly opened recordset stands on its first record.
        QVector<QVariant> row;
        for (int i = 0; i < rs->FieldCount(); ++i) row << rs->Value(i);
        EXPECT_EQ(show(row).toStdString(), show(c.firstRow).toStdString()) << c.table.toStdString();
    }
}

// write.prn is a space-padded print file whose columns touch ("2/19/14" + "0.3"): the driver lists
// only .txt/.csv/.tab/.asc files, but opens it by its file name, and a FixedLength section splits it.
// Its CR-only line ends are record ends; right-aligned numbers lose their padding.
TEST(TextDriver, PrintFileSplitByAFixedLengthSection)
{
    SKIP_WITHOUT_FIXTURES();
    QTemporaryDir dir;
    // The fixture is copied so that a schema.ini can be written beside it without touching the
    // shared folder.
    testsupport::writeAll(dir.filePath("write.prn"), testsupport::readAll(testsupport::fixture("text/write.prn")));
    // The widths 5, 6, 9 and 7 cut each line after columns 5, 11 and 20, so "2/19/14" and "0.3"
    // separate although no blank stands between them. Fields that hold nothing but padding come
    // out as Null.
    testsupport::writeAll(dir.filePath("schema.ini"), "[write.prn]\r\nFormat=FixedLength\r\nColNameHeader=False\r\n"
                                                      "Col1=A Text Width 5\r\nCol2=B Text Width 6\r\n"
                                                      "Col3=C Text Width 9\r\nCol4=D Text Width 7\r\n");
    auto db = OpenDatabase(dir.path(), false, true, "Text;HDR=no;");
    // The listing goes by extension, so the folder looks empty even though the next line opens the
    // file by name.
    EXPECT_TRUE(db->TableDefs().isEmpty());
    auto rs = db->OpenRecordset("write.prn");
    EXPECT_EQ(rs->Name(), "write#prn");
    EXPECT_EQ(fieldNames(*rs).join('|'), "A|B|C|D");
    expectRows(*rs, {{"1", "2", "3", N}, {"TRUE", "FALSE", N, "sheetjs"}, {"foo", "bar", "2/19/14", "0.3"}, {"baz", N, "qux", N}},
               "write.prn");
}

TEST(TextDriver, Utf8WithoutCharacterSetIsReadAsUtf8)
{
    // The decision for medicine.csv: a file whose bytes are valid UTF-8 with multi-byte characters is
    // UTF-8 (showing "Ã«" for "ë" would be plainly wrong, and genuine Windows-1252 text practically
    // never forms valid UTF-8 sequences); an explicit CharacterSet=ANSI still reads it as 1252.
    SKIP_WITHOUT_FIXTURES();
    const QString csv = dumptable::tableCsv("Text;HDR=yes;", testsupport::fixture("text/schema-ini"), "medicine#csv");
    EXPECT_TRUE(csv.contains(QString::fromUtf8("\xc3\xab"))) << "expected an e with diaeresis";
    // These four bytes are what the two bytes of the letter turn into when read as Windows-1252
    // and written out as UTF-8.
    EXPECT_FALSE(csv.contains(QString::fromUtf8("\xc3\x83\xc2\xab")));
    // With ANSI given, each byte becomes one character, so the two bytes C3 A9 give two characters
    // and not one accented letter.
    EXPECT_EQ(decodeText("caf\xc3\xa9", "ANSI"), QString::fromUtf8("caf\xc3\x83\xc2\xa9"));
}

TEST(TextDriver, OddShapes)
{
    struct Case {
        const char* name;
        QByteArray schema; // schema.ini text; empty: none
        // HDR decides about a header line where the section has no ColNameHeader; where it has
        // one, the section wins. The tab case has HDR=yes with ColNameHeader=False and gets F1 and
        // F2, the bar case the reverse.
        const char* connect;
        QByteArray bytes;
        // The names after repair. In the duplicate case name becomes name2 because Name1 further
        // right is already taken, NAME becomes NAME3, the empty fifth name becomes F5 from its
        // position, and the real F5 then has to give way as F51.
        QStringList fields;
        // Each expected row has as many values as there are fields. A line with four values under
        // three headers adds F4, which is Null in the shorter row; a blank line gives no record,
        // and a quoted empty value is Null like an unquoted one.
        std::vector<QVector<QVariant>> rows;
    } cases[] = {
        {"crlf ends and a final line without end", {}, "Text;HDR=yes;", "a,b\r\n1,2\r\n3,4",
         {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"CR-only ends", {}, "Text;HDR=yes;", "a,b\r1,2\r3,4\r", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"UTF-8 BOM", {}, "Text;HDR=yes;", "\xEF\xBB\xBFname\nZo\xC3\xAB\n", {"name"}, {{QString::fromUtf8("Zo\xc3\xab")}}},
        {"ragged rows give Null, long rows extra columns", {}, "Text;HDR=yes;", "a,b,c\n1\n1,2,3,4\n",
         {"a", "b", "c", "F4"}, {{"1", N, N, N}, {"1", "2", "3", "4"}}},
        {"no header: F1..Fn, empty fields Null", {}, "Text;HDR=no;", "x,,z\n\n\"\",2,3\n",
         {"F1", "F2", "F3"}, {{"x", N, "z"}, {N, "2", "3"}}},
        {"quoted separator and CR LF inside quotes", {}, "Text;HDR=yes;", "a,b\r\n\"1,5\",\"l1\r\nl2\"\r\n",
         {"a", "b"}, {{"1,5", "l1\r\nl2"}}},
        {"header names: dot to #, empty named by position", {}, "Text;HDR=yes;", "No.,,c\n1,2,3\n",
         {"No#", "F2", "c"}, {{"1", "2", "3"}}},
        {"leading zeros stay", {}, "Text;HDR=yes;", "zip\n00501\n", {"zip"}, {{"00501"}}},
        {"Windows-1252 bytes", {}, "Text;HDR=yes;", "n\nM\x80ller\n", {"n"}, {{QString::fromUtf8("M\xe2\x82\xac" "ller")}}},
        {"tab delimited section, header off by schema", "[data.txt]\r\nFormat=TabDelimited\r\nColNameHeader=False\r\n",
         "Text;HDR=yes;", "a b\t\"c\"\n", {"F1", "F2"}, {{"a b", "c"}}},
        {"delimited bar with column names holding blanks",
         "[DATA.TXT]\nFormat=Delimited(|)\nColNameHeader=True\nMaxScanRows=0\nCol1=First Name Text\nCol2=Zip Code Text Width 5\n",
         "Text;HDR=no;", "x|y\nAnn|01234\n", {"First Name", "Zip Code"}, {{"Ann", "01234"}}},
        {"fixed length with header line and short lines",
         "[data.txt]\nFormat=FixedLength\nColNameHeader=True\nCol1=A Text Width 3\nCol2=B Text Width 4\nCol3=C Memo Width 300\n",
         "Text;HDR=no;", "AAABBBBC\r\n 1 xy  z\r\n12\r\n", {"A", "B", "C"}, {{"1", "xy", "z"}, {"12", N, N}}},
        {"CharacterSet=OEM", "[data.txt]\nFormat=CSVDelimited\nColNameHeader=False\nCharacterSet=OEM\n",
         "Text;HDR=yes;", "\x81\n", {"F1"}, {{QString::fromUtf8("\xc3\xbc")}}},
        {"trailing Ctrl-Z", {}, "Text;HDR=yes;", "a\n1\n\x1a", {"a"}, {{"1"}}},
        {"quoting off", "[data.txt]\nFormat=Delimited(;)\nTextDelimiter=none\n", "Text;HDR=yes;", "a;b\n\"x;y\n",
         {"a", "b"}, {{"\"x", "y"}}},
        {"only a header", {}, "Text;HDR=yes;", "a,b\n", {"a", "b"}, {}},
        {"empty file", {}, "Text;HDR=yes;", "", {}, {}},
        {"unterminated quote runs to the end", {}, "Text;HDR=no;", "\"abc,def\n", {"F1"}, {{"abc,def\n"}}},
        {"blank before an opening quote is layout; blanks inside quotes and unquoted are data", {}, "Text;HDR=no;",
         "67159, \"12465\", \"2020-01-28 14:56\",  \" HbA1c \" , x y\n", {"F1", "F2", "F3", "F4", "F5"},
         {{"67159", "12465", "2020-01-28 14:56", " HbA1c ", " x y"}}},
        {"blank-quote row with too few fields", {}, "Text;HDR=yes;", "a, \"b\", c\n1, \"2\"\n", {"a", "b", " c"},
         {{"1", "2", N}}},
        {"text after a closing quote stays", {}, "Text;HDR=no;", "\"ab\" c,d\n", {"F1", "F2"}, {{"ab c", "d"}}},
        {"duplicate header names get the next free number", {}, "Text;HDR=yes;", "Name,name,Name1,NAME,,F5\n1,2,3,4,5,6\n",
         {"Name", "name2", "Name1", "NAME3", "F5", "F51"}, {{"1", "2", "3", "4", "5", "6"}}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so a Schema.INI from one case cannot apply to the next.
        QTemporaryDir dir;
        testsupport::writeAll(dir.filePath("data.txt"), c.bytes);
        // Written in mixed case, while some sections spell the file [data.txt] and one [DATA.TXT]:
        // both the file and its section are found ignoring case.
        if (!c.schema.isEmpty()) testsupport::writeAll(dir.filePath("Schema.INI"), c.schema);
        auto db = OpenDatabase(dir.path(), false, true, c.connect);
        auto rs = db->OpenRecordset("data#txt");
        EXPECT_EQ(fieldNames(*rs).join('|').toStdString(), c.fields.join('|').toStdString()) << c.name;
        expectRows(*rs, c.rows, c.name);
    }
}

TEST(TextDriver, LongMailingKeepsEveryValue)
{
    // Repeated values are held once per column, and a column that turns out to hold mostly different
    // values stops being shared: neither may change a value. "Code" has 1500 different values before
    // it repeats them; "Town" repeats three quoted values, one with a doubled quote; "Note" is mostly empty.
    const int rows = 3000;
    QByteArray bytes = "Name,Town,Code,Note\r\n";
    // Gives the plain value; the loop below doubles its quotes for the file, and the checks
    // compare against the plain form again. Customer 4 is written with two quotes on each side of
    // ville and must read back with one.
    auto town = [](int i) { return QStringList{"Springfield", "Shelby \"ville\"", "Ogdenville"}.at(i % 3); };
    // Customer 7 gets Shelby, C7 and n1, Customer 8 gets Ogdenville, C8 and an empty Note, and
    // Customer 1507 gets C7 again.
    for (int i = 0; i < rows; ++i)
        bytes += QStringLiteral("Customer %1,\"%2\",C%3,%4\r\n")
                     .arg(i)
                     .arg(QString(town(i)).replace("\"", "\"\""))
                     .arg(i % 1500)
                     .arg(i % 7 == 0 ? "n" + QString::number(i % 2) : QString())
                     .toUtf8();
    // Parses the bytes directly, with no folder and no schema section. The first of the 3001 lines
    // is taken as the header, which leaves 3000 rows.
    const auto table = parseTextTable(bytes, "mailing#csv", std::nullopt, true);
    ASSERT_EQ(table->rows.size(), size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const QVector<QVariant>& row = table->rows[size_t(i)];
        ASSERT_EQ(row.size(), 4) << i;
        EXPECT_EQ(row[0].toString(), QStringLiteral("Customer %1").arg(i)) << i;
        EXPECT_EQ(row[1].toString(), town(i)) << i;
        EXPECT_EQ(row[2].toString(), QStringLiteral("C%1").arg(i % 1500)) << i;
        // One row in seven holds n0 or n1; the others must read as Null and not as an empty text.
        if (i % 7 == 0)
            EXPECT_EQ(row[3].toString(), "n" + QString::number(i % 2)) << i;
        else
            EXPECT_FALSE(row[3].isValid()) << i;
    }
}

TEST(TextDriver, TableNamesAndLookup)
{
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath("People.CSV"), "a\n1\n");
    testsupport::writeAll(dir.filePath("notes.txt"), "a\n1\n");
    // Not a text extension, so it must stay out of the table list.
    testsupport::writeAll(dir.filePath("image.png"), "x");
    auto db = OpenDatabase(dir.path(), false, true, "Text;HDR=yes;");
    // notes comes before People, so the order ignores case; a plain character order would put the
    // capital first. The extension keeps the case it has on disk.
    EXPECT_EQ(db->TableDefs(), (QStringList{"notes#txt", "People#CSV"}));
    // A name with a dot in another case still finds the file, and Name reports the spelling on
    // disk with # for the dot.
    EXPECT_EQ(db->OpenRecordset("people.csv")->Name(), "People#CSV");
    EXPECT_EQ(db->TableFields("notes#txt").size(), 1);
    try {
        db->OpenRecordset("absent.csv");
        FAIL() << "no error for a missing file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Number, ErrTableNotFound);
        // The message carries the name as it was asked for.
        EXPECT_TRUE(e.Description.contains("absent.csv"));
    }
}

TEST(TextDriver, TooWideFileIsAnError)
{
    QTemporaryDir dir;
    // 300 commas separate 301 fields, all of them empty: the width counts even where there is no
    // data.
    testsupport::writeAll(dir.filePath("wide.csv"), QByteArray(300, ',') + "\n");
    auto db = OpenDatabase(dir.path(), false, true, "Text;HDR=no;");
    try {
        db->OpenRecordset("wide#csv");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.Number, ErrTooManyFields);
        // The table was opened as wide#csv, yet the message has to name the file with its dot.
        EXPECT_TRUE(e.Description.contains("wide.csv"));
    }
}

TEST(SchemaIni, ColumnDefinitionsAreReadFromTheRight)
{
    // The trailing Width and number are taken off first, then a known type word, and what remains
    // is the name. "Width Text Width 3" gives 3, then Text, and leaves Width as the name; "Street
    // Address" ends in no type word, so all of it is the name, the type is empty and the width 0.
    struct Case {
        QString value, name, type;
        int width;
    } cases[] = {
        {"First Name Text Width 20", "First Name", "Text", 20},
        {"\"Post Date\" DateTime Width 12", "Post Date", "DateTime", 12},
        {"F1 Text", "F1", "Text", 0},
        {"Street Address", "Street Address", "", 0},
        {"Width Text Width 3", "Width", "Text", 3},
        {"Notes Memo Width 300", "Notes", "Memo", 300},
    };
    for (const Case& c : cases) {
        const SchemaColumn col = parseSchemaColumn(c.value);
        EXPECT_EQ(col.name, c.name) << c.value.toStdString();
        EXPECT_EQ(col.type, c.type) << c.value.toStdString();
        EXPECT_EQ(col.width, c.width) << c.value.toStdString();
    }
}

TEST(SchemaIni, SectionsByFileNameIgnoringCase)
{
    SKIP_WITHOUT_FIXTURES();
    const QByteArray ini = testsupport::readAll(testsupport::fixture("text/schema-ini/schema.ini"));
    const auto fin = parseSchemaSection(ini, "FINRETAIL.TXT");
    ASSERT_TRUE(fin.has_value());
    EXPECT_EQ(fin->format, SchemaSection::Format::FixedLength);
    ASSERT_EQ(fin->columns.size(), 12); // ';' comment lines are not columns
    EXPECT_EQ(fin->columns[0].name, "Entry");
    EXPECT_EQ(fin->columns[2].name, "Post Date");
    const auto bp = parseSchemaSection(ini, "bpfile.txt");
    ASSERT_TRUE(bp.has_value());
    EXPECT_EQ(bp->delimiter, QChar('|'));
    EXPECT_EQ(bp->colNameHeader, true);
    EXPECT_FALSE(parseSchemaSection(ini, "absent.txt").has_value());
}

// The print run's field reader: the merge text of the field, and empty text for Null and for whatever
// goes wrong (a field the source lacks, no current record), never an error.
TEST(FieldValue, MergeTextOrEmptyNeverAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeAll(dir.filePath("people.csv"), "NAME,ZIP\r\nAnn,01234\r\nBob,\r\n"));
    ASSERT_TRUE(testsupport::writeAll(dir.filePath("schema.ini"),
                                      "[people.csv]\r\nFormat=CSVDelimited\r\nColNameHeader=True\r\n"
                                      "Col1=NAME Text\r\nCol2=ZIP Text\r\n"));
    // The database handle is a temporary that goes away at the end of this statement; the
    // recordset has to stay readable without it.
    auto rs = engine::OpenDatabase(dir.path(), false, true, "Text;HDR=yes;")->OpenRecordset("people#csv");
    EXPECT_EQ(engine::GetFieldValue(*rs, "ZIP"), "01234");
    EXPECT_EQ(engine::GetFieldValue(*rs, 0), "Ann");
    EXPECT_EQ(engine::GetFieldValue(*rs, "CITY"), "");
    EXPECT_EQ(engine::GetFieldValue(*rs, 7), "");
    EXPECT_THROW(engine::GetFieldText(*rs, "CITY"), VbError); // the text reader still raises
    rs->MoveNext();
    EXPECT_EQ(engine::GetFieldValue(*rs, "ZIP"), ""); // Null
    rs->MoveNext();
    // Past Bob there is no current record, and access both by name and by position has to give
    // empty text.
    ASSERT_TRUE(rs->EOF());
    EXPECT_EQ(engine::GetFieldValue(*rs, "NAME"), "");
    EXPECT_EQ(engine::GetFieldValue(*rs, 0), "");
}
