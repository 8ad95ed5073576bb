// Opens each of the program's help files, shows its default topic and searches all its topics; prints
// milliseconds. Usage: bench_help [FOLDER] (default: the build's program folder).
#include "platform/HelpViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The help reader lies beside the program, not beside this benchmark.
    if (qEnvironmentVariableIsEmpty("MORVELANT_HELP_READER"))
        qputenv("MORVELANT_HELP_READER", MORVELANT_PROGRAM_BUILD_DIR "/helpreader");
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(MORVELANT_PROGRAM_BUILD_DIR);
    const char* queries[] = {"envelope", "printer definition", "Umschlag", "imprimante"};
    for (const char* name : {"Help.chm", "HelpFR.chm", "HelpFR_FR.chm", "HelpDE.chm"}) {
        QElapsedTimer t;
        t.start();
        platform::HelpViewer viewer;
        if (!viewer.open(folder + QLatin1Char('/') + QLatin1String(name))) {
            std::printf("%-14s cannot be opened\n", name);
            continue;
        }
        viewer.showDefaultTopic();
        QApplication::processEvents();
        const double first = t.nsecsElapsed() / 1e6;
        double worst = 0;
        for (const char* q : queries) {
            t.restart();
            viewer.showSearch(QString::fromUtf8(q));
            worst = std::max(worst, t.nsecsElapsed() / 1e6);
        }
        std::printf("%-14s first topic %7.2f ms   slowest search %7.2f ms (%d topics)\n", name, first, worst,
                    int(viewer.file().topics().size()));
    }
    return 0;
}
