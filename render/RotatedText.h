#pragma once
// Rotated text: one line of a record's text drawn at an angle, counter-clockwise from the horizontal,
// in the record's own font at the target's resolution. On the design window the picture box takes the
// bounding box of the rotated line; on paper the line is drawn into the box the design gave it.
//
// The layout (box and start point) is pure arithmetic on the measured line; the drawing puts the top-left
// of the first character cell at the start point and turns the line about it.
#include "document/DesignModel.h"
#include "foundation/WindowInterfaces.h"

#include <QFont>
#include <QSizeF>
#include <functional>

class IDrawingTarget;

namespace render {

// The tag failures are reported with (the blank after the colon is the program's own).
inline const QString RotatedTextErrorTag = QStringLiteral("MRV: 2430");

// Angles only job files can hold (below 0 or above 360) brought into 0..360; 360 stays 360.
double normalizedAngle(double degrees);

struct RotatedLayout {
    int theta = 0;      // whole degrees (halves to even) the box and start point use
    int escapement = 0; // tenths of a degree the line is turned by
    double W = 0, H = 0; // the box
    double x = 0, y = 0; // start point from the box's top-left corner
};
// w x h is the unrotated line; the result is in the same unit.
RotatedLayout rotatedLayout(double angleDegrees, double w, double h);

// The record's font for a device of pixelsPerTwip pixels per twip. Raises VbError 6 (Overflow) when the
// size in twips does not fit 16 bits (1639 points and more).
QFont rotatedTextFont(const RotateTextRecord& record, double pixelsPerTwip);

// On the design window: measures the line on the picture box, has the box resized to the rotated
// line's bounding box (resize gets width and height in the box's unit), then draws into it.
void DrawRotatedText(const RotateTextRecord& record, IDrawingTarget& pictureBox,
                     const std::function<void(double width, double height)>& resize);

// On paper: measures the line with the page's own font, and draws it into the design's box (in the unit
// of unitScaleMode, from the page's origin). Device positions are rounded half to even.
void PrintRotatedText(const RotateTextRecord& record, IDrawingTarget& page, const ObjectRect& box, int unitScaleMode);

// Either of the above; box is the design object's box (in unitScaleMode), updated when drawing on the
// design window. Raises VbError on failure; nothing is drawn then.
void DoRotatedText(const RotateTextRecord& record, IDrawingTarget& target, ObjectRect& box, int unitScaleMode,
                   bool ToPrinter);

} // namespace render
