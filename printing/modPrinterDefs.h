#pragma once
// The printer definition of a fixed- or moving-head address printer: a small KEY=VALUE text file
// ("*.def", Windows-1252, CR LF) naming the printer, its head type and number of heads, and for
// fixed-head printers the strips of up to five address clusters. The one current definition lives in
// the PrintGlobals of AppState, so the design window, paper setup and preferences read it without
// depending on this module.
//
// Reading is forgiving line by line: a bad head type is announced and taken as moving head, a bad
// CLUSTER line is reported and skipped, but a line without "=" or a number out of range stops the
// reading (what came before stays). A missing file keeps the previous path and strips and only falls
// back to the generic name, head type and 0 heads; it is announced with its name, while an empty path
// (a job that names no definition) falls back without a message.
#include "document/AppState.h"

#include <QString>

namespace modPrinterDefs {

// Empty name, head type and path; one head; every strip 0 high and not printable.
void ResetPrinterDef(AppState& state);
// Makes the file the current definition. Messages go to state.dialogs.
void ReadDefFile(AppState& state, const QString& path);
// Stores one CLUSTER value ("cluster,strip,height,printable"). A height that overflows a Double, or that
// would carry the definition's strips past the largest envelope, is reported as an overflow and stores
// nothing.
void ParseCluster(AppState& state, const QString& value);

// The file a stored path names on this machine: the path itself, its "/" form, or, for a path written on
// Windows, the file of that name in the program's "printers" folder. Empty when none exists.
QString LocateDefFile(const QString& path);

} // namespace modPrinterDefs
