// Opening what a user hands the program, in the program as it is put together: jobs that name no printer
// definition or a missing one, files that are no job whatever their name, and data files that cannot be
// read. Each is told once, in words that say what is wrong with which file, and what was open stays.
#include "datasources/frmViewDatabase.h"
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
#include <QAbstractItemModel>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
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

// The value of the first job row that begins with `head` (a pattern), or "<no row>".
QString jobRowValue(const QByteArray& job, const QString& head)
{
    const QRegularExpression row(head + QStringLiteral("[,;]\"([^\"]*)\""));
    const auto m = row.match(QString::fromLatin1(job));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<no row>");
}

QString printerDefRow(const QByteArray& job) { return jobRowValue(job, QStringLiteral("\"PRINTER_DEF_FILE\"")); }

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

namespace {

const char* const kPrompt = "This database is password protected, enter it now.";

// The protected fixture under a name that does not give its password away, so a job or the settings
// that held the password would show it.
QString protectedCopy(OpeningFilesFlow& t)
{
    const QString copy = t.dir.filePath(QStringLiteral("members.mdb"));
    EXPECT_TRUE(QFile::copy(testsupport::fixture(QStringLiteral("mdb/V2003_with-password.mdb")), copy));
    return copy;
}

// The protected database opened from File > Open with its password, a text box added and the job saved
// as members.mvl: the job's path, or empty (the failure noted) when a step did not go through.
QString jobOnProtectedDatabase(OpeningFilesFlow& t, const QString& members)
{
    t.dialogs.inputAnswers.push_back(QStringLiteral("password"));
    t.dialogs.fileAnswers.push_back(platform::FileChoice{members, 1});
    t.window->mnuFileOpen_Click();
    if (!t.state.MergeRecordset) {
        ADD_FAILURE() << "the database did not open: " << t.dialogs.lastMessage().toStdString();
        return {};
    }
    t.window->services.commands.value("mnuAddRichTextBox")();
    const QString job = t.saveJobAs(QStringLiteral("members.mvl"));
    if (job.isEmpty()) ADD_FAILURE() << "the job was not saved: " << t.dialogs.lastMessage().toStdString();
    return job;
}

// The record browser that follows an open, loaded over the merge recordset as the program loads it but
// not waited on: the rows it shows are noted.
void noteRecordBrowser(OpeningFilesFlow& t, std::vector<int>& rows)
{
    t.window->services.showViewDatabase = [&t, &rows] {
        if (!t.state.MergeRecordset) return;
        frmViewDatabase view(t.state, t.state.DocumentState.TemplateMode, t.window.get());
        if (view.Form_Load()) rows.push_back(view.grdDataGrid->model()->rowCount());
    };
}

// Whether a job or settings file holds the password "password" as a value, or a connect string with one.
// The word alone proves nothing: the folders of a checkout may bear it.
bool holdsPassword(const QByteArray& bytes)
{
    const QByteArray b = bytes.toLower();
    return b.contains("pwd") || b.contains("\"password\"") || b.contains("=password");
}

} // namespace

