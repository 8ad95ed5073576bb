/*
 * Drives the language-choosing installer dialog with simulated clicks and keys, or by calling OnOK
 * directly, and checks what it leaves behind. A fixture hands the dialog a registry in a temporary
 * folder, a launcher and message boxes that record calls, and a fixed language name. Confirming
 * should store a language number in the registry and start that language's setup, while leaving by
 * another way should do neither. The tests therefore compare three results after the dialog ends:
 * the stored value, the recorded launches and the recorded messages. One test uses the real
 * launcher and so has to change the process's working folder and put it back.
 */
#include "foundation/modMorvelantSettings.h"
#include "installer/InstallerDialog.h"
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/UserDialogs.h"
#include "update/modRegistry.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace installer;
using platform::RegRoot;

namespace {

// Spelled with SOFTWARE in capitals, while RegistrationKey() is expected to give "Software". Both
// reach the same key because registry key names ignore case.
const QString kKey = QStringLiteral("SOFTWARE\\Quorvane\\Morvelant\\Registration");

// Members are destroyed in reverse order of declaration. The dialog therefore goes before the
// services it was given, and the temporary folder goes last, after the registry that lives in it.
// Keep dir first and dialog last.
struct Fixture {
    QTemporaryDir dir;
    platform::Registry registry{dir.path() + "/registry"};
    platform::FakeLauncher launcher;
    platform::FakeUserDialogs dialogs;
    FixedLanguageSource language;
    std::unique_ptr<InstallerDialog> dialog;

    // An empty registryFolder puts the registry below the fixture's own temporary folder. A test
    // passes a folder of its own when the place itself matters, such as one that cannot be
    // written.
    explicit Fixture(const QString& languageName, const QString& registryFolder = {})
        : registry(registryFolder.isEmpty() ? dir.path() + "/registry" : registryFolder), language(languageName)
    {
        // Built in the body, when the registry, launcher, dialogs and language all exist. The
        // language name must be fixed by now, because the dialog's texts and preselected row come
        // from it.
        dialog = std::make_unique<InstallerDialog>(InstallerServices{registry, launcher, dialogs, language});
    }
    // Returns a marker text when there is no value, so a failed check can tell "nothing was
    // written" from an empty or wrong value.
    QString stored() const
    {
        const auto v = registry.value(RegRoot::LocalMachine, kKey, "Current Language");
        return v ? v->text : QStringLiteral("<missing>");
    }
    // The rectangle is in viewport coordinates, so clicks at this point must be sent to
    // list->viewport() and not to the list itself.
    QPoint itemCentre(int row) const { return dialog->list->visualItemRect(dialog->list->item(row)).center(); }
};

} // namespace

TEST(InstallerDialog, TextsAndPreselectionFollowTheLanguageName)
{
    struct Case {
        const char* name;
        bool french;
    };
    // "Frenchish" counts as French because its first six characters match, while "french" fails on
    // the first letter since case matters. Names that do not match, the empty one included, fall
    // back to English.
    const Case cases[] = {
        {"French", true},      {"English", false}, {"German", false}, {"french", false},
        {"", false},           {"Portuguese", false}, // ten characters did not fit the name buffer
        {"Frenchish", true},   // only the first six characters are compared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(QString::fromUtf8(c.name));
        InstallerDialog& d = *f.dialog;
        EXPECT_EQ(d.windowTitle(), "Installer");
        // Stops here if the count is wrong, since item(0) and item(1) are dereferenced next.
        ASSERT_EQ(d.list->count(), 2);
        EXPECT_EQ(d.list->item(0)->text(), c.french ? QString("Français") : QString("French"));
        EXPECT_EQ(d.list->item(1)->text(), c.french ? QString("Anglais") : QString("English"));
        ASSERT_EQ(d.list->selectedItems().size(), 1);
        // Row 0 stands for French and row 1 for English in both display languages. The captions
        // are translated, the order is not.
        EXPECT_EQ(d.list->row(d.list->selectedItems().front()), c.french ? 0 : 1);
        EXPECT_EQ(d.label->text(), c.french ? "Langue" : "Language");
        EXPECT_EQ(d.cancelButton->text(), c.french ? "Annuler" : "Cancel");
        EXPECT_EQ(d.okButton->text(), "Ok");
        EXPECT_TRUE(d.okButton->isDefault());
        EXPECT_EQ(d.label->font().pointSize(), 36);
        // The 36-point line is not clipped.
        d.show();
        EXPECT_GE(d.label->height(), QFontMetrics(d.label->font()).height());
        EXPECT_TRUE(f.launcher.calls.empty());
    }
}

