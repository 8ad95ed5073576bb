/*
 * Turns a permit record into text lines and prints them centred, one below the other. RenderPermit
 * measures widths on the permit box but takes the line step from the printer when one is passed,
 * so the canvas spaces lines as paper does. It sets no font on the target, which must already
 * carry the permit's font. CurrentPrinterMeasure supplies a cached printer target for that
 * measuring.
 */
#include "render/PermitRenderer.h"

#include "platform/PrinterCatalog.h"
#include "render/DrawingTarget.h"
#include "render/FontCopy.h"
#include "render/PrinterTarget.h"
#include "render/RenderUnits.h"

#include <QRegularExpression>
#include <cmath>
#include <memory>

namespace render {

namespace {
void appendSplit(QStringList& lines, const QString& text)
{
    // CR LF comes first in the pattern so that it counts as one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    lines += text.split(breaks);
}
} // namespace

QStringList PermitLines(const ::PermitRecord& p)
{
    QStringList lines;
    if (!p.PERMITTOP.isEmpty()) appendSplit(lines, p.PERMITTOP);
    if (!p.MAILTYPE.isEmpty()) lines << p.MAILTYPE;
    if (!p.PAID.isEmpty()) lines << QStringLiteral("U.S. POSTAGE") << QStringLiteral("PAID ") + p.PAID;
    else lines << QStringLiteral("U.S. POSTAGE PAID");
    // The ZIP code wins over the city and state; with neither, the line is left out.
    if (!p.MAILFROMZIP.isEmpty()) lines << QStringLiteral("MAILED FROM ZIP CODE ") + p.MAILFROMZIP;
    else if (!p.CITYSTATE.isEmpty()) lines << p.CITYSTATE;
    if (!p.PERMITNUMBER.isEmpty()) lines << QStringLiteral("PERMIT NO. ") + p.PERMITNUMBER;
    if (!p.PERMITBOTTOM.isEmpty()) appendSplit(lines, p.PERMITBOTTOM);
    return lines;
}

IDrawingTarget* CurrentPrinterMeasure()
{
    static const platform::PrinterCatalog* owner = nullptr;
    static quint64 generation = 0;
    static std::unique_ptr<PrinterTarget> target;
    platform::PrinterCatalog& catalog = platform::PrinterCatalog::program();
    if (catalog.isEmpty()) return nullptr;
    // Rebuilt when the catalog object or its generation number differs from what the target was
    // built for. The static pointer owns the target, so a caller must not delete it or hold it
    // past such a change.
    if (!target || owner != &catalog || generation != catalog.generation()) {
        // Dropped first, so a target for an earlier device does not survive when there is no
        // current one.
        target.reset();
        platform::PrinterDevice* device = catalog.current();
        if (!device) return nullptr;
        target = std::make_unique<PrinterTarget>(*device);
        owner = &catalog;
        generation = catalog.generation();
    }
    return target.get();
}

int PermitLineHeightTwips(const IDrawingTarget& permitBox, IDrawingTarget* printer)
{
    double twips;
    if (printer) {
        CopyFontAttributes(*printer, permitBox);
        twips = printer->TextHeight(QStringLiteral("X")) * twipsPerUnit(printer->ScaleMode());
    } else {
        twips = permitBox.TextHeight(QStringLiteral("X")) * twipsPerUnit(permitBox.ScaleMode());
    }
    return static_cast<int>(std::nearbyint(twips));
}

void RenderPermit(IDrawingTarget& target, float left, const ::PermitRecord& permit, const IDrawingTarget& permitBox,
                  IDrawingTarget* printer)
{
    const int lineHeight = PermitLineHeightTwips(permitBox, printer);
    const double perUnit = twipsPerUnit(target.ScaleMode());
    // Twips to the target's unit: 240 twips at 1440 per unit make a step of 0.1667. The check
    // avoids dividing by zero.
    const double step = perUnit > 0 ? lineHeight / perUnit : lineHeight;
    const double width = permitBox.ScaleWidth();
    for (const QString& line : PermitLines(permit)) {
        target.setCurrentX((width - permitBox.TextWidth(line)) / 2 + left);
        // The next line starts from this saved position, so the step does not depend on where
        // Print leaves CurrentY.
        const double y = target.CurrentY();
        target.Print(line);
        target.setCurrentY(y + step);
    }
}

void DrawPermit(IDrawingTarget& permitBox, const ::PermitRecord& permit, IDrawingTarget* printer)
{
    permitBox.Cls();
    const double perUnit = twipsPerUnit(permitBox.ScaleMode());
    permitBox.setCurrentY(perUnit > 0 ? 90 / perUnit : 90);
    RenderPermit(permitBox, 0, permit, permitBox, printer);
}

} // namespace render
