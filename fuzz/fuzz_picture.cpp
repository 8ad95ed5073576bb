// Arbitrary bytes as a picture file, through the picture loader as the design window and the print run
// use it, and as the drawing a metafile converter hands back (SVG). Only what is read inside the program
// is fuzzed: the metafile converters run as child processes with a time limit (a fault there ends the
// child, not the program), so here they are pointed at a program that does not exist and a metafile
// ends in the loader's "not installed" answer after its kind was recognised.
#include "FuzzSupport.h"
#include "render/PictureLoader.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir* g_scratch = nullptr;
// Never destroyed: taking the application down at exit would leave the font caches that SVG text fills
// half torn down, which the leak check at exit reports although no input leaked anything.
QGuiApplication* g_app = nullptr;

void check(const render::PictureLoad& load, const char* how)
{
    // A success is an image; a failure says why.
    if (load.ok() == !load.reason.isEmpty()) {
        std::fprintf(stderr, "%s: ok %d with reason '%s'\n", how, int(load.ok()), qPrintable(load.reason));
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QGuiApplication(*argc, *argv);
    g_scratch = new QTemporaryDir;
    std::atexit([] { delete g_scratch; }); // the scratch folder goes with the process
    render::metafileConverters().wmf = g_scratch->filePath("no-wmf-converter");
    render::metafileConverters().emf = g_scratch->filePath("no-emf-converter");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = g_scratch->filePath("picture");
    fuzzsupport::writeFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    check(render::LoadPicture(path), "LoadPicture");
    check(render::pictureFromSvg(path), "pictureFromSvg");
    return 0;
}
