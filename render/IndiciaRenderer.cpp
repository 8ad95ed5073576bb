/*
 * Paints a mailing type's picture at the size of the indicia box and prints the customer number
 * over it. RenderIndicia does the work for any target, and DrawIndicia calls it with the box as
 * its own target. When the database row or the picture cannot be had, paper gets an exception and
 * the canvas gets placeholder, whose messages pass through one set of keys held for the whole
 * program.
 */
#include "render/IndiciaRenderer.h"

#include "datasources/engine/Engine.h"
#include "foundation/Errors.h"
#include "render/DrawingTarget.h"
#include "render/RenderUnits.h"

#include <QSet>
#include <cmath>

namespace render {

namespace {
QSet<QString>& reported()
{
    static QSet<QString> files;
    return files;
}

// A failure on the canvas: the message once per file, and a thin frame with the mailing type's name in
// place of the picture, so the user sees where the indicia sits and that something is missing.
void placeholder(IDrawingTarget& target, double left, double top, double w, double h, const IndiciaDrawing& d,
                 const QString& file, const QString& message)
{
    if (FirstIndiciaReport(file) && d.report) d.report(message);
    // The caller's line width is put back after the thin frame, so later drawing is not affected.
    const int width = target.DrawWidth();
    target.setDrawWidth(1);
    target.Line(left, top, left + w, top + h, Qt::black, true);
    target.setDrawWidth(width);
    target.setCurrentX(left + w * 0.05);
    target.setCurrentY(top + h * 0.05);
    target.Print(d.record.MAILTYPE.trimmed());
}
} // namespace

int IndiciaFontSize(double heightTwips)
{
    // 1700 twips give 12.003 and so 12 points; 500 twips give 3.53, which rounds to 4 and is
    // raised to 8.
    const int size = static_cast<int>(std::nearbyint(heightTwips * 8 / 1133));
    return size < 8 ? 8 : size;
}

bool FirstIndiciaReport(const QString& key)
{
    if (reported().contains(key)) return false;
    reported().insert(key);
    return true;
}

void ForgetIndiciaReports() { reported().clear(); }

QString MissingPictureKey(const indicia::IndiciaForms& forms, const indicia::FormPicture& picture, const QString& mailType)
{
    return picture.file.isEmpty() ? forms.databasePath() + QLatin1Char('|') + mailType.trimmed() : picture.file;
}

void RenderIndicia(IDrawingTarget& target, float left, const IndiciaDrawing& d)
{
    if (!d.forms || !d.indiciaBox) return;
    IDrawingTarget& box = *d.indiciaBox;
    const double w = box.ScaleWidth();
    const double h = box.ScaleHeight();
    // Read before any drawing, so that the picture, the frame and the number all count from the
    // same top.
    const double y0 = target.CurrentY();

    std::optional<indicia::FormRow> row;
    try {
        row = d.forms->row(d.record.MAILTYPE);
    } catch (const VbError& e) {
        if (d.onPaper) throw;
        placeholder(target, left, y0, w, h, d, d.forms->databasePath(), e.Description);
        return;
    }
    if (!row) return;

    const int size = IndiciaFontSize(h * twipsPerUnit(box.ScaleMode()));
    // The number is printed on the target but measured on the box, so both need the same font.
    for (IDrawingTarget* t : {&target, &box}) {
        t->setFontName(QStringLiteral("Arial"));
        t->setFontBold(true);
        t->setFontSize(size);
    }

    const indicia::FormPicture picture = d.forms->picture(d.record.MAILTYPE, d.language, d.fallbackName);
    if (picture.image.isNull()) {
        if (d.onPaper) throw VbError(engine::ErrCannotOpen, picture.error);
        placeholder(target, left, y0, w, h, d, MissingPictureKey(*d.forms, picture, d.record.MAILTYPE), picture.error);
        return;
    }
    // The cached picture itself, not a scaled copy: a PDF then holds it once for a whole run.
    target.PaintPicture(picture.image, left, y0, w, h);

    const QString number = d.record.CPCNUMBER;
    // CPCpositionY is a fraction of the height counted up from the bottom: with h 2 and 0.25, the
    // number goes to y0 + 1.47.
    target.setCurrentY(y0 - 0.03 + h - h * row->CPCpositionY);
    // The number is centred on w * (1 + CPCpositionX) / 2, each character counted as wide as an X.
    // With w 4, CPCpositionX 0.5, seven characters and an X of 0.1, it starts at left + 3 - 0.35.
    target.setCurrentX(left + w * (1 - row->CPCpositionX) / 2 + w * row->CPCpositionX -
                       number.size() * box.TextWidth(QStringLiteral("X")) / 2);
    target.Print(number);
}

void DrawIndicia(const IndiciaDrawing& d)
{
    if (!d.indiciaBox) return;
    d.indiciaBox->Cls();
    d.indiciaBox->setCurrentY(0);
    RenderIndicia(*d.indiciaBox, 0, d);
}

} // namespace render
