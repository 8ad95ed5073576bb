// Printer definition files: every edge of the line format as a small file, the shipped generic file
// and the two-cluster fixture in each of the byte forms a definition may arrive in.
#include "common/TestSupport.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"
#include "printing/modPrinterDefs.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::FakeUserDialogs;
namespace Msg = platform::Msg;

namespace {

// Each test has ReadDefFile read a definition into an AppState, then compares the name, head type,
// head count, strips and the message boxes a fake dialog caught. A table covers the line format,
// with each case written as raw bytes to a temporary folder; the later tests cover byte forms,
// locale, missing files, a second read into the same state, and the search in the program's
// folder. What a read leaves in the state is still there for the next one, so tests needing a
// clean start make a new DefWorld. The program folder comes from an environment variable shared by
// the whole process, so whoever sets it must unset it before the next test.
const QString kNotFound = "Printer Definition file could not be found, reverting to default values";
const QString kBadHead = "Unrecognized head type, defaulting to Moving Head";

QString twoClusterFixture() { return QStringLiteral(MORVELANT_TEST_DATA_DIR "/printers/two-cluster.def"); }

// The state holds a bare pointer to the dialogs beside it, so the dialogs are declared first and
// outlive it.
struct DefWorld {
    FakeUserDialogs dialogs;
    AppState state;
    QTemporaryDir dir;
    DefWorld() { state.dialogs = &dialogs; }
    // Two writes under the default name go to the same path, so a test needing two files at once
    // must name them.
    QString write(const QByteArray& bytes, const QString& name = "t.def")
    {
        const QString path = dir.filePath(name);
        testsupport::writeAll(path, bytes);
        return path;
    }
    QStringList messages() const
    {
        QStringList out;
        for (const auto& m : dialogs.messages) out << m.text;
        return out;
    }
};

void expectTwoCluster(const AppState& s)
{
    EXPECT_EQ(s.PrinterDefName, "Test Fixed 2");
    EXPECT_EQ(s.PrinterHeadType, "Fixed Head");
    EXPECT_EQ(s.PrinterNumHeads, 2);
    EXPECT_EQ(s.PrinterAddressCluster, 0);
    const auto& c = s.PrinterClusters;
    EXPECT_DOUBLE_EQ(c[0][0].Height, 0.125);
    EXPECT_FALSE(c[0][0].Printable);
    EXPECT_DOUBLE_EQ(c[0][1].Height, 0.5);
    EXPECT_TRUE(c[0][1].Printable);
    EXPECT_DOUBLE_EQ(c[0][2].Height, 0.5);
    EXPECT_TRUE(c[0][2].Printable);
    // The strip after the cluster's last one must be untouched; a height of 0 is how an unused
    // strip looks.
    EXPECT_DOUBLE_EQ(c[0][3].Height, 0.0);
    EXPECT_DOUBLE_EQ(c[1][0].Height, 0.25);
    EXPECT_FALSE(c[1][0].Printable);
    EXPECT_DOUBLE_EQ(c[1][1].Height, 0.75);
    EXPECT_TRUE(c[1][1].Printable);
    EXPECT_DOUBLE_EQ(c[2][0].Height, 0.0);
}

struct DefCase {
    const char* name;
    QByteArray file;
    QString printerName;
    QString headType;
    // A file without a NUM_HEADS line gives 1, while a value that is no number gives 0.
    int heads;
    QStringList messages; // texts of the message boxes, in order
    // Strips that must hold a value afterwards: cluster, strip, height, printable.
    std::vector<std::tuple<int, int, double, bool>> strips;
};

class DefFileTable : public ::testing::TestWithParam<DefCase> {};

TEST_P(DefFileTable, ReadsAsTheFormatSays)
{
    const DefCase& c = GetParam();
    DefWorld w;
    const QString path = w.write(c.file);
    modPrinterDefs::ReadDefFile(w.state, path);
    // The path is stored even when an error stops the reading halfway.
    EXPECT_EQ(w.state.PrinterDefFile, path);
    EXPECT_EQ(w.state.PrinterDefName, c.printerName);
    EXPECT_EQ(w.state.PrinterHeadType, c.headType);
    EXPECT_EQ(w.state.PrinterNumHeads, c.heads);
    EXPECT_EQ(w.messages(), c.messages);
    // Counting over all clusters catches a value written to a strip the case does not list, which
    // the loop below would miss.
    int present = 0;
    for (const auto& cluster : w.state.PrinterClusters)
        for (const auto& strip : cluster) present += (strip.Height != 0 || strip.Printable);
    EXPECT_EQ(present, int(c.strips.size()));
    for (const auto& [cl, st, h, p] : c.strips) {
        EXPECT_DOUBLE_EQ(w.state.PrinterClusters[cl][st].Height, h) << cl << "," << st;
        EXPECT_EQ(w.state.PrinterClusters[cl][st].Printable, p) << cl << "," << st;
    }
}

// The tag tells how far the reading got. After XMRV:2013 only the faulty CLUSTER line is lost and
// the lines below it still count; after XMRV:2011 nothing further is read, so the values set so
// far stay and the rest keep their defaults.
QString stdErr(int number, const QString& description, const QString& tag)
{
    return "Error :" + QString::number(number) + "\r\n" + description + "\r\n" + tag;
}

// Halves round to even: 2.5 heads give 2 and 3.5 give 4. The three-field CLUSTER lines fit the
// same rule with the last number taken as the printable mark: 0.5 becomes 0 and leaves nothing,
// 1.5 becomes 2 and marks a strip of height 0. The height limit of 1491121 holds for all clusters
// together and counts a negative height by its size: 1000000 and -500000 make 1500000, so the
// second is refused, and a refused strip does not use up room for the next. A line for a strip
// already read replaces its share, so 1400000 after 1000000 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Lines, DefFileTable,
    ::testing::Values(
        DefCase{"Empty", "", "", "", 1, {}, {}},
        DefCase{"CommentsAndBlanks", "# a comment\r\n\r\n    \r\n#NUM_HEADS=4\r\n", "", "", 1, {}, {}},
        DefCase{"HeadTypeCaseIsWrong", "HEAD_TYPE=Fixed_Head\r\nNUM_HEADS=3\r\n", "", "Moving Head", 3, {kBadHead}, {}},
        DefCase{"HeadTypeWithSpace", "HEAD_TYPE=FIXED_HEAD \r\n", "", "Moving Head", 1, {kBadHead}, {}},
        DefCase{"HalfHeadsGoToEven", "NUM_HEADS=2.5\r\n", "", "", 2, {}, {}},
        DefCase{"ThreeAndAHalfHeads", "NUM_HEADS=3.5\r\n", "", "", 4, {}, {}},
        DefCase{"HeadsNotANumber", "NUM_HEADS=abc\r\n", "", "", 0, {}, {}},
        DefCase{"HeadsWithBlanksInside", "NUM_HEADS= 1\t2\r\n", "", "", 12, {}, {}},
        DefCase{"ClusterOutOfRangeSkipped",
                "CLUSTER=5,0,0.5,1\r\nCLUSTER=0,1,0.5,1\r\nPRINTER_NAME=After\r\n",
                "After",
                "",
                1,
                {stdErr(9, "Subscript out of range", "XMRV:2013")},
                {{0, 1, 0.5, true}}},
        DefCase{"ClusterThreeFields", "CLUSTER=0,0,0.5\r\n", "", "", 1, {}, {}},
        DefCase{"ClusterThreeFieldsPrintable", "CLUSTER=0,0,1.5\r\n", "", "", 1, {}, {{0, 0, 0.0, true}}},
        DefCase{"ClusterLastLineWins", "CLUSTER=1,2,0.5,1\r\nCLUSTER=1,2,0.375,0\r\n", "", "", 1, {}, {{1, 2, 0.375, false}}},
        DefCase{"ClusterHugeMark", "CLUSTER=0,0,0.5,99999\r\nNUM_HEADS=2\r\n", "", "", 2,
                {stdErr(6, "Overflow", "XMRV:2013")}, {}},
        // Heights past a Double, or past what the largest envelope (32-bit twips) can hold, alone or
        // stacked with the strips already read, change nothing and reading goes on.
        DefCase{"ClusterHeightBeyondDouble", "CLUSTER=0,0,1e999,1\r\nCLUSTER=0,1,-1e999,0\r\nNUM_HEADS=2\r\n", "",
                "", 2, {stdErr(6, "Overflow", "XMRV:2013"), stdErr(6, "Overflow", "XMRV:2013")}, {}},
        DefCase{"ClusterHeightBeyondEnvelope", "CLUSTER=0,1,3e7,1\r\nCLUSTER=0,2,1e300,0\r\nCLUSTER=0,3,1491122,1\r\n",
                "", "", 1, {stdErr(6, "Overflow", "XMRV:2013"), stdErr(6, "Overflow", "XMRV:2013"),
                            stdErr(6, "Overflow", "XMRV:2013")}, {}},
        DefCase{"ClusterHeightAtEnvelopeLimit", "CLUSTER=0,0,1491121,1\r\n", "", "", 1, {}, {{0, 0, 1491121, true}}},
        DefCase{"ClusterStackBeyondEnvelope", "CLUSTER=0,0,1000000,1\r\nCLUSTER=3,6,-500000,0\r\nCLUSTER=1,0,0.5,1\r\n",
                "", "", 1, {stdErr(6, "Overflow", "XMRV:2013")}, {{0, 0, 1000000, true}, {1, 0, 0.5, true}}},
        DefCase{"ClusterReplacedStripCountsOnce", "CLUSTER=0,0,1000000,1\r\nCLUSTER=0,0,1400000,0\r\n", "", "", 1, {},
                {{0, 0, 1400000, false}}},
        DefCase{"CommentAfterSpacesStops", "PRINTER_NAME=P\r\n  # note\r\nNUM_HEADS=4\r\n", "P", "", 1,
                {stdErr(5, "Invalid procedure call or argument", "XMRV:2011")}, {}},
        DefCase{"HeadsOutOfRangeStops", "NUM_HEADS=40000\r\nPRINTER_NAME=Never\r\n", "", "", 1,
                {stdErr(6, "Overflow", "XMRV:2011")}, {}},
        DefCase{"NameKeepsEquals", "PRINTER_NAME=A=B\r\n", "A=B", "", 1, {}, {}},
        DefCase{"NameUntrimmed", "PRINTER_NAME= A \r\n", " A ", "", 1, {}, {}},
        DefCase{"KeyWithSpaceIgnored", "PRINTER_NAME =A\r\nprinter_name=b\r\n", "", "", 1, {}, {}},
        DefCase{"Windows1252Name", "PRINTER_NAME=Adresseur \xE9t\xE9\r\n", QString::fromUtf8("Adresseur été"), "", 1,
                {}, {}}),
    [](const ::testing::TestParamInfo<DefCase>& info) { return std::string(info.param.name); });