// Import Database asks for the password of an Access file that has one, in the user's language, and
// opens the file only with it; Cancel, an empty answer or another password open nothing and the source
// in use stays on its record. Access files without a password open without a question.
TEST_F(OpeningFilesFlow, AnAccessDatabaseAsksForItsPasswordOnlyWhenItHasOne)
{
    SKIP_WITHOUT_FIXTURES();
    ASSERT_FALSE(designOnPeople().isEmpty());
    state.MergeRecordset->MoveNext();
    std::vector<int> browsed;
    noteRecordBrowser(*this, browsed);
    const QString members = protectedCopy(*this);
    const std::pair<const char*, const char*> prompts[] = {
        {kPrompt, "Protected"},
        {"Cette base de données est protèger par un mot de passé. SVP entrez-le maintenant.", "Protègé"},
        {"Diese Datenbank ist durch ein Passwort geschuetzt; geben Sie es jetzt ein.", "Geschuetzt"},
    };
    const struct {
        const char* file; // null: the protected database
        std::optional<QString> answer;
        qint16 language;
        const char* told; // null: nothing is said
        const char* title;
        int icon;
        int records; // -1: nothing opens
    } cases[] = {
        {nullptr, std::nullopt, 0, "No import file selected.", "Canceled", Msg::OKOnly, -1},
        {nullptr, QString(), 1, "Fichier d'import n'était pas sélectionné.", "Canceled", Msg::OKOnly, -1},
        {nullptr, QStringLiteral("Password"), 0, "Invalid Password", "Errors!", Msg::OKOnly | Msg::Critical, -1},
        {nullptr, QStringLiteral("wrong"), 2, "Ungueltiges Passwort", "Fehler!", Msg::OKOnly | Msg::Critical, -1},
        // The whole answer is the password: what follows ";" is never cut off.
        {nullptr, QStringLiteral("password;junk"), 0, "Invalid Password", "Errors!", Msg::OKOnly | Msg::Critical, -1},
        {nullptr, QStringLiteral("password;"), 1, "Mot de Passe n'est pas valide", "Erreurs!", Msg::OKOnly | Msg::Critical, -1},
        {nullptr, QStringLiteral("password"), 0, nullptr, nullptr, 0, 3},
        {"mdb/test2V1997.mdb", std::nullopt, 0, nullptr, nullptr, 0, 1}, // Jet 3
        {"mdb/fixedTextTestV2000.mdb", std::nullopt, 0, nullptr, nullptr, 0, 2},
        {"mdb/pivot.mdb", std::nullopt, 0, nullptr, nullptr, 0, 4},
        {"mdb/weirdObjectNames.mdb", std::nullopt, 0, nullptr, nullptr, 0, 1},
        {"mdb/noRoman.mdb", std::nullopt, 0, nullptr, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        const QString file = c.file ? testsupport::fixture(QString::fromLatin1(c.file)) : members;
        SCOPED_TRACE(file.toStdString() + " answered " + (c.answer ? '"' + c.answer->toStdString() + '"' : "Cancel"));
        state.Language = c.language;
        const engine::Recordset* before = state.MergeRecordset.get();
        const int beforeRecord = before ? before->AbsolutePosition() : -1;
        const QString beforeFile = state.MergeFileName;
        dialogs.messages.clear();
        dialogs.inputs.clear();
        browsed.clear();
        if (!c.file) dialogs.inputAnswers.push_back(c.answer);
        dialogs.fileAnswers.push_back(platform::FileChoice{file, 1});
        window->mnuFileOpen_Click();
        dialogs.inputAnswers.clear();

        if (c.file) {
            EXPECT_TRUE(dialogs.inputs.empty()) << dialogs.inputs.front().first.toStdString();
        } else {
            ASSERT_EQ(dialogs.inputs.size(), 1u);
            EXPECT_EQ(dialogs.inputs[0].first, QString::fromUtf8(prompts[c.language].first));
            EXPECT_EQ(dialogs.inputs[0].second, QString::fromUtf8(prompts[c.language].second));
        }
        if (c.told) {
            ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.lastMessage().toStdString();
            EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.told));
            EXPECT_EQ(dialogs.messages[0].title, QString::fromUtf8(c.title));
            EXPECT_EQ(dialogs.messages[0].buttonsAndIcon, c.icon);
        } else {
            EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
        }
        if (c.records < 0) {
            ASSERT_EQ(state.MergeRecordset.get(), before);
            EXPECT_EQ(state.MergeRecordset->AbsolutePosition(), beforeRecord);
            EXPECT_EQ(state.MergeFileName, beforeFile);
            EXPECT_EQ(window->statusPanel(QStringLiteral("dbname")), beforeFile);
            EXPECT_TRUE(browsed.empty());
        } else {
            ASSERT_TRUE(state.MergeRecordset);
            EXPECT_EQ(state.MergeRecordset->RecordCount(), c.records);
            EXPECT_EQ(state.MergeFileName, file);
            EXPECT_EQ(window->statusPanel(QStringLiteral("dbname")), file);
            EXPECT_EQ(browsed, std::vector<int>{c.records});
            EXPECT_TRUE(state.MergeConnect.isEmpty()) << state.MergeConnect.toStdString();
        }
    }
    state.Language = 0;
}

