#pragma once
// The envelope menu's size commands: the envelope is the printer's page, chosen through the printer
// setup, the custom paper size dialog or typed values. The dialogs belong to the printing side.
#include <functional>

struct AppState;

namespace EnvelopeSizeCommands {

// The printing side's envelope size applied to the design (flag: lay the address bands out again).
using ApplyEnvelopeSize = std::function<void(bool layoutBands)>;

void mnuSelectSize_Click(AppState& state, const ApplyEnvelopeSize& apply);
void mnuCustomSize_Click(AppState& state);
void mnuCreateEnvelope_Click(AppState& state);

} // namespace EnvelopeSizeCommands
