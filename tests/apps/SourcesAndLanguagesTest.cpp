// The wired program opening each kind of merge source through File > Import Database with its real
// dialogs, reopening jobs made with them, and speaking French and German. Modal dialogs are driven
// from the event loop as a user would click them.
#include "datasources/frmFixedLength.h"
#include "datasources/frmSelectTable.h"
#include "datasources/frmSelectTextFormat.h"
#include "datasources/frmViewDatabase.h"
#include "designer/AppWiring.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include "services/modINet.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the next modal dialog of type D once it is up; a dialog of another type, or none within a
// few seconds, is closed so the test fails instead of hanging.
template <class D>
void whenShown(std::function<void(D*)> act, int triesLeft = 1000)
{
    QTimer::singleShot(10, [act, triesLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<D*>(modal)) {
            act(d);
            return;
        }
        if (triesLeft > 0) {
            whenShown<D>(act, triesLeft - 1);
            return;
        }
        ADD_FAILURE() << "expected dialog " << D::staticMetaObject.className() << " was not shown";
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
}

struct SourcesTest : ::testing::Test {
    testsupport::ScopedRegistry registry;
    platform::FakeUserDialogs dialogs;
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;
    QTemporaryDir dir;

    void start(int language = 0)
    {
        Settings settings(state->registry);
        settings.SetLanguage(static_cast<qint16>(language));
        // What the start-up splash does before the main window comes up.
        state->Language = settings.GetLanguageNumber();
        state->objResources.reset();
        state->dialogs = &dialogs;
        window = std::make_unique<frmMorvelant>(*state);
        wiring = std::make_unique<AppWiring>(*state, *window);
        // The daily check would ask the product's own servers.
        modINet::SetAutoCheckUpdates(state->registry, QStringLiteral("0"));
        window->MDIForm_Load();
        window->show();
    }

    void SetUp() override { start(); }

    // File > Import Database, the file dialog answered with path.
    void importDatabase(const QString& path)
    {
        dialogs.fileAnswers.push_back(platform::FileChoice{path, 1});
        // A source that opens is shown in the record browser; the user closes it.
        whenShown<frmViewDatabase>([](frmViewDatabase* d) { d->close(); });
        window->action("mnuFileOpen")->trigger();
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testsupport::writeAll(path, bytes));
        return path;
    }

    static void pickTable(const QString& table)
    {
        whenShown<frmSelectTable>([table](frmSelectTable* d) {
            const auto items = d->lstTableNames->findItems(table, Qt::MatchExactly);
            if (items.isEmpty()) {
                ADD_FAILURE() << "no table " << table.toStdString();
                d->reject();
                return;
            }
            d->lstTableNames->setCurrentItem(items.first());
            d->cmdOK->click();
        });
    }

    void insertFieldBox(const QString& field)
    {
        wiring->textBoxHost().dialogs.variableData = [field](engine::Recordset*) { return "<<" + field + ">>"; };
        window->services.commands.value("mnuAddRichTextBox")();
        window->services.commands.value("mnuTextAddVariableData")();
    }

    QString shownText(int box, int record)
    {
        state->DocumentState.TemplateMode = false;
        state->MergeRecordset->MoveFirst();
        for (int i = 1; i < record; ++i) state->MergeRecordset->MoveNext();
        window->document()->displayDocument();
        return state->designWindow->rtBoxPlainText(box).trimmed();
    }

    // Saves the job, starts the program anew and opens the job through File > Open Job.
    void saveAndReopen(const QString& name)
    {
        const QString job = dir.filePath(name);
        const QString source = state->MergeFileName;
        ASSERT_TRUE(window->services.SaveJob(job));
        wiring.reset();
        window.reset();
        state = std::make_unique<AppState>();
        start();
        window->services.showViewDatabase = nullptr; // the record browser is modal; not under test here
        dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
        window->action("mnuOpenJob")->trigger();
        ASSERT_TRUE(state->MergeRecordset) << dialogs.lastMessage().toStdString();
        EXPECT_EQ(state->MergeFileName, source);
        EXPECT_EQ(window->statusPanel("dbstatus"), "Database Open");
        EXPECT_EQ(window->statusPanel("dbname"), source);
    }
};

} // namespace

