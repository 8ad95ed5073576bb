#pragma once
// How far the test process's resident memory rose during a step, its peak included: a burst that was
// freed again before the step ended still counts. Linux keeps the peak (VmHWM) and lets a process reset
// it to the present size through /proc/self/clear_refs; where that is refused, only the size at the end
// of the step is compared (a freed burst then goes unseen: resetsPeak() tells).
#include <QByteArray>
#include <QFile>
#include <QtGlobal>
#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

class MemoryProbe {
public:
    // Starts a step: the peak is set back to the present size.
    MemoryProbe()
    {
        const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
        m_reset = fd >= 0 && ::write(fd, "5", 1) == 1;
        if (fd >= 0) ::close(fd);
        m_start = field("VmRSS:");
    }
    bool available() const { return m_start >= 0; }
    bool resetsPeak() const { return m_reset; }
    // The highest resident size since the start (or the size now), less the size at the start, in bytes.
    qint64 peakGrowth() const { return (field(m_reset ? "VmHWM:" : "VmRSS:") - m_start) * 1024; }

private:
    static qint64 field(const char* name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(name)) return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }
    qint64 m_start = -1;
    bool m_reset = false;
};

} // namespace testsupport
