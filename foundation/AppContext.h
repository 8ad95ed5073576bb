#pragma once
// The program-wide state of the foundation layer. The merge source (DataContext) and the design
// (AppState) extend it, so one object carries every global of the program and is handed to whoever
// needs it.
#include "foundation/WindowInterfaces.h"
#include "foundation/clsResources.h"
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/UserDialogs.h"

#include <memory>

struct AppContext {
    qint16 Language = 0;
    std::unique_ptr<clsResources> objResources;
    bool PrintInProgress = false;

    platform::Registry registry;
    platform::UserDialogs* dialogs = nullptr;
    platform::Launcher* launcher = nullptr;

    IMainWindow* mainWindow = nullptr;
    IDesignWindow* designWindow = nullptr;
    IObjectEditors* objectEditors = nullptr;
    IPrinting* printing = nullptr;

    // The string table of the current language; created on first use when the splash has not run.
    clsResources& res()
    {
        if (!objResources) objResources = std::make_unique<clsResources>(Language);
        return *objResources;
    }
};
