// The Excel driver on the shared .xls fixtures (BIFF2 to BIFF8; values as xlrd read them), on a
// workbook stream the test writes (types, dates, split shared strings) and on damaged files.
#include "TestSupport.h"
#include "datasources/engine/BiffReader.h"
#include "datasources/engine/Drivers.h"
#include "datasources/engine/ExcelDriver.h"
#include "MergeTestSupport.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

using namespace engine;

namespace {

struct XlsCase {
    const char* file;
    const char* table;
    int rows;
    int fields;
    std::vector<const char*> names; // the first column names
    int row;
    std::vector<const char*> values; // the first values of that record
};

class ExcelFixtures : public ::testing::TestWithParam<XlsCase> {};

TEST_P(ExcelFixtures, ReadsTheRecordedValues)
{
    SKIP_WITHOUT_FIXTURES();
    const XlsCase& c = GetParam();
    auto driver = makeExcelDriver(testsupport::fixture(QStringLiteral("xls/%1").arg(c.file)), QStringLiteral("Excel 5.0;IMEX=1;"));
    EXPECT_TRUE(driver->tableNames().contains(QString::fromUtf8(c.table))) << driver->tableNames().join('|').toStdString();
    auto t = driver->readTable(QString::fromUtf8(c.table));
    ASSERT_EQ(int(t->rows.size()), c.rows);
    ASSERT_EQ(t->fields.size(), c.fields);
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(t->fields[int(i)].Name, QString::fromUtf8(c.names[i])) << c.file;
    for (size_t i = 0; i < c.values.size(); ++i)
        EXPECT_EQ(render(t->rows[size_t(c.row)][int(i)]), QString::fromUtf8(c.values[i])) << c.file << " column " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Xls, ExcelFixtures,
    ::testing::Values(
        // Bare BIFF2/3/4 worksheets are one table named after the file. B2 is a formula: its cached
        // text result is the value (xlrd shows it; FreeXL drops formula results, which the engine does not).
        XlsCase{"CRLFX5_2.XLS", "CRLFX5_2", 1, 2, {"Normal", "abc\ndef"}, 0, {"Formula", "abc\r\ndef"}},
        XlsCase{"CRLFX5_3.XLS", "CRLFX5_3", 1, 2, {"Normal", "abc\ndef"}, 0, {"Formula", "abc\r\ndef"}},
        XlsCase{"CRLFX5_4.XLS", "CRLFX5_4", 1, 2, {"Normal", "abc\ndef"}, 0, {"Formula", "abc\r\ndef"}},
        // The title row is the first used row, so it names the columns; empty header cells become Fn.
        XlsCase{"testEXCEL_3.xls", "testEXCEL_3", 34, 10,
                {"Table C-13--Lemons: Utilization of production, by State, 1977/78 to date", "F2", "F3"}, 0,
                {"Season", "<Null>", "California", "<Null>", "<Null>", "Arizona", "<Null>", "<Null>", "United States 2/"}},
        // xlrd counts 12 columns, FreeXL 14 (the DIMENSIONS record); only columns that hold a value
        // become fields, which is xlrd's count.
        XlsCase{"testEXCEL_4.xls", "testEXCEL_4", 162, 12,
                {"Table 10 -- Examination Coverage:  Recommended and Average Recommended Additional Tax After", "F2"}, 0,
                {"Examination, by Type and Size of Return  ", "<Null>"}},
        // Numbers in a column that also holds text are read as text (IMEX=1), in their shortest form.
        XlsCase{"testEXCEL_5.xls", "Feuil1$", 21, 5, {"Sample Excel Worksheet - Numbers and their Squares", "F2", "F3", "F4", "F5"}, 4,
                {"<Null>", "1", "1", "<Null>", "1"}},
        XlsCase{"biff5-label-records.xls", "worksheet1$", 16, 4, {"Table for Time Range: 21/01/2017", "F2"}, 2,
                {"21/01/2017", "01:00", "0.170769", "54.033"}},
        // "." is not allowed in a field name: the engine reads it as "#".
        XlsCase{"iris-excel-xls.xls", "iris$", 150, 5, {"Sepal#Length", "Sepal#Width", "Petal#Length", "Petal#Width", "Species"}, 0,
                {"5.1", "3.5", "1.4", "0.2", "setosa"}},
        XlsCase{"mtcars.xls", "head(mtcars)$", 6, 11, {"mpg", "cyl", "disp"}, 1,
                {"21", "6", "160", "110", "3.9", "2.875", "17.02", "0", "1", "4", "4"}},
        // FreeXL reads no sheet of this file; xlrd reads it fully, and so do we. The date column also
        // holds times and plain numbers, so it is text; the header cell is a date shown as such.
        XlsCase{"Formate.xls", "Bl\xC3\xA4tt1$", 9, 2, {"Huber", "1907-07-03"}, 0, {"\xC3\x84""cker", "2005-02-23"}},
        XlsCase{"Formate.xls", "Bl\xC3\xA4tt3$", 11, 1, {"100"}, 0, {"200"}}));

TEST(ExcelDriver, NamesSheetsWithDollarAndFindsThemEitherWay)
{
    SKIP_WITHOUT_FIXTURES();
    auto d = makeExcelDriver(testsupport::fixture(QStringLiteral("xls/Formate.xls")), QStringLiteral("Excel 5.0;IMEX=1;"));
    EXPECT_EQ(d->tableNames(), (QStringList{QString::fromUtf8("Bl\xC3\xA4tt1$"), QString::fromUtf8("\xC3\x96\xC3\x84\xC3\x9C$"),
                                            QString::fromUtf8("Bl\xC3\xA4tt3$"), QStringLiteral("Formate$")}));
    EXPECT_EQ(d->readTable(QStringLiteral("Formate"))->rows.size(), 2u);
    EXPECT_EQ(d->readTable(QStringLiteral("formate$"))->name, QStringLiteral("Formate$"));
    auto five = makeExcelDriver(testsupport::fixture(QStringLiteral("xls/testEXCEL_5.xls")), QString());
    EXPECT_EQ(five->tableNames(), (QStringList{"Feuil1$", "Feuil2$", "Feuil3$"}));
    const auto empty = five->readTable(QStringLiteral("Feuil2$"));
    EXPECT_EQ(empty->rows.size(), 0u);
    ASSERT_EQ(empty->fields.size(), 1);
    EXPECT_EQ(empty->fields[0].Name, QStringLiteral("F1"));
    auto single = makeExcelDriver(testsupport::fixture(QStringLiteral("xls/testEXCEL_4.xls")), QStringLiteral("Excel 4.0;IMEX=1;"));
    EXPECT_EQ(single->tableNames(), QStringList{"testEXCEL_4"});
    EXPECT_EQ(single->readTable(QStringLiteral("testEXCEL_4$"))->rows.size(), 162u);
}

// ---- a BIFF8 workbook stream written here ----

QByteArray rec(quint16 id, const QByteArray& body)
{
    QByteArray r(4, '\0');
    qToLittleEndian<quint16>(id, r.data());
    qToLittleEndian<quint16>(quint16(body.size()), r.data() + 2);
    return r + body;
}
QByteArray u16(quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; }
QByteArray u32(quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; }
QByteArray f64(double v) { QByteArray b(8, '\0'); std::memcpy(b.data(), &v, 8); return b; }
QByteArray str8(const QByteArray& latin1) { return u16(quint16(latin1.size())) + QByteArray(1, '\0') + latin1; }
QByteArray cell(int row, int col, int xf) { return u16(quint16(row)) + u16(quint16(col)) + u16(quint16(xf)); }
QByteArray rk(int v) { return u32(quint32(v) << 2 | 2); }

QByteArray makeWorkbookStream()
{
    QByteArray sst = u32(5) + u32(5);
    for (const char* s : {"Name", "Born", "Ann", "x"}) sst += str8(s);
    // "Grüße": two compressed characters here, the rest in a CONTINUE as UTF-16.
    sst += u16(5) + QByteArray(1, '\0') + QByteArray("Gr");
    QByteArray cont(1, '\x01');
    for (char16_t ch : {u'ü', u'ß', u'e'}) cont += u16(ch);

    QByteArray xfs;
    xfs += rec(0x00E0, u16(0) + u16(0) + QByteArray(16, '\0'));   // XF 0: General
    xfs += rec(0x00E0, u16(0) + u16(164) + QByteArray(16, '\0')); // XF 1: custom date format
    xfs += rec(0x00E0, u16(0) + u16(22) + QByteArray(16, '\0'));  // XF 2: built-in date and time

    QByteArray globalsHead = rec(0x0809, u16(0x0600) + u16(0x0005) + QByteArray(12, '\0'));
    globalsHead += rec(0x041E, u16(164) + u16(10) + QByteArray(1, '\0') + QByteArray("dd/mm/yyyy"));
    globalsHead += xfs;
    const QByteArray sheetName = QByteArray("Data");
    auto boundsheet = [&](quint32 offset) {
        return rec(0x0085, u32(offset) + QByteArray(2, '\0') + QByteArray(1, char(sheetName.size())) + QByteArray(1, '\0') + sheetName);
    };
    const QByteArray tail = rec(0x00FC, sst) + rec(0x003C, cont) + rec(0x000A, {});
    const quint32 sheetOffset = quint32(globalsHead.size() + boundsheet(0).size() + tail.size());
    QByteArray s = globalsHead + boundsheet(sheetOffset) + tail;

    s += rec(0x0809, u16(0x0600) + u16(0x0010) + QByteArray(12, '\0'));
    s += rec(0x00FD, cell(0, 0, 0) + u32(0));                    // Name
    s += rec(0x00FD, cell(0, 1, 0) + u32(1));                    // Born
    s += rec(0x0204, cell(0, 2, 0) + str8("Count"));             // LABEL
    s += rec(0x0204, cell(0, 3, 0) + str8("Flag"));
    s += rec(0x00FD, cell(1, 0, 0) + u32(2));                    // Ann
    s += rec(0x0203, cell(1, 1, 1) + f64(36526));                // 2000-01-01
    s += rec(0x027E, cell(1, 2, 0) + rk(5));
    s += rec(0x0205, cell(1, 3, 0) + QByteArray("\x01\x00", 2)); // True
    s += rec(0x0203, cell(1, 4, 0) + f64(1.5));
    // A formula whose text result follows in a STRING record.
    s += rec(0x0006, cell(2, 0, 0) + QByteArray("\x00\x00\x00\x00\x00\x00\xff\xff", 8) + QByteArray(6, '\0'));
    s += rec(0x0207, str8("Bob"));
    s += rec(0x027E, cell(2, 1, 2) + u32(quint32(3944850) << 2 | 3)); // 39448.5 (x100 in the RK)
    s += rec(0x00BD, u16(2) + u16(2) + u16(0) + rk(7) + u16(3) + QByteArray("\x00\x00\x00\x00", 4) + u16(3)); // MULRK: 7 and a blank-ish 0
    s += rec(0x0205, cell(2, 3, 0) + QByteArray("\x00\x00", 2));  // False
    s += rec(0x00FD, cell(2, 4, 0) + u32(3));                      // "x": column E mixes types
    s += rec(0x00FD, cell(4, 0, 0) + u32(4));                      // row 3 stays empty
    s += rec(0x000A, {});
    return s;
}

TEST(ExcelDriver, ReadsTypesDatesAndSplitStringsOfAWorkbookStream)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    ASSERT_TRUE(testsupport::writeAll(path, makeWorkbookStream()));
    auto d = makeExcelDriver(path, QStringLiteral("Excel 5.0;IMEX=1;"));
    EXPECT_EQ(d->tableNames(), QStringList{"Data$"});
    const auto t = d->readTable(QStringLiteral("Data$"));
    ASSERT_EQ(t->fields.size(), 5);
    const QStringList names{"Name", "Born", "Count", "Flag", "F5"};
    const std::vector<FieldType> types{FieldType::Text, FieldType::Date, FieldType::Double, FieldType::Boolean, FieldType::Text};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t->fields[i].Name, names[i]);
        EXPECT_EQ(t->fields[i].Type, types[size_t(i)]) << i;
    }
    ASSERT_EQ(t->rows.size(), 4u);
    const std::vector<std::vector<const char*>> expected{
        {"Ann", "2000-01-01 00:00:00", "5", "True", "1.5"},
        {"Bob", "2008-01-01 12:00:00", "7", "False", "x"},
        {"<Null>", "<Null>", "<Null>", "<Null>", "<Null>"},
        {"Gr\xC3\xBC\xC3\x9F""e", "<Null>", "<Null>", "<Null>", "<Null>"}};
    for (size_t r = 0; r < expected.size(); ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(render(t->rows[r][c]), QString::fromUtf8(expected[r][size_t(c)])) << r << "," << c;
}