TEST(PrinterDefs, FixtureReadsAlikeInEveryByteForm)
{
    const QByteArray crlf = testsupport::readAll(twoClusterFixture());
    // Were the fixture stored with bare line feeds, the first two forms would be the same bytes
    // and the CRLF case would go untested.
    ASSERT_TRUE(crlf.contains("\r\n"));
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    const QByteArray bom = "\xEF\xBB\xBF" + crlf;
    QByteArray noFinalEnd = lf;
    // Line ends are one byte by now, so cutting one byte leaves the last line without its end.
    noFinalEnd.chop(1);
    for (const QByteArray& bytes : {crlf, lf, bom, noFinalEnd}) {
        // A new state for each form, or the strips of the previous read would hide a form that
        // reads nothing.
        DefWorld w;
        modPrinterDefs::ReadDefFile(w.state, w.write(bytes));
        SCOPED_TRACE(bytes.left(12).toStdString());
        expectTwoCluster(w.state);
        EXPECT_TRUE(w.dialogs.messages.empty());
    }
}

// A parser that follows the locale would stop at the period and read 0.125 as 0.
TEST(PrinterDefs, HeightsUseAPeriodInACommaLocale)
{
    testsupport::CommaNumericLocale comma;
    if (!comma.active()) GTEST_SKIP() << "SKIPPED: no locale with a decimal comma could be made";
    DefWorld w;
    modPrinterDefs::ReadDefFile(w.state, twoClusterFixture());
    expectTwoCluster(w.state);
}

