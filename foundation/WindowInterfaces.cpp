/*
 * Gives the number of slots each control kind has, so valid indexes run from 0 to one less than
 * the result; a value outside the enumeration gives 0.
 */
#include "foundation/WindowInterfaces.h"

int controlSlots(ControlKind kind)
{
    switch (kind) {
    case ControlKind::rtBox: return 12;
    case ControlKind::rtGraphic:
    case ControlKind::pbGraphic:
    case ControlKind::pbRotateText: return 5;
    case ControlKind::pBarcode: return 3;
    case ControlKind::pbPermit:
    case ControlKind::pbIndicia: return 1;
    case ControlKind::picCluster: return 4;
    }
    return 0;
}