// A sheet with a cell in its first and its last corner is all blank rows in between: they must cost
// next to nothing (a 5 KB file once took 570 MB), and still read as records of Nulls.
TEST(ExcelDriver, BlankRowsBetweenFarCellsShareOneRow)
{
    QByteArray s = rec(0x0809, u16(0x0600) + u16(0x0005) + QByteArray(12, '\0'));
    const QByteArray name("Far");
    const QByteArray tail = rec(0x000A, {});
    const quint32 sheetOffset = quint32(s.size() + 4 + 8 + name.size() + tail.size());
    s += rec(0x0085, u32(sheetOffset) + QByteArray(2, '\0') + QByteArray(1, char(name.size())) + QByteArray(1, '\0') + name);
    s += tail;
    ASSERT_EQ(quint32(s.size()), sheetOffset);
    s += rec(0x0809, u16(0x0600) + u16(0x0010) + QByteArray(12, '\0'));
    s += rec(0x0204, cell(0, 0, 0) + str8("Top"));
    s += rec(0x0203, cell(65535, 255, 0) + f64(42));
    s += rec(0x000A, {});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("far.xls"));
    ASSERT_TRUE(testsupport::writeAll(path, s));
    const auto table = makeExcelDriver(path, QStringLiteral("Excel 5.0;IMEX=1;"))->readTable(QStringLiteral("Far$"));
    const TableData& t = *table; // read only: a write would give the row its own copy
    ASSERT_EQ(t.fields.size(), 256);
    ASSERT_EQ(t.rows.size(), 65535u);
    EXPECT_EQ(render(t.rows.back()[255]), QStringLiteral("42"));
    EXPECT_FALSE(t.rows[0][0].isValid());
    EXPECT_TRUE(t.rows[0].isSharedWith(t.rows[65533]));
}

