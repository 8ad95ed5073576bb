// The Paradox driver on the shared .db fixtures (values as pxlib read them) and on damaged copies.
#include "TestSupport.h"
#include "datasources/engine/BiffReader.h"
#include "datasources/engine/Drivers.h"
#include "datasources/engine/ParadoxDriver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;

namespace {

QString renderParadox(const QVariant& v)
{
    if (!v.isValid()) return QStringLiteral("<Null>");
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.date() == QDate(1899, 12, 30)) return dt.time().toString(QStringLiteral("hh:mm:ss"));
        return dt.toString(QStringLiteral("yyyy-MM-dd"));
    }
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

struct PxCase {
    const char* table;
    int rows;
    int row;
    std::vector<std::pair<const char*, const char*>> values;
};

class ParadoxFixtures : public ::testing::TestWithParam<PxCase> {};

TEST_P(ParadoxFixtures, ReadsTheRecordedValues)
{
    SKIP_WITHOUT_FIXTURES();
    const PxCase& c = GetParam();
    auto driver = makeParadoxDriver(testsupport::fixture(QStringLiteral("paradox")));
    auto t = driver->readTable(QString::fromLatin1(c.table));
    ASSERT_EQ(int(t->rows.size()), c.rows);
    for (const auto& [field, expected] : c.values) {
        int index = -1;
        for (int i = 0; i < t->fields.size(); ++i)
            if (t->fields[i].Name == QString::fromUtf8(field)) index = i;
        ASSERT_GE(index, 0) << field;
        EXPECT_EQ(renderParadox(t->rows[size_t(c.row)][index]), QString::fromUtf8(expected)) << c.table << " " << field;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paradox, ParadoxFixtures,
    ::testing::Values(
        // Paradox 3, no code page in the header (read as DOS 437); empty alpha fields are Null.
        PxCase{"PCL", 161, 0,
               {{"Command Type", "Cursor Positioning"}, {"Command Sub-type", "<Null>"}, {"Function", "Sub/Superscript"},
                {"Parameter", "Begin Subscript"}, {"Command", "Ec(s-1U"}, {"Rugged Writer", "X"}, {"256x", "<Null>"},
                {"PCL Level", "3?"}, {"Support", "2"}}},
        PxCase{"AREACODE", 135, 1, {{"Area Code", "202"}, {"Country", "United States"}, {"Full State", "Washington DC"}, {"State", "DC"}}},
        PxCase{"GENERAL", 3, 2, {{"ID", "333333333"}, {"NAME", "Elizabet"}, {"MONEYS", "75"}}},
        PxCase{"date5", 3, 1, {{"DATE", "2018-02-01"}, {"TIME", "10:30:00"}}},
        // Short memo text lives in the record's leader.
        PxCase{"memo", 2, 1, {{"Id", "2"}, {"MEMO", "01234567890\n"}}},
        // Paradox 7 (tolerated).
        PxCase{"CONTACTS", 55, 0, {{"Last Name", "Pan"}, {"First Name", "Jerry"}, {"Company", "Kauai Dive Shoppe"}, {"Phone", "808-555-0270"}}},
        PxCase{"CUSTOMER", 20, 0,
               {{"CustNo", "1"}, {"FirstName", "Luke"}, {"State/Prov", "CA"}, {"Zip/Postal Code", "94766"},
                {"Comments", "Small comment (less 100 symbols)"}, {"DateEntered", "1996-02-02"}}}));

TEST(ParadoxDriver, ListsTheTablesOfTheFolderByBaseName)
{
    SKIP_WITHOUT_FIXTURES();
    auto driver = makeParadoxDriver(testsupport::fixture(QStringLiteral("paradox")));
    QStringList names = driver->tableNames();
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, (QStringList{"AREACODE", "CONTACTS", "CUSTOMER", "date5", "GENERAL", "memo", "PCL"}));
    EXPECT_EQ(driver->readTable(QStringLiteral("areacode"))->rows.size(), 135u);
    const auto t = driver->readTable(QStringLiteral("GENERAL"));
    EXPECT_EQ(t->fields[0].Type, FieldType::Long);
    EXPECT_EQ(t->fields[1].Type, FieldType::Text);
    EXPECT_EQ(t->fields[1].Size, 25);
    EXPECT_EQ(t->fields[2].Type, FieldType::Currency);
}

// pxlib crashes on .MB files, so its independent read stops at the leader; these are the blocks of
// memo.mb and CUSTOMER.MB as their structure lays them out (a shared block and a block of its own).
TEST(ParadoxDriver, ReadsMemoTextFromTheBlobFile)
{
    SKIP_WITHOUT_FIXTURES();
    auto driver = makeParadoxDriver(testsupport::fixture(QStringLiteral("paradox")));
    const auto memo = driver->readTable(QStringLiteral("memo"));
    const QString text = memo->rows[0][1].toString();
    EXPECT_EQ(text.size(), 555);
    EXPECT_TRUE(text.startsWith(QLatin1String("0123456789001234567890")));
    EXPECT_TRUE(text.endsWith(QLatin1String("1234567890\n")));
    EXPECT_EQ(memo->fields[1].Type, FieldType::Memo);

    const auto customer = driver->readTable(QStringLiteral("CUSTOMER"));
    const QString long1 = customer->rows[1][8].toString();
    EXPECT_TRUE(long1.contains(QLatin1String("The length of the leader may be zero for type B fields."))) << long1.left(80).toStdString();
    int nulls = 0;
    for (const auto& row : customer->rows) nulls += row[8].isValid() ? 0 : 1;
    EXPECT_GT(nulls, 0); // most comments are empty
}

