// Update's install of a large package: a 100 MB zip of 1,000 members unpacked into the updates folder
// and a list of 1,000 entries installed into a temporary installation. Members and copies stream to
// disk, so peak memory stays far below the package size.
#include "platform/Registry.h"
#include "platform/SetupToolkit.h"
#include "platform/UserDialogs.h"
#include "update/cUnzip.h"
#include "update/modRegistry.h"
#include "update/modUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <zip.h>

namespace {

class NoFonts : public platform::FontInstaller {
public:
    int addFont(const QString&) override { return 0; }
};

double peakMB()
{
    // ru_maxrss is a high-water mark that never falls, so the reading before the run already
    // includes building the package. Linux gives it in kilobytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString staging = root.filePath("staging");
    const QString install = root.filePath("inst");
    const QString updates = install + "/updates/";
    QDir().mkpath(staging);
    QDir().mkpath(updates);
    QDir().mkpath(install + "/files");
    // Set before the Registry object is created further down, so that it works in the temporary
    // folder.
    qputenv("MORVELANT_REGISTRY_DIR", QFile::encodeName(root.filePath("registry")));

    constexpr int kMembers = 1000;
    constexpr int kSize = 100 * 1000;
    // Member files are made on disk and added from there, so building the package holds no 100 MB buffer.
    QByteArray body(kSize, Qt::Uninitialized);
    // A fixed seed gives the same package contents on every run.
    quint32 seed = 12345;
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(updates + "package.zip").constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QByteArray list = "test\r\n";
    for (int i = 0; i < kMembers; ++i) {
        for (int j = 0; j < kSize; ++j) {
            seed = seed * 1103515245u + 12345u;
            // Takes the top byte because the low bits of such a generator repeat quickly. The
            // noise hardly compresses, so the zip stays near 1000 * 100,000 bytes.
            body[j] = char(seed >> 24);
        }
        const QString name = QString("member%1.dat").arg(i, 4, 10, QChar('0'));
        QFile f(staging + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(body);
        f.close();
        // libzip only notes the file name here and reads the data in zip_close, so the staged
        // files must stay in place until then. Length -1 means up to the end of the file.
        zip_source_t* src = zip_source_file(za, QFile::encodeName(f.fileName()).constData(), 0, -1);
        zip_file_add(za, ("dir/" + name).toUtf8().constData(), src, 0);
        list += name.toLatin1() + ", $(AppPath)\\files, \r\n";
    }
    // The members are read, compressed and written in this call, so a staged file that cannot be
    // read shows up as a failure here.
    if (zip_close(za) != 0) {
        std::fprintf(stderr, "could not write the package\n");
        return 1;
    }
    // Possible only now that the archive has been closed.
    QDir(staging).removeRecursively();
    QFile lst(updates + "update.lst");
    lst.open(QIODevice::WriteOnly);
    lst.write(list);
    lst.close();
    const double before = peakMB();

    platform::Registry registry;
    // Records the temporary installation as the product's path before the update code runs.
    registry.setString(platform::RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", install);
    platform::FakeUserDialogs dialogs;
    NoFonts fonts;
    platform::RecordingRegistrar registrar(registry, modRegistry::ProductKey());
    qint16 language = 0;
    updater::clsLanguage res(language);
    int lines = 0;

    QElapsedTimer timer;
    timer.start();
    updater::cUnzip unzip;
    unzip.OverwriteExisting = true;
    unzip.ZipFile = updates + "package.zip";
    unzip.UnzipFolder = updates;
    const bool unpacked = unzip.Unzip();
    const qint64 unzipMs = timer.elapsed();
    modUpdate::UpdateContext ctx{registry, dialogs, fonts, registrar, res,
                                 [&](const QString&) { ++lines; }, [&](const QString&) { ++lines; }};
    const bool installed = modUpdate::updateFilesFromList(ctx, updates, install + "/");
    const qint64 totalMs = timer.elapsed();
    // Counts what is really in the folder, as a check that does not depend on the installer's own
    // result.
    const int files = QDir(install + "/files").entryList(QDir::Files).size();
    std::printf("package 100 MB, %d members: unpack %.2f s, install %.2f s, total %.2f s (target < 5 s)\n", kMembers,
                unzipMs / 1000.0, (totalMs - unzipMs) / 1000.0, totalMs / 1000.0);
    std::printf("peak RSS %.1f MB (%.1f MB before the run; target < 100 MB); %d files installed, %d not; %s\n", peakMB(),
                before, files, ctx.notInstalled, unpacked && installed ? "ok" : "FAILED");
    return unpacked && installed && files == kMembers ? 0 : 1;
}
