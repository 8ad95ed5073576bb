// Morvelant: start-up sequence, then the main window's event loop.
#include "designer/AppWiring.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "document/modAutomate.h"
#include "foundation/modStartUp.h"
#include "designer/DesignerCommon.h"
#include "platform/GuardedApplication.h"
#include "objects/modInstallFont.h"
#include "platform/Launcher.h"
#include "platform/ScreenFit.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <clocale>
#include <memory>

int main(int argc, char** argv)
{
    platform::GuardedApplication app(argc, argv);
    // Qt adopts the desktop's C locale; numbers in files and settings are converted by our own rules,
    // so no C library conversion may follow the desktop's decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Morvelant"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    // The main window's close asks its own questions; the program ends when that window is gone.
    QApplication::setQuitOnLastWindowClosed(true);
    platform::fitWindowsToScreen();

    AppState state;
    platform::QtUserDialogs dialogs;
    platform::ProcessLauncher launcher;
    state.dialogs = &dialogs;
    state.launcher = &launcher;
    designer::GuardEventDispatch(state);

    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;

    StartUpHooks hooks;
    hooks.showMainWindow = [&] {
        window = std::make_unique<frmMorvelant>(state);
        dialogs.setParent(window.get());
        wiring = std::make_unique<AppWiring>(state, *window);
        window->MDIForm_Load();
        window->show();
    };
    hooks.openFromCommandLine = [&](QString& path) {
        OpenFromCommandLine(state, path, wiring ? wiring->jobServices() : JobServices{});
    };

    // Application fonts last only while the program runs: the barcode fonts are loaded at every start,
    // before any window can list or draw them.
    modInstallFont::InstallProgramFonts();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    Main(state, arguments, hooks);
    if (!window) return 0;
    const int rc = QApplication::exec();
    wiring.reset();
    window.reset();
    return rc;
}