TEST(ParadoxDriver, BlobPointersAreBoundsChecked)
{
    // Leader of 4 bytes, then pointer and length; the .MB image is built here.
    auto field = [](quint32 pointer, quint32 length) {
        QByteArray f("abcd", 4);
        for (quint32 v : {pointer, length})
            for (int i = 0; i < 4; ++i) f.append(char((v >> (8 * i)) & 0xFF));
        f.append("\x01\x00", 2);
        return f;
    };
    QByteArray mb(8192, '\0');
    mb[4096] = 3;                     // shared block
    const int entry = 4096 + 12 + 5 * 2;
    mb[entry] = 0x20;                 // data at 0x200 of the block
    mb[entry + 1] = 1;                // one 16-byte unit
    mb[entry + 4] = 5;
    mb.replace(4096 + 0x200, 5, "hello");
    QByteArray out;
    bool complete = false;
    QByteArray f = field(4096 + 2, 5);
    ASSERT_TRUE(readParadoxBlob(f.constData(), f.size(), mb, out, complete));
    EXPECT_EQ(out, QByteArray("hello"));
    EXPECT_TRUE(complete);
    f = field(4096 + 2, 40); // longer than the entry's units
    EXPECT_FALSE(readParadoxBlob(f.constData(), f.size(), mb, out, complete));
    f = field(0x7FFFFF00 + 0xFF, 100); // block past the end
    EXPECT_FALSE(readParadoxBlob(f.constData(), f.size(), mb, out, complete));
    f = field(4096 + 70, 5); // index beyond the 64 entries
    EXPECT_FALSE(readParadoxBlob(f.constData(), f.size(), mb, out, complete));
    f = field(0, 3); // in the leader
    ASSERT_TRUE(readParadoxBlob(f.constData(), f.size(), mb, out, complete));
    EXPECT_EQ(out, QByteArray("abc"));
    f = field(4096 + 0xFF, 100); // no .MB at all: the leader only, marked incomplete
    ASSERT_TRUE(readParadoxBlob(f.constData(), f.size(), QByteArray(), out, complete));
    EXPECT_EQ(out, QByteArray("abcd"));
    EXPECT_FALSE(complete);
}

struct BadPx {
    const char* what;
    int error;
};

class ParadoxErrors : public ::testing::TestWithParam<BadPx> {};

