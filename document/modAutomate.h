#pragma once
// Opening the job named on the program's command line.
#include "document/modJobs.h"

#include <QString>

// Opens the job at path (a leading and a trailing double quote are removed from a path longer than 4
// characters; path is rewritten in place), puts it at the head of the recent-file list when it
// opened, switches to the template view, shows the design window and opens the record browser.
// Returns whether the job opened.
bool OpenFromCommandLine(AppState& state, QString& path, const JobServices& services = {});
