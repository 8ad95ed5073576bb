#include "foundation/modStartUp.h"

#include "foundation/AppContext.h"
#include "foundation/frmAbout.h"
#include "foundation/modCustom.h"
#include "foundation/modFileAssociation.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/AppInfo.h"
#include "platform/FileAssociation.h"

#include <QTimer>

// There is no older system to register barcode fonts for: they are loaded as application fonts.
bool IsVistaOrLater() { return true; }

QString CommandLine(const QStringList& arguments) { return arguments.join(' '); }

void Main(AppContext& ctx, const QStringList& arguments, const StartUpHooks& hooks)
{
    if (!IsVistaOrLater() && ctx.objectEditors) ctx.objectEditors->InstallBarcodeFonts();

    Settings settings(ctx.registry);
    // Kept for the engine keys other tools of the suite read.
    settings.SetRegDword(platform::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Jet\\4.0\\Engines\\Excel",
                         "TypeGuessRows", 0);
    settings.SetRegDword(platform::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Jet\\3.5\\Engines\\Excel",
                         "TypeGuessRows", 0);

    if (settings.GetFirstTime()) {
        const QString programPath = platform::AppInfo::programFilePath();
        const QString description = AppName() + " Job File";
        const bool registered = CreateFileAssociation(ctx.registry, platform::AppInfo::programBaseName(), "mvl",
                                                      description, programPath);
        const bool desktop = platform::FileAssociation::writeDesktopEntries(
            programPath, description, platform::AppInfo::programFolder() + AppIconFile());
        // GetFirstTime has already stored "False"; a registration that did not take is marked for another
        // try at the next start instead of being given up for good.
        settings.SetFirstTime(registered && desktop ? "False" : "True");
    }

    if (hooks.showSplash) {
        frmAbout splash(ctx, hooks.showMainWindow);
        if (hooks.splashShown) QTimer::singleShot(0, &splash, [&] { hooks.splashShown(splash); });
        splash.runModal();
    } else if (hooks.showMainWindow) {
        hooks.showMainWindow();
    }

    QString commandLine = CommandLine(arguments);
    if (!commandLine.isEmpty() && hooks.openFromCommandLine) hooks.openFromCommandLine(commandLine);
}
