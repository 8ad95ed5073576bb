/*
 * Feeds cUnzip archives made on the spot and checks which files appear, with what contents, dates
 * and modes. A cUnzip is set up through its fields, and through a PasswordRequest handler where
 * needed, before Unzip() is called. Members are written flat into UnzipFolder; skipped members do
 * not make the call fail, but damaged data and write errors do.
 */
#include "update/cUnzip.h"

#include "TestSupport.h"
#include "ZipMaker.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ziptest::Member;

namespace {

// Includes directories, hidden files and system entries such as dangling links, so that anything
// unexpected left by an extraction shows up in the comparison.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Extracts with overwriting on and no password handler connected.
bool unzipInto(const QString& zip, const QString& folder)
{
    updater::cUnzip u;
    u.OverwriteExisting = true;
    u.ZipFile = zip;
    u.UnzipFolder = folder;
    return u.Unzip();
}

} // namespace

// Folder parts are dropped, with a backslash counting as a separator too: "win\style\back.ttf"
// becomes back.ttf. The bare "folder/" entry creates nothing, and an executable mode stored in the
// archive survives.
TEST(Unzip, MembersLandFlatKeepTheirDatesAndReplaceExistingFiles)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("updates");
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(testsupport::writeAll(out + "/top.txt", "old"));
    const time_t stamp = 1262347200; // 2010-01-01 12:00:00 UTC
    ASSERT_TRUE(ziptest::makeZip(dir.filePath("p.zip"), {
                                                            {"top.txt", "new top", stamp},
                                                            {"sub/dir/deep.dll", "deep", stamp},
                                                            {"win\\style\\back.ttf", "back"},
                                                            {"folder/", ""},
                                                            {"tool.sh", "#!/bin/sh\n", 0, false, false, 0755},
                                                        }));
    ASSERT_TRUE(unzipInto(dir.filePath("p.zip"), out));
    EXPECT_EQ(filesIn(out), QStringList({"back.ttf", "deep.dll", "tool.sh", "top.txt"}));
    EXPECT_EQ(testsupport::readAll(out + "/top.txt"), "new top");
    EXPECT_EQ(testsupport::readAll(out + "/deep.dll"), "deep");
    // DOS dates have two-second steps and no zone; the stored local time comes back.
    EXPECT_LE(std::abs(QFileInfo(out + "/deep.dll").lastModified().toSecsSinceEpoch() - qint64(stamp)), 2);
    EXPECT_TRUE(QFileInfo(out + "/tool.sh").permissions() & QFile::ExeOwner);
    EXPECT_FALSE(QFileInfo(out + "/top.txt").permissions() & QFile::ExeOwner);
}

// Of the eight members four land. The ".." entry, the symbolic link and the two encrypted members
// are skipped.
TEST(Unzip, HostileAndUnreadableMembersAreSkippedNeverWrittenOutside)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("a/b/updates");
    ASSERT_TRUE(QDir().mkpath(out));
    int passwordRequests = 0;
    ASSERT_TRUE(ziptest::makeZip(dir.filePath("p.zip"), {
                                                            {"..", "dots"},
                                                            {"../x", "up one"},
                                                            {"..\\y", "up two"},
                                                            {"/abs/z", "absolute"},
                                                            {"link", "/etc/passwd", 0, false, true},
                                                            {"secret1.txt", "hidden", 0, true},
                                                            {"secret2.txt", "hidden", 0, true},
                                                            {"ok.txt", "fine"},
                                                        }));
    updater::cUnzip u;
    u.OverwriteExisting = true;
    u.ZipFile = dir.filePath("p.zip");
    u.UnzipFolder = out;
    // Leaves both arguments untouched, which counts as a refusal. It then holds for the rest of
    // the archive, so secret2.txt is skipped without another request.
    QObject::connect(&u, &updater::cUnzip::PasswordRequest, [&](QString&, bool&) { ++passwordRequests; });
    EXPECT_TRUE(u.Unzip()) << "skipped members are no error";
    EXPECT_EQ(passwordRequests, 1) << "no second request after a refusal";
    // "../x" lands as "x", "/abs/z" as "z": the base name, inside the folder.
    EXPECT_EQ(filesIn(out), QStringList({"ok.txt", "x", "y", "z"}));
    // One level up there is still only the updates folder, so "../x" and "..\y" did not escape.
    EXPECT_EQ(filesIn(dir.filePath("a/b")), QStringList({"updates"}));
    EXPECT_EQ(testsupport::readAll(out + "/x"), "up one");
}

