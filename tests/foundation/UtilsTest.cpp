/*
 * Checks helpers for error messages, unit conversion, number and date reading, file names, folder
 * probing and program start against exact results. Dialogs and launches go to fakes that record
 * what they were asked, so a test calls the helper first and then reads the recorded messages or
 * calls. File tests work in temporary folders that disappear with the test, and ProgramFolder
 * redirects an environment variable where a helper depends on the program folder. Some helpers
 * complete the folder they are given in place, so the argument is checked after the call as well
 * as the return value.
 */
#include "foundation/AppContext.h"
#include "foundation/modUtils.h"
#include "common/TypingSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>

using platform::FakeLauncher;
using platform::FakeUserDialogs;

namespace {

// Points the program folder at a temporary folder for one test.
class ProgramFolder {
public:
    // The old value is read in the initialiser list, before the body overwrites the variable. In
    // the other order the destructor would put the temporary path back.
    ProgramFolder() : m_old(qgetenv("MORVELANT_PROGRAM_DIR"))
    {
        qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(m_dir.path()));
    }
    ~ProgramFolder()
    {
        // qgetenv gives an empty array for a variable that does not exist, so it is removed again
        // instead of being left behind as an empty entry.
        if (m_old.isEmpty())
            qunsetenv("MORVELANT_PROGRAM_DIR");
        else
            qputenv("MORVELANT_PROGRAM_DIR", m_old);
    }
    // Cleaned of trailing and doubled slashes, so that tests can append "/1.tmp" and compare whole
    // strings.
    QString path() const { return QDir::cleanPath(m_dir.path()); }

private:
    // Deleted with its contents after the destructor body has put the variable back.
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Creates an empty file or truncates an existing one; the file closes when f goes out of scope.
// Returns false if it cannot be opened, for example in a missing folder.
bool touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// The text is three parts joined by CR LF. An empty tag still keeps its place, so the second
// message ends with a line break.
TEST(ErrorReporters, StandardErrorShowsNumberDescriptionAndTagWithoutIconOrTitle)
{
    FakeUserDialogs dialogs;
    StandardError(VbError(53, "File not found"), "MRV:2050", dialogs);
    StandardError(VbError(3021, "No current record."), QString(), dialogs);
    // ASSERT stops the test here on a wrong count; the lines below would otherwise index past the
    // end of messages.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "Error :53\r\nFile not found\r\nMRV:2050");
    EXPECT_EQ(dialogs.messages[0].buttonsAndIcon, platform::Msg::OKOnly);
    EXPECT_EQ(dialogs.messages[0].title, "");
    EXPECT_EQ(dialogs.messages[1].text, "Error :3021\r\nNo current record.\r\n");
}

// The tag comes first here and last in StandardError, and number and description each carry a
// label.
TEST(ErrorReporters, ShowErrorIsCriticalWithTitleError)
{
    FakeUserDialogs dialogs;
    ShowError("XMRV:2005", VbError(5, "Invalid procedure call or argument"), dialogs);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "XMRV:2005\r\nError number: 5\r\nError description: Invalid procedure call or argument");
    EXPECT_EQ(dialogs.messages[0].buttonsAndIcon, int(platform::Msg::OKOnly) | platform::Msg::Critical);
    EXPECT_EQ(dialogs.messages[0].title, "Error");
}

