#pragma once
// Connects the main window to the subsystems the program is built with: the document model and job
// files, and the merge-source windows. Commands of subsystems that are not connected here stay
// disabled. Tests replace single entries with fakes after calling it.
#include "document/modJobs.h"

class frmMorvelant;
struct PreferencesHost;

void connectProgramServices(frmMorvelant& window, AppState& state, const JobServices& jobs = {});

// What the preferences dialog changes in the main window, the design window and the printing side.
PreferencesHost preferencesHost(frmMorvelant& window, AppState& state);