// A job naming a protected database asks for its password whichever way the job is opened: from the
// menu, the recent list or the command line. The right password opens the source with the job, another
// opens the job without a source. The password is kept nowhere: not in the job, not in the settings.
TEST_F(OpeningFilesFlow, AJobNamingAProtectedDatabaseAsksForItsPasswordByEveryRoad)
{
    SKIP_WITHOUT_FIXTURES();
    std::vector<int> browsed;
    noteRecordBrowser(*this, browsed);
    const QString members = protectedCopy(*this);
    const QString job = jobOnProtectedDatabase(*this, members);
    ASSERT_FALSE(job.isEmpty());

    const std::pair<const char*, std::function<void()>> roads[] = {
        {"open job", [&] { openJob(job); }},
        {"recent list",
         [&] {
             window->mnuFile_Click(); // the File menu opened lists the recent jobs
             ASSERT_EQ(window->action(QStringLiteral("mnuFileRecentFile0"))->data().toString(), job);
             window->mnuFileRecentFile_Click(0);
         }},
        {"command line",
         [&] {
             QString given = job;
             EXPECT_TRUE(OpenFromCommandLine(state, given, wiring->jobServices()));
         }},
    };
    for (const auto& [road, open] : roads) {
        for (const char* answer : {"wrong", "password"}) {
            SCOPED_TRACE(std::string(road) + " answered " + answer);
            const bool right = QLatin1String(answer) == QLatin1String("password");
            dialogs.messages.clear();
            dialogs.inputs.clear();
            dialogs.inputAnswers.push_back(QString::fromLatin1(answer));
            open();
            dialogs.inputAnswers.clear();
            ASSERT_EQ(dialogs.inputs.size(), 1u);
            EXPECT_EQ(dialogs.inputs[0].first, QString::fromLatin1(kPrompt));
            EXPECT_EQ(state.DocumentState.JobFileName, job);
            const auto shown = told();
            if (right) {
                EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
                ASSERT_TRUE(state.MergeRecordset);
                EXPECT_EQ(state.MergeRecordset->RecordCount(), 3);
                EXPECT_EQ(state.MergeFileName, members);
            } else {
                ASSERT_EQ(shown.size(), 1u) << shown.front().text.toStdString();
                EXPECT_EQ(shown.front().text, QStringLiteral("Invalid Password"));
                EXPECT_EQ(shown.front().buttonsAndIcon, Msg::OKOnly | Msg::Critical);
                EXPECT_FALSE(state.MergeRecordset);
            }
        }
    }

    ASSERT_TRUE(window->mnuSaveJob_Click()) << dialogs.lastMessage().toStdString();
    EXPECT_FALSE(holdsPassword(testsupport::readAll(job)));
    QDirIterator settings(registry.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (settings.hasNext()) {
        const QString file = settings.next();
        EXPECT_FALSE(holdsPassword(testsupport::readAll(file))) << file.toStdString();
    }
}

namespace {

// The merge file a saved job names, or "<no row>".
QString fileNameRow(const QByteArray& job)
{
    return jobRowValue(job, QStringLiteral("\"GLOBAL\"[,;]\"\"[,;]\"\"[,;]\"FILENAME\""));
}

} // namespace

// A job whose protected database was not opened (the password question cancelled, answered with nothing
// or with another password) opens without data, as one whose database is gone does, but goes on naming
// its database: File > Save writes it back and the next opening asks for the password again. Whichever
// road the job came by. The design then shows its template, whatever record the data it replaced showed.
TEST_F(OpeningFilesFlow, AJobWhoseDatabaseWasNotOpenedKeepsNamingIt)
{
    SKIP_WITHOUT_FIXTURES();
    std::vector<int> browsed;
    noteRecordBrowser(*this, browsed);
    const QString members = protectedCopy(*this);
    const QString job = jobOnProtectedDatabase(*this, members);
    ASSERT_FALSE(job.isEmpty());
    const QByteArray saved = testsupport::readAll(job);
    ASSERT_EQ(fileNameRow(saved), members);
    const QString away = dir.filePath(QStringLiteral("members.away"));

    const std::pair<const char*, std::function<void()>> roads[] = {
        {"command line",
         [&] {
             QString given = job;
             EXPECT_TRUE(OpenFromCommandLine(state, given, wiring->jobServices()));
         }},
        {"open job", [&] { openJob(job); }},
        {"recent list",
         [&] {
             window->mnuFile_Click();
             ASSERT_EQ(window->action(QStringLiteral("mnuFileRecentFile0"))->data().toString(), job);
             window->mnuFileRecentFile_Click(0);
         }},
    };
    const struct {
        const char* name;
        std::optional<QString> answer; // the answer to the password question
        bool gone;                     // the database is not there at all
        const char* told;
    } refusals[] = {
        {"Cancel", std::nullopt, false, "No import file selected."},
        {"an empty answer", QString(), false, "No import file selected."},
        {"a wrong password", QStringLiteral("wrong"), false, "Invalid Password"},
        {"the password with more after a \";\"", QStringLiteral("password;junk"), false, "Invalid Password"},
        {"a missing database", std::nullopt, true,
         "The database associated with this job could not be found\r\n"},
    };
    for (const auto& [road, open] : roads) {
        // A case that goes wrong ends alone; the next one starts from the saved job again.
        for (const auto& refusal : refusals) [&] {
            SCOPED_TRACE(std::string(road) + ", " + refusal.name);
            ASSERT_TRUE(testsupport::writeAll(job, saved));
            if (refusal.gone) ASSERT_TRUE(QFile::rename(members, away));
            // The data in use show their second record.
            ASSERT_TRUE(state.MergeRecordset);
            if (doc()->txtRecNum() == QLatin1String("Template")) doc()->cmdMoveNext->click();
            doc()->cmdMoveNext->click();
            ASSERT_EQ(doc()->txtRecNum(), QStringLiteral(" 2 Of 3"));
            dialogs.messages.clear();
            dialogs.inputs.clear();
            browsed.clear();
            if (!refusal.gone) dialogs.inputAnswers.push_back(refusal.answer);
            // What the counter shows behind the password question and the refusal: the data it counted
            // are no longer open by then (the question whether to replace the design comes before).
            QStringList counterWhileAsked;
            dialogs.whileAsked = [&](const QString& text) {
                if (text == QLatin1String(kPrompt) || text.startsWith(QLatin1String(refusal.told)))
                    counterWhileAsked << doc()->txtRecNum();
            };
            open();
            dialogs.whileAsked = nullptr;
            dialogs.inputAnswers.clear();
            if (refusal.gone) ASSERT_TRUE(QFile::rename(away, members));
            EXPECT_EQ(counterWhileAsked, QStringList(refusal.gone ? 1 : 2, QStringLiteral("Template")));
            EXPECT_EQ(doc()->txtRecNum(), QStringLiteral("Template"));
            EXPECT_TRUE(state.DocumentState.TemplateMode);
            for (QPushButton* step : {doc()->cmdMoveFirst, doc()->cmdMovePrev, doc()->cmdMovePrevious5Percent,
                                      doc()->cmdMoveLast, doc()->cmdMoveNext, doc()->cmdAdvance5Percent})
                EXPECT_FALSE(step->isEnabled()) << step->objectName().toStdString();

            EXPECT_EQ(dialogs.inputs.size(), refusal.gone ? 0u : 1u);
            const auto shown = told();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown.front().text, QString::fromLatin1(refusal.told) + (refusal.gone ? members : QString()));
            EXPECT_EQ(state.DocumentState.JobFileName, job);
            // Opened without data: nothing to show, browse or print, and the status bar says so.
            EXPECT_FALSE(state.MergeRecordset);
            EXPECT_FALSE(state.MergeDatabase);
            EXPECT_FALSE(state.RecordsetOpen);
            EXPECT_TRUE(browsed.empty());
            EXPECT_EQ(window->statusPanel(QStringLiteral("dbstatus")), QStringLiteral("No Database"));
            EXPECT_EQ(window->statusPanel(QStringLiteral("dbname")), QString());
            EXPECT_EQ(state.MergeFileName, members);

            ASSERT_TRUE(window->mnuSaveJob_Click()) << dialogs.lastMessage().toStdString();
            EXPECT_EQ(fileNameRow(testsupport::readAll(job)), members);

            // Opened again, the job asks again, and the password opens its data.
            dialogs.messages.clear();
            dialogs.inputs.clear();
            dialogs.inputAnswers.push_back(QStringLiteral("password"));
            open();
            dialogs.inputAnswers.clear();
            ASSERT_EQ(dialogs.inputs.size(), 1u);
            EXPECT_EQ(dialogs.inputs[0].first, QString::fromLatin1(kPrompt));
            ASSERT_TRUE(state.MergeRecordset) << dialogs.lastMessage().toStdString();
            EXPECT_EQ(state.MergeRecordset->RecordCount(), 3);
            EXPECT_EQ(window->statusPanel(QStringLiteral("dbname")), members);
        }();
    }
}
