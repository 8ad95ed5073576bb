#pragma once
// The call points of the object renderers that record printing uses: the Canadian indicia, the US
// permit imprint and rotated text. Each takes only what the printing of one record has at hand; whoever
// builds a renderer binds the rest (the record, the design model, fonts, the forms database) when the
// program is wired together. An empty entry draws nothing.
//
// Record printing sets up the target before each call (fonts copied from the control, CurrentY at the
// object's print position, the permit's box drawn); the canvas calls the same entries with its picture
// surfaces, so screen and paper show one drawing.
#include "foundation/WindowInterfaces.h"

#include <functional>

class IDrawingTarget;

namespace render {

struct ObjectRenderers {
    // The indicia with its left edge at x and its top at the target's CurrentY, in the target's scale.
    std::function<void(IDrawingTarget& target, float& x)> indicia;
    // The permit's text lines downwards from the target's CurrentY, each centred on the permit's width
    // measured from x.
    std::function<void(IDrawingTarget& target, float& x)> permit;
    // Rotated text `index` drawn into box (the control's geometry in the design unit, Top already the
    // print position), without moving the control on the canvas.
    std::function<void(IDrawingTarget& target, int index, const ObjectRect& box)> rotatedText;
};

} // namespace render
