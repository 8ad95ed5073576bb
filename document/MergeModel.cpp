#include "document/MergeModel.h"

#include "document/FieldText.h"
#include "document/modDocument.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace merge {

namespace {

// Blank runs never grow past this many characters, whatever the box width claims.
constexpr int kMaxBlanks = 4096;

// Trims blanks only (tabs and other white space stay), as merged values always were.
QString trimBlanks(const QString& text)
{
    int start = 0, end = static_cast<int>(text.size());
    while (start < end && text[start] == QLatin1Char(' ')) ++start;
    while (end > start && text[end - 1] == QLatin1Char(' ')) --end;
    return (start == 0 && end == text.size()) ? text : text.mid(start, end - start);
}

RunFont fontOf(const TextUnit& u, const SizeScale& scale)
{
    RunFont f;
    f.name = u.FONTNAME;
    f.pointSize = u.FONTSIZE > 0 ? u.FONTSIZE : 8;
    f.bold = u.FONTBOLD;
    f.italic = u.FONTITALIC;
    f.strikeout = u.FONTSTRIKETHRU;
    f.underline = u.FONTUNDERLINE;
    if (scale && u.FONTSIZE >= 1) f.pointSize = u.FONTSIZE * scale(f);
    return f;
}

// The text a unit shows; clears `blank` when the unit has visible content.
QString unitText(const AppState& state, const TextUnit& u, bool mergeFlag, int16_t upperCase, bool& blank)
{
    if (mergeFlag && u.TYPE == design::UnitField) {
        const QString name = u.TEXT.size() > 4 ? u.TEXT.mid(2, u.TEXT.size() - 4) : QString();
        const engine::Recordset* rs = state.MergeRecordset.get();
        if (name.isEmpty() || !design::HasCurrentRecord(rs)) return {};
        QString value = design::MergeFieldText(*rs, name);
        if (upperCase == 1) value = value.toUpper();
        value = trimBlanks(value);
        if (!value.isEmpty()) blank = false;
        return value;
    }
    if ((u.TYPE == design::UnitFixed || u.TYPE == design::UnitSeparator) && u.TEXT != QLatin1String(" "))
        blank = false;
    return u.TEXT;
}

Line buildLine(const AppState& state, const TextBoxRecord& box, int first, int last, bool mergeFlag,
               const SizeScale& scale)
{
    Line line;
    Align reached = Align::Left;
    const std::vector<TextUnit>& units = *box.Units;
    for (int i = first; i <= last; ++i) {
        const TextUnit& u = units[i];
        if (u.TYPE == design::UnitNewLine) {
            line.newLine = true;
            continue;
        }
        reached = JoinPart(reached, u.JUSTIFICATION);
        std::vector<Run>* part = &line.left;
        if (reached == Align::Right) {
            part = &line.right;
            line.hasRight = true;
        } else if (reached == Align::Center) {
            part = &line.centre;
            line.hasCentre = true;
        }
        const QString text = unitText(state, u, mergeFlag, box.UPPERCASE, line.blank);
        if (!text.isEmpty()) part->push_back(Run{text, fontOf(u, scale), false});
    }
    return line;
}

double partWidth(const std::vector<Run>& part, const IRunMeasure& measure)
{
    double w = 0;
    for (const Run& r : part) w += measure.width(r.font, r.text);
    return w;
}

// Blanks continue in the font of the text before them; at the start of a line they take the font of
// the text that follows.
RunFont blankFont(const std::vector<Run>* before, const std::vector<Run>* after)
{
    if (before && !before->empty()) return before->back().font;
    if (after && !after->empty()) return after->front().font;
    RunFont f;
    f.name = QStringLiteral("Arial");
    return f;
}

void append(std::vector<Run>& to, const std::vector<Run>& from) { to.insert(to.end(), from.begin(), from.end()); }

void appendBlanks(std::vector<Run>& to, int count, const RunFont& font)
{
    if (count > 0) to.push_back(Run{QString(count, QLatin1Char(' ')), font, true});
}

int boundedCount(double room, double blankWidth)
{
    if (blankWidth <= 0 || !std::isfinite(room) || room < 0) return 0;
    const double n = std::floor(room / blankWidth + 1e-9);
    return static_cast<int>(std::min<double>(n, kMaxBlanks));
}

// A merged value may hold line breaks (a memo field of several lines). Each physical line is a line of
// its own, so the right and centre parts are placed by the width of the line they stand on. The parts
// keep their order: a line starts in the part where the previous one broke.
std::vector<Line> splitAtBreaks(Line line)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    bool any = false;
    for (const auto* part : {&line.left, &line.centre, &line.right})
        for (const Run& r : *part) any = any || r.text.contains(breaks);
    if (!any) return {std::move(line)};

