// Opening what a user hands the program, in the program as it is put together: jobs that name no printer
// definition or a missing one, files that are no job whatever their name, and data files that cannot be
// read. Each is told once, in words that say what is wrong with which file, and what was open stays.
#include "designer/AppWiring.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "document/modAutomate.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/PrinterCatalog.h"
#include "ProgramFlows.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <unistd.h>

namespace {

namespace Msg = platform::Msg;

const char* const kPeople = "NAME,CITY\r\nAlice Smith,Springfield\r\nBob Jones,Shelbyville\r\nCarol White,Capital City\r\n";

struct OpeningFilesFlow : testsupport::ProgramTest {
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ProgramTest::SetUp();
    }

    frmDocument* doc() { return window->document(); }

    // A three-record CSV imported, a text box on the design, the job saved as good.mvl.
    QString designOnPeople()
    {
        const QString csv = dir.filePath("people.csv");
        EXPECT_TRUE(testsupport::writeAll(csv, kPeople));
        testsupport::importCsv(*window, dialogs, csv);
        EXPECT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
        window->services.commands.value("mnuAddRichTextBox")();
        return saveJobAs("good.mvl");
    }

    QString saveJobAs(const QString& name)
    {
        const QString job = dir.filePath(name);
        dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
        return window->mnuFileSaveAs_Click() ? job : QString();
    }

    // Open Job; the question before a design is replaced takes its default answer, Yes.
    void openJob(const QString& path)
    {
        dialogs.fileAnswers.push_back(platform::FileChoice{path, 1});
        window->mnuOpenJob_Click();
    }

    // The start with a file named on the command line. The record browser it ends with is only noted.
    bool openFromCommandLine(const QString& path)
    {
        window->services.showViewDatabase = [] {};
        QString given = path;
        return OpenFromCommandLine(state, given, wiring->jobServices());
    }

    // The messages shown apart from the question Open Job asks before it replaces a design.
    std::vector<platform::FakeUserDialogs::Shown> told() const
    {
        std::vector<platform::FakeUserDialogs::Shown> out;
        for (const auto& m : dialogs.messages)
            if ((m.buttonsAndIcon & 0x0F) != Msg::YesNo) out.push_back(m);
        return out;
    }
};

QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString printerDefRow(const QByteArray& job)
{
    const QRegularExpression row(QStringLiteral("\"PRINTER_DEF_FILE\",\"([^\"]*)\""));
    const auto m = row.match(QString::fromLatin1(job));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<no row>");
}

} // namespace

// A job saved while no printer definition is in use names none; opening it takes the defaults without a
// word, by every road. A job that names a definition that is gone says so, naming the file, in the
// user's language.
TEST_F(OpeningFilesFlow, APrinterDefinitionIsToldOnlyWhenTheJobNamesOneThatIsGone)
{
    // The definition the settings name is not there: the start says so, and no definition is in use.
    const QString goneSetting = dir.filePath("printers/wide.def");
    state.registry.setString(platform::RegRoot::LocalMachine, Settings::PreferencesKey(), QStringLiteral("PrinterDef"),
                             goneSetting);
    restart();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.lastMessage().endsWith(goneSetting)) << dialogs.lastMessage().toStdString();
    dialogs.messages.clear();

    window->services.commands.value("mnuAddRichTextBox")();
    const QString own = saveJobAs("own.mvl");
    ASSERT_FALSE(own.isEmpty()) << dialogs.lastMessage().toStdString();
    const QByteArray saved = testsupport::readAll(own);
    ASSERT_EQ(printerDefRow(saved), QString());

    const QString goneDef = dir.filePath("gone.def");
    const QString namesGone = dir.filePath("names-gone.mvl");
    ASSERT_TRUE(testsupport::writeAll(
        namesGone, QByteArray(saved).replace("\"PRINTER_DEF_FILE\",\"\"", "\"PRINTER_DEF_FILE\",\"" + goneDef.toLatin1() + "\"")));
    ASSERT_EQ(printerDefRow(testsupport::readAll(namesGone)), goneDef);

    const std::pair<const char*, std::function<void(const QString&)>> roads[] = {
        {"open job", [this](const QString& job) { openJob(job); }},
        {"command line", [this](const QString& job) { EXPECT_TRUE(openFromCommandLine(job)); }},
    };
    const struct {
        qint16 language;
        const char* missing;
    } languages[] = {
        {0, "Printer Definition file could not be found, reverting to default values"},
        {1, "Le fichier de définition d'imprimante est introuvable, retour aux valeurs par défaut"},
        {2, "Druckerdefinitionsdatei wurde nicht gefunden, die Standardwerte werden verwendet"},
    };
    for (const auto& [road, open] : roads) {
        for (const auto& lang : languages) {
            SCOPED_TRACE(std::string(road) + ", language " + std::to_string(lang.language));
            state.Language = lang.language;

            dialogs.messages.clear();
            open(own);
            EXPECT_TRUE(told().empty()) << told().front().text.toStdString();
            EXPECT_EQ(state.DocumentState.JobFileName, own);
            EXPECT_EQ(state.PrinterDefName, QStringLiteral("Generic"));
            EXPECT_EQ(state.PrinterHeadType, QStringLiteral("Moving Head"));

            dialogs.messages.clear();
            open(namesGone);
            ASSERT_EQ(told().size(), 1u);
            EXPECT_EQ(told().front().text, QString::fromUtf8(lang.missing) + QStringLiteral("\n\n") + goneDef);
            EXPECT_EQ(told().front().buttonsAndIcon, Msg::Exclamation);
            EXPECT_EQ(state.DocumentState.JobFileName, namesGone);
            EXPECT_EQ(state.PrinterDefName, QStringLiteral("Generic"));
        }
    }
}