// A path that names no file, or no path at all (a job made while no definition was in use), falls back
// to the defaults; only a file that was named is told, by its name.
TEST(PrinterDefs, MissingFileKeepsPathAndStrips)
{
    DefWorld w;
    // A value the fixture does not hold, so the 0 expected below can only come from reading its
    // ADDRESS_CLUSTER line.
    w.state.PrinterAddressCluster = 3;
    modPrinterDefs::ReadDefFile(w.state, twoClusterFixture());
    const auto strips = w.state.PrinterClusters;
    // A missing name, no path, only blanks, and a folder that exists but is not a file.
    for (const QString& missing : {w.dir.filePath("nope.def"), QString(), QString("   "), w.dir.path()}) {
        SCOPED_TRACE(missing.toStdString());
        // The four reads share one dialog, and the count below is for this read alone.
        w.dialogs.messages.clear();
        modPrinterDefs::ReadDefFile(w.state, missing);
        EXPECT_EQ(w.state.PrinterDefFile, twoClusterFixture());
        EXPECT_EQ(w.state.PrinterDefName, "Generic");
        EXPECT_EQ(w.state.PrinterHeadType, "Moving Head");
        // The fallback gives 0 heads, unlike the 1 of a file that merely lacks NUM_HEADS.
        EXPECT_EQ(w.state.PrinterNumHeads, 0);
        EXPECT_EQ(w.state.PrinterAddressCluster, 0); // the fixture's ADDRESS_CLUSTER stays
        EXPECT_EQ(w.state.PrinterClusters[1][1].Height, strips[1][1].Height);
        if (missing.trimmed().isEmpty()) {
            EXPECT_TRUE(w.dialogs.messages.empty());
            continue;
        }
        ASSERT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.dialogs.messages[0].text, kNotFound + "\n\n" + missing);
        EXPECT_EQ(w.dialogs.messages[0].buttonsAndIcon, Msg::Exclamation);
        EXPECT_EQ(w.dialogs.messages[0].title, "Errors!");
    }
}

