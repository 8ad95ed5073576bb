// A whole Update run in a sandbox, from arbitrary bytes split into a package and a hand-off list:
// whatever both say, no file may appear outside the installation, its updates folder and the fonts
// folder, nothing may pass the link that leads out of the installation, no link may be made, and no
// installed file may be writable by others or setuid.
//
// Input: two bytes (little-endian, taken modulo the rest's size + 1) giving the list's length, then the
// package, then the list.
#include "FuzzSupport.h"
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/SetupToolkit.h"
#include "platform/UserDialogs.h"
#include "platform/WindowList.h"
#include "update/frmMain.h"
#include "update/modRegistry.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>

namespace {
QTemporaryDir* g_root = nullptr;

class NoFonts : public platform::FontInstaller {
public:
    int addFont(const QString&) override { return 0; }
};

QString at(const QString& relative) { return g_root->filePath(relative); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) abort();
}

// The sandbox: inst (the installation, holding the program), inst/updates (Update's folder), inst/link
// (a link to outside, which must stay empty), data (XDG_DATA_HOME, with the fonts folder).
void makeSandbox()
{
    for (const char* folder : {"inst", "data", "outside"}) QDir(at(folder)).removeRecursively();
    for (const char* folder : {"inst/updates", "data", "outside"})
        if (!QDir().mkpath(at(folder))) abort();
    writeFile(at("inst/morvelant"), "the main program");
    if (!QFile::link(at("outside"), at("inst/link"))) abort();
}

bool allowed(const QString& path)
{
    for (const char* place : {"inst/", "data/"})
        if (path.startsWith(at(place))) return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    // In the temporary folder, not in memory: Update refuses an installation folder under /dev.
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/fuzz_install-XXXXXX")); // removed at exit
    g_root = &root;
    // The settings store is written several times a run; in memory where there is a memory file system.
    static QTemporaryDir registry(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/fuzz_install-XXXXXX")
                                                              : QDir::tempPath() + QStringLiteral("/fuzz_install-XXXXXX"));
    qputenv("MORVELANT_REGISTRY_DIR", QFile::encodeName(registry.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(at("data")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [package, list] = fuzzsupport::splitCompanion(data, size);
    makeSandbox();
    const QString updates = at("inst/updates");
    writeFile(updates + "/pack.zip", package);
    writeFile(updates + "/update.lst", list);

    platform::Registry registry;
    registry.setString(platform::RegRoot::LocalMachine, modRegistry::ProductKey(), "Path", at("inst"));
    platform::FakeUserDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::FakeWindowList windows;
    NoFonts fonts;
    platform::RecordingRegistrar registrar(registry, modRegistry::ProductKey());
    {
        updater::frmMain w({registry, dialogs, launcher, windows, fonts, registrar, updates});
        w.waitSeconds = [](int) {};
        if (!w.Form_Load()) abort();
        w.cmdUpdate_Click();
    }

    if (!QDir(at("outside")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) abort();
    QDirIterator all(g_root->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        if (path == at("inst/link") || path == at("outside")) continue;
        if (path + '/' != at("inst/") && path + '/' != at("data/") && !allowed(path))
            abort();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISLNK(st.st_mode)) abort();
        if (S_ISREG(st.st_mode) && (st.st_mode & (S_ISUID | S_ISGID | S_IWGRP | S_IWOTH))) abort();
    }
    return 0;
}