TEST(Conversions, FactorsByScaleMode)
{
    struct Row {
        qint16 mode;
        float toTwips, twipsTo, tenthMM; // 0: the mode is not listed and shows the message
    };
    // Where a mode is listed, twipsTo is the reciprocal of toTwips. Modes 1 and 2 convert to and
    // from twips but have no factor for tenths of a millimetre.
    const Row rows[] = {
        {1, 1.0f, 1.0f, 0.0f},
        {2, 20.0f, 1.0f / 20.0f, 0.0f},
        {5, 1440.0f, 1.0f / 1440.0f, 254.0f},
        {6, 56.7f, float(1.0 / 56.7), 10.0f},
        {7, 567.0f, 1.0f / 567.0f, 100.0f},
        {0, 0.0f, 0.0f, 0.0f},
        {3, 0.0f, 0.0f, 0.0f},
        {4, 0.0f, 0.0f, 0.0f},
    };
    const QString msg = "Resolution not supported";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        // A new recorder for each row, so that the message count below covers the three calls of
        // this row alone.
        FakeUserDialogs dialogs;
        EXPECT_FLOAT_EQ(ConvertToTwips(r.mode, dialogs, msg), r.toTwips);
        EXPECT_FLOAT_EQ(ConvertTwipsTo(r.mode, dialogs, msg), r.twipsTo);
        EXPECT_FLOAT_EQ(ConvertToTenthMM(r.mode, dialogs, msg), r.tenthMM);
        // Each comparison adds 0 or 1, as each call without a factor shows one message: mode 5
        // expects none, mode 2 expects 0 + 0 + 1 = 1 and mode 0 expects 3.
        const size_t expectedMessages = (r.toTwips == 0) + (r.twipsTo == 0) + (r.tenthMM == 0);
        ASSERT_EQ(dialogs.messages.size(), expectedMessages);
        for (const auto& m : dialogs.messages) {
            EXPECT_EQ(m.text, msg);
            EXPECT_EQ(m.buttonsAndIcon, platform::Msg::OKOnly);
            EXPECT_EQ(m.title, "");
        }
    }
}

// These overloads take the dialog service and the language from the context. Mode 1 has no factor
// for tenths of a millimetre and gives the first message; mode 7 is listed for twips and adds
// none.
TEST(Conversions, UnlistedModeShowsTheStringTableTextInTheProgramsLanguage)
{
    FakeUserDialogs dialogs;
    AppContext ctx;
    ctx.dialogs = &dialogs;
    EXPECT_EQ(ConvertToTenthMM(ctx, 1), 0.0f);
    EXPECT_EQ(ConvertToTwips(ctx, 7), 567.0f);
    // Changed between two calls on the same context, so the text has to be looked up at each call
    // and not kept from the first one.
    ctx.Language = 2;
    EXPECT_EQ(ConvertTwipsTo(ctx, 3), 0.0f);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "Resolution of pixels or characters not supported");
    EXPECT_EQ(dialogs.messages[1].text, "Aufloesung der Pixel und Zeichen werden nicht unterstuetzt");

    AppContext silent; // no dialog service: still 0, no crash
    EXPECT_EQ(ConvertToTwips(silent, 0), 0.0f);
}

// The filter returns the key code to keep it and 0 to drop it. Code 8, the backspace, must pass or
// typing errors could not be deleted; the comma, the signs and code 13 are dropped.
TEST(Utils, NumericKeyFilter)
{
    const std::pair<int, int> rows[] = {{'0', '0'}, {'7', '7'}, {'9', '9'}, {'.', '.'}, {8, 8},
                                        {'a', 0},   {'-', 0},   {',', 0},   {' ', 0},   {13, 0}, {'+', 0}};
    for (auto [key, kept] : rows) EXPECT_EQ(NumericKeyFilter(key), kept) << key;
}

// One reading for every box that takes a number with decimals: the user's decimal mark and the point
// alike, one of them, up to the first other character; the whole text for a measure that must be one.
TEST(Utils, TypedNumbersTakeEitherDecimalMark)
{
    struct Case {
        const char* locale;
        const char* text;
        double atStart;
        // Empty when the text as a whole is not one number, even if it begins with one: "12abc"
        // gives 12 at the start but no whole value.
        std::optional<double> whole;
    };
    // The second mark ends the number, so "1.234,5" under de_DE is 1.234 and the point is not
    // taken as a thousands separator. The comma counts only where the locale uses it: under en_US
    // "0,5" stops after the 0. Blanks around the number are accepted, but one inside ends it, as
    // in "1 5".
    const Case cases[] = {
        {"fr_FR", "0,5", 0.5, 0.5},      {"de_DE", "0,5", 0.5, 0.5},     {"fr_FR", "0.5", 0.5, 0.5},
        {"de_DE", " 7,65 ", 7.65, 7.65}, {"fr_FR", "-2,5", -2.5, -2.5},  {"de_DE", ",5", 0.5, 0.5},
        {"fr_FR", "5,", 5, 5},           {"fr_FR", "1,2,3", 1.2, {}},    {"de_DE", "1.2,3", 1.2, {}},
        {"de_DE", "1.234,5", 1.234, {}}, {"fr_FR", "12abc", 12, {}},     {"fr_FR", "", 0, {}},
        {"fr_FR", ",", 0, {}},           {"fr_FR", "abc", 0, {}},        {"fr_FR", "1 5", 1, {}},
        {"de_DE", "1e-05", 1e-05, 1e-05}, // a tiny angle as the program writes it
        {"en_US", "0,5", 0, {}},         {"en_US", "0.5", 0.5, 0.5},     {"en_US", "2.5.", 2.5, {}},
    };
    for (const Case& c : cases) {
        // Neither function takes a locale argument, so the row's locale has to be in place before
        // they are called.
        typing::UserLocale locale(c.locale);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_DOUBLE_EQ(TypedNumber(text), c.atStart) << c.locale << " " << c.text;
        EXPECT_EQ(WholeTypedNumber(text), c.whole) << c.locale << " " << c.text;
    }
}

