// The dBase/FoxPro driver on the shared .dbf fixtures (values as dbfread/python3-dbf read them) and
// on files the test writes: FoxPro 2.x with .fpt, dBase IV with .dbt, code pages, damaged files.
#include "TestSupport.h"
#include "datasources/engine/DbaseDriver.h"
#include "datasources/engine/Engine.h"
#include "datasources/engine/FieldText.h"
#include "platform/Locale.h"
#include "tools/DumpTable.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// One column for makeDbf. The length is the number of bytes the field takes in each record, so the
// lengths plus one must add up to the size of every record passed in.
struct FieldSpec {
    const char* name;
    char type;
    int length;
    int decimals = 0;
    int flags = 0;
};

// A .dbf image: version byte, code-page byte, fields and records (each record the field bytes
// already laid out, the deletion flag first).
QByteArray makeDbf(unsigned char version, unsigned char codePage, const std::vector<FieldSpec>& fields,
                   const std::vector<QByteArray>& records, int extraHeader = 0)
{
    // 32 bytes of file header, 32 for each field and one for the 0x0D that ends the field list:
    // two fields give 97. extraHeader adds zero bytes between that mark and the first record,
    // which the Visual FoxPro case uses.
    const int headerSize = 32 + 32 * int(fields.size()) + 1 + extraHeader;
    // Starts at 1 for the deletion flag. The NAME and NOTE table used below, 10 bytes each, has
    // records of 21 bytes.
    int recordSize = 1;
    for (const auto& f : fields) recordSize += f.length;
    QByteArray h(32, '\0');
    h[0] = char(version);
    h[1] = 99; h[2] = 1; h[3] = 1;
    // The numbers here are stored with the low byte first. The damage test patches these same
    // places in a finished image: the count at 4, the header size at 8 and the record size at 10.
    qToLittleEndian<quint32>(quint32(records.size()), h.data() + 4);
    qToLittleEndian<quint16>(quint16(headerSize), h.data() + 8);
    qToLittleEndian<quint16>(quint16(recordSize), h.data() + 10);
    h[29] = char(codePage);
    // Byte 0 of a record is the deletion flag, so the first field begins at 1.
    int offset = 1;
    for (const auto& f : fields) {
        // The zero fill ends names shorter than the 11 bytes before the type. replace() overwrites
        // as many bytes as the name has, so the descriptor stays 32 bytes long.
        QByteArray d(32, '\0');
        d.replace(0, int(qstrlen(f.name)), f.name);
        d[11] = f.type;
        qToLittleEndian<quint32>(quint32(offset), d.data() + 12);
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        d[18] = char(f.flags);
        h += d;
        offset += f.length;
    }
    h += '\x0D';
    h += QByteArray(extraHeader, '\0');
    for (const QByteArray& r : records) {
        // A record of another length would shift all that follow it and make the driver look
        // wrong. This has to be EXPECT, because ASSERT returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_EQ(r.size(), recordSize) << "test record has the wrong size";
        h += r;
    }
    h += '\x1A';
    return h;
}

// The last argument cuts text that is too long, so the result is exactly n bytes. pad() fills on
// the right as for character fields, padLeft() on the left as for numbers and memo block numbers:
// padLeft("1", 10) is nine spaces and "1".
QByteArray pad(const QByteArray& s, int n) { return s.leftJustified(n, ' ', true); }
QByteArray padLeft(const QByteArray& s, int n) { return s.rightJustified(n, ' ', true); }
QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}
QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian<quint32>(v, b.data());
    return b;
}

// Joins the fields of the current record. Null gets a visible mark of its own, so that it cannot
// pass for an empty string in a comparison.
QString rowText(Recordset& rs)
{
    QStringList s;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const QVariant t = GetFieldText(rs, i);
        s << (t.isValid() ? t.toString() : QStringLiteral("<Null>"));
    }
    return s.join(" | ");
}

// Returns the number of the DbError raised by opening the folder or the table, or 0 when both
// open. The description is written only on an error, and exceptions of other types pass through to
// the test.
int openError(const QString& folder, const QString& table, QString* description = nullptr)
{
    try {
        auto db = OpenDatabase(folder, false, true, "Dbase III;");
        db->OpenRecordset(table);
    } catch (const DbError& e) {
        if (description) *description = e.Description;
        return e.Number;
    }
    return 0;
}

