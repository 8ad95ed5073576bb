#include "document/modAutomate.h"

#include "foundation/modMorvelantSettings.h"

bool OpenFromCommandLine(AppState& state, QString& path, const JobServices& services)
{
    if (path.size() > 4) {
        if (path.startsWith('"')) path.remove(0, 1);
        if (path.endsWith('"')) path.chop(1);
    }
    const QString job = path;
    const bool opened = modJobs::loadJob(state, job, services);
    // A job that did not open is not offered again from the recent-file list.
    if (opened) Settings(state.registry).AddRecentFile(path);
    state.DocumentState.TemplateMode = true;
    if (state.designWindow) state.designWindow->setVisible(true);
    if (state.mainWindow) state.mainWindow->mnuViewDatabase_Click();
    return opened;
}
