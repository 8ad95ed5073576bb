#pragma once
// Elapsed time and waiting for the loops that run inside an event handler (the print run's pauses):
// a monotonic clock, so a wait steps on across midnight and clock changes, a wait that sleeps instead of
// spinning, and the delivery of pending events. Tests put a fake in its place that advances time at
// once and acts at a chosen step.
#include <QtGlobal>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual qint64 nowMs() const = 0;
    // Returns after about ms milliseconds without using the processor meanwhile. Events arriving
    // in the meantime may be delivered (the real clock does, so the window stays live).
    virtual void waitMs(qint64 ms) = 0;
    // Delivers the events that are pending (clicks, key presses, repaints).
    virtual void processEvents() = 0;
};

// The process's monotonic clock and the application's event loop.
class SystemClock : public Clock {
public:
    SystemClock();
    qint64 nowMs() const override;
    void waitMs(qint64 ms) override;
    void processEvents() override;

private:
    qint64 m_start;
};

} // namespace platform
