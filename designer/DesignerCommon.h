#pragma once
// Small helpers the designer windows share: the error boxes they report through and the development
// switch that turns some error traps off.
#include "foundation/Errors.h"
#include "foundation/modUtils.h"

#include <QString>

struct AppContext;

namespace designer {

using ::debugSwitch;

// "Error :" & number, the description and the site tag on three lines, OK only.
void StandardError(AppContext& ctx, const VbError& error, const QString& tag = {});
// The site tag, "Error number: " & number, "Error description: " & description; critical icon, "Error".
void ShowError(AppContext& ctx, const VbError& error, const QString& tag);
// The main window's command error box: "Error occured!", a line break, "DESCRIPTION:" and the error.
void CommandErrorBox(AppContext& ctx, const QString& description);

// An error no command caught reaches the user through ShowError with the tag "XMRV:2990", and the
// program keeps running with the design as it was.
void GuardEventDispatch(AppContext& ctx);

// A text of the string table by key name, or the fallback when the table has no such key.
QString resText(AppContext& ctx, const char* key, const QString& fallback);

} // namespace designer