TEST(Utils, ParseDate)
{
    // Parts out of range roll over instead of failing: month 13 of 2005 is January 2006, and day 0
    // of March is 28 February. The month 4.6 is rounded to 5, a fourth part is ignored, and the
    // two-digit years 05 and 98 become 2005 and 1998.
    const std::pair<QString, QDate> rows[] = {
        {"2005-4-1", QDate(2005, 4, 1)},   {"2005-04-01", QDate(2005, 4, 1)},  {"2005-13-1", QDate(2006, 1, 1)},
        {"2005-3-0", QDate(2005, 2, 28)},  {"2005-4.6-1", QDate(2005, 5, 1)},
        {"2005-2-29", QDate(2005, 3, 1)},  {"2004-12-31-x", QDate(2004, 12, 31)},
        {"05-4-1", QDate(2005, 4, 1)},     {"98-12-31", QDate(1998, 12, 31)},
    };
    for (const auto& [text, date] : rows) EXPECT_EQ(ParseDate(text), date) << text.toStdString();

    // Text with fewer than three parts raises error 5, and so does a year as large as 12000.
    for (const QString bad : {"", "2005", "2005-4", "20050401", "12000-1-1"}) {
        try {
            ParseDate(bad);
            // Reached only when ParseDate returned normally. ADD_FAILURE records that and lets the
            // loop go on to the other texts.
            ADD_FAILURE() << "no error for " << bad.toStdString();
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number, 5) << bad.toStdString();
        }
    }
    // The caller's string must still hold the whole date afterwards, so splitting it may not use
    // up the argument.
    QString text = "2005-4-1";
    ParseDate(text);
    EXPECT_EQ(text, "2005-4-1");
}

// Both slashes separate on any platform, and the last one of either kind decides: "/a\\b/c.txt"
// gives "c.txt". A path that ends in a separator gives an empty name.
TEST(Utils, FileNameFromPath)
{
    const std::pair<QString, QString> rows[] = {
        {"C:\\Jobs\\Spring\\mailing.mvl", "mailing.mvl"}, {"/home/ann/jobs/mailing.mvl", "mailing.mvl"},
        {"mailing.mvl", "mailing.mvl"}, {"C:\\Jobs\\", ""}, {"", ""}, {"/a\\b/c.txt", "c.txt"},
    };
    for (const auto& [path, name] : rows) EXPECT_EQ(FileNameFromPath(path), name) << path.toStdString();
}

// A path to a plain file also answers true, so true alone does not prove that something can be
// created below it.
TEST(Utils, FolderExistsMatchesFoldersAndFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(touch(dir.path() + "/f.txt"));
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_TRUE(FolderExists(dir.path() + "/"));
    EXPECT_TRUE(FolderExists(dir.path() + "/f.txt"));
    EXPECT_FALSE(FolderExists(dir.path() + "/missing"));
    EXPECT_FALSE(FolderExists(""));
}

// Halves move away from zero, judged by the decimal digits and not the binary value. 2.675 is
// stored slightly below itself, yet it has to give 2.68 and not 2.67.
TEST(Utils, FormatMeasureRoundsToTwoDecimalsAsShown)
{
    const std::pair<double, double> rows[] = {{3.14159, 3.14}, {2.675, 2.68}, {1.005, 1.01}, {0.125, 0.13},
                                              {-0.125, -0.13}, {1234.5, 1234.5}, {0, 0}, {4.999, 5.0}};
    for (auto [in, out] : rows) EXPECT_DOUBLE_EQ(FormatMeasure(in), out) << in;
}

