// The design window's redraw draws the indicia through the program's forms database: a database that
// goes missing is reported once, naming the file, in the user-interface language, however often the
// canvas redraws.
#include "designer/DesignWindowTestSupport.h"
#include "common/IndiciaFormsFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(ImprintCanvas, AMissingFormsDatabaseIsReportedOnceOverRedraws)
{
    const std::pair<qint16, const char*> languages[] = {{0, "was not found"}, {1, "est introuvable"}, {2, "wurde nicht gefunden"}};
    for (const auto& [language, words] : languages) {
    SCOPED_TRACE(language);
    designtest::Window w(5, language);
    formstest::FormsFolder folder({{1, "Lettermail", "en1.png", "EN", 0.42, 0.36}});
    w.settings().SavePathSetting("datapath", folder.dir.path());
    w.doc->setPicture1Size(9.5, 4.125);
    w.doc->show();
    w.state.PermitRecord.PERMITNUMBER = "42";
    w.doc->setGeometry(ControlKind::pbPermit, 0, ObjectRect{5, 0.2, 1.6, 0.76});
    w.doc->setObjectVisible(ControlKind::pbPermit, 0, true);
    w.state.IndiciaRecord.MAILTYPE = "Lettermail";
    w.state.IndiciaRecord.LANGUAGE = "EN";
    w.state.IndiciaRecord.CPCNUMBER = "1234567";
    w.doc->setGeometry(ControlKind::pbIndicia, 0, ObjectRect{3, 0.2, 1.75, 0.9});
    w.doc->setObjectVisible(ControlKind::pbIndicia, 0, true);
    w.doc->displayDocument();
    EXPECT_TRUE(w.dialogs.messages.empty()) << w.dialogs.lastMessage().toStdString();

    QFile::remove(folder.dbPath());
    w.doc->displayDocument();
    w.doc->displayDocument();
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_TRUE(w.dialogs.lastMessage().contains(QDir::toNativeSeparators(folder.dbPath()))) << w.dialogs.lastMessage().toStdString();
    EXPECT_TRUE(w.dialogs.lastMessage().contains(words)) << w.dialogs.lastMessage().toStdString();
    }
}

} // namespace
