// Arbitrary bytes as the hand-off list "update.lst": the reader ends in entries, never a crash; every
// list the writer accepts reads back as the same entries; and the destination resolver never names a
// folder outside the places it is given.
#include "update/HandOffList.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir* g_scratch = nullptr;

const handoff::Folders kFolders{"/sandbox/inst", "/sandbox/inst/system", "/sandbox/fonts", "/sandbox/inst/system"};

bool insideAllowed(const QString& folder)
{
    for (const QString& place : {kFolders.appPath, kFolders.fonts, kFolders.system})
        if (folder == place + '/' || folder.startsWith(place + '/')) return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // In memory where there is a memory file system (every input writes and renames files); removed
    // when the process ends.
    static QTemporaryDir scratch(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/fuzz_handofflist-XXXXXX")
                                                          : QDir::tempPath() + QStringLiteral("/fuzz_handofflist-XXXXXX"));
    g_scratch = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = g_scratch->filePath("update.lst");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const handoff::ReadResult read = handoff::ReadList(path);
    if (!read.opened) abort();

    for (const handoff::Entry& e : read.entries) {
        const handoff::Resolved r = handoff::ResolveDestination(e.destination, kFolders);
        if (r.ok()) {
            if (!insideAllowed(r.folder) || QDir::cleanPath(r.folder) + '/' != r.folder) abort();
        }
        if (handoff::IsBareFileName(e.fileName) && (e.fileName.contains('/') || e.fileName == QLatin1String("..")))
            abort();
    }

    const QString copy = g_scratch->filePath("copy.lst");
    if (handoff::WriteList(copy, read.entries)) {
        const handoff::ReadResult again = handoff::ReadList(copy);
        if (!again.opened || !again.hasHeader || again.endedInsideEntry || again.entries != read.entries) abort();
    }
    return 0;
}
