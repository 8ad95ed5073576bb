/*
 * Checks how the updater reads its registry values, shows errors and fills its About box. The
 * registry tests each use a registry in their own temporary directory, so no stored value carries
 * over between cases. Dialogs go to a fake that records them.
 */
#include "platform/Registry.h"
#include "platform/UserDialogs.h"
#include "update/clsLanguage.h"
#include "update/frmAbout.h"
#include "update/modRegistry.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::RegRoot;

// GetLanguage must run before the stored text is compared, because it writes "0" when the value is
// missing or empty. Other text is left as it was: "abc" reads as 0 and " 1 " as 1, both unchanged
// in the registry.
TEST(UpdateRegistry, LanguageSetting)
{
    struct Case {
        const char* stored; // nullptr: missing
        qint16 language;
        const char* after;
    };
    const Case cases[] = {{nullptr, 0, "0"}, {"", 0, "0"}, {"1", 1, "1"}, {"0", 0, "0"},
                          {"2", 2, "2"},     {"abc", 0, "abc"}, {" 1 ", 1, " 1 "}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        platform::Registry reg(dir.path());
        if (c.stored) reg.setString(RegRoot::LocalMachine, modRegistry::RegistrationKey(), "Current Language", c.stored);
        EXPECT_EQ(modRegistry::GetLanguage(reg), c.language) << (c.stored ? c.stored : "<missing>");
        // The key is spelled in lower case to show that lookups ignore case.
        EXPECT_EQ(modRegistry::GetRegValue(reg, RegRoot::LocalMachine, "software\\quorvane\\morvelant\\registration",
                                           "Current Language"),
                  c.after);
        qint16 language = modRegistry::GetLanguage(reg);
        updater::clsLanguage res(language);
        // Only 1 selects French; a stored 2 is returned as 2 but still gives the English caption.
        EXPECT_EQ(res.frmMain_caption(), language == 1 ? "Mettre à jour" : "Update");
    }
}

// A string ends at its first NUL, so the "junk" behind it is dropped. A number and a missing key
// both read as an empty string, so callers cannot tell them apart.
TEST(UpdateRegistry, OnlyStringValuesCutAtTheirNul)
{
    QTemporaryDir dir;
    platform::Registry reg(dir.path());
    reg.setString(RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", QString("/opt/mv") + QChar(0) + "junk");
    reg.setDword(RegRoot::LocalMachine, modRegistry::ProductKey(), "Number", 5);
    EXPECT_EQ(modRegistry::GetRegValue(reg, RegRoot::LocalMachine, modRegistry::ProductKey(), "Path"), "/opt/mv");
    EXPECT_EQ(modRegistry::GetRegValue(reg, RegRoot::LocalMachine, modRegistry::ProductKey(), "Number"), "");
    EXPECT_EQ(modRegistry::GetRegValue(reg, RegRoot::LocalMachine, "SOFTWARE\\Missing", "Path"), "");
}

TEST(UpdateRegistry, ReportErrorAndAboutBox)
{
    platform::FakeUserDialogs dialogs;
    modRegistry::ReportError(dialogs, 75, "Path/File access error", "2005");
    modRegistry::ReportError(dialogs, 5, "Invalid procedure call");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "Error: 75\r\nPath/File access error\r\n2005");
    EXPECT_EQ(dialogs.messages[0].title, "Error");
    EXPECT_EQ(dialogs.messages[0].buttonsAndIcon, platform::Msg::Critical);
    // Without a third argument the line break before it remains, so the text ends in "\r\n".
    EXPECT_EQ(dialogs.messages[1].text, "Error: 5\r\nInvalid procedure call\r\n");

    updater::frmAbout about;
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.Label1->text(), "Update");
    EXPECT_EQ(about.lblVersion->text(), QString("Version: %1.%2.%3")
                                            .arg(MORVELANT_VERSION_MAJOR)
                                            .arg(MORVELANT_VERSION_MINOR)
                                            .arg(MORVELANT_VERSION_REVISION));
}