TEST(InstallerDialog, OkDoubleClickAndEnterRecordTheChoiceAndStartItsSetup)
{
    enum class How { Ok, DoubleClick, Enter };
    struct Case {
        How how;
        int row;
        const char* value;
        const char* program;
    };
    // The number and the program depend on the row alone: row 0 gives "1" and fr/setup, row 1
    // gives "0" and en/setup. The outer loop repeats the six rows in both display languages to
    // show that the dialog's own language has no influence.
    const Case cases[] = {
        {How::Ok, 0, "1", "fr/setup"},          {How::Ok, 1, "0", "en/setup"},
        {How::DoubleClick, 0, "1", "fr/setup"}, {How::DoubleClick, 1, "0", "en/setup"},
        {How::Enter, 0, "1", "fr/setup"},       {How::Enter, 1, "0", "en/setup"},
    };
    for (const char* language : {"English", "French"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + " row " + std::to_string(c.row) + " how " +
                         std::to_string(int(c.how)));
            Fixture f(language);
            InstallerDialog& d = *f.dialog;
            d.show();
            // Mouse positions come from the laid-out list, so the window has to be on screen
            // before a click is aimed at an item.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            QTest::mouseClick(d.list->viewport(), Qt::LeftButton, {}, f.itemCentre(c.row));
            switch (c.how) {
            case How::Ok: QTest::mouseClick(d.okButton, Qt::LeftButton); break;
            case How::DoubleClick: QTest::mouseDClick(d.list->viewport(), Qt::LeftButton, {}, f.itemCentre(c.row)); break;
            // The key goes to the list, which holds the choice, and not to the Ok button.
            case How::Enter: QTest::keyClick(d.list, Qt::Key_Return); break;
            }
            EXPECT_EQ(f.stored(), c.value);
            // Exactly one launch is expected. A double click or Enter in a list can raise more
            // than one signal, and a setup started twice would show up here. The assertion also
            // protects the calls[0] accesses below.
            ASSERT_EQ(f.launcher.calls.size(), 1u);
            EXPECT_EQ(f.launcher.calls[0].verb, "open");
            EXPECT_EQ(f.launcher.calls[0].program, c.program);
            EXPECT_TRUE(f.launcher.calls[0].parameters.isEmpty());
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_TRUE(f.dialogs.messages.empty());
        }
    }
}

TEST(InstallerDialog, KeyboardMovesTheChoiceAndNoClickLeavesTheListEmpty)
{
    Fixture f("English");
    InstallerDialog& d = *f.dialog;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The English name preselects row 1, so one step up lands on row 0, French.
    QTest::keyClick(d.list, Qt::Key_Up);
    EXPECT_EQ(d.list->row(d.list->selectedItems().front()), 0);
    // A Ctrl+click on the chosen item would deselect it in a plain list; one language stays chosen.
    QTest::mouseClick(d.list->viewport(), Qt::LeftButton, Qt::ControlModifier, f.itemCentre(0));
    ASSERT_EQ(d.list->selectedItems().size(), 1);
    // Sent to the dialog and not to the list, so it has to work through the default button.
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(f.stored(), "1");
    ASSERT_EQ(f.launcher.calls.size(), 1u);
    EXPECT_EQ(f.launcher.calls[0].program, "fr/setup");
}

