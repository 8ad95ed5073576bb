// A language chosen in Preferences reaches what Qt draws itself (the buttons of the program's questions)
// and the windows that are already open, without a restart.
#include "designer/AppWiring.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "platform/PrinterCatalog.h"
#include "platform/HelpViewer.h"
#include "printing/frmPrintMonitor.h"
#include "services/frmPreferences.h"
#include "ModalAnswer.h"
#include "ProgramFlows.h"
#include "QtLanguageSupport.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using testsupport::answerModal;

struct LanguageChange : testsupport::ProgramTest {
    // Qt's catalogue is the application's: the next test starts in English.
    void TearDown() override { platform::useQtTranslations(0); }

    // File > Preferences, the language (and, when given, the country) picked and OK.
    void chooseLanguage(int language, const QString& country = {})
    {
        answerModal<frmPreferences>([language, country](frmPreferences* d) {
            (language == 1 ? d->optFrench : language == 2 ? d->optGerman : d->optEnglish)->click();
            if (!country.isEmpty()) {
                const int index = d->cmbCountry->findText(country);
                ASSERT_GE(index, 0);
                d->cmbCountry->setCurrentIndex(index);
                emit d->cmbCountry->activated(index);
            }
            d->cmdOK->click();
        });
        window->action("mnuPreferences")->trigger();
        ASSERT_EQ(state.Language, language);
    }

    // Help > Help with the program's own help files beside the program; the help window it shows.
    platform::HelpViewer* showHelp()
    {
        const QByteArray before = qgetenv("MORVELANT_PROGRAM_DIR");
        qputenv("MORVELANT_PROGRAM_DIR", MORVELANT_APP_BUILD_DIR);
        window->action("mnuHelpHelp")->trigger();
        if (before.isEmpty()) qunsetenv("MORVELANT_PROGRAM_DIR");
        else qputenv("MORVELANT_PROGRAM_DIR", before);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* viewer = qobject_cast<platform::HelpViewer*>(w); viewer && viewer->isVisible()) return viewer;
        return nullptr;
    }
};

} // namespace