class DbaseTest : public ::testing::Test {
protected:
    // Expected texts such as "5.51" and "1987-03-01" hold only with this decimal point and date
    // pattern, whatever the machine is set to. The override lives outside the fixture, so TearDown
    // must remove it before other tests run.
    void SetUp() override { platform::Locale::setOverride('.', "yyyy-MM-dd"); }
    void TearDown() override { platform::Locale::clearOverride(); }
};

} // namespace

TEST_F(DbaseTest, SharedFixtures)
{
    SKIP_WITHOUT_FIXTURES();
    struct Case {
        QString folder, connect, table;
        int count;
        int fieldCount;
        QStringList rows; // merge text of the first rows, fields joined by " | "
    } cases[] = {
        {"dbf", "Dbase III;", "people", 2, 2, {"Alice | 1987-03-01", "Bob | 1980-11-12"}},
        // Visual FoxPro with its memo file stored as "memotest.FPT".
        {"dbf", "FoxPro 3.0;", "memotest", 2, 3, {"Alice | 1987-03-01 | Alice memo", "Bob | 1980-11-12 | Bob memo"}},
        // dBase IV with length-headed .dbt blocks; F(20,18) prints with 15 digits as CStr does.
        // dbfread shows the second memo as "Second memo\n": it reads past the length the block
        // header gives (19 = 8 header bytes + 11) and cuts at 0x1F. The header is the format's own
        // statement of the memo's length, so the stray line feed after it is not part of the memo.
        {"dbf", "Dbase IV;", "dbase_8b", 10, 6,
         {"One | 1 | 1970-01-01 | True | 1.23456789012346 | First memo\r\n",
          "Two | 2 | 1970-12-31 | True | 2 | Second memo"}},
        // Visual FoxPro 0x31: Integer and Currency fields; the _NullFlags column stays hidden.
        {"dbf", "FoxPro 3.0;", "dbase_31", 77, 10,
         {"1 | Chai | 1 | 1 | 10 boxes x 20 bags | 18 | 39 | 0 | 10 | False",
          "2 | Chang | 1 | 1 | 24 - 12 oz bottles | 19 | 17 | 40 | 25 | False"}},
        {"dbf/foxprodb", "FoxPro 3.0;", "types", 2, 2, {"1 | Buyer", "2 | Seller"}},
        {"dbf/foxprodb", "FoxPro 3.0;", "setup", 3, 2, {"CALLS | 21", "CONTACTS | 8"}},
    };
    for (const Case& c : cases) {
        auto db = OpenDatabase(testsupport::fixture(c.folder), false, true, c.connect);
        auto rs = db->OpenRecordset(c.table);
        EXPECT_EQ(rs->RecordCount(), c.count) << c.table.toStdString();
        EXPECT_EQ(rs->FieldCount(), c.fieldCount) << c.table.toStdString();
        // Compares only as many rows as the case lists, two of the 77 in dbase_31. The counts
        // above are the check on the remaining rows.
        for (int i = 0; i < c.rows.size(); ++i) {
            rs->setAbsolutePosition(i);
            EXPECT_EQ(rowText(*rs).toStdString(), c.rows[i].toStdString()) << c.table.toStdString();
        }
    }
}

