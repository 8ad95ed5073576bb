// Update: started by Ardentil from the updates folder; closes the main program, installs what was
// downloaded, and ends when its window closes.
#include "platform/AppInfo.h"
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/ScreenFit.h"
#include "platform/SetupToolkit.h"
#include "platform/UserDialogs.h"
#include "platform/WindowList.h"
#include "update/frmMain.h"
#include "update/modRegistry.h"

#include <QApplication>
#include <QTimer>
#include <clocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Must follow the QApplication constructor, which adopts the desktop's locale and with it
    // perhaps a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Update"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    platform::fitWindowsToScreen();

    platform::Registry registry;
    platform::QtUserDialogs dialogs;
    platform::ProcessLauncher launcher;
    platform::X11WindowList windows;
    platform::FontconfigInstaller fonts;
    // Built on the registry above it, so the registry has to be declared first.
    platform::RecordingRegistrar registrar(registry, modRegistry::ProductKey());
    updater::frmMain window({registry, dialogs, launcher, windows, fonts, registrar,
                             platform::AppInfo::programFolder()});
    dialogs.setParent(&window);
    // When loading reports false, the program ends with code 0 and Form_Activate does not run.
    if (!window.Form_Load()) return 0;
    window.show();
    // The zero timer fires once app.exec is running, so activation starts after show has returned
    // and with a live event loop.
    QTimer::singleShot(0, &window, &updater::frmMain::Form_Activate);
    return app.exec();
}