TEST_F(SourcesTest, FixedLengthTextFileThroughBothDialogs)
{
    const QString path = write("fixed.txt", "Alice     Paris     \r\nBob       Berlin    \r\nCarol     Rome      \r\n");
    whenShown<frmSelectTextFormat>([](frmSelectTextFormat* d) {
        d->optFixedLength->setChecked(true);
        whenShown<frmFixedLength>([](frmFixedLength* f) { f->cmdNewFile->click(); });
        d->cmdContinue->click();
    });
    importDatabase(path);
    ASSERT_TRUE(state->MergeRecordset) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(window->statusPanel("dbstatus"), "Database Open");
    insertFieldBox("F2");
    EXPECT_EQ(shownText(0, 1), "Paris");
    EXPECT_EQ(shownText(0, 2), "Berlin");
    saveAndReopen("fixed.mvl");
    EXPECT_EQ(shownText(0, 1), "Paris");
    EXPECT_EQ(shownText(0, 2), "Berlin");
}

TEST_F(SourcesTest, LabelFormatTextFile)
{
    const QString path = write("labels.txt", "Alice\r\nParis\r\n\r\nBob\r\nBerlin\r\n\r\n");
    whenShown<frmSelectTextFormat>([](frmSelectTextFormat* d) {
        d->optLabelFormat->setChecked(true);
        d->chkHeader->setChecked(false);
        d->cmdContinue->click();
    });
    importDatabase(path);
    ASSERT_TRUE(state->MergeRecordset) << dialogs.lastMessage().toStdString();
    insertFieldBox("F2");
    EXPECT_EQ(shownText(0, 1), "Paris");
    EXPECT_EQ(shownText(0, 2), "Berlin");
    saveAndReopen("labels.mvl");
    // The job reads the label file through a converted copy; the user is shown their own file.
    EXPECT_EQ(state->MergeFileName, path);
    EXPECT_EQ(window->statusPanel("dbname"), path);
    EXPECT_EQ(shownText(0, 1), "Paris");
    EXPECT_EQ(shownText(0, 2), "Berlin");
}

struct TableCase {
    const char* fixture;
    const char* table; // empty: the source opens without a table choice
    const char* field;
    const char* first;
    const char* second;
};