TEST_F(DbaseTest, DbaseIIIPlusWithMemo)
{
    SKIP_WITHOUT_FIXTURES();
    auto db = OpenDatabase(testsupport::fixture("dbf"), false, true, "Dbase III;");
    auto rs = db->OpenRecordset("dbase_83");
    EXPECT_EQ(rs->RecordCount(), 67);
    EXPECT_EQ(rs->FieldCount(), 15);
    // Reads the current record, which is the first one after opening; MoveNext below steps to the
    // second.
    EXPECT_EQ(GetFieldString(*rs, "ID"), "87");
    EXPECT_EQ(GetFieldString(*rs, "ORDER"), "87");
    EXPECT_EQ(GetFieldString(*rs, "NAME"), "Assorted Petits Fours");
    EXPECT_EQ(GetFieldString(*rs, "PRICE"), "0");
    EXPECT_EQ(GetFieldString(*rs, "WEIGHT"), "5.51");
    EXPECT_EQ(GetFieldString(*rs, "TAXABLE"), "True");
    EXPECT_TRUE(GetFieldString(*rs, "DESC").startsWith("Our Original assortment"));
    EXPECT_TRUE(GetFieldString(*rs, "DESC").contains("\r\n"));
    rs->MoveNext();
    EXPECT_EQ(GetFieldString(*rs, "CODE"), "CPKG");
    EXPECT_EQ(GetFieldString(*rs, "COST"), "28.95");
    EXPECT_EQ(GetFieldString(*rs, "TAXABLE"), "False");
    // Byte 0x85 with no code page stated: Windows-1252 gives the ellipsis, as dbfread's cp1252 read.
    EXPECT_TRUE(GetFieldString(*rs, "DESC").contains(QChar(0x2026)));
}

TEST_F(DbaseTest, FoxProDatabaseContacts)
{
    SKIP_WITHOUT_FIXTURES();
    auto db = OpenDatabase(testsupport::fixture("dbf/foxprodb"), false, true, "FoxPro 3.0;");
    // Names come sorted and without their extension.
    EXPECT_EQ(db->TableDefs(), (QStringList{"calls", "contacts", "setup", "types"}));
    auto rs = db->OpenRecordset("contacts");
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->FieldCount(), 29);
    EXPECT_EQ(GetFieldString(*rs, "first_name"), "Nancy");
    EXPECT_EQ(GetFieldString(*rs, "address"), "507 - 20th Ave. E.\r\nApt. 2A");
    EXPECT_EQ(GetFieldString(*rs, "postalcode"), "98122");
    EXPECT_EQ(GetFieldString(*rs, "birthdate"), "1963-04-08");
    EXPECT_FALSE(GetFieldText(*rs, "region").isValid()); // blank character field: Null
    EXPECT_FALSE(GetFieldText(*rs, "last_meeti").isValid()); // empty date-time: Null
    EXPECT_EQ(GetFieldString(*rs, "contact_ty"), "2");
    EXPECT_TRUE(GetFieldString(*rs, "notes").startsWith("Education includes a B.A."));
    rs->MoveNext();
    EXPECT_EQ(GetFieldString(*rs, "company_na"), "Northwind Traders");

    auto calls = db->OpenRecordset("calls");
    EXPECT_EQ(calls->RecordCount(), 16);
    // Taken as a date-time value and not as field text, so the seconds are compared exactly and
    // the locale plays no part.
    EXPECT_EQ(calls->Value("call_date").toDateTime().toString("yyyy-MM-dd HH:mm:ss"), "1994-11-21 13:35:39");
    const QString timeOnly = GetFieldString(*calls, "call_time"); // the zero date: time only
    EXPECT_TRUE(timeOnly.contains(":35:39")) << timeOnly.toStdString();
    // The zero date is 30 December 1899; its year would show up here if the date part were printed
    // along with the time.
    EXPECT_FALSE(timeOnly.contains("1899"));
}

TEST_F(DbaseTest, DumpTableMatchesTheIndependentRead)
{
    SKIP_WITHOUT_FIXTURES();
    EXPECT_EQ(dumptable::tableCsv("Dbase III;", testsupport::fixture("dbf"), "people"),
              "NAME,BIRTHDATE\nAlice,1987-03-01\nBob,1980-11-12\n");
}

