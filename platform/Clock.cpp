#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace platform {

namespace {
qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
} // namespace

SystemClock::SystemClock() : m_start(monotonicMs()) {}

qint64 SystemClock::nowMs() const { return monotonicMs() - m_start; }

void SystemClock::waitMs(qint64 ms)
{
    if (ms <= 0) return;
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    // An event loop of our own sleeps in the system until the timer or an event wakes it.
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(qMin<qint64>(ms, 1 << 30)), &loop, &QEventLoop::quit);
    loop.exec();
}

void SystemClock::processEvents()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

} // namespace platform
