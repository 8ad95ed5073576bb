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

void applyFont(IDrawingTarget& target, const TextBoxLayout::Font& font)
{
    target.setFontName(font.name);
    target.setFontBold(font.bold);
    target.setFontItalic(font.italic);
    target.setFontSize(font.size);
    target.setFontStrikethru(font.strikethru);
    target.setFontUnderline(font.underline);
}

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
    applyFont(target, Font{u.FONTNAME, double(u.FONTSIZE), u.FONTBOLD, u.FONTITALIC, u.FONTSTRIKETHRU, u.FONTUNDERLINE});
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

TextBoxLayout::Font TextBoxLayout::currentFont() const
{
    const IDrawingTarget& p = m_target;
    return Font{p.FontName(), p.FontSize(), p.FontBold(), p.FontItalic(), p.FontStrikethru(), p.FontUnderline()};
}

void TextBoxLayout::setFont(const Font& font)
{
    if (!(currentFont() == font)) applyFont(m_target, font);
}

std::vector<TextBoxLayout::Row> TextBoxLayout::measureLine(qint16 n, int firstUnit, int lineEnd, bool templateMode,
                                                           bool upper, bool& lineBlank)
{
    IDrawingTarget& p = m_target;
    const std::vector<TextUnit>& units = unitsOf(n);
    std::vector<Row> rows(1);
    merge::Align reached = merge::Align::Left;
    QString text;
    for (int i = firstUnit; i < lineEnd; ++i) {
        reached = merge::JoinPart(reached, units[size_t(i)].JUSTIFICATION);
        CopyFontToPrinter(p, n, i);
        SubstituteFields(units[size_t(i)], templateMode, lineBlank, upper, text);
        Piece piece;
        piece.unit = i;
        piece.part = reached;
        piece.font = currentFont();
        piece.ascent = unitAscent(n, i);
        piece.height = p.TextHeight(QString());
        const QStringList lines = valueLines(text);
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (k > 0) rows.emplace_back();
            piece.text = lines[k];
            piece.width = p.TextWidth(piece.text);
            piece.continues = k > 0;
            rows.back().pieces.push_back(piece);
        }
    }
    for (Row& row : rows) settleRow(row, rows.size() == 1);
    return rows;
}

void TextBoxLayout::settleRow(Row& row, bool onlyRow)
{
    // Left pieces all print; the centred group when it takes room; right pieces up to the last one that
    // is not blank.
    double centreWidth = 0;
    size_t lastRight = 0;
    for (size_t k = 0; k < row.pieces.size(); ++k) {
        const Piece& piece = row.pieces[k];
        if (piece.part == merge::Align::Center) centreWidth += piece.width;
        if (piece.part == merge::Align::Right && !blankText(piece.text)) lastRight = k + 1;
    }
    row.ascent = 0;
    bool any = false;
    for (size_t k = 0; k < row.pieces.size(); ++k) {
        Piece& piece = row.pieces[k];
        piece.prints = piece.part == merge::Align::Left || (piece.part == merge::Align::Center && centreWidth > 0) ||
                       (piece.part == merge::Align::Right && k < lastRight);
        if (!piece.prints) continue;
        any = true;
        row.ascent = std::max(row.ascent, piece.ascent);
    }
    row.height = -1;
    for (const Piece& piece : row.pieces)
        if (piece.prints) row.height = std::max(row.height, row.ascent - piece.ascent + piece.height);
    // A row that a value's line break made takes its line even when nothing on it prints.
    if (!any && !onlyRow)
        for (const Piece& piece : row.pieces) row.height = std::max(row.height, piece.height);
}

void TextBoxLayout::drawPiece(const Piece& piece, double x, double top, double rowAscent)
{
    if (!blankText(piece.text)) {
        m_rowInked = true;
        if (!m_extent.inked) {
            m_extent.inked = true;
            m_extent.left = x;
            m_extent.right = x + piece.width;
        } else {
            m_extent.left = std::min(m_extent.left, x);
            m_extent.right = std::max(m_extent.right, x + piece.width);
        }
    }
    IDrawingTarget& p = m_target;
    setFont(piece.font);
    // Every piece of a row stands on the row's baseline, however large the others are.
    p.setCurrentX(x);
    p.setCurrentY(top + std::max(0.0, rowAscent - piece.ascent));
    if (draw && !piece.text.isEmpty()) p.Print(piece.text, false);
}

void TextBoxLayout::printLeft(Row& row, double& x, double top, double& lastStart)
{
    for (const Piece& piece : row.pieces) {
        if (piece.part != merge::Align::Left) continue;
        // A value's later lines start where the value began: its line before is the last left piece of
        // the row above.
        if (piece.continues) x = lastStart;
        lastStart = x;
        drawPiece(piece, x, top, row.ascent);
        x += piece.width;
    }
}

void TextBoxLayout::printCenter(Row& row, double boxLeft, double boxWidth, double top)
{
    double total = 0;
    for (const Piece& piece : row.pieces)
        if (piece.part == merge::Align::Center && piece.prints) total += piece.width;
    double x = boxLeft + (boxWidth - total) / 2;
    for (const Piece& piece : row.pieces) {
        if (piece.part != merge::Align::Center || !piece.prints) continue;
        drawPiece(piece, x, top, row.ascent);
        x += piece.width;
    }
}

void TextBoxLayout::printRight(Row& row, double rightEdge, double top)
{
    double x = rightEdge;
    for (const Piece& piece : row.pieces)
        if (piece.part == merge::Align::Right && piece.prints) x -= piece.width;
    for (const Piece& piece : row.pieces) {
        if (piece.part != merge::Align::Right || !piece.prints) continue;
        drawPiece(piece, x, top, row.ascent);
        x += piece.width;
    }
}

double TextBoxLayout::printLine(std::vector<Row>& rows, double left, double width, double top)
{
    double x = left, lastStart = left;
    double y = top;
    double height = -1;
    for (Row& row : rows) {
        m_rowInked = false;
        printLeft(row, x, y, lastStart);
        printCenter(row, left, width, y);
        printRight(row, left + width, y);
        if (m_rowInked) m_extent.inkBottom = std::max(m_extent.inkBottom, y + std::max(0.0, row.height));
        if (row.height < 0) continue;
        height = std::max(0.0, height) + row.height;
        y += row.height;
    }
    return height;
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
    m_extent = Extent{};
    m_extent.bottom = m_extent.inkBottom = top;
    if (n < 0 || n >= design::TextBoxCount || !m_state.TextBoxes[n].Units || m_state.TextBoxes[n].Units->empty())
        return; // a box without units prints nothing
    std::vector<TextUnit> completed;
    struct Forget {
        TextBoxLayout& layout;
        ~Forget()
        {
            layout.m_units = nullptr;
            layout.m_box = -1;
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
        double y = top;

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

        // A line runs up to the next line break, or up to the box's last unit, which ends it unprinted.
        for (int firstUnit = 0; firstUnit <= last;) {
            int lineEnd = firstUnit;
            while (lineEnd < last && units[size_t(lineEnd)].TYPE != design::UnitNewLine) ++lineEnd;
            bool lineBlank = true;
            std::vector<Row> rows = measureLine(n, firstUnit, lineEnd, templateMode, upper, lineBlank);
            const double lineHeight = printLine(rows, left, width, y);
            if (box.BLANKLINE == design::BlankLeave || !lineBlank)
                y += lineHeight < 0 ? p.TextHeight(QStringLiteral("I")) : lineHeight;
            m_extent.bottom = y;
            firstUnit = lineEnd + 1;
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