TEST(ExcelDriver, DateSerialsCountFromTheEnginesZeroDate)
{
    EXPECT_EQ(excelSerialToDateTime(2741, false), QDateTime(QDate(1907, 7, 3), QTime(0, 0)));
    EXPECT_EQ(excelSerialToDateTime(0.25, false), QDateTime(QDate(1899, 12, 30), QTime(6, 0)));
    EXPECT_EQ(excelSerialToDateTime(0, true), QDateTime(QDate(1904, 1, 1), QTime(0, 0)));
    EXPECT_EQ(excelSerialToDateTime(1.9999999999, false), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(excelSerialToDateTime(-1, false).isValid());
    EXPECT_FALSE(excelSerialToDateTime(1e300, false).isValid());
}

struct BadXls {
    const char* what;
    int error;
};

class ExcelErrors : public ::testing::TestWithParam<BadXls> {};

TEST_P(ExcelErrors, EndInAClearError)
{
    SKIP_WITHOUT_FIXTURES();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xls"));
    const QByteArray iris = testsupport::readAll(testsupport::fixture(QStringLiteral("xls/iris-excel-xls.xls")));
    const QString what = QString::fromLatin1(GetParam().what);
    QByteArray bytes;
    if (what == QLatin1String("text")) bytes = "Name;Street\r\n";
    else if (what == QLatin1String("truncated compound file")) bytes = iris.left(1024);
    else if (what == QLatin1String("looping allocation table")) {
        bytes = iris;
        // Every FAT entry points at sector 0: the directory chain loops.
        const int fatSector = qFromLittleEndian<quint32>(bytes.constData() + 0x4C);
        for (int i = 0; i < 128; ++i) qToLittleEndian<quint32>(0, bytes.data() + 512 * (fatSector + 1) + 4 * i);
    } else if (what == QLatin1String("no workbook stream")) {
        bytes = iris;
        bytes.replace(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16), QByteArray("X\0o\0r\0k\0b\0o\0o\0k\0", 16));
    }
    if (what != QLatin1String("missing")) testsupport::writeAll(path, bytes);
    try {
        auto d = makeExcelDriver(path, QStringLiteral("Excel 5.0;IMEX=1;"));
        d->readTable(d->tableNames().value(0, QStringLiteral("x")));
        FAIL() << "no error for " << GetParam().what;
    } catch (const DbError& e) {
        EXPECT_EQ(e.Number, GetParam().error);
        EXPECT_TRUE(e.Description.contains(path)) << e.Description.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Xls, ExcelErrors,
                         ::testing::Values(BadXls{"missing", ErrCannotOpen}, BadXls{"text", ErrUnrecognizedFormat},
                                           BadXls{"truncated compound file", ErrUnrecognizedFormat},
                                           BadXls{"looping allocation table", ErrUnrecognizedFormat},
                                           BadXls{"no workbook stream", ErrUnrecognizedFormat}));

// A BIFF5 workbook of one sheet whose cell A1 holds text in the workbook's code page; extra records
// follow the first record of the globals.
QByteArray makeBiff5Book(const QByteArray& globalsExtra, const QByteArray& text)
{
    const QByteArray globals = rec(0x0809, u16(0x0500) + u16(0x0005) + QByteArray(4, '\0')) + globalsExtra;
    auto boundsheet = [](quint32 offset) { return rec(0x0085, u32(offset) + u16(0) + QByteArray(1, '\5') + "Sheet"); };
    const QByteArray eof = rec(0x000A, {});
    QByteArray s = globals + boundsheet(quint32(globals.size() + boundsheet(0).size() + eof.size())) + eof;
    s += rec(0x0809, u16(0x0500) + u16(0x0010) + QByteArray(4, '\0'));
    s += rec(0x0204, cell(0, 0, 0) + u16(quint16(text.size())) + text);
    return s + eof;
}

TEST(ExcelDriver, ByteStringsAreReadInTheWorkbooksCodePage)
{
    struct Case {
        quint16 codePage;
        QByteArray bytes;
        QString text;
        bool warned;
    } cases[] = {
        {1252, "M\xFCller", QString::fromUtf8("M\u00fcller"), false},
        {1250, "\x8A\xE8", QString::fromUtf8("\u0160\u010d"), false},
        {1251, "\xC8\xE2\xE0\xED", QString::fromUtf8("\u0418\u0432\u0430\u043d"), false},
        {852, "\xA5\x86", QString::fromUtf8("\u0105\u0107"), false},
        {866, "\x88\xA2\xA0\xAD", QString::fromUtf8("\u0418\u0432\u0430\u043d"), false},
        {936, "\xD6\xD0\xCE\xC4", QString::fromUtf8("\u4e2d\u6587"), false},
        {0x8000, "\x8A", QString::fromUtf8("\u00e4"), false},
        {9999, "M\xFCller", QString::fromUtf8("M\u00fcller"), true}, // unknown: Windows-1252, and said so
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("cp%1.xls").arg(c.codePage));
        ASSERT_TRUE(testsupport::writeAll(path, makeBiff5Book(rec(0x0042, u16(c.codePage)), c.bytes)));
        auto d = makeExcelDriver(path, QStringLiteral("Excel 5.0;IMEX=1;"));
        const auto t = d->readTable(QStringLiteral("Sheet$"));
        ASSERT_EQ(t->fields.size(), 1) << c.codePage;
        EXPECT_EQ(t->fields[0].Name, c.text) << c.codePage; // the only row is the header
        const QStringList warnings = d->takeWarnings();
        EXPECT_EQ(warnings.size(), c.warned ? 1 : 0) << c.codePage;
        if (c.warned) {
            EXPECT_TRUE(warnings[0].contains(path) && warnings[0].contains("9999")) << warnings[0].toStdString();
            EXPECT_TRUE(d->takeWarnings().isEmpty()); // once per open
        }
    }
}