// A picture or an empty file given the job's extension, or a data file, is "not a valid job file" by
// Open Job and on the command line alike, and the design, its job and its data source stay.
TEST_F(OpeningFilesFlow, AFileThatIsNoJobIsNotAValidJobFileWhateverItsName)
{
    const QString good = designOnPeople();
    ASSERT_FALSE(good.isEmpty());
    const QString csv = state.MergeFileName;
    const QString caption = window->Caption();

    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"picture.mvl", pngBytes()},
        {"empty.mvl", QByteArray()},
        {"people-list.mvl", kPeople},
        {"people.csv", kPeople},
    };
    const std::pair<const char*, std::function<void(const QString&)>> roads[] = {
        {"open job", [this](const QString& file) { openJob(file); }},
        {"command line", [this](const QString& file) { EXPECT_FALSE(openFromCommandLine(file)); }},
    };
    for (const auto& file : files) {
        const QString path = dir.filePath(QString::fromLatin1(file.name));
        ASSERT_TRUE(testsupport::writeAll(path, file.bytes));
        for (const auto& [road, open] : roads) {
            SCOPED_TRACE(std::string(file.name) + " by " + road);
            dialogs.messages.clear();
            open(path);
            const auto shown = told();
            ASSERT_EQ(shown.size(), 1u) << shown.front().text.toStdString();
            // Refused for its name or for its content, the file is named: it may have come from anywhere.
            EXPECT_EQ(shown.front().text, QStringLiteral("This is not a valid job file.\r\n") + path);
            EXPECT_EQ(shown.front().title, QStringLiteral("Invalid Selection"));
            EXPECT_EQ(shown.front().buttonsAndIcon, Msg::OKOnly);

            EXPECT_EQ(state.DocumentState.JobFileName, good);
            EXPECT_EQ(window->Caption(), caption);
            EXPECT_TRUE(doc()->isObjectVisible(ControlKind::rtBox, 0));
            ASSERT_TRUE(state.MergeRecordset);
            EXPECT_EQ(state.MergeFileName, csv);
            EXPECT_EQ(state.MergeRecordset->RecordCount(), 3);
        }
    }
}

