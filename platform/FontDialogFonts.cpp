#include "platform/FontDialogFonts.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <cstdlib>
#include <tuple>

namespace platform {

namespace {

const QString DefaultFontName = QStringLiteral("Arial");

// Bold as QFont counts it (heavier than medium), so a style and the font made from it agree.
bool isBoldWeight(int weight) { return weight > QFont::Medium; }

// Italic or oblique: QFontDatabase::italic() answers false for an oblique face (DejaVu Sans Oblique),
// which QFont::italic() counts as slanted.
bool isSlanted(const QString& family, const QString& style)
{
    return QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal;
}

} // namespace

QString fontDialogStyle(const QString& family, bool bold, bool italic)
{
    const QStringList styles = QFontDatabase::styles(family);
    QFont probe(family);
    probe.setBold(bold);
    probe.setItalic(italic);
    const QString drawn = QFontInfo(probe).styleName();
    if (styles.contains(drawn) && isSlanted(family, drawn) == italic
        && isBoldWeight(QFontDatabase::weight(family, drawn)) == bold)
        return drawn;
    // A family may lack the asked slant (DejaVu Sans without its oblique faces) or weight. Then a regular
    // italic text is shown upright rather than bold: the weight counts before the slant.
    const int wanted = bold ? QFont::Bold : QFont::Normal;
    QString best;
    std::tuple<bool, bool, int> bestDistance;
    for (const QString& style : styles) {
        const int weight = QFontDatabase::weight(family, style);
        const std::tuple<bool, bool, int> distance{isBoldWeight(weight) != bold,
                                                   isSlanted(family, style) != italic,
                                                   std::abs(weight - wanted)};
        if (best.isEmpty() || distance < bestDistance) {
            best = style;
            bestDistance = distance;
        }
    }
    return best;
}

QFont fontDialogStart(const FontChoice& stored)
{
    QFont font(stored.name.isEmpty() ? DefaultFontName : stored.name);
    if (stored.size > 0) font.setPointSizeF(stored.size);
    font.setBold(stored.bold);
    font.setItalic(stored.italic);
    font.setStrikeOut(stored.strikethru);
    font.setUnderline(stored.underline);
    const QString drawnBy = QFontInfo(font).family();
    if (drawnBy.isEmpty()) return font;
    font.setFamilies({drawnBy});
    const QString style = fontDialogStyle(drawnBy, stored.bold, stored.italic);
    if (!style.isEmpty()) font.setStyleName(style);
    return font;
}

FontChoice fontDialogResult(const FontChoice& stored, const QFont& opened, const QFont& chosen)
{
    FontChoice result;
    const QString storedName = stored.name.isEmpty() ? DefaultFontName : stored.name;
    result.name = chosen.family() == opened.family() ? storedName : chosen.family();
    // The dialog shows whole points only: a stored 10.5 comes back as whatever whole size it showed.
    result.size = stored.size > 0 && chosen.pointSize() == opened.pointSize() ? stored.size : chosen.pointSizeF();
    // The style is one choice in the dialog; a family without the stored slant or weight shows its nearest
    // face instead, and leaving the dialog on that face keeps the stored bold and italic.
    const QString nearest = fontDialogStyle(chosen.family(), stored.bold, stored.italic);
    const bool styleKept =
        nearest.isEmpty() ? chosen.bold() == stored.bold && chosen.italic() == stored.italic
                          : chosen.bold() == isBoldWeight(QFontDatabase::weight(chosen.family(), nearest))
                                && chosen.italic() == isSlanted(chosen.family(), nearest);
    result.bold = styleKept ? stored.bold : chosen.bold();
    result.italic = styleKept ? stored.italic : chosen.italic();
    result.strikethru = chosen.strikeOut();
    result.underline = chosen.underline();
    return result;
}

std::optional<QFont> fontDialogKeepStyle(const QFont& before, const QFont& after, bool bold, bool italic)
{
    if (after.family() == before.family()) return std::nullopt;
    const QString family = after.family();
    const QString style = fontDialogStyle(family, bold, italic);
    if (style.isEmpty()) return std::nullopt;
    const int weight = QFontDatabase::weight(family, style);
    const bool slanted = isSlanted(family, style);
    if (after.weight() == weight && after.italic() == slanted) return std::nullopt;
    QFont kept(after);
    kept.setStyleName(style);
    kept.setWeight(QFont::Weight(weight));
    kept.setItalic(slanted);
    return kept;
}

} // namespace platform
