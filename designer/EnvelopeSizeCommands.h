#pragma once
// The envelope menu's size commands: the envelope is the printer's page, chosen through the printer
// setup, the custom paper size dialog or typed values. The dialogs belong to the printing side.
struct AppState;

namespace EnvelopeSizeCommands {

void mnuSelectSize_Click(AppState& state);
void mnuCustomSize_Click(AppState& state);
void mnuCreateEnvelope_Click(AppState& state);

} // namespace EnvelopeSizeCommands