namespace {

// Import Database with this file picked; the text-format dialog is not expected and, should it be
// asked for, records that and cancels.
struct RefusedImport {
    int formatAsked = 0;
};

void importRefused(OpeningFilesFlow& t, const QString& path, RefusedImport& seen)
{
    t.window->services.DoSelect = [&seen](const QString&, const QString&, bool&) {
        ++seen.formatAsked;
        return true; // cancelled
    };
    t.dialogs.messages.clear();
    t.dialogs.fileAnswers.push_back(platform::FileChoice{path, 1});
    t.window->mnuFileOpen_Click();
}

// The refusal, once, naming the file and the reason, with the source in use still open on its record.
void expectRefusedOnce(OpeningFilesFlow& t, const QString& path, const QString& reason, const RefusedImport& seen,
                       const QString& source)
{
    EXPECT_EQ(seen.formatAsked, 0);
    ASSERT_EQ(t.dialogs.messages.size(), 1u) << t.dialogs.lastMessage().toStdString();
    EXPECT_EQ(t.dialogs.messages[0].text, QStringLiteral("The data file %1 cannot be read: %2").arg(path, reason));
    EXPECT_EQ(t.dialogs.messages[0].title, QStringLiteral("Import Database"));
    EXPECT_EQ(t.dialogs.messages[0].buttonsAndIcon, Msg::OKOnly | Msg::Exclamation);
    ASSERT_TRUE(t.state.MergeRecordset);
    EXPECT_EQ(t.state.MergeFileName, source);
    EXPECT_EQ(t.state.MergeRecordset->RecordCount(), 3);
    EXPECT_EQ(t.window->statusPanel(QStringLiteral("dbstatus")), QStringLiteral("Database Open"));
    EXPECT_EQ(t.window->statusPanel(QStringLiteral("dbname")), source);
}

} // namespace

// A data file that is empty or no file at all is refused before the text-format dialog, once, saying
// why; the source in use stays. A job whose data file has since been emptied opens without a source.
TEST_F(OpeningFilesFlow, ADataFileThatCannotBeReadIsRefusedOnceAndTheSourceStays)
{
    const QString good = designOnPeople();
    ASSERT_FALSE(good.isEmpty());
    const QString source = state.MergeFileName;

    const QString folder = dir.filePath("folder.csv");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString empty = dir.filePath("empty.csv");
    ASSERT_TRUE(testsupport::writeAll(empty, QByteArray()));
    const QString emptyTable = dir.filePath("empty.dbf");
    ASSERT_TRUE(testsupport::writeAll(emptyTable, QByteArray()));
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {folder, QStringLiteral("it is not a file")},
        {empty, QStringLiteral("it is empty")},
        {emptyTable, QStringLiteral("it is empty")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        RefusedImport seen;
        importRefused(*this, c.path, seen);
        expectRefusedOnce(*this, c.path, c.reason, seen, source);
    }

    // The job's own data file emptied since: said the same way, and the job opens without a source.
    ASSERT_TRUE(testsupport::writeAll(source, QByteArray()));
    dialogs.messages.clear();
    EXPECT_TRUE(openFromCommandLine(good));
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("The data file %1 cannot be read: it is empty").arg(source));
    EXPECT_FALSE(state.MergeRecordset);
    EXPECT_EQ(state.DocumentState.JobFileName, good);
    EXPECT_TRUE(doc()->isObjectVisible(ControlKind::rtBox, 0));
}

// A file its owner may not read: refused the same way, with the system's reason. Root reads every file,
// so as root the test runs again as an ordinary user.
TEST_F(OpeningFilesFlow, ADataFileTheUserMayNotReadIsRefusedWithTheReason)
{
    const testsupport::UnprivilegedRun run =
        testsupport::rerunUnprivileged(QStringLiteral("OpeningFilesFlow.ADataFileTheUserMayNotReadIsRefusedWithTheReason"));
    if (run.asRoot) {
        if (!run.started) GTEST_SKIP() << "SKIPPED: as root every file can be read, and " << run.why.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("[       OK ]"))) << run.output.toStdString();
        return;
    }
    const QString good = designOnPeople();
    ASSERT_FALSE(good.isEmpty());
    const QString source = state.MergeFileName;
    const QString locked = dir.filePath("locked.csv");
    ASSERT_TRUE(testsupport::writeAll(locked, kPeople));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions{}));
    if (::access(QFile::encodeName(locked).constData(), R_OK) == 0)
        GTEST_SKIP() << "SKIPPED: this user reads a file without read permission";
    RefusedImport seen;
    importRefused(*this, locked, seen);
    expectRefusedOnce(*this, locked, QStringLiteral("Permission denied"), seen, source);
}
