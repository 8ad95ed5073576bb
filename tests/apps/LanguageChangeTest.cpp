// A language chosen in Preferences reaches what Qt draws itself (the buttons of the program's questions)
// and the windows that are already open, without a restart.
#include "designer/AppWiring.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "platform/PrinterCatalog.h"
#include "printing/frmPrintMonitor.h"
#include "services/frmPreferences.h"
#include "ModalAnswer.h"
#include "ProgramFlows.h"
#include "QtLanguageSupport.h"
#include "TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using testsupport::answerModal;

struct LanguageChange : testsupport::ProgramTest {
    // Qt's catalogue is the application's: the next test starts in English.
    void TearDown() override { platform::useQtTranslations(0); }

    // File > Preferences, the language picked and OK.
    void chooseLanguage(int language)
    {
        answerModal<frmPreferences>([language](frmPreferences* d) {
            (language == 1 ? d->optFrench : language == 2 ? d->optGerman : d->optEnglish)->click();
            d->cmdOK->click();
        });
        window->action("mnuPreferences")->trigger();
        ASSERT_EQ(state.Language, language);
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
