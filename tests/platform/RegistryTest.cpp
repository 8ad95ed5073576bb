/*
 * Checks that Registry keeps values in files below a given directory, and that a Windows file
 * filter is converted to Qt's form. The Registry tests each work in their own temporary directory,
 * and lookups return an optional, so a missing value differs from an empty or zero one.
 */
#include "platform/Registry.h"
#include "platform/UserDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

TEST(Registry, StringsAndDwordsRoundTripAcrossInstances)
{
    QTemporaryDir dir;
    {
        // This instance is gone before the next one reads, so the values must come from the files.
        Registry reg(dir.path());
        ASSERT_TRUE(reg.setString(RegRoot::LocalMachine, "SOFTWARE\\Quorvane\\Morvelant\\Preferences", "ShowGrid", "1"));
        ASSERT_TRUE(reg.setDword(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Jet\\4.0\\Engines\\Excel", "TypeGuessRows", 0));
        // The text holds characters that the file format itself uses, such as quotes, line ends
        // and brackets, so it survives only if they are escaped.
        ASSERT_TRUE(reg.setString(RegRoot::LocalMachine, "SOFTWARE\\Quorvane\\Morvelant", "Odd", "a\"b\\c\r\nd=e[f]"));
    }
    Registry other(dir.path());
    auto v = other.value(RegRoot::LocalMachine, "software\\quorvane\\morvelant\\preferences", "showgrid");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, RegType::Sz);
    EXPECT_EQ(v->text, "1");
    auto d = other.value(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Jet\\4.0\\Engines\\Excel", "TypeGuessRows");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->type, RegType::Dword);
    // A stored zero must be found as a value, not reported as missing.
    EXPECT_EQ(d->dword, 0u);
    EXPECT_EQ(other.value(RegRoot::LocalMachine, "SOFTWARE\\Quorvane\\Morvelant", "Odd")->text, "a\"b\\c\r\nd=e[f]");
    // Parents of a written key exist; roots are separate files.
    EXPECT_TRUE(other.keyExists(RegRoot::LocalMachine, "SOFTWARE\\Quorvane"));
    EXPECT_FALSE(other.keyExists(RegRoot::ClassesRoot, "SOFTWARE\\Quorvane"));
    EXPECT_FALSE(other.value(RegRoot::LocalMachine, "SOFTWARE\\Quorvane\\Morvelant", "Missing"));
}

TEST(Registry, DefaultValueAndNulAreKeptAndFileIsPrivate)
{
    QTemporaryDir dir;
    Registry reg(dir.path());
    // The empty name addresses the key's default value. The NUL is appended as a QChar because a C
    // string would end at it.
    ASSERT_TRUE(reg.setString(RegRoot::ClassesRoot, ".mvl", "", QString("morvelant") + QChar(0)));
    auto v = reg.value(RegRoot::ClassesRoot, ".mvl", "");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text, QString("morvelant") + QChar(0));
    const auto perms = QFileInfo(reg.fileFor(RegRoot::ClassesRoot)).permissions();
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST(Registry, CorruptLinesAreSkippedNotFatal)
{
    QTemporaryDir dir;
    Registry reg(dir.path());
    // Written after reg was built, so its lookups must read what the file holds now.
    QFile f(reg.fileFor(RegRoot::LocalMachine));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage\n[K]\n\"a\"=sz:\"unterminated\n\"b\"=dword:zz\n\"c\"=sz:\"ok\"\n");
    f.close();
    EXPECT_FALSE(reg.value(RegRoot::LocalMachine, "K", "a"));
    EXPECT_FALSE(reg.value(RegRoot::LocalMachine, "K", "b"));
    EXPECT_EQ(reg.value(RegRoot::LocalMachine, "K", "c")->text, "ok");
}

TEST(UserDialogs, WindowsFilterBecomesQtNameFilters)
{
    // The bar at the end adds no third filter, semicolons become spaces, and the space after
    // "Files" is not doubled.
    const QStringList f = UserDialogs::toQtFilters("All Data Files |*.xls;*.dbf|Text File (*.txt)|*.txt|");
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0], "All Data Files (*.xls *.dbf)");
    EXPECT_EQ(f[1], "Text File (*.txt)"); // a description that names its pattern is not repeated
}