TEST(InstallerDialog, CancelEscapeAndCloseBoxWriteAndStartNothing)
{
    enum class How { Cancel, Escape, CloseBox };
    for (How how : {How::Cancel, How::Escape, How::CloseBox}) {
        for (bool before : {false, true}) {
            // Both loop values fit in one number: Escape with a value already stored gives 1 * 10
            // + 1 = 11.
            SCOPED_TRACE(int(how) * 10 + before);
            Fixture f("French");
            // Neither row would store "2", so any write by the dialog would change it.
            if (before) ASSERT_TRUE(f.registry.setString(RegRoot::LocalMachine, kKey, "Current Language", "2"));
            const QString file = f.registry.fileFor(RegRoot::LocalMachine);
            // Taken after the fixture built the dialog, so the comparison covers what happens from
            // show() onward. Existence is recorded too, because a missing file and an empty one
            // are different outcomes.
            const QByteArray bytes = testsupport::readAll(file);
            const bool existed = QFile::exists(file);
            InstallerDialog& d = *f.dialog;
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            switch (how) {
            case How::Cancel: QTest::mouseClick(d.cancelButton, Qt::LeftButton); break;
            case How::Escape: QTest::keyClick(&d, Qt::Key_Escape); break;
            case How::CloseBox: d.close(); break;
            }
            EXPECT_FALSE(d.isVisible());
            // Rejected is 0, which is also a QDialog's result before it has finished. The
            // visibility check above is what proves that it closed.
            EXPECT_EQ(d.result(), QDialog::Rejected);
            EXPECT_EQ(QFile::exists(file), existed);
            EXPECT_EQ(testsupport::readAll(file), bytes);
            EXPECT_EQ(f.stored(), before ? "2" : "<missing>");
            EXPECT_TRUE(f.launcher.calls.empty());
        }
    }
}

TEST(InstallerDialog, TheRecordedChoiceIsWhatTheMainProgramReads)
{
    for (int row : {0, 1}) {
        Fixture f("English");
        f.dialog->list->setCurrentRow(row);
        f.dialog->OnOK();
        // The main program's own settings, reading its own key spelling.
        Settings settings(f.registry);
        // Row and language number run opposite ways: row 0 is French, number 1, and row 1 is
        // English, number 0.
        EXPECT_EQ(settings.GetLanguageNumber(), row == 0 ? 1 : 0);
        // And Update's.
        EXPECT_EQ(modRegistry::GetLanguage(f.registry), row == 0 ? 1 : 0);
    }
    EXPECT_EQ(RegistrationKey(), "Software\\Quorvane\\Morvelant\\Registration");
}

TEST(InstallerDialog, AFailedWriteIsReportedAndTheSetupStillStarts)
{
    for (const char* language : {"English", "French"}) {
        SCOPED_TRACE(language);
        // Declared before the fixture so that the blocked path outlives the registry using it.
        QTemporaryDir dir;
        // A registry folder that is a regular file cannot be written, also for root.
        const QString blocked = dir.filePath("not-a-folder");
        ASSERT_TRUE(testsupport::writeAll(blocked, "x"));
        Fixture f(language, blocked);
        // No row is picked, so OnOK takes the preselected one: "French" leads to fr/setup and
        // "English" to en/setup.
        f.dialog->OnOK();
        ASSERT_EQ(f.dialogs.messages.size(), 1u);
        // Wrapped in QString to compare the text; comparing two char pointers with == would
        // compare addresses.
        EXPECT_EQ(f.dialogs.messages[0].text, QString(language) == "French"
                                                  ? "Impossible d'enregistrer le choix de langue."
                                                  : "Could not record the language choice.");
        EXPECT_EQ(f.dialogs.messages[0].title, "Installer");
        ASSERT_EQ(f.launcher.calls.size(), 1u);
        EXPECT_EQ(f.launcher.calls[0].program, QString(language) == "French" ? "fr/setup" : "en/setup");
        EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    }
}

