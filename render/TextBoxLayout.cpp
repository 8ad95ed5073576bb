#include "render/TextBoxLayout.h"

#include "document/FieldText.h"
#include "document/TextUnits.h"
#include "foundation/Errors.h"
#include "foundation/modUtils.h"
#include "render/DrawingTarget.h"

#include <algorithm>
#include <optional>

namespace render {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The lines of a value: a CR LF pair breaks it, and so does a line feed or a carriage return alone, as
// a spreadsheet's cell of several lines comes out of a quoted field.
QStringList valueLines(const QString& text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) return {text};
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

// The target's font, to be put back after a measuring pass.
struct SavedFont {
    explicit SavedFont(const IDrawingTarget& p)
        : name(p.FontName()), size(p.FontSize()), bold(p.FontBold()), italic(p.FontItalic()),
          strikethru(p.FontStrikethru()), underline(p.FontUnderline())
    {
    }
    void restore(IDrawingTarget& p) const
    {
        p.setFontName(name);
        p.setFontSize(size);
        p.setFontBold(bold);
        p.setFontItalic(italic);
        p.setFontStrikethru(strikethru);
        p.setFontUnderline(underline);
    }
    QString name;
    double size;
    bool bold, italic, strikethru, underline;
};

// Only blanks count as nothing here, as the original's Trim saw it.
bool blankText(const QString& text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

} // namespace

const std::vector<TextUnit>& TextBoxLayout::unitsOf(qint16 n) const
{
    if (m_units && n == m_box) return *m_units;
    if (n < 0 || n >= design::TextBoxCount || !m_state.TextBoxes[n].Units || m_state.TextBoxes[n].Units->empty())
        throw VbError(VbErr::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return *m_state.TextBoxes[n].Units;
}

void TextBoxLayout::CopyFontToPrinter(IDrawingTarget& target, qint16 n, int unit)
{
    const TextUnit& u = unitsOf(n).at(unit);
    if (u.FONTSIZE < 1) return;
    target.setFontName(u.FONTNAME);
    target.setFontBold(u.FONTBOLD);
    target.setFontItalic(u.FONTITALIC);
    target.setFontSize(u.FONTSIZE);
    target.setFontStrikethru(u.FONTSTRIKETHRU);
    target.setFontUnderline(u.FONTUNDERLINE);
}

void TextBoxLayout::SubstituteFields(const TextUnit& unit, bool templateMode, bool& lineBlank, bool upper,
                                     QString& text)
{
    text.clear();
    if (unit.TYPE == design::UnitField && !templateMode) {
        QString column = unit.TEXT.mid(2);
        if (column.size() < 3) return;
        column.chop(2);
        const engine::Recordset* rs = m_state.MergeRecordset.get();
        if (!rs) throw VbError(VbErr::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        if (rs->EOF()) return;
        text = design::MergeFieldText(*rs, column);
        if (upper) text = text.toUpper();
        if (!blankText(text)) lineBlank = false;
        return;
    }
    text = unit.TEXT;
    if (text != QLatin1String(" ")) lineBlank = false;
}

TextBoxLayout::Printed TextBoxLayout::measure(const QString& text) const
{
    const IDrawingTarget& p = m_target;
    Printed r;
    const QStringList parts = valueLines(text);
    for (int k = 0; k < parts.size(); ++k) {
        const double w = p.TextWidth(parts[k]);
        r.widest = std::max(r.widest, w);
        r.height += p.TextHeight(parts[k]);
        if (k == parts.size() - 1) r.lastWidth = w;
    }
    return r;
}

TextBoxLayout::Printed TextBoxLayout::printAt(const QString& text, double x, double y, double ascent)
{
    // A value holding line breaks prints each later line from where the value began, whatever its
    // justification; the printer's own line break would go back to the page's left edge. Its first line
    // stands on the line's baseline, however large the other units of the line are.
    IDrawingTarget& p = m_target;
    Printed r;
    const QStringList parts = valueLines(text);
    const double drop = std::max(0.0, m_lineAscent - ascent);
    double lineY = y + drop;
    r.height = drop;
    for (int k = 0; k < parts.size(); ++k) {
        const QString& part = parts[k];
        const double w = p.TextWidth(part);
        const double h = p.TextHeight(part);
        p.setCurrentX(x);
        p.setCurrentY(lineY);
        if (!part.isEmpty()) p.Print(part, false);
        r.widest = std::max(r.widest, w);
        r.height += h;
        if (k == parts.size() - 1)
            r.lastWidth = w;
        else
            lineY += h;
    }
    return r;
}

void TextBoxLayout::printLeft(qint16 n, int unit, float& x, double& y, float& lineHeight, bool templateMode,
                              bool& lineBlank, bool upper)
{
    IDrawingTarget& p = m_target;
    p.setCurrentX(x);
    p.setCurrentY(y);
    CopyFontToPrinter(p, n, unit);
    QString text;
    SubstituteFields(unitsOf(n).at(unit), templateMode, lineBlank, upper, text);
    const Printed r = printAt(text, x, y, unitAscent(n, unit));
    x += float(r.lastWidth);
    if (r.height > lineHeight) lineHeight = float(r.height);
}

void TextBoxLayout::printRight(qint16 n, int lineEnd, float& rightEdge, double& y, float& lineHeight, int firstUnit,
                               bool templateMode, bool& lineBlank, bool upper)
{
    IDrawingTarget& p = m_target;
    const std::vector<TextUnit>& units = unitsOf(n);
    const int to = lineEnd == 0 ? 0 : lineEnd - 1;
    const std::vector<merge::Align> parts = lineParts(n, firstUnit, to);
    // The right part is measured first and then drawn from its left end in unit order, so that it reads
    // as one run ending at the edge. Blank units after its last printed one take no room there.
    struct Piece {
        int unit;
        QString text;
        double width;
    };
    std::vector<Piece> pieces;
    size_t printed = 0;
    for (int i = firstUnit; i <= to; ++i) {
        if (parts[size_t(i - firstUnit)] != merge::Align::Right) continue;
        CopyFontToPrinter(p, n, i);
        QString text;
        SubstituteFields(units[i], templateMode, lineBlank, upper, text);
        pieces.push_back({i, text, measure(text).widest});
        if (!blankText(text)) printed = pieces.size();
    }
    pieces.resize(printed);
    for (const Piece& piece : pieces) rightEdge -= float(piece.width);
    double x = rightEdge;
    for (const Piece& piece : pieces) {
        CopyFontToPrinter(p, n, piece.unit);
        const Printed r = printAt(piece.text, x, y, unitAscent(n, piece.unit));
        x += piece.width;
        if (r.height > lineHeight) lineHeight = float(r.height);
    }
}

void TextBoxLayout::printCenter(qint16 n, int lineEnd, float& x, double& y, float& lineHeight, int firstUnit,
                                float boxLeft, float boxWidth, bool templateMode, bool& lineBlank, bool upper)
{
    IDrawingTarget& p = m_target;
    const std::vector<TextUnit>& units = unitsOf(n);
    const int to = lineEnd == 0 ? 0 : lineEnd - 1;
    const std::vector<merge::Align> parts = lineParts(n, firstUnit, to);
    double total = 0;
    for (int i = firstUnit; i <= to; ++i) {
        if (parts[size_t(i - firstUnit)] != merge::Align::Center) continue;
        CopyFontToPrinter(p, n, i);
        QString text;
        SubstituteFields(units[i], templateMode, lineBlank, upper, text);
        total += measure(text).widest;
    }
    if (total <= 0) return;
    x = boxLeft + float((boxWidth - total) / 2);
    for (int i = firstUnit; i <= to; ++i) {
        if (parts[size_t(i - firstUnit)] != merge::Align::Center) continue;
        CopyFontToPrinter(p, n, i);
        QString text;
        SubstituteFields(units[i], templateMode, lineBlank, upper, text);
        const Printed r = printAt(text, x, y, unitAscent(n, i));
        x += float(r.widest);
        if (r.height > lineHeight) lineHeight = float(r.height);
    }
}

// The ascent of the font the target prints unit i in, the unit's font set.
double TextBoxLayout::unitAscent(qint16 n, int i)
{
    const TextUnit& u = unitsOf(n).at(i);
    if (u.FONTSIZE < 1) return m_target.TextAscent();
    if (!sameAscentFont(u)) {
        m_ascentFont = AscentFont{u.FONTNAME, u.FONTSIZE, u.FONTBOLD, u.FONTITALIC};
        m_ascent = m_target.TextAscent();
    }
    return m_ascent;
}

bool TextBoxLayout::sameAscentFont(const TextUnit& u) const
{
    return m_ascentFont && m_ascentFont->size == u.FONTSIZE && m_ascentFont->bold == u.FONTBOLD &&
           m_ascentFont->italic == u.FONTITALIC && m_ascentFont->name == u.FONTNAME;
}

// The ascent of the tallest unit the line prints: left units all, centred units when their group
// takes room, right units up to the last that is not blank.
double TextBoxLayout::lineAscent(qint16 n, int firstUnit, int lineEnd, bool templateMode, bool upper)
{
    IDrawingTarget& p = m_target;
    const std::vector<TextUnit>& units = unitsOf(n);
    const int to = lineEnd == 0 ? 0 : lineEnd - 1;
    const std::vector<merge::Align> parts = lineParts(n, firstUnit, to);
    // A unit without a size prints in the font before it, so the printing pass must start from the
    // font the target has now; it is put back when measuring changed it.
    std::optional<SavedFont> saved;
    double current = -1; // the ascent of the font the next unit without a size takes
    auto ascentOf = [&](int i) {
        const TextUnit& u = units[size_t(i)];
        if (u.FONTSIZE < 1) {
            if (current < 0) current = p.TextAscent();
            return current;
        }
        // Most boxes keep one font: it is set and measured once.
        if (!sameAscentFont(u)) {
            if (!saved) saved.emplace(p);
            CopyFontToPrinter(p, n, i);
        }
        return current = unitAscent(n, i);
    };
    bool blank = true; // the line's blank mark is the printing pass's to set
    double ascent = 0, centreAscent = 0;
    bool centreTakesRoom = false;
    std::vector<double> rightAscents;
    size_t rightPrinted = 0;
    for (int i = firstUnit; i <= to; ++i) {
        if (units[i].TYPE == design::UnitNewLine) continue;
        const merge::Align part = parts[size_t(i - firstUnit)];
        const double a = ascentOf(i);
        if (part == merge::Align::Left) {
            ascent = std::max(ascent, a);
            continue;
        }
        QString text;
        SubstituteFields(units[i], templateMode, blank, upper, text);
        if (part == merge::Align::Center) {
            centreAscent = std::max(centreAscent, a);
            for (QChar c : std::as_const(text))
                centreTakesRoom = centreTakesRoom || (c != QLatin1Char('\r') && c != QLatin1Char('\n'));
        } else {
            rightAscents.push_back(a);
            if (!blankText(text)) rightPrinted = rightAscents.size();
        }
    }
    if (centreTakesRoom) ascent = std::max(ascent, centreAscent);
    for (size_t k = 0; k < rightPrinted; ++k) ascent = std::max(ascent, rightAscents[k]);
    if (saved) saved->restore(p);
    return ascent;
}

std::vector<merge::Align> TextBoxLayout::lineParts(qint16 n, int firstUnit, int last) const
{
    const std::vector<TextUnit>& units = unitsOf(n);
    std::vector<merge::Align> parts;
    merge::Align reached = merge::Align::Left;
    for (int i = firstUnit; i <= last; ++i) {
        if (units.at(i).TYPE != design::UnitNewLine) reached = merge::JoinPart(reached, units[i].JUSTIFICATION);
        parts.push_back(reached);
    }
    return parts;
}

// Whether the line prints nothing, by the rule the printing pass itself applies: the units it prints
// are all blank.
bool TextBoxLayout::lineIsBlank(qint16 n, int firstUnit, int lineEnd, bool templateMode)
{
    const std::vector<TextUnit>& units = unitsOf(n);
    const bool upper = m_state.TextBoxes[n].UPPERCASE != 0;
    bool blank = true;
    QString text;
    for (int i = firstUnit; i < lineEnd; ++i) SubstituteFields(units[i], templateMode, blank, upper, text);
    return blank;
}

void TextBoxLayout::newPrintRTBox(float& left, double& top, float& width, qint16& n, bool& templateMode,
                                  bool& success)
{
    success = true;
    if (n < 0 || n >= design::TextBoxCount || !m_state.TextBoxes[n].Units || m_state.TextBoxes[n].Units->empty())
        return; // a box without units prints nothing
    std::vector<TextUnit> completed;
    struct Forget {
        TextBoxLayout& layout;
        ~Forget()
        {
            layout.m_units = nullptr;
            layout.m_box = -1;
            layout.m_lineAscent = 0;
            layout.m_ascentFont.reset();
        }
    } forget{*this};
    try {
        IDrawingTarget& p = m_target;
        {
            const auto& model = *m_state.TextBoxes[n].Units;
            // Every line ends in a line break; on paper the one added stays in the design.
            if (model.back().TYPE != design::UnitNewLine) {
                if (completeUnits) {
                    InsertTextUnit(m_state, kCrLf, int(model.size()), n, design::UnitNewLine);
                } else {
                    completed = model;
                    TextUnit end;
                    end.TEXT = kCrLf;
                    end.TYPE = design::UnitNewLine;
                    completed.push_back(end);
                    m_units = &completed;
                    m_box = n;
                }
            }
        }
        const std::vector<TextUnit>& units = unitsOf(n);
        const TextBoxRecord& box = m_state.TextBoxes[n];
        const bool upper = box.UPPERCASE != 0;
        const int last = int(units.size()) - 1;

        float x = left;
        float rightEdge = left + width;
        double y = top;
        float lineHeight = -1.0f;
        bool hasRight = false, hasCenter = false;
        int firstUnit = 0;

        if (box.BLANKLINE == design::BlankMoveDown) {
            // The box starts one line lower for each blank line above its last, so the lines below a
            // closed gap keep their places.
            int lineStart = 0;
            for (int i = 0; i < last; ++i) {
                if (units[i].TYPE != design::UnitNewLine) continue;
                if (lineIsBlank(n, lineStart, i, templateMode)) {
                    CopyFontToPrinter(p, n, i);
                    y += p.TextHeight(QStringLiteral("I"));
                }
                lineStart = i + 1;
            }
        }

        bool lineBlank = true;
        merge::Align reached = merge::Align::Left;
        for (int i = 0; i <= last; ++i) {
            if (i == firstUnit) {
                int lineEnd = i;
                while (lineEnd < last && units[lineEnd].TYPE != design::UnitNewLine) ++lineEnd;
                m_lineAscent = lineAscent(n, firstUnit, lineEnd, templateMode, upper);
            }
            const bool endsLine = units[i].TYPE == design::UnitNewLine || i == last;
            if (!endsLine) {
                reached = merge::JoinPart(reached, units[i].JUSTIFICATION);
                switch (reached) {
                case merge::Align::Left:
                    printLeft(n, i, x, y, lineHeight, templateMode, lineBlank, upper);
                    break;
                case merge::Align::Right:
                    hasRight = true;
                    break;
                case merge::Align::Center:
                    hasCenter = true;
                    break;
                }
                continue;
            }
            if (hasCenter) printCenter(n, i, x, y, lineHeight, firstUnit, left, width, templateMode, lineBlank, upper);
            if (hasRight) printRight(n, i, rightEdge, y, lineHeight, firstUnit, templateMode, lineBlank, upper);
            if (box.BLANKLINE == design::BlankLeave || !lineBlank)
                y += lineHeight == -1.0f ? p.TextHeight(QStringLiteral("I")) : lineHeight;
            x = left;
            rightEdge = left + width;
            lineHeight = -1.0f;
            hasRight = false; // the centred mark stays for the lines after
            firstUnit = i + 1;
            lineBlank = true;
            reached = merge::Align::Left;
        }
    } catch (const std::exception& e) {
        const auto* vb = dynamic_cast<const VbError*>(&e);
        // A printer that cannot take the page is the run's failure, not this box's: reported here it
        // would come once per envelope while nothing prints.
        if (vb && vb->Number == VbErr::PrinterError) throw;
        if (reportFailures && m_state.dialogs)
            StandardError(vb ? *vb : VbError(VbErr::InvalidProcedureCall, QString::fromLocal8Bit(e.what())),
                          QStringLiteral("XMRV:3001"), *m_state.dialogs);
    }
    success = true;
}

} // namespace render