TEST_F(SourcesTest, DatabasesWithTheirTableChoice)
{
    SKIP_WITHOUT_FIXTURES();
    const TableCase cases[] = {
        {"mdb/accessLike.mdb", "t_like2", "Campo2", "ddd", "dd1"},
        {"paradox/GENERAL.DB", "", "NAME", "Mari", "Katty"},
        {"xls/Formate.xls", "Blätt1$", "Huber", "Äcker", "Öcker"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        wiring.reset();
        window.reset();
        state = std::make_unique<AppState>();
        start();
        const QString table = QString::fromUtf8(c.table);
        if (!table.isEmpty()) pickTable(table);
        importDatabase(testsupport::fixture(QString::fromLatin1(c.fixture)));
        ASSERT_TRUE(state->MergeRecordset) << dialogs.lastMessage().toStdString();
        insertFieldBox(QString::fromUtf8(c.field));
        EXPECT_EQ(shownText(0, 1), QString::fromUtf8(c.first));
        EXPECT_EQ(shownText(0, 2), QString::fromUtf8(c.second));
        // The job names the file, not the table: a workbook or database asks for it again.
        if (!table.isEmpty()) pickTable(table);
        saveAndReopen(QStringLiteral("job.mvl"));
        EXPECT_EQ(shownText(0, 1), QString::fromUtf8(c.first));
        EXPECT_EQ(shownText(0, 2), QString::fromUtf8(c.second));
    }
}

// Cancelling the import of a second source, in either text dialog, or a second source that fails to
// open, changes nothing: the source in use stays with its current record, the status bar still
// names it, and the design goes on merging it.
TEST_F(SourcesTest, CancelledOrFailedSecondImportKeepsTheOpenSource)
{
    SKIP_WITHOUT_FIXTURES();
    const QString people = testsupport::fixture("dbf/people.dbf");
    importDatabase(people);
    ASSERT_TRUE(state->MergeRecordset);
    insertFieldBox("NAME");
    const QString second = shownText(0, 2);
    ASSERT_FALSE(second.isEmpty());
    const QString text = write("other.txt", "A\tB\r\n1\t2\r\n");
    const QString fixed = write("fixed.txt", QByteArray("NAME1     CITY1     \r\n").repeated(20));
    const QString corrupt = write("corrupt.dbf", QByteArray("\x03\x7c\x01\x01\xff\xff\xff\x7f", 8) + QByteArray(40, 'x'));
    struct Case {
        const char* what;
        QString file;
        std::function<void()> answer;
    } cases[] = {
        {"Cancel in the text-format dialog", text,
         [] { whenShown<frmSelectTextFormat>([](frmSelectTextFormat* d) { d->cmdCancel->click(); }); }},
        {"Cancel in the fixed-length dialog", fixed,
         [] {
             whenShown<frmSelectTextFormat>([](frmSelectTextFormat* d) {
                 d->optFixedLength->click();
                 whenShown<frmFixedLength>([](frmFixedLength* f) { f->cmdCancel->click(); });
                 d->cmdContinue->click();
             });
         }},
        {"a damaged file", corrupt, [] {}},
    };
    for (const Case& c : cases) {
        c.answer();
        dialogs.fileAnswers.push_back(platform::FileChoice{c.file, 1});
        window->action("mnuFileOpen")->trigger();
        ASSERT_TRUE(state->MergeRecordset) << c.what;
        EXPECT_EQ(state->MergeRecordset->AbsolutePosition(), 1) << c.what; // still on the second record
        EXPECT_EQ(state->MergeFileName, people) << c.what;
        EXPECT_EQ(window->statusPanel("dbstatus"), "Database Open") << c.what;
        EXPECT_EQ(window->statusPanel("dbname"), people) << c.what;
        state->DocumentState.TemplateMode = false;
        window->document()->displayDocument();
        EXPECT_EQ(state->designWindow->rtBoxPlainText(0).trimmed(), second) << c.what;
    }
    // The failed open said why.
    EXPECT_TRUE(dialogs.lastMessage().contains("Error")) << dialogs.lastMessage().toStdString();
    // The text layout chosen in a cancelled dialog is not kept for the source in use.
    EXPECT_EQ(state->SchemaRecord.DELIMITTYPE, 0);
}

TEST_F(SourcesTest, SecondSourceReplacesTheFirst)
{
    SKIP_WITHOUT_FIXTURES();
    importDatabase(testsupport::fixture("dbf/people.dbf"));
    ASSERT_TRUE(state->MergeRecordset);
    insertFieldBox("NAME");
    importDatabase(testsupport::fixture("paradox/GENERAL.DB"));
    ASSERT_TRUE(state->MergeRecordset);
    EXPECT_EQ(window->statusPanel("dbname"), testsupport::fixture("paradox/GENERAL.DB"));
    // The box keeps its field; the new source has no such column, which the design tells the user.
    state->DocumentState.TemplateMode = true;
    window->document()->displayDocument();
    EXPECT_EQ(state->designWindow->rtBoxPlainText(0).trimmed(), "<<NAME>>");
    EXPECT_EQ(shownText(0, 1), "Mari");
}

namespace {

// A text as a user would read it: no doubled ampersand, no lookup key in place of a caption.
void expectReadable(const QString& text, const QString& where)
{
    static const QRegularExpression key(QStringLiteral("^[A-Za-z0-9]+_[A-Za-z0-9_]+$"));
    EXPECT_FALSE(text.trimmed().isEmpty()) << where.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("&&"))) << where.toStdString() << ": " << text.toStdString();
    EXPECT_FALSE(key.match(text).hasMatch()) << where.toStdString() << ": " << text.toStdString();
}

void expectReadableMenu(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || a->objectName().startsWith(QLatin1String("mnuFileRecentFile")))
            continue;
        expectReadable(a->text(), a->objectName());
        if (a->menu()) expectReadableMenu(a->menu());
    }
}

// Texts of the dialogs reached while opening a text file and a database, per language.
struct Texts {
    QString fileMenu, openJobTip, noDatabase, textFormatCancel, createJob, selectTable;
};