TEST(InstallerDialog, ASetupThatDoesNotStartIsReportedWithItsPath)
{
    for (const char* language : {"English", "French"}) {
        SCOPED_TRACE(language);
        Fixture f(language);
        f.launcher.succeed = false;
        f.dialog->OnOK();
        const bool french = QString(language) == "French";
        EXPECT_EQ(f.stored(), french ? "1" : "0"); // the language stays recorded
        ASSERT_EQ(f.dialogs.messages.size(), 1u);
        // The message names the full path. With /tmp/w as working folder, the English one ends in
        // /tmp/w/en/setup.
        const QString expected = (french ? QString("Impossible de démarrer ") : QString("Unable to start ")) +
                                 QDir::current().absoluteFilePath(french ? "fr/setup" : "en/setup");
        EXPECT_EQ(f.dialogs.messages[0].text, expected);
        // Buttons and icon share one value, so the mask leaves just the bits of the critical icon
        // to compare.
        EXPECT_EQ(f.dialogs.messages[0].buttonsAndIcon & platform::Msg::Critical, platform::Msg::Critical);
        EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    }
}

TEST(InstallerDialog, TheRealLauncherStartsTheSetupBelowTheWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("en"));
    const QString marker = dir.filePath("started");
    const QString script = dir.filePath("en/setup");
    // The script leaves a file behind when it runs, which is the proof that a real process was
    // started.
    ASSERT_TRUE(testsupport::writeAll(script, QString("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8()));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString old = QDir::currentPath();
    // The setup path is relative, so it resolves against this folder. The working folder belongs
    // to the whole process, so no assertion that returns early may stand between here and the line
    // that restores it.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    platform::Registry registry(dir.filePath("registry"));
    platform::ProcessLauncher launcher;
    platform::FakeUserDialogs dialogs;
    FixedLanguageSource language("English");
    {
        InstallerDialog d({registry, launcher, dialogs, language});
        d.OnOK();
    }
    // Missing "fr/setup": reported, not ignored.
    {
        FixedLanguageSource french("French");
        InstallerDialog d({registry, launcher, dialogs, french});
        d.OnOK();
    }
    QDir::setCurrent(old);
    // The setup runs as a separate process and may finish after OnOK has returned, so the marker
    // is awaited for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000));
    // One message for two runs: the English setup started without one, and the French one had no
    // file to start.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Impossible de démarrer ")) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.endsWith("/fr/setup"));
}

TEST(InstallerDialog, AboutButtonShowsTheAboutBoxAndReturnsToTheDialog)
{
    Fixture f("English");
    InstallerDialog& d = *f.dialog;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The ampersand makes A the mnemonic, which is the Alt+A pressed below.
    EXPECT_EQ(d.aboutButton->text(), "&About Installer...");
    d.activateWindow();
    // Shortcuts are handled for the active window, so being exposed is not enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QString title, text, ok;
    bool okDefault = false;
    // Answers the box once it is up; polls because the shortcut opens it from inside the key event.
    std::function<void()> answer = [&] {
        // The cast gives null both when no modal window is up and when another kind is, and either
        // case leads to another try in 10 ms. A named std::function is needed because the lambda
        // passes itself to the timer.
        auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
        if (!about) {
            QTimer::singleShot(10, answer);
            return;
        }
        title = about->windowTitle();
        text = about->text->text();
        ok = about->okButton->text();
        okDefault = about->okButton->isDefault();
        // Enter closes the box, so everything to be checked is copied out of it before this key.
        QTest::keyClick(about, Qt::Key_Return);
    };
    // Scheduled before the key press because the box runs its own event loop; code placed after
    // the press might not run until the box is gone.
    QTimer::singleShot(0, answer);
    QTest::keyClick(&d, Qt::Key_A, Qt::AltModifier);
    // A button's shortcut presses it visibly, so the click arrives a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty(); }, 3000));
    EXPECT_EQ(title, "About Installer");
    EXPECT_EQ(text, "Installer Version 1.0");
    EXPECT_EQ(ok, "OK");
    EXPECT_TRUE(okDefault);
    // Closing the box must leave the dialog open, with nothing started or stored.
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(f.launcher.calls.empty());
    EXPECT_EQ(f.stored(), "<missing>");
}
