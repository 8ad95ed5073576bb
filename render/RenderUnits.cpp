/*
 * Looks up conversion factors; the metric ones are rounded, 1440 / 2.54 being about 566.93.
 */
#include "render/RenderUnits.h"

namespace render {

double twipsPerUnit(int scaleMode)
{
    switch (scaleMode) {
    case Twips: return 1.0;
    case Inches: return 1440.0;
    case Millimeters: return 56.7;
    case Centimeters: return 567.0;
    default: return 0.0;
    }
}

} // namespace render