void checkDialog(QDialog* d, const QString& grabName)
{
    expectReadable(d->windowTitle(), QString::fromLatin1(d->metaObject()->className()));
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
        if (b->isVisible()) expectReadable(b->text(), b->objectName());
    if (!grabName.isEmpty()) d->grab().save(QDir::temp().filePath(grabName));
}

} // namespace

TEST_F(SourcesTest, FrenchAndGermanReachTheMenusToolbarStatusBarAndSourceDialogs)
{
    SKIP_WITHOUT_FIXTURES();
    const std::pair<int, Texts> languages[] = {
        {1, {"Fichier", "Ouvrir un travail", "Pas de base de données", "Annuler", "Créer un travail", "Sélectionnez Table"}},
        {2, {"Datei", "Job oeffnen", "Keine Datenbank", "Abbrechen", "Job erstellen", "Tabelle auswaehlen"}},
    };
    for (const auto& [language, texts] : languages) {
        SCOPED_TRACE(language);
        wiring.reset();
        window.reset();
        start(language);

        const QList<QAction*> top = window->menuBar()->actions();
        ASSERT_FALSE(top.isEmpty());
        EXPECT_EQ(top.first()->text(), texts.fileMenu);
        for (QAction* a : top)
            if (a->isVisible() && a->menu()) expectReadableMenu(a->menu());
        for (QToolBar* bar : window->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && a->isVisible()) expectReadable(a->toolTip(), a->objectName());
        EXPECT_EQ(window->action("mnuOpenJob")->text(), texts.openJobTip);
        EXPECT_EQ(window->statusPanel("dbstatus"), texts.noDatabase);
        window->grab().save(QDir::temp().filePath(QStringLiteral("morvelant-main-window-%1.png").arg(language)));

        // A text file: the text-format dialog, then the fixed-length dialog, both cancelled.
        const QString path = write("x.txt", "Alice     Paris\r\nBob       Berlin\r\n");
        QString cancel, create;
        whenShown<frmSelectTextFormat>([&, language = language](frmSelectTextFormat* d) {
            checkDialog(d, QStringLiteral("morvelant-text-format-%1.png").arg(language));
            cancel = d->cmdCancel->text();
            d->optFixedLength->setChecked(true);
            whenShown<frmFixedLength>([&](frmFixedLength* f) {
                checkDialog(f, {});
                create = f->cmdNewFile->text();
                f->cmdCancel->click();
            });
            d->cmdContinue->click();
        });
        dialogs.fileAnswers.push_back(platform::FileChoice{path, 1});
        window->action("mnuFileOpen")->trigger();
        EXPECT_EQ(cancel, texts.textFormatCancel);
        EXPECT_EQ(create, texts.createJob);

        // A database of several tables: the table choice, cancelled.
        QString title;
        whenShown<frmSelectTable>([&](frmSelectTable* d) {
            checkDialog(d, {});
            title = d->windowTitle();
            d->reject();
        });
        dialogs.fileAnswers.push_back(platform::FileChoice{testsupport::fixture("mdb/accessLike.mdb"), 1});
        window->action("mnuFileOpen")->trigger();
        EXPECT_EQ(title, texts.selectTable);
        EXPECT_EQ(window->statusPanel("dbstatus"), texts.noDatabase);
    }
}

TEST_F(SourcesTest, ADatabaseOpenedAfterALabelFileReopensAsThatDatabase)
{
    SKIP_WITHOUT_FIXTURES();
    const QString labels = write("labels.txt", "Alice\r\nParis\r\n\r\nBob\r\nBerlin\r\n\r\n");
    whenShown<frmSelectTextFormat>([](frmSelectTextFormat* d) {
        d->optLabelFormat->setChecked(true);
        d->cmdContinue->click();
    });
    importDatabase(labels);
    ASSERT_TRUE(state->MergeRecordset);
    const QString people = testsupport::fixture("dbf/people.dbf");
    importDatabase(people);
    ASSERT_TRUE(state->MergeRecordset);
    insertFieldBox("NAME");
    EXPECT_EQ(shownText(0, 2), "Bob");
    saveAndReopen("people.mvl");
    EXPECT_EQ(state->MergeFileName, people);
    EXPECT_EQ(shownText(0, 1), "Alice");
    EXPECT_EQ(shownText(0, 2), "Bob");
}
