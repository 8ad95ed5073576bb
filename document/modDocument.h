#pragma once
// Resetting the design: one reset per object kind, the whole document, New, the start-up defaults, and
// the questions whether the design shows anything and whether the current record is a pause record.
// The design window is reached only through IDesignWindow; without one the canvas steps are skipped.
#include "document/AppState.h"

void ClearTextBox(AppState& state, int n);
void ClearGraphicFile(AppState& state, int i);
void ClearBarcode(AppState& state, int i);
void ClearRotatedText(AppState& state, int i);
void ClearPermit(AppState& state);
void ClearIndicia(AppState& state);
void EraseDesignArrays(AppState& state);
void ClearDocument(AppState& state);
void NewDocument(AppState& state);
void InitDesignDefaults(AppState& state);
bool DocumentHasObjects(const AppState& state);
bool RecordMatches(const AppState& state);

namespace design {
// Raises error 9 (subscript out of range) for an index outside 0..count-1.
void CheckIndex(int index, int count);
} // namespace design
