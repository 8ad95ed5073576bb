/*
 * Checks the functions behind the download: building the request address, formatting the rate,
 * reading dates, judging server names, comparing listed with installed files, writing schema.ini
 * and keeping settings. Many tests run a table of inputs through one function, so a new case is
 * one more row. Files go to temporary folders or to small disks that can be filled, and settings
 * to a scoped registry. The locale override outlives a test, so the tests that set it clear it at
 * their end.
 */
#include "download/clsLanguage.h"
#include "download/modDownload.h"
#include "platform/Locale.h"
#include "platform/Registry.h"

#include "DownloadRig.h"
#include "FullDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ardentil;

using downloadtest::s;

namespace {

// The time is set last because writing the bytes would move it again. A failed ASSERT leaves only
// this helper: the calling test is marked failed but runs on.
void touch(const QString& path, const QByteArray& bytes, const QDateTime& modified)
{
    ASSERT_TRUE(testsupport::writeAll(path, bytes)) << s(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

// Blanks at both ends are dropped, while an inner one becomes %20. A character that Windows-1252
// has gives that single byte, so é is %E9 and not its UTF-8 pair %C3%A9.
TEST(ArdentilHelpers, URLEncodeKeepsOnlyAsciiLettersAndDigits)
{
    const struct {
        QString in;
        const char* out;
    } cases[] = {
        {"a b", "a%20b"},
        {"a.b", "a%2Eb"},
        {"  x  ", "x"},
        {"a-b_c~", "a%2Db%5Fc%7E"},
        {"Az09", "Az09"},
        {QString::fromUtf8("é"), "%E9"},
        {QString::fromUtf8("€"), "%80"},          // Windows-1252 has it at 0x80
        {QString::fromUtf8("Ω"), "%CE%A9"},       // not in Windows-1252: its UTF-8 bytes
        {QString::fromUtf8("😀"), "%F0%9F%98%80"}, // outside the basic plane: one character, four bytes
        {"p&w=1?", "p%26w%3D1%3F"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(s(URLEncode(c.in)), c.out) << s(c.in);
}

TEST(ArdentilHelpers, FormatRateRoundsTenthsToEvenAndNeverOverflows)
{
    platform::Locale::setOverride('.');
    const struct {
        double in;
        const char* out;
    } cases[] = {
        {12.34, "12.3"}, {12, "12.0"},       {12.96, "13.0"},      {0.04, "0.0"},       {2.25, "2.2"},
        {2.35, "2.4"},   {5000.0, "5000.0"}, {40000.0, "40000.0"}, {3276.75, "3276.8"}, {123456.78, "123456.8"},
        {-1.25, "-1.2"}, {-0.3, "-0.3"},
    };
    for (const auto& c : cases) EXPECT_EQ(s(FormatRate(c.in)), c.out) << c.in;
    // The user's decimal separator for a fraction; a whole number keeps ".0".
    platform::Locale::setOverride(',');
    EXPECT_EQ(s(FormatRate(12.34)), "12,3");
    EXPECT_EQ(s(FormatRate(12)), "12.0");
    platform::Locale::clearOverride();
}

// The name is cut at its last dot: pack.v2.zip gives f=pack%2Ev2 and ext=zip. Without a dot the
// ext key stays, with an empty value. Values are encoded as in URLEncode, so the & in p&x becomes
// %26 and cannot begin another key.
TEST(ArdentilHelpers, RequestAddressHoldsTheFiveKeysInOrder)
{
    const QString base = "http://updates2.example/";
    const struct {
        QString user, password, name;
        const char* url;
    } cases[] = {
        {"ann", "pw", "updates.tab",
         "http://updates2.example/"
         "download.jsp?user=ann&passwd=pw&f=updates&ext=tab&app=morvelant"},
        {" a b ", "p-w", "update",
         "http://updates2.example/"
         "download.jsp?user=a%20b&passwd=p%2Dw&f=update&ext=&app=morvelant"},
        {"", "", "pack.v2.zip",
         "http://updates2.example/"
         "download.jsp?user=&passwd=&f=pack%2Ev2&ext=zip&app=morvelant"},
        {"u", "p&x", "a,b.txt",
         "http://updates2.example/"
         "download.jsp?user=u&passwd=p%26x&f=a%2Cb&ext=txt&app=morvelant"},
    };
    for (const auto& c : cases) EXPECT_EQ(s(BuildDownloadURL(base, c.user, c.password, c.name)), c.url);
}

// Year-first stamps mean the same under each regional form; slashed ones take the order of day and
// month from it, so 1/5/2024 under d/M and 5/1/2024 under M/d are both 1 May. A day that does not
// exist gives an empty result: 2024-02-30 is not carried into March.
TEST(ArdentilHelpers, DateStampReadsTheSameUnderEveryLocale)
{
    const QDateTime may1(QDate(2024, 5, 1), QTime(0, 0));
    for (const QString& form : {QStringLiteral("M/d/yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("dd.MM.yyyy")}) {
        platform::Locale::setOverride('.', form);
        EXPECT_EQ(ParseDateStamp("2024-05-01"), may1) << s(form);
        EXPECT_EQ(ParseDateStamp("2024-05-01 10:30:15"), QDateTime(QDate(2024, 5, 1), QTime(10, 30, 15))) << s(form);
        EXPECT_FALSE(ParseDateStamp("yesterday")) << s(form);
        EXPECT_FALSE(ParseDateStamp("2024-02-30")) << s(form);
    }
    platform::Locale::setOverride('.', "d/M/yyyy");
    EXPECT_EQ(ParseDateStamp("1/5/2024"), may1);
    platform::Locale::setOverride('.', "M/d/yyyy");
    EXPECT_EQ(ParseDateStamp("5/1/2024"), may1);
    platform::Locale::clearOverride();
}

// Separators of either kind, the empty name, . and .. are refused, since a name must stay a single
// file in its folder; dots inside, as in x..y, are fine. Tabs and line breaks would split a row of
// the tab-delimited list. Ω is refused and é accepted, in line with what Windows-1252 can hold.
TEST(ArdentilHelpers, ServerNamesMustBeBareAndWritableInTheList)
{
    for (const char* good : {"setup.exe", "a,b.txt", "  spaced  ", "update", "x..y"})
        EXPECT_TRUE(IsAcceptableServerName(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", ".", "..", "../x", "..\\x", "/etc/x", "a/b", "a\"b", "tab\there", "line\nbreak"})
        EXPECT_FALSE(IsAcceptableServerName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(IsAcceptableServerName(QString::fromUtf8("Ω.txt")));
    EXPECT_TRUE(IsAcceptableServerName(QString::fromUtf8("café.txt")));
}

// The answer is 2 when the listed file is newer, 1 when both are the same and 0 when it is older.
// Dates count only when the versions are equal or the installed file has none, so plain.txt,
// listed as 9.9 but one second older, gives 0.
TEST(ArdentilHelpers, IsSourceNewerComparesVersionsThenDates)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QDateTime when(QDate(2024, 5, 1), QTime(10, 0));
    touch(folder + "lib.DEP", "[Version]\r\nVersion=1.2.3.4\r\n", when);
    touch(folder + "plain.txt", "x", when);
    // An empty text stands for a list row without a version and is marked through major instead of
    // being parsed.
    auto version = [](const QString& text) {
        basCommon::VersionRecord v;
        if (text.isEmpty())
            v.major = basCommon::NoVersion;
        else
            basCommon::ParseVersionText(text, v);
        return v;
    };
    const struct {
        const char* name;
        QString listedVersion;
        QDateTime listedDate;
        int expected;
        const char* installedVersion;
    } cases[] = {
        {"lib.DEP", "1.2.3.5", when.addDays(-9), 2, "1.2.3.4"}, // newer version wins over an older date
        {"lib.DEP", "1.2.3.3", when.addDays(9), 0, "1.2.3.4"},  // older version wins over a newer date
        {"lib.DEP", "1.2.3.4", when.addSecs(1), 2, "1.2.3.4"},  // equal versions: the dates decide
        {"lib.DEP", "1.2.3.4", when, 1, "1.2.3.4"},
        {"lib.DEP", "1.2.3.4", when.addSecs(-1), 0, "1.2.3.4"},
        {"plain.txt", "9.9", when.addSecs(-1), 0, ""}, // no version to read: the dates
        {"plain.txt", "", when.addSecs(1), 2, ""},
        {"plain.txt", "", when, 1, ""},
        {"missing.txt", "", when.addYears(-20), 2, ""}, // no date to read: older
    };
    for (const auto& c : cases) {
        // Starts with a text that no row expects, so the rows with an empty installedVersion prove
        // that the function clears it.
        QString installed = "stale";
        EXPECT_EQ(IsSourceNewer(c.listedDate, version(c.listedVersion), c.name, folder, installed),
                  c.expected)
            << c.name << " " << s(c.listedVersion) << " " << s(c.listedDate.toString(Qt::ISODate));
        EXPECT_EQ(s(installed), c.installedVersion) << c.name;
    }
}

// The file is replaced, not merged: the section of old.txt must be gone after the first write. The
// folder works with or without its closing slash.
TEST(ArdentilHelpers, SchemaIniHoldsTheOneSectionOfTheList)
{
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath("schema.ini"), "[old.txt]\r\nFormat=CSVDelimited\r\n");
    ASSERT_TRUE(WriteSchemaIni("updates.tab", dir.path() + "/", true));
    EXPECT_EQ(testsupport::readAll(dir.filePath("schema.ini")),
              QByteArray("[updates.tab]\r\nFormat=TabDelimited\r\nMaxScanRows="
                         "0\r\nColNameHeader=True\r\n"));
    ASSERT_TRUE(WriteSchemaIni("x.tab", dir.path(), false));
    EXPECT_TRUE(testsupport::readAll(dir.filePath("schema.ini")).endsWith("ColNameHeader=False\r\n"));
    QString why;
    EXPECT_FALSE(WriteSchemaIni("updates.tab", dir.path() + "/missing/", true, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(ArdentilHelpers, SchemaIniOnAFullDiskKeepsTheOldOneAndSaysWhy)
{
    QString why;
    const auto disks = testsupport::FullDisk::all(&why);
    if (disks.empty()) GTEST_SKIP() << "SKIPPED: no way to fill a disk here: " << why.toStdString();
    const QByteArray old = "[updates.tab]\r\nFormat=TabDelimited\r\nMaxScanRows=0\r\nColNameHeader=True\r\n";
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk->name());
        ASSERT_TRUE(testsupport::writeAll(disk->path("schema.ini"), old));
        // Another section is asked for, so even a partial overwrite of the old file would show in
        // the comparison below.
        const QString answer = disk->run(0, [&] {
            QString error;
            return WriteSchemaIni("other.tab", disk->folder(), false, &error) ? QString("written")
                                                                              : "not written: " + error;
        });
        EXPECT_EQ(s(answer), s("not written: " + disk->reason()));
        EXPECT_EQ(testsupport::readAll(disk->path("schema.ini")), old);
        // Hidden files are listed too, so a temporary file left by the failed write would be
        // found.
        EXPECT_EQ(QDir(disk->folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"schema.ini"});
    }
}

TEST(ArdentilHelpers, StringTableSpeaksThreeLanguagesAndEnglishForOtherValues)
{
    testsupport::ScopedRegistry scoped;
    platform::Registry registry;
    const struct {
        const char* stored;
        const char* title;
        const char* caption;
    } cases[] = {
        {"0", "Errors!", "Download Updates"},      {"1", "Erreurs!", "Télécharger Mises à Jour"},
        {"2", "Fehler!", "Updates herunterladen"}, {"7", "Errors!", "Download Updates"},
        {"abc", "Errors!", "Download Updates"},
    };
    // The value is stored as text and read back as a number before the table is built from it. 7
    // has no language and abc is no number; both end in English.
    for (const auto& c : cases) {
        SetLanguage(registry, c.stored);
        qint16 language = GetLanguage(registry);
        clsLanguage res(language);
        EXPECT_EQ(res.ERROR().toUtf8(), QByteArray(c.title)) << c.stored;
        EXPECT_EQ(res.frmDownloadForm_DownloadUpdates_caption().toUtf8(), QByteArray(c.caption)) << c.stored;
    }
}

TEST(ArdentilHelpers, SavedLoginLivesBesideTheLanguageInAPrivateFile)
{
    testsupport::ScopedRegistry scoped;
    platform::Registry registry;
    SetSavedUserName(registry, "ann");
    SetSavedPassword(registry, "pw");
    EXPECT_EQ(s(GetSavedUserName(registry)), "ann");
    EXPECT_EQ(s(GetSavedPassword(registry)), "pw");
    // Read past the getter as well, which pins down the key and the value name under which the
    // password is stored.
    EXPECT_EQ(
        s(GetRegValue(registry, platform::RegRoot::LocalMachine, modRegistry::RegistrationKey(), "DownloadPassword")),
        "pw");
    // The file behind LocalMachine now holds the password, so group and others must have no read
    // permission.
    const QFile::Permissions p = QFileInfo(registry.fileFor(platform::RegRoot::LocalMachine)).permissions();
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}
