#pragma once
// The US permit imprint: a centred block of capital-letter lines drawn in the permit's font. The canvas
// and the print run draw it with the same function, so screen and paper show one layout.
#include "document/DesignModel.h"

#include <QStringList>

class IDrawingTarget;

namespace render {

// The imprint's lines in print order. The top and bottom texts are split at every line break (CR LF, LF
// or CR), so each of their lines is centred like the others; an empty line keeps its place.
QStringList PermitLines(const ::PermitRecord& permit);

// The printer whose metrics the permit's line step is measured with: the program's current printer,
// its target kept while that printer stays current (its metrics are cached per font, and the canvas
// redraws often). Null when the catalog lists no printer.
IDrawingTarget* CurrentPrinterMeasure();

// The line step in whole twips (rounded half to even): the printer's height of "X" in the permit's
// font, or the permit box's own when there is no printer. The printer takes the permit's font.
int PermitLineHeightTwips(const IDrawingTarget& permitBox, IDrawingTarget* printer);

// Prints the lines downwards from the target's CurrentY, each centred on the permit box's width and
// moved right by left. Widths are measured on the permit box, in its scale, whatever the target.
void RenderPermit(IDrawingTarget& target, float left, const ::PermitRecord& permit, const IDrawingTarget& permitBox,
                  IDrawingTarget* printer);

// The imprint on the permit box itself: cleared, the first line 90 twips below its top.
void DrawPermit(IDrawingTarget& permitBox, const ::PermitRecord& permit, IDrawingTarget* printer);

} // namespace render
