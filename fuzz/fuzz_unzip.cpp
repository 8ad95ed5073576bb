// Arbitrary bytes as a downloaded package, unpacked as Update unpacks it: whatever the archive says,
// nothing may appear outside the updates folder, nothing but regular files inside it, no file writable
// by others or setuid, and neither the hand-off list nor a listed file that arrived on its own replaced.
#include "update/cUnzip.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>

namespace {
QTemporaryDir* g_root = nullptr;
const QByteArray kList = "test\r\nown.dll, $(AppPath), \r\n";

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) abort();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // In memory where there is a memory file system (every input writes and renames files); removed
    // when the process ends.
    static QTemporaryDir root(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/fuzz_unzip-XXXXXX")
                                                          : QDir::tempPath() + QStringLiteral("/fuzz_unzip-XXXXXX"));
    g_root = &root;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // root/a/updates is the updates folder, so a climb of one or two levels lands in the sandbox.
    const QString updates = g_root->filePath("a/updates");
    QDir(g_root->path()).removeRecursively();
    if (!QDir().mkpath(updates)) abort();
    writeFile(updates + "/update.lst", kList);
    writeFile(updates + "/own.dll", "delivered on its own");
    const QString package = updates + "/pack.zip";
    writeFile(package, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    updater::cUnzip unzip;
    unzip.OverwriteExisting = true;
    unzip.ZipFile = package;
    unzip.UnzipFolder = updates;
    unzip.ProtectedNames = {"update.lst", "own.dll"};
    unzip.Unzip();

    QDirIterator all(g_root->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        if (path == g_root->filePath("a") || path == updates) continue;
        if (QFileInfo(path).absolutePath() != updates) abort(); // outside the updates folder, or in a sub-folder
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) abort();
        if (st.st_mode & (S_ISUID | S_ISGID | S_IWGRP | S_IWOTH)) abort();
    }
    if (readFile(updates + "/update.lst") != kList || readFile(updates + "/own.dll") != "delivered on its own")
        abort();
    return 0;
}