TEST(Utils, GetUniqueTmpNameTakesTheSmallestFreeNumber)
{
    ProgramFolder prog;
    // An empty folder stands for the program folder. It has to be a named variable because the
    // function writes the completed path, with its closing slash, back into it.
    QString folder;
    EXPECT_EQ(GetUniqueTmpName(folder), prog.path() + "/1.tmp");
    EXPECT_EQ(folder, prog.path() + "/");

    // With 1 and 3 taken, the gap at 2 must be found; counting on from the highest number would
    // give 4.
    ASSERT_TRUE(touch(prog.path() + "/1.tmp"));
    ASSERT_TRUE(touch(prog.path() + "/3.tmp"));
    QString bare = prog.path();
    EXPECT_EQ(GetUniqueTmpName(bare), prog.path() + "/2.tmp");
    EXPECT_EQ(bare, prog.path() + "/");
}

TEST(Utils, IsFolderWritableProbesAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    // This is the name GetUniqueTmpName tries first. A probe that reused and then deleted it would
    // show in the listing below.
    ASSERT_TRUE(touch(dir.path() + "/1.tmp"));
    EXPECT_TRUE(IsFolderWritable(dir.path()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"1.tmp"});
    EXPECT_FALSE(IsFolderWritable(dir.path() + "/missing"));
    EXPECT_FALSE(IsFolderWritable(dir.path() + "/1.tmp"));

    // Root can write whatever the permission bits say, so the read-only case proves something only
    // for other users.
    if (geteuid() != 0) {
        QDir(dir.path()).mkdir("ro");
        QFile::setPermissions(dir.path() + "/ro", QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(IsFolderWritable(dir.path() + "/ro"));
        // Write permission comes back before dir is cleaned up, since a file left in a read-only
        // folder could not be deleted.
        QFile::setPermissions(dir.path() + "/ro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// The result is the bare name without the folder, while the folder argument gains its closing
// slash. The second call therefore starts from a path that already ends in one.
TEST(Utils, NextFreeFileName)
{
    QTemporaryDir dir;
    QString folder = dir.path(), base = "Job", ext = ".mvl";
    EXPECT_EQ(NextFreeFileName(folder, base, ext), "Job1.mvl");
    EXPECT_EQ(folder, dir.path() + "/");
    ASSERT_TRUE(touch(dir.path() + "/Job1.mvl"));
    ASSERT_TRUE(touch(dir.path() + "/Job2.mvl"));
    EXPECT_EQ(NextFreeFileName(folder, base, ext), "Job3.mvl");

    // A missing or empty folder gives an empty name, so callers have to test the result before
    // they build a path from it.
    QString missing = dir.path() + "/nowhere";
    EXPECT_EQ(NextFreeFileName(missing, base, ext), "");
    QString empty;
    EXPECT_EQ(NextFreeFileName(empty, base, ext), "");
}

// Each delimiter is doubled without regard to pairs already there: two quotes become four. Text
// must therefore be escaped once only.
TEST(Utils, EscapeQuotesDoublesOnlyTheDelimiter)
{
    struct Row {
        QString text;
        QChar quote;
        QString escaped;
    };
    const Row rows[] = {
        {"O'Brien", '\'', "O''Brien"},
        {"12\" envelope, O'Brien's", '\'', "12\" envelope, O''Brien''s"},
        {"12\" envelope, O'Brien's", '"', "12\"\" envelope, O'Brien's"},
        {"''", '\'', "''''"},
        {"no quotes", '\'', "no quotes"},
        {"", '"', ""},
    };
    for (const Row& r : rows) EXPECT_EQ(EscapeQuotes(r.text, r.quote), r.escaped) << r.text.toStdString();
}

TEST(Utils, SmallTextHelpers)
{
    EXPECT_EQ(BoolToText(false), "False");
    EXPECT_EQ(BoolToText(true), "True");
    // The null character is added as a QChar because a string literal would be cut off at it
    // during conversion to QString.
    EXPECT_EQ(TrimAtNull(QString("abc") + QChar(0) + "def"), "abc");
    EXPECT_EQ(TrimAtNull("abc"), "abc");
    EXPECT_EQ(TrimAtNull(QString(QChar(0))), "");
    EXPECT_EQ(GetWindowsDir(), "");
}

// Qt hides a visible widget when its window flags change, so the helper has to show it again and
// keep its geometry.
TEST(Utils, SetTopMostKeepsTheWindowWhereItIs)
{
    QWidget w;
    w.setGeometry(100, 120, 300, 200);
    w.show();
    const QRect before = w.geometry();
    SetTopMost(&w, true);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), before);
    SetTopMost(&w, false);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.geometry(), before);
    // A null window has to be accepted; the line passes simply by not crashing.
    SetTopMost(nullptr, true);
}

TEST(LaunchProgram, WritableFolderStartsWithOpenInTheProgramFolder)
{
    ProgramFolder prog;
    QTemporaryDir install;
    QDir(install.path()).mkdir("Sub Dir");
    // The doubled slash is deliberate: the launcher must receive the path with a single one.
    const QString folder = install.path() + "//Sub Dir";
    FakeLauncher launcher;
    FakeUserDialogs dialogs;
    EXPECT_TRUE(LaunchProgram(folder, "Ardentil", "  -check now  ", launcher, dialogs));
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].verb, "open");
    EXPECT_EQ(launcher.calls[0].program, install.path() + "/Sub Dir/Ardentil"); // case kept
    EXPECT_EQ(launcher.calls[0].parameters, "-check now");
    // The working folder is the program folder, not the folder of the program being started.
    EXPECT_EQ(launcher.calls[0].workingFolder, prog.path());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(QDir(install.path() + "/Sub Dir").entryList(QDir::Files), QStringList{}); // probe removed
}

