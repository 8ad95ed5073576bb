#include "platform/FontDialogFonts.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <cstdlib>

namespace platform {

namespace {

const QString DefaultFontName = QStringLiteral("Arial");

// Bold as QFont counts it (heavier than medium), so a style and the font made from it agree.
bool isBoldWeight(int weight) { return weight > QFont::Medium; }

} // namespace

QString fontDialogStyle(const QString& family, bool bold, bool italic)
{
    const QStringList styles = QFontDatabase::styles(family);
    QFont probe(family);
    probe.setBold(bold);
    probe.setItalic(italic);
    const QString drawn = QFontInfo(probe).styleName();
    if (styles.contains(drawn) && QFontDatabase::italic(family, drawn) == italic
        && isBoldWeight(QFontDatabase::weight(family, drawn)) == bold)
        return drawn;
    const int wanted = bold ? QFont::Bold : QFont::Normal;
    QString best;
    int bestDistance = 0;
    for (const QString& style : styles) {
        if (QFontDatabase::italic(family, style) != italic) continue;
        const int distance = std::abs(QFontDatabase::weight(family, style) - wanted);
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
    // The style is one choice in the dialog; a family without the stored slant or weight opens on its
    // nearest style, and leaving that style as it was keeps the stored bold and italic.
    const bool styleKept = chosen.bold() == opened.bold() && chosen.italic() == opened.italic();
    result.bold = styleKept ? stored.bold : chosen.bold();
    result.italic = styleKept ? stored.italic : chosen.italic();
    result.strikethru = chosen.strikeOut();
    result.underline = chosen.underline();
    return result;
}

std::optional<QFont> fontDialogKeepStyle(const QFont& before, const QFont& after)
{
    if (after.family() == before.family()) return std::nullopt;
    if (after.bold() == before.bold() && after.italic() == before.italic()) return std::nullopt;
    const QString style = fontDialogStyle(after.family(), before.bold(), before.italic());
    if (style.isEmpty()) return std::nullopt;
    QFont kept(after);
    kept.setStyleName(style);
    kept.setBold(before.bold());
    kept.setItalic(before.italic());
    return kept;
}

} // namespace platform
