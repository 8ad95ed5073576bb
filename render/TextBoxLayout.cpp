#include "render/TextBoxLayout.h"

#include "document/FieldText.h"
#include "document/TextUnits.h"
#include "foundation/Errors.h"
#include "foundation/modUtils.h"
#include "render/DrawingTarget.h"

namespace render {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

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
    const QStringList parts = text.split(kCrLf);
    for (int k = 0; k < parts.size(); ++k) {
        const double w = p.TextWidth(parts[k]);
        r.widest = std::max(r.widest, w);
        r.height += p.TextHeight(parts[k]);
        if (k == parts.size() - 1) r.lastWidth = w;
    }
    return r;
}

TextBoxLayout::Printed TextBoxLayout::printAt(const QString& text, double x, double y)
{
    // A value holding line breaks prints each later line from where the value began, whatever its
    // justification; the printer's own line break would go back to the page's left edge.
    IDrawingTarget& p = m_target;
    Printed r;
    const QStringList parts = text.split(kCrLf);
    double lineY = y;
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
    const Printed r = printAt(text, x, y);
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
        const Printed r = printAt(piece.text, x, y);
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
        const Printed r = printAt(text, x, y);
        x += float(r.widest);
        if (r.height > lineHeight) lineHeight = float(r.height);
    }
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