TEST(ExcelDriver, AnEncryptedWorkbookIsRefusedNamingTheFile)
{
    QTemporaryDir dir;
    // FILEPASS with an RC4 header, as a workbook protected by a password to open begins.
    const QByteArray filepass = rec(0x002F, u16(1) + u16(1) + u16(1) + QByteArray(48, '\x5A'));
    const QString biff5 = dir.filePath(QStringLiteral("locked5.xls"));
    const QString biff8 = dir.filePath(QStringLiteral("locked8.xls"));
    QByteArray book8 = makeWorkbookStream();
    book8.insert(rec(0x0809, u16(0x0600) + u16(0x0005) + QByteArray(12, '\0')).size(), filepass);
    ASSERT_TRUE(testsupport::writeAll(biff5, makeBiff5Book(filepass, "garbage")));
    ASSERT_TRUE(testsupport::writeAll(biff8, book8));
    for (const QString& path : {biff5, biff8}) {
        try {
            auto d = makeExcelDriver(path, QStringLiteral("Excel 5.0;IMEX=1;"));
            d->readTable(d->tableNames().value(0, QStringLiteral("x")));
            ADD_FAILURE() << "an encrypted workbook was read: " << path.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.Number, ErrInvalidPassword);
            EXPECT_TRUE(e.Description.contains(path) && e.Description.contains("is protected by a password"))
                << e.Description.toStdString();
        }
    }
}

TEST(ExcelDriver, UnknownSheetIsNamedInTheError)
{
    SKIP_WITHOUT_FIXTURES();
    const QString path = testsupport::fixture(QStringLiteral("xls/mtcars.xls"));
    try {
        makeExcelDriver(path, QString())->readTable(QStringLiteral("Sheet9$"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.Number, ErrTableNotFound);
        EXPECT_TRUE(e.Description.contains(QLatin1String("Sheet9$")));
        EXPECT_TRUE(e.Description.contains(path));
    }
}

} // namespace
