// One main for every test program: Qt runs offscreen, and the registry store and the per-user folders
// point at a fresh temporary folder, so no test touches the developer's own settings.
#include "platform/GuardedApplication.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("MORVELANT_REGISTRY_DIR", QFile::encodeName(home.path() + "/registry"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("MORVELANT_TEST_HOME", QFile::encodeName(home.path()));
    // The test programs do not lie beside the program, so they name its help reader.
    if (qEnvironmentVariableIsEmpty("MORVELANT_HELP_READER"))
        qputenv("MORVELANT_HELP_READER", MORVELANT_PROGRAM_BUILD_DIR "/helpreader");
    platform::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
