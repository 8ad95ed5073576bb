// Saving and opening a full design: every object kind, five text units, a fixed-length merge file.
// Each round saves the design to a job file, then clears a second design and opens the job into it,
// with the data file's schema.ini section written and the merge data reconnected (through the
// recording windows, so the figures are the job code's own). Target: well under 5 ms per open.
//
//   bench_jobs [rounds]     (default 1000)
#include "document/AppState.h"
#include "document/modDocument.h"
#include "document/modJobs.h"
#include "tests/document/JobSampleDesign.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <vector>

namespace {

struct Design : jobtest::WiredDesign {
    Design() { printing.printers = true; }
    // The recording windows keep every call; a long run would otherwise measure their growth.
    void forget()
    {
        main.calls.clear();
        main.openDBCalls.clear();
        main.pointerHistory.clear();
        design.calls.clear();
        dialogs.messages.clear();
        printing.calls.clear();
        printing.defFilesRead.clear();
    }
};

struct Figures {
    double median, mean, worst;
};

// This thread's processor time: the wall figures include waiting for the disk (both writes are
// flushed before the rename), which the machine's load and file system decide.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
    return {ms[ms.size() / 2], mean, ms.back()};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Settings and converted files of the run stay in a scratch folder, never the user's.
    qputenv("MORVELANT_REGISTRY_DIR", (home.path() + "/registry").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;

    QTemporaryDir dir;
    Design source;
    NewDocument(source.state);
    jobtest::fillFullDesign(source.state, source.design, dir.path());
    {
        QFile data(dir.filePath("members.txt"));
        data.open(QIODevice::WriteOnly);
        data.write("Al Smith                 12345\r\nBo Jones                 67890\r\n");
    }
    const QString job = dir.filePath("full.mvl");

    std::vector<double> saves, opens;
    double saveCpu = 0, openCpu = 0;
    saves.reserve(rounds);
    opens.reserve(rounds);
    Design target;
    int failures = 0;
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        double c = cpuMs();
        t.start();
        if (!modJobs::SaveJob(source.state, job)) ++failures;
        saves.push_back(double(t.nsecsElapsed()) / 1e6);
        saveCpu += cpuMs() - c;

        NewDocument(target.state);
        target.forget();
        c = cpuMs();
        t.start();
        if (!modJobs::loadJob(target.state, job)) ++failures;
        opens.push_back(double(t.nsecsElapsed()) / 1e6);
        openCpu += cpuMs() - c;
        if (!target.dialogs.messages.empty()) ++failures;
    }

    const qint64 bytes = QFileInfo(job).size();
    const Figures s = figures(saves), o = figures(opens);
    std::printf("full design: %lld bytes, %d rounds, %d failures\n", static_cast<long long>(bytes), rounds, failures);
    std::printf("save: median %.3f ms, mean %.3f ms, worst %.3f ms; processor %.3f ms\n", s.median, s.mean, s.worst,
                saveCpu / rounds);
    std::printf("open: median %.3f ms, mean %.3f ms, worst %.3f ms; processor %.3f ms\n", o.median, o.mean, o.worst,
                openCpu / rounds);
    return failures == 0 ? 0 : 1;
}