TEST(PrinterDefs, AnotherFileReplacesAllButAnAbsentAddressCluster)
{
    DefWorld w;
    modPrinterDefs::ReadDefFile(w.state, twoClusterFixture());
    // Set after the first read and different from the fixture's 0, so a 4 afterwards shows that
    // the second read left it alone.
    w.state.PrinterAddressCluster = 4;
    modPrinterDefs::ReadDefFile(w.state, w.write("PRINTER_NAME=Plain\r\n"));
    EXPECT_EQ(w.state.PrinterDefName, "Plain");
    EXPECT_EQ(w.state.PrinterHeadType, "");
    EXPECT_EQ(w.state.PrinterNumHeads, 1);
    EXPECT_EQ(w.state.PrinterAddressCluster, 4);
    // The fixture had put 0.5 here; a file without CLUSTER lines clears the old strips.
    EXPECT_EQ(w.state.PrinterClusters[0][1].Height, 0.0);
}

TEST(PrinterDefs, HeadTypeMessageIsCriticalAndTitled)
{
    DefWorld w;
    w.state.Language = 2;
    modPrinterDefs::ReadDefFile(w.state, w.write("HEAD_TYPE=x\r\n"));
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.dialogs.messages[0].text, "Unbekannter Kopftyp, Moving Head wird verwendet");
    EXPECT_EQ(w.dialogs.messages[0].buttonsAndIcon, Msg::Critical);
    EXPECT_EQ(w.dialogs.messages[0].title, "Fehler!");
    EXPECT_EQ(w.state.PrinterHeadType, "Moving Head"); // the display text stays English
}

