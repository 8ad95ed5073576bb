#pragma once
// Program start: prepares the engine keys, registers the job-file type on the first run, shows the
// splash (which hands over to the main window) and finally opens a job named on the command line.
#include <QString>
#include <QStringList>
#include <functional>

struct AppContext;

struct StartUpHooks {
    std::function<void()> showMainWindow;                   // creates and shows the main window
    std::function<void(QString& path)> openFromCommandLine; // opens the job named on the command line
    bool showSplash = true;                                 // tests drive the splash themselves
    std::function<void(class frmAbout&)> splashShown;       // lets a test click the splash
};

bool IsVistaOrLater();
// The program's arguments (without the program name) joined with blanks: the one command line.
QString CommandLine(const QStringList& arguments);
void Main(AppContext& ctx, const QStringList& arguments, const StartUpHooks& hooks);