// The folder is writable here, so the failure comes from the launcher alone, and the message has
// to name the full path.
TEST(LaunchProgram, FailedStartIsReported)
{
    QTemporaryDir install;
    FakeLauncher launcher;
    launcher.succeed = false;
    FakeUserDialogs dialogs;
    EXPECT_FALSE(LaunchProgram(install.path(), "Ardentil", "", launcher, dialogs));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.lastMessage().contains(install.path() + "/Ardentil"));
    EXPECT_TRUE(dialogs.lastMessage().contains("could not be started"));
}

TEST(LaunchProgram, FolderThatCannotBeWrittenAsksForRights)
{
    QTemporaryDir base;
    // The folder is never created, so the probe fails for root as well, which permission bits
    // could not ensure.
    const QString folder = base.path() + "/Protected"; // the probe cannot create a file there
    {
        FakeLauncher launcher;
        FakeUserDialogs dialogs;
        EXPECT_TRUE(LaunchProgram(folder, "Ardentil", " -x ", launcher, dialogs));
        ASSERT_EQ(launcher.calls.size(), 1u);
        EXPECT_EQ(launcher.calls[0].verb, "runas");
        EXPECT_EQ(launcher.calls[0].program, folder + "/Ardentil");
        // Passed on with its blanks, whereas the "open" start trims them.
        EXPECT_EQ(launcher.calls[0].parameters, " -x ");
        EXPECT_TRUE(dialogs.messages.empty());
    }
    {
        FakeLauncher launcher;
        // Without "runas" no start is attempted, and the message names the folder instead of the
        // program.
        launcher.runasAvailable = false;
        FakeUserDialogs dialogs;
        EXPECT_FALSE(LaunchProgram(folder, "Ardentil", "", launcher, dialogs));
        EXPECT_TRUE(launcher.calls.empty());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(dialogs.lastMessage().contains("needs the right to write"));
        EXPECT_TRUE(dialogs.lastMessage().contains(folder));
    }
    {
        FakeLauncher launcher;
        // Rights can be requested here but the start itself fails, so the general start message is
        // expected and not the one about rights.
        launcher.succeed = false;
        FakeUserDialogs dialogs;
        EXPECT_FALSE(LaunchProgram(folder, "Ardentil", "", launcher, dialogs));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(dialogs.lastMessage().contains("could not be started"));
    }
}

} // namespace
