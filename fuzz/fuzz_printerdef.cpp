// Arbitrary bytes as a printer definition file, read and laid out on a #10 envelope in every design unit,
// stacked and kept in place: the reader must end in a definition or a message, and every position and
// size the layout hands the design window must be a finite number within the largest envelope (sizes
// not negative), so that no window ever has to place a strip off every screen.
#include "FuzzSupport.h"
#include "document/AppState.h"
#include "foundation/Errors.h"
#include "printing/modChangeEnvelopeSize.h"
#include "printing/modPrinterDefs.h"
#include "render/RenderUnits.h"
#include "tests/common/FakeWindows.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* g_scratch = nullptr;

[[noreturn]] void fail(const char* what, double value)
{
    std::fprintf(stderr, "layout handed the window %s = %g\n", what, value);
    std::abort();
}

// Checks each length as the window turns it into twips.
class CheckingDesignWindow : public fakes::FakeDesignWindow {
public:
    void position(const char* what, double units) const
    {
        const double twips = units * render::twipsPerUnit(scaleMode);
        if (!std::isfinite(twips) || std::fabs(twips) > render::MaxEnvelopeTwips) fail(what, units);
    }
    void size(const char* what, double units) const
    {
        position(what, units);
        if (units < 0) fail(what, units);
    }
    void setGeometry(ControlKind kind, int index, const ObjectRect& r) override
    {
        position("left", r.Left);
        position("top", r.Top);
        size("width", r.Width);
        size("height", r.Height);
        position("bottom", r.Top + r.Height);
        FakeDesignWindow::setGeometry(kind, index, r);
    }
    void setPicture1Size(double w, double h) override
    {
        size("canvas width", w);
        size("canvas height", h);
        FakeDesignWindow::setPicture1Size(w, h);
    }
    void setNonePrintable(int index, double top, double height, double width) override
    {
        position("band top", top);
        size("band height", height);
        size("band width", width);
        position("band bottom", top + height);
        FakeDesignWindow::setNonePrintable(index, top, height, width);
    }
    void setLine(int index, double top, double width) override
    {
        position("line top", top);
        size("line width", width);
        FakeDesignWindow::setLine(index, top, width);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    g_scratch = new QTemporaryDir;
    std::atexit([] { delete g_scratch; }); // the scratch folder goes with the process
    qputenv("MORVELANT_REGISTRY_DIR", g_scratch->filePath("registry").toUtf8());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = g_scratch->filePath("printer.def");
    fuzzsupport::writeFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    AppState state;
    platform::FakeUserDialogs dialogs;
    CheckingDesignWindow window;
    state.dialogs = &dialogs;
    state.designWindow = &window;
    state.DocumentState.PaperWidth = 13680; // 9.5 x 4.125 in
    state.DocumentState.PaperHeight = 5940;
    modPrinterDefs::ReadDefFile(state, path);
    for (int unit : {render::Inches, render::Centimeters, render::Millimeters}) {
        state.UnitScaleMode = unit;
        window.scaleMode = unit;
        for (bool restack : {true, false}) {
            try {
                modChangeEnvelopeSize::ApplyEnvelopeSize(state, restack);
            } catch (const VbError&) {
                // Only with the "DEBUG" switch set; the fuzzer does not set it.
            }
        }
    }
    return 0;
}