TEST(Unzip, AGivenPasswordOpensAnEncryptedMember)
{
    QTemporaryDir dir;
    ASSERT_TRUE(ziptest::makeZip(dir.filePath("p.zip"), {{"secret.txt", "hidden", 0, true}}));
    updater::cUnzip u;
    u.OverwriteExisting = true;
    u.ZipFile = dir.filePath("p.zip");
    u.UnzipFolder = dir.path();
    // The password goes back through the reference argument. The connection has no receiver object
    // and is therefore direct, so the handler has finished before the emitting code continues.
    QObject::connect(&u, &updater::cUnzip::PasswordRequest, [](QString& p, bool&) { p = " secret "; });
    EXPECT_TRUE(u.Unzip());
    EXPECT_EQ(testsupport::readAll(dir.filePath("secret.txt")), "hidden");
}

// Every failure must return false and leave an already installed big.bin as it was, since the
// later steps reuse the same output folder.
TEST(Unzip, DamagedArchivesAndWriteFailuresAreReportedAndLeaveNoPartialFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    QByteArray big(300000, 'x');
    // Filler that can be reproduced: 7919 leaves 15 when divided by 26, so the letters run a, p,
    // e, t and so on.
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char('a' + (i * 7919) % 26);
    ASSERT_TRUE(ziptest::makeZip(dir.filePath("p.zip"), {{"big.bin", big}}));
    const QByteArray whole = testsupport::readAll(dir.filePath("p.zip"));

    // Truncated: the central directory is gone.
    ASSERT_TRUE(testsupport::writeAll(dir.filePath("cut.zip"), whole.left(whole.size() / 2)));
    EXPECT_FALSE(unzipInto(dir.filePath("cut.zip"), out));
    // A damaged body: the member's check fails while it is read.
    QByteArray damaged = whole;
    // XOR with a nonzero value is sure to change the byte, whatever it held.
    damaged[200] = char(damaged[200] ^ 0x55);
    damaged[201] = char(damaged[201] ^ 0x55);
    ASSERT_TRUE(testsupport::writeAll(dir.filePath("bad.zip"), damaged));
    ASSERT_TRUE(testsupport::writeAll(out + "/big.bin", "installed"));
    EXPECT_FALSE(unzipInto(dir.filePath("bad.zip"), out));
    EXPECT_EQ(testsupport::readAll(out + "/big.bin"), "installed");
    // A write that fails midway.
    mUnzip::SetWriteFaultAfter(100000);
    EXPECT_FALSE(unzipInto(dir.filePath("p.zip"), out));
    // The fault is set outside any cUnzip object, so it has to be switched off again or later
    // extractions would fail too.
    mUnzip::SetWriteFaultAfter(-1);
    EXPECT_EQ(testsupport::readAll(out + "/big.bin"), "installed");
    EXPECT_EQ(filesIn(out), QStringList({"big.bin"})) << "no temporary file left";
    // A named archive that does not exist is an error, whereas an empty ZipFile, checked next,
    // counts as success.
    EXPECT_FALSE(unzipInto(dir.filePath("missing.zip"), out));

    updater::cUnzip empty;
    EXPECT_TRUE(empty.Unzip()) << "no ZipFile: nothing to do";
}
