#pragma once
// A design window with its objects placed by the test, a clock that runs at once, and a monitor view
// that remembers what it showed.
#include "common/FakeWindows.h"
#include "document/AppState.h"
#include "platform/Clock.h"
#include "printing/RecordPrinter.h"

#include <functional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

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
    printing::RecordPrinter printer{state, clock, &view};
    PrintWorld()
    {
        state.designWindow = &design;
        state.dialogs = &dialogs;
    }
    void place(ControlKind kind, int index, double left, double top, double width, double height, bool visible = true)
    {
        design.geometries[fakes::FakeDesignWindow::key(kind, index)] = ObjectRect{left, top, width, height};
        design.visibility[fakes::FakeDesignWindow::key(kind, index)] = visible;
    }
};

} // namespace printtest
