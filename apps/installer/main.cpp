// Installer: the language dialog; the program ends when it closes, whatever closed it.
#include "installer/InstallerDialog.h"
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/ScreenFit.h"
#include "platform/UserDialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Installer"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    platform::fitWindowsToScreen();

    platform::Registry registry;
    platform::ProcessLauncher launcher;
    platform::QtUserDialogs dialogs;
    installer::SystemLanguageSource language;
    // The services are built first and so are destroyed after the dialog that was given them.
    installer::InstallerDialog dialog({registry, launcher, dialogs, language});
    // Can only follow the dialog's construction, since the dialog itself needs dialogs.
    dialogs.setParent(&dialog);
    // Runs its own event loop; the result is dropped and the exit code stays 0.
    dialog.exec();
    return 0;
}