TEST_P(ParadoxErrors, EndInAClearError)
{
    SKIP_WITHOUT_FIXTURES();
    QTemporaryDir dir;
    QByteArray bytes = testsupport::readAll(testsupport::fixture(QStringLiteral("paradox/GENERAL.DB")));
    const QString what = QString::fromLatin1(GetParam().what);
    QString table = QStringLiteral("GENERAL");
    if (what == QLatin1String("truncated header")) bytes = bytes.left(60);
    else if (what == QLatin1String("huge record count")) bytes.replace(6, 4, QByteArray("\xff\xff\xff\x0f", 4));
    else if (what == QLatin1String("record size mismatch")) bytes[0] = char(bytes[0] + 1);
    else if (what == QLatin1String("not a table")) bytes[4] = 1; // a primary index file
    else if (what == QLatin1String("unknown table")) table = QStringLiteral("nothere");
    // The first data block (at the header size, 2048) pointing at itself kept pxlib reading for ever.
    else if (what == QLatin1String("data blocks in a circle")) bytes[2048] = 1;
    else if (what == QLatin1String("first data block beyond the file")) bytes[0x0E] = 9;
    // A protected table's blocks are scrambled (pxlib unscrambled them into endless block chains).
    else if (what == QLatin1String("password-protected table")) bytes.replace(0x5C, 4, QByteArray("\x12\x34\x56\x78", 4));
    else if (what == QLatin1String("block claims more records than it holds")) bytes.replace(2048 + 4, 2, QByteArray("\xff\x7f", 2));
    const QString path = dir.filePath(QStringLiteral("GENERAL.DB"));
    testsupport::writeAll(path, bytes);
    const QString folder = what == QLatin1String("missing folder") ? dir.filePath(QStringLiteral("nope")) : dir.path();
    try {
        auto d = makeParadoxDriver(folder);
        d->readTable(table);
        FAIL() << "no error for " << GetParam().what;
    } catch (const DbError& e) {
        EXPECT_EQ(e.Number, GetParam().error);
        EXPECT_TRUE(e.Description.contains(what == QLatin1String("unknown table") || what == QLatin1String("missing folder") ? folder : path))
            << e.Description.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Paradox, ParadoxErrors,
                         ::testing::Values(BadPx{"truncated header", ErrUnrecognizedFormat},
                                           BadPx{"huge record count", ErrUnrecognizedFormat},
                                           BadPx{"record size mismatch", ErrUnrecognizedFormat},
                                           BadPx{"not a table", ErrUnrecognizedFormat},
                                           BadPx{"data blocks in a circle", ErrUnrecognizedFormat},
                                           BadPx{"first data block beyond the file", ErrUnrecognizedFormat},
                                           BadPx{"block claims more records than it holds", ErrUnrecognizedFormat},
                                           BadPx{"password-protected table", ErrInvalidPassword},
                                           BadPx{"unknown table", ErrTableNotFound},
                                           BadPx{"missing folder", ErrCannotOpen}));

// A memo pointer into a damaged .MB gives Null for that value, never a crash.
TEST(ParadoxDriver, DamagedBlobFileLeavesTheMemoNull)
{
    SKIP_WITHOUT_FIXTURES();
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath(QStringLiteral("memo.db")), testsupport::readAll(testsupport::fixture(QStringLiteral("paradox/memo.db"))));
    testsupport::writeAll(dir.filePath(QStringLiteral("MEMO.MB")), testsupport::readAll(testsupport::fixture(QStringLiteral("paradox/memo.mb"))).left(4200));
    const auto d = makeParadoxDriver(dir.path());
    const auto t = d->readTable(QStringLiteral("memo"));
    ASSERT_EQ(t->rows.size(), 2u);
    EXPECT_FALSE(t->rows[0][1].isValid());
    EXPECT_EQ(t->rows[1][1].toString(), QStringLiteral("01234567890\n"));
    const QStringList w = d->takeWarnings();
    ASSERT_EQ(w.size(), 1);
    EXPECT_TRUE(w[0].contains("damaged") && w[0].contains(QDir::toNativeSeparators(dir.filePath("MEMO.MB")))) << w[0].toStdString();
}

// Without its .MB a long memo would read as the first bytes the record keeps, which look whole on an
// envelope; it is Null instead, and the missing file is named once.
TEST(ParadoxDriver, MissingBlobFileLeavesLongMemosNullWithOneWarning)
{
    SKIP_WITHOUT_FIXTURES();
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath(QStringLiteral("memo.db")), testsupport::readAll(testsupport::fixture(QStringLiteral("paradox/memo.db"))));
    const auto d = makeParadoxDriver(dir.path());
    for (int round = 0; round < 2; ++round) {
        const auto t = d->readTable(QStringLiteral("memo"));
        ASSERT_EQ(t->rows.size(), 2u);
        EXPECT_FALSE(t->rows[0][1].isValid()) << t->rows[0][1].toString().toStdString();
        EXPECT_EQ(t->rows[1][1].toString(), QStringLiteral("01234567890\n")); // whole in the record
    }
    const QStringList w = d->takeWarnings();
    ASSERT_EQ(w.size(), 1);
    EXPECT_TRUE(w[0].contains("missing") && w[0].contains(QDir::toNativeSeparators(dir.filePath("memo.MB")))) << w[0].toStdString();
}

// A table in a code page this program cannot convert is read as Windows-1252 and said so, naming
// the file and the code page.
TEST(ParadoxDriver, UnknownCodePageIsReported)
{
    SKIP_WITHOUT_FIXTURES();
    QTemporaryDir dir;
    QByteArray bytes = testsupport::readAll(testsupport::fixture(QStringLiteral("paradox/AREACODE.DB")));
    bytes.replace(0x6A, 2, QByteArray("\x0f\x27", 2)); // 9999
    testsupport::writeAll(dir.filePath(QStringLiteral("AREACODE.DB")), bytes);
    const auto d = makeParadoxDriver(dir.path());
    EXPECT_GT(d->readTable(QStringLiteral("AREACODE"))->rows.size(), 0u);
    const QStringList w = d->takeWarnings();
    ASSERT_EQ(w.size(), 1);
    EXPECT_TRUE(w[0].contains("9999") && w[0].contains(QDir::toNativeSeparators(dir.filePath("AREACODE.DB")))) << w[0].toStdString();
}

TEST(ParadoxDriver, DecodesDosAndWindowsCodePages)
{
    struct Case {
        int codePage;
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {437, "M\x81nchen", "M\u00fcnchen"}, {850, "\x9b", "\u00f8"},  {1252, "\x80", "\u20ac"},
        {852, "\xA5\x86", "\u0105\u0107"},  {866, "\x88", "\u0418"},   {1250, "\x8A", "\u0160"},
        {1251, "\xC8", "\u0418"},          {936, "\xD6\xD0", "\u4e2d"}, {10000, "\x8A", "\u00e4"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeCodepage(c.bytes, c.codePage), QString::fromUtf8(c.text)) << c.codePage;
}

} // namespace
