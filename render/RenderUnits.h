#pragma once
// The drawing units of the program: every target, the design window and the printer alike, takes its
// coordinates in one of these scale modes.

namespace render {

// Scale modes: 1 twips, 5 inches, 6 millimetres, 7 centimetres.
enum ScaleModes : int { Twips = 1, Inches = 5, Millimeters = 6, Centimeters = 7 };

// Twips in one unit (1, 1440, 56.7, 567); 0 for a mode the program does not handle.
double twipsPerUnit(int scaleMode);

// The largest envelope side, in twips: sizes and positions on the page are 32-bit twips wherever they
// end up (job files, printer rectangles), so nothing laid out on an envelope may reach past this.
inline constexpr double MaxEnvelopeTwips = 2147483647.0;

} // namespace render
