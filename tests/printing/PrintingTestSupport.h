#pragma once
// A design window with its objects placed by the test, a clock that runs at once, and a monitor view
// that remembers what it showed.
#include "common/FakeWindows.h"
#include "document/AppState.h"
#include "document/DocumentTestSupport.h"
#include "objects/modInstallFont.h"
#include "platform/Clock.h"
#include "printing/RecordPrinter.h"
#include "render/RecordingTarget.h"

#include <functional>

namespace printtest {

class FakeClock : public platform::Clock {
public:
    qint64 now = 0;
    int pumps = 0;
    std::vector<qint64> waits;
    std::function<void(int pump)> onPump; // runs inside processEvents, after the count grew
    qint64 nowMs() const override { return now; }
    void waitMs(qint64 ms) override
    {
        waits.push_back(ms);
        now += ms;
    }
    void processEvents() override
    {
        ++pumps;
        if (onPump) onPump(pumps);
    }
};

class FakeView : public printing::IMonitorView {
public:
    QStringList texts;
    bool visible = true;
    int focusCount = 0;
    void setWaitText(const QString& text) override { texts << text; }
    bool monitorVisible() const override { return visible; }
    void takeFocus() override { ++focusCount; }
};

struct PrintWorld {
    fakes::FakeDesignWindow design;
    platform::FakeUserDialogs dialogs;
    FakeClock clock;
    FakeView view;
    AppState state;
    RecordingTarget target;
    printing::RecordPrinter printer{state, clock, &view};
    PrintWorld()
    {
        state.designWindow = &design;
        state.dialogs = &dialogs;
        printer.setTarget(&target);
    }
    // The texts printed, in order, with their top-left corner in twips.
    struct Text {
        QString text;
        double x, y;
        double size;
        bool operator==(const Text&) const = default;
    };
    std::vector<Text> texts() const
    {
        std::vector<Text> out;
        for (const auto& item : target.itemsOf(RecordingTarget::Item::Text))
            out.push_back({item.text, item.x1, item.y1, item.font.FontSize});
        return out;
    }
    void place(ControlKind kind, int index, double left, double top, double width, double height, bool visible = true)
    {
        design.geometries[fakes::FakeDesignWindow::key(kind, index)] = ObjectRect{left, top, width, height};
        design.visibility[fakes::FakeDesignWindow::key(kind, index)] = visible;
    }
};

// The program's barcode fonts, loaded as the program's start loads them, from the build's fonts folder.
inline void loadBarcodeFonts() { modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR)); }

inline std::ostream& operator<<(std::ostream& os, const PrintWorld::Text& t)
{
    return os << "{" << t.text.toStdString() << " @" << t.x << "," << t.y << " size " << t.size << "}";
}

} // namespace printtest
