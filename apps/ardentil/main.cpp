// Ardentil: started by the main program's Download command; downloads the newer
// update files into the updates folder and hands them to Update.
#include "download/frmDownloadForm.h"
#include "foundation/modCustom.h"
#include "platform/AppInfo.h"
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/ScreenFit.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QScreen>
#include <clocale>

int main(int argc, char** argv)
{
    // QApplication comes first because its constructor takes over the desktop's locale; the
    // numeric reset on the next line would be lost if it ran earlier.
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Ardentil"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    platform::fitWindowsToScreen();

    platform::Registry registry;
    platform::QtUserDialogs dialogs;
    platform::ProcessLauncher launcher;
    // The three services are declared before the window, so they outlive it.
    ardentil::frmDownloadForm window({registry, dialogs, launcher, platform::AppInfo::programFolder(),
                                      platform::AppInfo::dataFolder(), UpdateServer1(), UpdateServer2(), 30});
    dialogs.setParent(&window);
    // A false result ends the program with code 0 before anything is shown.
    if (!window.Form_Load()) return 0;
    window.adjustSize();
    // Needs the final size from adjustSize. An available area of 1920x1040 has centre (959,519), a
    // 400x300 window has (199,149), so it moves to (760,370).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
