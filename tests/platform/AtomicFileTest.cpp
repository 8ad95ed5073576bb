// Whole-file writes: on a full disk the old file stays and the reason is given, for the writer itself and
// for the settings store and the desktop entries that write through it; on a disk with room the new file
// takes the old one's place with the permissions the user expects.
#include "platform/AtomicFile.h"
#include "platform/FileAssociation.h"
#include "platform/Registry.h"

#include "FullDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::RegRoot;

namespace {

// Hidden files a writer left beside its target ("." + name + "." + suffix).
QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression("^\\."));
}

} // namespace

using testsupport::modeOf;

TEST(AtomicFile, WritersOnAFullDiskKeepTheOldFileAndSayWhy)
{
    QString why;
    const auto disks = testsupport::FullDisk::all(&why);
    if (disks.empty()) GTEST_SKIP() << "SKIPPED: no way to fill a disk here: " << why.toStdString();

    // A settings file of about 10 KB: more than the room left, less than a write buffer.
    auto fillSettings = [](platform::Registry& registry) {
        for (int i = 0; i < 40; ++i)
            registry.setString(RegRoot::LocalMachine, "SOFTWARE\\Quorvane\\Morvelant\\Recent",
                               QString("File%1").arg(i), QString("/home/ann/jobs/envelope %1 ").arg(i) + QString(200, 'x'));
    };
    struct Case {
        const char* name;
        qint64 room;
        // Writes the old files under folder and names the files that must keep their bytes.
        std::function<QStringList(const QString& folder)> prepare;
        // The write on the full disk; answers "ok" or what went wrong.
        std::function<QString(const QString& folder)> write;
        bool answerIsReason; // the answer is the system's reason for the failure
    };
    const Case cases[] = {
        {"whole file", 4096,
         [](const QString& folder) {
             testsupport::writeAll(folder + "/data.txt", "old content");
             return QStringList{folder + "/data.txt"};
         },
         [](const QString& folder) {
             const platform::FileWrite w = platform::WriteFileAtomically(folder + "/data.txt", QByteArray(10000, 'n'));
             return w ? QString("ok") : w.error;
         },
         true},
        {"written in pieces", 4096,
         [](const QString& folder) {
             testsupport::writeAll(folder + "/piece.bin", "old pieces");
             return QStringList{folder + "/piece.bin"};
         },
         [](const QString& folder) {
             platform::AtomicFile f(folder + "/piece.bin", 0644);
             if (!f.open()) return QString("not opened: ") + f.errorString();
             for (int i = 0; i < 10; ++i)
                 if (!f.write(QByteArray(1000, 'p'))) return f.errorString();
             return f.commit() ? QString("ok") : f.errorString();
         },
         true},
        {"settings store", 4096,
         [&](const QString& folder) {
             platform::Registry registry(folder + "/settings");
             registry.setString(RegRoot::LocalMachine, "SOFTWARE\\Quorvane\\Morvelant", "Path", "/opt/morvelant");
             fillSettings(registry);
             return QStringList{registry.fileFor(RegRoot::LocalMachine)};
         },
         [](const QString& folder) {
             platform::Registry registry(folder + "/settings");
             return registry.setString(RegRoot::LocalMachine, "SOFTWARE\\Quorvane\\Morvelant\\Preferences", "Units",
                                       "Inches")
                        ? QString("ok")
                        : QString("not saved");
         },
         false},
        {"job-file association", 0,
         [](const QString& folder) {
             platform::FileAssociation::writeDesktopEntries("/opt/morvelant/morvelant", "Morvelant Job File", "",
                                                            folder + "/share");
             return QStringList{folder + "/share/mime/packages/morvelant-job.xml",
                                folder + "/share/applications/morvelant.desktop"};
         },
         [](const QString& folder) {
             return platform::FileAssociation::writeDesktopEntries("/usr/local/morvelant/morvelant",
                                                                   "Morvelant Job File", "", folder + "/share")
                        ? QString("ok")
                        : QString("not saved");
         },
         false},
    };
    for (const auto& disk : disks) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(disk->name()) + ", " + c.name);
            const QString folder = disk->path(c.name);
            ASSERT_TRUE(QDir().mkpath(folder));
            const QStringList files = c.prepare(folder);
            QList<QByteArray> before;
            for (const QString& f : files) {
                before << testsupport::readAll(f);
                ASSERT_FALSE(before.back().isEmpty()) << f.toStdString();
            }
            const QString answer = disk->run(c.room, [&] { return c.write(folder); });
            EXPECT_EQ(answer.toStdString(), (c.answerIsReason ? disk->reason() : QString("not saved")).toStdString());
            for (int i = 0; i < files.size(); ++i) {
                EXPECT_EQ(testsupport::readAll(files[i]), before[i]) << files[i].toStdString();
                EXPECT_TRUE(leftovers(QFileInfo(files[i]).path()).isEmpty())
                    << leftovers(QFileInfo(files[i]).path()).join(' ').toStdString();
            }
        }
        // The settings written before the disk filled all read back.
        platform::Registry registry(disk->path("settings store") + "/settings");
        const auto path = registry.value(RegRoot::LocalMachine, "SOFTWARE\\Quorvane\\Morvelant", "Path");
        EXPECT_EQ(path ? path->text.toStdString() : "<missing>", "/opt/morvelant");
        EXPECT_EQ(registry.valueNames(RegRoot::LocalMachine, "SOFTWARE\\Quorvane\\Morvelant\\Recent").size(), 40);
    }
}

TEST(AtomicFile, TheNewFileTakesTheOldOnesPlaceAndPermissions)
{
    QTemporaryDir dir;
    const mode_t oldMask = ::umask(022);
    struct Case {
        const char* name;
        std::optional<unsigned> oldMode; // none: no file before
        std::optional<unsigned> mode;    // asked for
        unsigned expected;
    } cases[] = {
        {"a new file, as any new file", std::nullopt, std::nullopt, 0644},
        {"a replaced file keeps its permissions", 0640, std::nullopt, 0640},
        {"an executable stays executable", 0755, std::nullopt, 0755},
        {"permissions asked for win", 0644, 0600, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString(c.name).replace(' ', '_'));
        if (c.oldMode) {
            ASSERT_TRUE(testsupport::writeAll(path, "old"));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), *c.oldMode), 0);
        }
        EXPECT_TRUE(platform::WriteFileAtomically(path, "new", c.mode));
        EXPECT_EQ(testsupport::readAll(path), "new");
        EXPECT_EQ(modeOf(path), c.expected);
    }
    ::umask(oldMask);

    // A link keeps pointing at the file, which gets the new content.
    ASSERT_TRUE(testsupport::writeAll(dir.filePath("real.txt"), "old"));
    ASSERT_TRUE(QFile::link(dir.filePath("real.txt"), dir.filePath("link.txt")));
    EXPECT_TRUE(platform::WriteFileAtomically(dir.filePath("link.txt"), "through the link"));
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
    EXPECT_EQ(testsupport::readAll(dir.filePath("real.txt")), "through the link");

    // A folder that is not there: nothing made, and the reason given.
    const platform::FileWrite missing = platform::WriteFileAtomically(dir.filePath("no/such/file.txt"), "x");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(missing.error, "No such file or directory");
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());
}