// A program folder whose "printers" folder holds a copy of the two-cluster file, for the test's time.
struct ProgramWithTwoCluster {
    QTemporaryDir program;
    ProgramWithTwoCluster()
    {
        // QFile::copy does not create folders, so this must come first.
        QDir(program.path()).mkpath("printers");
        QFile::copy(twoClusterFixture(), copy());
        qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(program.path()));
    }
    ~ProgramWithTwoCluster() { qunsetenv("MORVELANT_PROGRAM_DIR"); }
    QString copy() const { return program.filePath("printers/two-cluster.def"); }
};

TEST(PrinterDefs, StoredPathsFromWindowsFindTheCopyInThePrintersFolder)
{
    ProgramWithTwoCluster program;
    // Backslashes with a drive letter, then forward slashes with the name in capitals, then a path
    // that ends in a backslash and so leaves no file name to look for.
    for (const QString& stored : {QString("C:\\Program Files\\Morvelant\\printers\\two-cluster.def"),
                                  QString("D:/Morvelant/printers/TWO-CLUSTER.DEF"), QString("two-cluster.def\\")}) {
        DefWorld w;
        modPrinterDefs::ReadDefFile(w.state, stored);
        if (stored.endsWith("\\")) { // names a folder, not a file
            EXPECT_EQ(w.messages(), QStringList{kNotFound + "\n\n" + stored});
            continue;
        }
        EXPECT_TRUE(w.dialogs.messages.empty()) << stored.toStdString();
        // The state keeps the path of the copy that was read, spelled as on disk, not the stored
        // path.
        EXPECT_EQ(w.state.PrinterDefFile, program.copy());
        expectTwoCluster(w.state);
    }
}

TEST(PrinterDefs, UnixPathNamingNoFileIsMissingEvenWithACopy)
{
    // The copy is there to be found, so the failure shows that only paths in the Windows manner
    // are looked up by file name.
    ProgramWithTwoCluster program;
    DefWorld w;
    modPrinterDefs::ReadDefFile(w.state, "/nowhere/two-cluster.def");
    EXPECT_EQ(w.state.PrinterDefName, "Generic");
    EXPECT_EQ(w.messages(), QStringList{kNotFound + "\n\n/nowhere/two-cluster.def"});
}

TEST(PrinterDefs, GenericFileShipsInTheProgramFolder)
{
    const QString program = QStringLiteral(MORVELANT_APP_BUILD_DIR);
    qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(program));
    // In place before the AppState is made, because Settings reads the path through that state's
    // registry.
    testsupport::ScopedRegistry registry;
    DefWorld w;
    const QString path = Settings(w.state.registry).GetPrinterDef();
    modPrinterDefs::ReadDefFile(w.state, path);
    // Done before the first ASSERT, which would leave the test at once and let the variable reach
    // the tests after it.
    qunsetenv("MORVELANT_PROGRAM_DIR");
    ASSERT_TRUE(w.dialogs.messages.empty()) << w.messages().join("|").toStdString();
    EXPECT_EQ(w.state.PrinterDefFile, program + "/printers/generic.def");
    EXPECT_EQ(w.state.PrinterDefName, "Generic");
    EXPECT_EQ(w.state.PrinterHeadType, "Moving Head");
    // The fallback also says Generic and Moving Head, but with 0 heads and a message; the 1 here
    // and the empty message list prove that the file itself was read.
    EXPECT_EQ(w.state.PrinterNumHeads, 1);
    EXPECT_TRUE(testsupport::readAll(path).contains("\r\n"));
}

} // namespace