TEST_F(LanguageChange, TheButtonsOfAQuestionSpeakTheChosenLanguage)
{
    struct Case { int language; QStringList buttons; };
    const Case cases[] = {
        {2, {"&Ja", "&Nein"}},
        {1, {"&Non", "&Oui"}},
        {0, {"&No", "&Yes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const QString missing = testsupport::missingQtCatalogue(c.language);
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        chooseLanguage(c.language);
        EXPECT_EQ(testsupport::questionButtonTexts(window.get()), c.buttons);
    }
}

TEST_F(LanguageChange, TheDesignWindowsSystemMenuSpeaksTheChosenLanguage)
{
    auto* sub = window->findChild<QMdiSubWindow*>();
    ASSERT_TRUE(sub && sub->systemMenu());
    struct Case { int language; const char *restore, *close; };
    const Case cases[] = {
        {2, "Wieder&herstellen", "Schl&ießen"},
        {0, "&Restore", "&Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const QString missing = testsupport::missingQtCatalogue(c.language);
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        chooseLanguage(c.language);
        const QList<QAction*> actions = sub->systemMenu()->actions();
        ASSERT_FALSE(actions.isEmpty());
        EXPECT_EQ(actions.front()->text(), QString::fromUtf8(c.restore));
        EXPECT_EQ(actions.back()->text(), QString::fromUtf8(c.close));
    }
}

TEST_F(LanguageChange, TheOpenPrintMonitorChangesItsCaptionsAtOnce)
{
    frmPrintMonitor& monitor = wiring->printMonitor();
    monitor.show();
    ASSERT_EQ(monitor.windowTitle(), "Printing");
    struct Case { int language; const char *title, *heading, *wait, *cancel; };
    const Case cases[] = {
        {2, "Drucken", "Es wird gedruckt", "Druecken Sie eine Taste, um den Druck fortzusetzen", "Abbrechen"},
        {1, "Impression", "Impression en cours", "Appuyer sur une touche pour continuer l'impression", "Annuler"},
        {0, "Printing", "Now Printing", "Press a key to resume printing", "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        chooseLanguage(c.language);
        EXPECT_TRUE(monitor.isVisible());
        EXPECT_EQ(monitor.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(monitor.Label1->text(), QString::fromUtf8(c.heading));
        EXPECT_EQ(monitor.lblWaitTime->text(), QString::fromUtf8(c.wait));
        EXPECT_EQ(monitor.cmdCancel->text(), QString::fromUtf8(c.cancel));
    }
}

// The LEFT and TOP captions above the envelope have room in every language: each caption's text fits
// its label and stands clear of the field it names, and each field clear of the next caption.
TEST_F(LanguageChange, TheLeftAndTopCaptionsHaveRoomInEveryLanguage)
{
    constexpr int gap = 4; // pixels between a caption's last letter and the next control
    for (int language : {1, 2, 0}) {
        SCOPED_TRACE(language);
        chooseLanguage(language);
        frmDocument* d = window->document();
        const QWidget* row[] = {d->Label2, d->txtLeft, d->Label1, d->txtTop, d->lblUnits};
        for (size_t i = 0; i < std::size(row); ++i) {
            const QWidget* w = row[i];
            int end = w->geometry().right();
            if (auto* label = qobject_cast<const QLabel*>(w)) {
                const int text = label->fontMetrics().horizontalAdvance(label->text());
                EXPECT_LE(text, label->contentsRect().width()) << label->text().toStdString();
                end = label->x() + label->contentsRect().left() + text;
            }
            if (i + 1 < std::size(row))
                EXPECT_GE(row[i + 1]->x() - end, gap) << w->objectName().toStdString();
            else
                EXPECT_LE(w->geometry().right(), d->Picture2->width()) << "the unit runs out of its panel";
        }
    }
}

// Help after a change of language or country opens the help file now in force on its own first page: the
// page, the contents and the window's captions all come from that file and language, and Back leads
// nowhere into the file before. Before each change the help window shows either the first page, which
// every help file has under the same name, or a topic picked from its contents.
TEST_F(LanguageChange, HelpOpensTheFileNowInForceOnItsFirstPage)
{
    if (!QFile::exists(MORVELANT_APP_BUILD_DIR "/HelpDE.chm")) GTEST_SKIP() << "SKIPPED: the help files were not built";
    platform::HelpViewer* viewer = showHelp();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(viewer->browser()->toPlainText().startsWith("The main window"));
    struct Case {
        const char* topicBefore; // picked from the contents before the change; empty: the first page stays
        int language;
        const char* country;
        const char *title, *heading, *firstEntry;
        QStringList buttons; // Back, Forward, Home, then the three tabs
        bool usTopics;
    };
    const Case cases[] = {
        {"", 2, "Canada", "Morvelant-Hilfe", "Das Hauptfenster", "Das Hauptfenster",
         {"&Zurück", "&Vorwärts", "Start&seite", "&Inhalt", "In&dex", "S&uchen"}, true},
        {"Drucken", 1, "Europe", "Aide de Morvelant", "La fenêtre principale", "La fenêtre principale",
         {"&Précédent", "&Suivant", "&Accueil", "S&ommaire", "In&dex", "&Rechercher"}, false},
        {"", 0, "United States", "Morvelant Help", "The main window", "The main window",
         {"&Back", "&Forward", "&Home", "&Contents", "In&dex", "&Search"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        if (*c.topicBefore) {
            const QList<QTreeWidgetItem*> items = viewer->contentsTree()->findItems(QString::fromUtf8(c.topicBefore), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            QTreeWidget* tree = viewer->contentsTree();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items.front()).center());
            ASSERT_TRUE(viewer->browser()->toPlainText().startsWith(QString::fromUtf8(c.topicBefore)));
        }
        chooseLanguage(c.language, QString::fromUtf8(c.country));
        viewer = showHelp();
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_TRUE(viewer->browser()->toPlainText().startsWith(QString::fromUtf8(c.heading)))
            << viewer->browser()->toPlainText().left(60).toStdString();
        EXPECT_TRUE(viewer->browser()->missing.isEmpty()) << viewer->browser()->missing.join(' ').toStdString();
        ASSERT_GT(viewer->contentsTree()->topLevelItemCount(), 0);
        EXPECT_EQ(viewer->contentsTree()->topLevelItem(0)->text(0), QString::fromUtf8(c.firstEntry));
        EXPECT_EQ(viewer->file().exists("/permit.html"), c.usTopics);
        const QStringList buttons{viewer->backAction()->text(), viewer->forwardAction()->text(),
                                  viewer->homeAction()->text(),  viewer->tabs()->tabText(0),
                                  viewer->tabs()->tabText(1),    viewer->tabs()->tabText(2)};
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_FALSE(viewer->backAction()->isEnabled());
    }
}
