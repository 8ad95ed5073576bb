/*
 * Checks the updater's small helpers for paths, version numbers and special folders, mostly with
 * tables of input and expected result. The version tests build on each other: first the text
 * parser and the comparison, then the readers that find a version line in a file and choose how to
 * read it by the file's extension. The folder test works on a scoped registry and temporary
 * folders, because the functions it calls create the folders they name.
 */
#include "platform/Registry.h"
#include "update/basCommon.h"
#include "update/modRegistry.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace basCommon;

TEST(BasCommon, TextHelpers)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Trailing blanks go first, then a slash is added unless the text already ends in either
    // separator. Empty or blank text stays empty; a slash there would turn it into the root
    // folder.
    for (const Case& c : std::initializer_list<Case>{{"/opt/mv  ", "/opt/mv/"}, {"/opt/mv/", "/opt/mv/"},
                                                      {"C:\\x\\", "C:\\x\\"}, {"", ""}, {"   ", ""}}) {
        QString text = c.in;
        EXPECT_EQ(AddBackslash(text), c.out) << c.in;
        EXPECT_EQ(text, c.out) << "the variable passed in is updated";
    }
    // A dot counts only after the last separator, so the one in a folder name gives no extension.
    // Upper and lower case are kept.
    for (const Case& c : std::initializer_list<Case>{{"a/b.c/file", ""}, {"x.tar.gz", "gz"}, {"name.", ""},
                                                      {"C:\\a.b\\x", ""}, {"noext", ""}, {"v.DEP", "DEP"}})
        EXPECT_EQ(GetFileExtension(c.in), c.out) << c.in;
    EXPECT_EQ(TrimAtNull(QString("abc") + QChar(0) + "def"), "abc");
    EXPECT_EQ(TrimAtNull("abc"), "abc");
}

TEST(BasCommon, VersionTextAndComparison)
{
    struct Case {
        const char* text;
        VersionRecord v;
    };
    // Parts after the fourth are dropped, and a part counts as far as its leading digits: 2a gives
    // 2, x gives 0. A part that is too large clears the whole record, so 1.40000 loses its 1 as
    // well.
    const Case cases[] = {
        {"1.2.3.4.5", {1, 2, 3, 4}}, {"", {0, 0, 0, 0}},   {"5", {5, 0, 0, 0}},     {"1.2", {1, 2, 0, 0}},
        {"2a.x.3", {2, 0, 3, 0}},    {"1.40000", {0, 0, 0, 0}}, {"-3.1", {-3, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Filled with nines so that a part the parser fails to set shows up.
        VersionRecord v{9, 9, 9, 9};
        ParseVersionText(c.text, v);
        EXPECT_EQ(v, c.v) << c.text;
    }
    // The result is 0 for lower, 1 for equal and 2 for higher. Parts compare as numbers: 2 is
    // below 10, though as text it would come after it.
    EXPECT_EQ(CompareVersions({1, 2, 0, 0}, {1, 10, 0, 0}), 0);
    EXPECT_EQ(CompareVersions({1, 10, 0, 0}, {1, 2, 0, 0}), 2);
    EXPECT_EQ(CompareVersions({1, 2, 3, 4}, {1, 2, 3, 4}), 1);
    EXPECT_EQ(CompareVersions({1, 2, 3, 5}, {1, 2, 3, 4}), 2);
    EXPECT_EQ(CompareVersions({-1, 0, 0, 0}, {0, 0, 0, 0}), 0); // signed
}

TEST(BasCommon, VersionLinesAndFileVersions)
{
    QTemporaryDir dir;
    const QString dep = dir.filePath("lib.Dep");
    ASSERT_TRUE(testsupport::writeAll(dep, "[Info]\r\nversion=1.2.3\r\n"));
    const QString txt = dir.filePath("lib.txt");
    ASSERT_TRUE(testsupport::writeAll(txt, "Version=1.2.3\n"));
    const QString none = dir.filePath("none.dep");
    ASSERT_TRUE(testsupport::writeAll(none, "no version here\r\n"));

    VersionRecord v;
    EXPECT_TRUE(ReadVersionLine(dep, v));
    // ReadVersionLine puts the third number of the text into the fourth place, so 1.2.3 becomes 1,
    // 2, 0, 3. ReadDepVersionLine leaves it third.
    EXPECT_EQ(v, (VersionRecord{1, 2, 0, 3}));
    EXPECT_TRUE(ReadDepVersionLine(dep, v));
    EXPECT_EQ(v, (VersionRecord{1, 2, 3, 0}));
    EXPECT_TRUE(ReadFileVersion(dep, v, false)); // ".DEP" in any case: the text form without the move
    EXPECT_EQ(v, (VersionRecord{1, 2, 3, 0}));
    EXPECT_FALSE(ReadFileVersion(txt, v, false)); // no version resource on Linux
    EXPECT_TRUE(ReadFileVersion(txt, v, true));
    EXPECT_EQ(v, (VersionRecord{1, 2, 0, 3}));
    // Cleared so that the NoVersion below must come from this call and not from an earlier one.
    v = {};
    EXPECT_FALSE(ReadFileVersion(none, v, false));
    EXPECT_EQ(v.major, NoVersion);
    EXPECT_FALSE(ReadFileVersion(dir.filePath("missing.dep"), v, false));
    EXPECT_FALSE(ReadFileVersion(dir.filePath("missing.exe"), v, false));
}

TEST(BasCommon, SpecialFoldersAreMadeOrEmptyNeverTheRoot)
{
    testsupport::ScopedRegistry scoped;
    platform::Registry reg;
    EXPECT_EQ(GetWindowsDir(reg), "") << "no installation path";
    EXPECT_EQ(GetSystemDir(reg), "");
    QTemporaryDir install;
    reg.setString(platform::RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", install.path());
    // The call itself creates the system folder, as the next line confirms.
    EXPECT_EQ(GetWindowsDir(reg), install.path() + "/system/");
    EXPECT_TRUE(QFileInfo(install.path() + "/system").isDir());
    EXPECT_EQ(GetSystemDir(reg), install.path() + "/system/");
    // A Path that confines nothing names no special folder, and none is made there.
    for (const QString& path : {QString("relative/folder"), QString("/"), QString("/usr"), QString("/etc/"),
                                QDir::homePath(), install.filePath("missing")}) {
        reg.setString(platform::RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", path);
        EXPECT_EQ(GetWindowsDir(reg), "") << path.toStdString();
        EXPECT_EQ(GetSystemDir(reg), "") << path.toStdString();
    }
    // With "/" as the path, an unchecked join would have made this folder.
    EXPECT_FALSE(QFileInfo::exists("/system"));
    EXPECT_FALSE(QFileInfo::exists(install.filePath("missing")));

    QTemporaryDir data;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    EXPECT_EQ(GetFontsFolder(), data.path() + "/fonts/");
    EXPECT_TRUE(QFileInfo(data.path() + "/fonts").isDir());
    // A fonts folder that cannot be made is no folder.
    ASSERT_TRUE(testsupport::writeAll(data.filePath("file"), "x"));
    // Points at a regular file, in which no fonts folder can be created.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath("file")));
    EXPECT_EQ(GetFontsFolder(), "");
    qputenv("XDG_DATA_HOME", old);
}