    std::vector<Line> out(1);
    int startPart = 0;
    auto close = [&](int part) {
        Line& l = out.back();
        l.blank = line.blank;
        l.hasCentre = line.hasCentre && startPart <= 1 && part >= 1;
        l.hasRight = line.hasRight && part >= 2;
    };
    std::vector<Run>* parts[3] = {&line.left, &line.centre, &line.right};
    for (int p = 0; p < 3; ++p) {
        for (const Run& r : *parts[p]) {
            const QStringList pieces = r.text.split(breaks);
            for (qsizetype k = 0; k < pieces.size(); ++k) {
                if (k > 0) {
                    close(p);
                    out.emplace_back();
                    startPart = p;
                }
                if (pieces[k].isEmpty()) continue;
                std::vector<Run>* to[3] = {&out.back().left, &out.back().centre, &out.back().right};
                to[p]->push_back(Run{pieces[k], r.font, r.blank});
            }
        }
    }
    close(2);
    out.back().newLine = line.newLine;
    return out;
}

} // namespace

Align JoinPart(Align reached, int16_t justification)
{
    if (reached == Align::Right || justification == design::JustifyRight) return Align::Right;
    if (reached == Align::Center || justification == design::JustifyCenter) return Align::Center;
    return Align::Left;
}

QFont toQFont(const RunFont& f)
{
    QFont q;
    if (!f.name.isEmpty()) q.setFamilies({f.name});
    q.setPointSizeF(f.pointSize > 0 ? f.pointSize : 8);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setStrikeOut(f.strikeout);
    q.setUnderline(f.underline);
    return q;
}

QString Line::text() const
{
    QString s;
    for (const Run& r : runs) s += r.text;
    return s;
}

BoxModel BuildBoxModel(const AppState& state, int n, bool mergeFlag, const SizeScale& scale)
{
    design::CheckIndex(n, design::TextBoxCount);
    BoxModel model;
    const TextBoxRecord& box = state.TextBoxes[n];
    if (!box.Units) return model; // never filled: the box shows empty
    const int last = static_cast<int>(box.Units->size()) - 1;
    int lineStart = 0;
    for (int i = 0; i <= last; ++i) {
        if (i != last && (*box.Units)[i].TYPE != design::UnitNewLine) continue;
        Line line = buildLine(state, box, lineStart, i, mergeFlag, scale);
        lineStart = i + 1;
        if (!mergeFlag || !line.blank) {
            for (Line& physical : splitAtBreaks(std::move(line))) model.lines.push_back(std::move(physical));
            continue;
        }
        switch (box.BLANKLINE) {
        case design::BlankMoveDown: model.lines.insert(model.lines.begin(), Line{}); break;
        case design::BlankLeave: model.lines.push_back(std::move(line)); break;
        default: break; // Move Up: the lines below close up
        }
    }
    return model;
}

void LayoutLine(Line& line, const IRunMeasure& measure, double boxWidth)
{
    line.runs.clear();
    line.blanksBefore = line.blanksAfter = 0;
    const double wl = partWidth(line.left, measure);
    switch (line.align()) {
    case Align::Left:
        line.runs = line.left;
        return;
    case Align::Right: {
        const RunFont font = blankFont(&line.left, &line.right);
        const double room = boxWidth - wl - partWidth(line.right, measure);
        // The right part always stands apart from the left by at least one blank.
        line.blanksBefore = std::max(1, boundedCount(room, measure.width(font, QStringLiteral(" "))));
        line.runs = line.left;
        appendBlanks(line.runs, line.blanksBefore, font);
        append(line.runs, line.right);
        return;
    }
    case Align::Center: {
        const RunFont fontA = blankFont(&line.left, &line.centre);
        const RunFont fontB = blankFont(&line.centre, &line.right);
        const double bA = measure.width(fontA, QStringLiteral(" "));
        const double bB = measure.width(fontB, QStringLiteral(" "));
        // Without a right part one narrow letter stands in for the right edge.
        const double wr = line.right.empty() ? measure.width(fontB, QStringLiteral("i")) : partWidth(line.right, measure);
        const double fixed = wl + partWidth(line.centre, measure) + wr;
        int a = 0, b = 0;
        if (bA > 0 && bB > 0) {
            // Blanks alternate before and after the centre part, the first one before it.
            const int limit = std::min(kMaxBlanks, boundedCount(boxWidth, std::min(bA, bB)) + 2);
            for (int total = 1; total <= limit; ++total) {
                const int na = (total + 1) / 2, nb = total / 2;
                if (fixed + na * bA + nb * bB > boxWidth + 1e-9) break;
                a = na;
                b = nb;
            }
        }
        line.blanksBefore = a;
        line.blanksAfter = b;
        line.runs = line.left;
        appendBlanks(line.runs, a, fontA);
        append(line.runs, line.centre);
        appendBlanks(line.runs, b, fontB);
        append(line.runs, line.right);
        return;
    }
    }
}

void LayoutBox(BoxModel& box, const IRunMeasure& measure, double boxWidth)
{
    for (Line& line : box.lines) LayoutLine(line, measure, boxWidth);
}

} // namespace merge
