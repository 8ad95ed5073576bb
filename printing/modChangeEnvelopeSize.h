#pragma once
// Keeps the design window in step with the envelope's size and the printer definition: the size in
// twips (DocumentState) becomes the size in the design unit, the canvas takes it, and the address
// blocks of a fixed-head printer are laid out with their marker lines and non-printable bands. The
// design window is reached only through IDesignWindow.
#include <QString>

struct AppState;

namespace modChangeEnvelopeSize {

// The twips of the 8 x 11 in page shown when the printer cannot say what its paper is.
inline constexpr double FallbackWidthTwips = 11520;
inline constexpr double FallbackHeightTwips = 15840;

// Sizes the envelope from DocumentState.PaperWidth/PaperHeight and lays the blocks out again. Restack
// stacks the blocks from the top edge, each as high as its strips; otherwise blocks keep their top and
// height (a dragged block stays where the user put it). Failures are reported as "MRV:2050" unless the
// "DEBUG" switch is set; printer errors 482/484 and a page without a size give the 8 x 11 in page.
void ApplyEnvelopeSize(AppState& state, bool Restack);

// Lays out blocks 0-3, their bands and the marker lines from the current printer definition. start is
// where stacking begins on the canvas, factor turns the definition's inches into the design unit.
void RelayoutAddressLines(AppState& state, double start, double factor, bool Restack);

// Asks for the envelope's width and height in the design unit and applies them. A blank, cancelled or
// non-numeric answer changes nothing; a value not above 0 is asked again; one whose twips do not fit
// 32 bits is refused with the "too large" message.
void SetCustomSize(AppState& state);

} // namespace modChangeEnvelopeSize
