#include "document/modAutomate.h"

#include "foundation/modMorvelantSettings.h"

#include <QFileInfo>

bool OpenFromCommandLine(AppState& state, QString& path, const JobServices& services)
{
    if (path.size() > 4) {
        if (path.startsWith('"')) path.remove(0, 1);
        if (path.endsWith('"')) path.chop(1);
    }
    // A name relative to the folder the program was started in would name another file once the
    // recent list offers it after a start from elsewhere.
    if (!path.isEmpty() && QFileInfo(path).isRelative()) path = QFileInfo(path).absoluteFilePath();
    const QString job = path;
    const bool opened = modJobs::loadJob(state, job, services);
    // A job that did not open is not offered again from the recent-file list.
    if (opened) Settings(state.registry).AddRecentFile(path);
    state.DocumentState.TemplateMode = true;
    if (state.designWindow) state.designWindow->setVisible(true);
    if (state.mainWindow) state.mainWindow->mnuViewDatabase_Click();
    return opened;
}