// Each case writes an image as t.dbf, with a memo file where it has one, and compares all rows
// read back. In the null-flag case the first record has the lowest bit of _NullFlags set, which
// makes the nullable field A Null although its bytes say "abc"; the second record has the bit
// clear and shows "abc". The _NullFlags column itself is not among the fields, the G field reads
// as Null, and eight zero bytes in the B field read as 0.
TEST_F(DbaseTest, WrittenFiles)
{
    struct Case {
        const char* what;
        QByteArray dbf;
        // Spelled "t.FPT", "T.DBT" or "t.dbt" beside t.dbf, so on a case-sensitive file system the
        // memo file is found only if letter case is ignored.
        const char* memoName; // nullptr: none
        QByteArray memo;
        QStringList rows;
    };
    // FoxPro 2.x (0xF5): memo block numbers as digits, .fpt with big-endian block size and length.
    QByteArray fpt(64 * 3, '\0');
    fpt.replace(0, 4, be32(3));
    // The block size has its high byte first: 0 and 64 make 64, so block 1 starts at byte 64.
    fpt[6] = 0; fpt[7] = 64;
    // The block's type and text length take eight bytes, which puts the 11 bytes of text at 72.
    fpt.replace(64, 8, be32(1) + be32(11));
    fpt.replace(72, 11, "FoxPro memo");
    // dBase IV (0x8B): .dbt with the block size at byte 20 and FF FF 08 00 + length headed blocks.
    QByteArray dbt(512 * 2, '\0');
    // Low byte first here, unlike the .fpt: 0 and 2 make 512, so block 1 starts at byte 512.
    dbt[20] = 0; dbt[21] = 2;
    // The explicit size 4 is needed because the literal ends in a zero byte, where a plain C
    // string would stop. The stored length counts its own 8 header bytes, so 17 stands for the 9
    // bytes of "IV memo" with its line break.
    dbt.replace(512, 8, QByteArray("\xFF\xFF\x08\x00", 4) + le32(8 + 9));
    dbt.replace(520, 9, "IV memo\r\n");
    // dBase III (0x83): 512-byte blocks ended by 0x1A.
    QByteArray dbt3(512 * 2, '\0');
    // The two dots after the end marks must not turn up in the text.
    dbt3.replace(512, 12, "III memo\x1A\x1A..");
    // NOTE holds no text, only the memo's block number as right-aligned digits. A blank one means
    // no memo and reads as Null, as in Bob's record.
    const std::vector<FieldSpec> memoFields = {{"NAME", 'C', 10}, {"NOTE", 'M', 10}};
    // In the case with every plain type, leading spaces of a character field stay and trailing
    // ones go. A blank field, a "?" in a logical field, a number of asterisks and a date with
    // month 13 all read as Null. The second of its four records starts with "*", the mark of a
    // deleted one, so three rows are expected.
    Case cases[] = {
        {"FoxPro 2.6 with .fpt", makeDbf(0xF5, 0x03, memoFields,
                                         {" " + pad("Ann", 10) + padLeft("1", 10), " " + pad("Bob", 10) + pad("", 10)}),
         "t.FPT", fpt, {"Ann | FoxPro memo", "Bob | <Null>"}},
        {"dBase IV with .dbt", makeDbf(0x8B, 0x00, memoFields, {" " + pad("Ann", 10) + padLeft("1", 10)}), "T.DBT",
         dbt, {"Ann | IV memo\r\n"}},
        {"dBase III with .dbt", makeDbf(0x83, 0x00, memoFields, {" " + pad("Ann", 10) + padLeft("1", 10)}), "t.dbt",
         dbt3, {"Ann | III memo"}},
        {"memo block beyond the memo file is Null",
         makeDbf(0x83, 0x00, memoFields, {" " + pad("Ann", 10) + padLeft("999", 10)}), "t.dbt", dbt3, {"Ann | <Null>"}},
        {"dBase IV without memo, every plain type, deleted record skipped",
         makeDbf(0x03, 0x00, {{"C", 'C', 5}, {"N", 'N', 8, 2}, {"D", 'D', 8}, {"L", 'L', 1}, {"F", 'F', 6, 1}},
                 {" " + pad("  x", 5) + padLeft("-12.50", 8) + "20240229" + "T" + padLeft("1.5", 6),
                  "*" + pad("gone", 5) + padLeft("1", 8) + "20240101" + "F" + padLeft("1", 6),
                  " " + pad("", 5) + pad("", 8) + pad("", 8) + "?" + padLeft("*****", 6),
                  " " + pad("y", 5) + padLeft("3", 8) + "20241301" + "n" + padLeft("0", 6)}),
         nullptr, {}, {"  x | -12.5 | 2024-02-29 | True | 1.5", "<Null> | <Null> | <Null> | <Null> | <Null>",
                       "y | 3 | <Null> | False | 0"}},
        {"code page 0x64 (852)", makeDbf(0x03, 0x64, {{"C", 'C', 4}}, {" \xA5\x86\x9F "}), nullptr, {},
         {QString::fromUtf8("\xc4\x85\xc4\x87\xc4\x8d")}},
        {"code page 0xC8 (1250)", makeDbf(0x03, 0xC8, {{"C", 'C', 2}}, {" \x9A\xE8"}), nullptr, {},
         {QString::fromUtf8("\xc5\xa1\xc4\x8d")}},
        {"code page 0x02 (850)", makeDbf(0x03, 0x02, {{"C", 'C', 1}}, {" \x81"}), nullptr, {},
         {QString::fromUtf8("\xc3\xbc")}},
        {"Visual FoxPro null flags and unknown types", makeDbf(0x30, 0x03,
                                                               {{"A", 'C', 3, 0, 0x02}, {"G", 'G', 4}, {"B", 'B', 8},
                                                                {"_NullFlags", '0', 1, 0, 0x05}},
                                                               {" abc" + le32(0) + QByteArray(8, '\0') + "\x01",
                                                                " abc" + le32(0) + QByteArray(8, '\0') + QByteArray(1, '\0')},
                                                               263),
         nullptr, {}, {"<Null> | <Null> | 0", "abc | <Null> | 0"}},
        {"FoxBase 0x02 read like dBase III", makeDbf(0x02, 0x00, {{"C", 'C', 2}}, {" ok"}), nullptr, {}, {"ok"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // A folder of its own for each case keeps the memo file of one from being found by the
        // next.
        testsupport::writeAll(dir.filePath("t.dbf"), c.dbf);
        if (c.memoName) testsupport::writeAll(dir.filePath(c.memoName), c.memo);
        try {
            // The same connect string opens the FoxPro images as well, so the expected rows come
            // out only if the layout is taken from the file and not from this text.
            auto db = OpenDatabase(dir.path(), false, true, "Dbase IV;");
            auto rs = db->OpenRecordset("t");
            QStringList rows;
            // RecordCount leaves deleted records out, and positions run over the remaining ones
            // without gaps.
            for (int i = 0; i < rs->RecordCount(); ++i) {
                rs->setAbsolutePosition(i);
                rows << rowText(*rs);
            }
            EXPECT_EQ(rows.join("\n").toStdString(), c.rows.join("\n").toStdString()) << c.what;
        } catch (const DbError& e) {
            // Records the failure and goes on, so that one unreadable image does not hide the
            // results of the other cases.
            ADD_FAILURE() << c.what << ": " << e.Description.toStdString();
        }
    }
}

TEST_F(DbaseTest, EveryLanguageDriverByteReadsItsCodePage)
{
    // One accented value per code page, in the bytes that code page gives it.
    struct Case {
        unsigned char mark;
        QByteArray bytes;
        const char* text; // UTF-8
    } cases[] = {
        {0x01, "\x81", "\u00fc"},                      // 437
        {0x69, "\x86\x92\xA7", "\u0105\u0142\u017c"},  // 620 Mazovia
        {0x6A, "\x80\x98", "\u0391\u03b1"},            // 737
        {0x02, "\x9B", "\u00f8"},                      // 850
        {0x64, "\xA5\x86\x9F", "\u0105\u0107\u010d"},  // 852
        {0x6B, "\xA7", "\u011f"},                      // 857
        {0x67, "\x8C", "\u00f0"},                      // 861
        {0x66, "\x9B", "\u00f8"},                      // 865
        {0x65, "\x88\xA2", "\u0418\u0432"},            // 866
        {0x68, "\x80\xA9\x9E", "\u010c\u0159\u0158"},  // 895 Kamenicky
        {0x7C, "\xA1", "\u0e01"},                      // 874
        {0x7B, "\x82\xA0", "\u3042"},                  // 932
        {0x7A, "\xD6\xD0", "\u4e2d"},                  // 936
        {0x79, "\xB0\xA1", "\uac00"},                  // 949
        {0x78, "\xA4\xA4", "\u4e2d"},                  // 950
        {0xC8, "\x9A\xE8", "\u0161\u010d"},            // 1250
        {0xC9, "\xC8", "\u0418"},                      // 1251
        {0x03, "\x80", "\u20ac"},                      // 1252
        {0xCB, "\xE1", "\u03b1"},                      // 1253
        {0xCA, "\xF0", "\u011f"},                      // 1254
        {0x7D, "\xE0", "\u05d0"},                      // 1255
    };
    // The same bytes mean different things under different marks: 0x9B is U+00F8 under 0x02 and
    // 0x66. In the double-byte pages two bytes make one character: D6 D0 under 0x7A and A4 A4
    // under 0x78 both give U+4E2D.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        testsupport::writeAll(dir.filePath("t.dbf"), makeDbf(0x03, c.mark, {{"C", 'C', 4}}, {" " + pad(c.bytes, 4)}));
        auto db = OpenDatabase(dir.path(), false, true, "Dbase IV;");
        auto rs = db->OpenRecordset("t");
        // The field is padded to four bytes, and its trailing spaces must be gone after
        // conversion. The cast to int is needed for the message, since an unsigned char would
        // print as a character.
        EXPECT_EQ(rs->Value(0).toString(), QString::fromUtf8(c.text)) << "mark 0x" << std::hex << int(c.mark);
        EXPECT_TRUE(db->TakeWarnings().isEmpty()) << "mark 0x" << std::hex << int(c.mark);
    }
}

TEST_F(DbaseTest, TextWithoutAKnownCodePageIsReadAsWindows1252AndSaidOnce)
{
    QTemporaryDir dir;
    // Two records hold bytes above 0x7F, yet only one warning is expected for the table.
    testsupport::writeAll(dir.filePath("t.dbf"), makeDbf(0x03, 0xEE, {{"C", 'C', 4}}, {" M\xFC  ", " \xE9   "}));
    testsupport::writeAll(dir.filePath("plain.dbf"), makeDbf(0x03, 0xEE, {{"C", 'C', 4}}, {" Ann "}));
    auto db = OpenDatabase(dir.path(), false, true, "Dbase IV;");
    auto rs = db->OpenRecordset("t");
    EXPECT_EQ(rs->Value(0).toString(), QString::fromUtf8("M\u00fc"));
    // Taking the warnings also empties the list, so the later checks see only what was added
    // since.
    const QStringList w = db->TakeWarnings();
    ASSERT_EQ(w.size(), 1);
    EXPECT_TRUE(w[0].contains(QDir::toNativeSeparators(dir.filePath("t.dbf"))) && w[0].contains("0xee")) << w[0].toStdString();
    // Opens the same table again through the same database object, which remembers that it has
    // already warned.
    db->OpenRecordset("t");
    EXPECT_TRUE(db->TakeWarnings().isEmpty()); // once per open
    db->OpenRecordset("plain"); // nothing to convert, nothing to say
    EXPECT_TRUE(db->TakeWarnings().isEmpty());
}

TEST_F(DbaseTest, DamagedFilesAreErrorsNamingTheFile)
{
    // The base for the damaged copies is 88 bytes long: a header of 65, two records of 11 and the
    // end mark. Cutting 8 bytes therefore breaks the second record, and keeping 40 ends inside the
    // field descriptor.
    const QByteArray good = makeDbf(0x03, 0, {{"NAME", 'C', 10}}, {" " + pad("Ann", 10), " " + pad("Bob", 10)});
    QByteArray hugeCount = good;
    // Multiplied by the record size of 11, this count no longer fits in 32 bits, so a size check
    // done in 32 bits could wrap round to a small number.
    qToLittleEndian<quint32>(0xFFFFFFF0u, hugeCount.data() + 4);
    QByteArray zeroRecordSize = good;
    zeroRecordSize[10] = 0; zeroRecordSize[11] = 0;
    QByteArray fieldBeyondRecord = good;
    // Record size 5, while the field needs bytes 1 to 10 of the record.
    fieldBeyondRecord[10] = 5;
    // A field of no length: thousands of them in a one-byte record made a small file fill memory.
    QByteArray zeroLengthField = good;
    // The first descriptor starts at 32 and has its length at byte 16.
    zeroLengthField[32 + 16] = 0;
    QByteArray headerBeyondFile = good;
    qToLittleEndian<quint16>(60000, headerBeyondFile.data() + 8);
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* memoMissing; // table with a memo field and no memo file
    } cases[] = {
        {"truncated in the records", good.left(good.size() - 8), nullptr},
        {"truncated in the header", good.left(40), nullptr},
        {"shorter than a header", good.left(10), nullptr},
        {"unknown version", QByteArray(1, '\x7F') + good.mid(1), nullptr},
        {"record count far beyond the file", hugeCount, nullptr},
        {"record size zero", zeroRecordSize, nullptr},
        {"field beyond the record", fieldBeyondRecord, nullptr},
        {"header size beyond the file", headerBeyondFile, nullptr},
        {"field of no length", zeroLengthField, nullptr},
        {"empty file", QByteArray(), nullptr},
        {"memo file missing", makeDbf(0x83, 0, {{"M", 'M', 10}}, {" " + padLeft("1", 10)}), "yes"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        testsupport::writeAll(dir.filePath("bad.dbf"), c.bytes);
        QString description;
        const int error = openError(dir.path(), "bad", &description);
        EXPECT_NE(error, 0) << c.what;
        // The table's file is named in every case, even where the memo file is what is missing.
        EXPECT_TRUE(description.contains("bad.dbf")) << c.what << ": " << description.toStdString();
    }
    QTemporaryDir dir;
    // A table that is not there has an error number of its own, apart from the damaged files
    // above.
    EXPECT_EQ(openError(dir.path(), "absent"), ErrTableNotFound);
}

// Records that all point at one long memo text: each read it again, so a 1 MB memo file and a few
// dozen records made gigabytes. The file is reported as damaged instead.
TEST_F(DbaseTest, RecordsSharingOneMemoTextAreDamage)
{
    // The 512 zero bytes are block 0, so the block number 1 in each record points at the start of
    // the long text.
    QByteArray dbt(512, '\0');
    dbt += QByteArray(1 << 20, 'x'); // block 1, never ended by 0x1A
    // Forty records with a text of 1 MB each would come to 40 MB from a memo file of little more
    // than 1 MB.
    std::vector<QByteArray> records(40, " " + padLeft("1", 10));
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath("shared.dbf"), makeDbf(0x83, 0, {{"M", 'M', 10}}, records));
    testsupport::writeAll(dir.filePath("shared.dbt"), dbt);
    QString description;
    EXPECT_EQ(openError(dir.path(), "shared", &description), ErrUnrecognizedFormat);
    EXPECT_TRUE(description.contains("shared.dbf")) << description.toStdString();
    // A few records sharing a block by mistake still read.
    testsupport::writeAll(dir.filePath("shared.dbf"), makeDbf(0x83, 0, {{"M", 'M', 10}}, {records.begin(), records.begin() + 3}));
    // Three reads of the same text are accepted and forty are not, so a change to the limit has to
    // keep it between those two.
    EXPECT_EQ(openError(dir.path(), "shared"), 0);
}

TEST_F(DbaseTest, TableNamesAndFieldsOnly)
{
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath("B.DBF"), makeDbf(0x03, 0, {{"X", 'C', 1}}, {" a"}));
    testsupport::writeAll(dir.filePath("a.dbf"), makeDbf(0x03, 0, {{"Y", 'N', 3}}, {"   1"}));
    testsupport::writeAll(dir.filePath("c.txt"), "x");
    auto db = OpenDatabase(dir.path(), false, true, "Dbase 5.0;");
    // The order ignores letter case, since by byte value "B" would come before "a". Names keep the
    // spelling of the file, and c.txt is not a table.
    EXPECT_EQ(db->TableDefs(), (QStringList{"a", "B"}));
    // "b" finds B.DBF, so table names match in any letter case, both here and in OpenRecordset.
    EXPECT_EQ(db->TableFields("b").first().Name, "X");
    EXPECT_EQ(db->OpenRecordset("b")->RecordCount(), 1);
}
