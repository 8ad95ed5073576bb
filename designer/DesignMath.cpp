#include "designer/DesignMath.h"

#include "datasources/ConnectStrings.h"

#include "foundation/VbCompat.h"

#include <algorithm>
#include <cmath>

namespace designmath {

float twipSize(int scaleMode)
{
    switch (scaleMode) {
    case Twips: return 1.0f;
    case Inches: return static_cast<float>(1.0 / 1440.0);
    case Millimeters: return static_cast<float>(1.0 / 56.7);
    case Centimeters: return static_cast<float>(1.0 / 567.0);
    default: return 0.0f;
    }
}

std::optional<FixedTops> fixedTops(int scaleMode)
{
    switch (scaleMode) {
    case Inches: return FixedTops{0.917, 0.75};
    case Centimeters: return FixedTops{2.328, 1.905};
    case Millimeters: return FixedTops{23.283, 19.05};
    default: return std::nullopt;
    }
}

bool pageWiderThanRoom(double pageWidth, double scaleWidth, double vscrollWidth, double rulerWidth)
{
    return pageWidth > scaleWidth - vscrollWidth - rulerWidth;
}

bool pageTallerThanRoom(double pageHeight, double scaleHeight, double hscrollHeight, double rulerTop,
                        double rulerHeight)
{
    return pageHeight > scaleHeight - hscrollHeight - rulerTop - rulerHeight;
}

double scrolledPageLeft(int value, int max, double pageWidth, double scaleWidth, double vscrollWidth,
                        double rulerWidth)
{
    if (max <= 0) return rulerWidth;
    const double range = pageWidth - scaleWidth + vscrollWidth + rulerWidth;
    const double step = range / max;
    return rulerWidth - value * step;
}

double scrolledPageTop(int value, int max, double pageHeight, double scaleHeight, double rulerTop,
                       double rulerHeight, double hscrollHeight)
{
    const double top0 = rulerTop + rulerHeight;
    if (max <= 0) return top0;
    const double range = pageHeight - scaleHeight + rulerTop + rulerHeight + hscrollHeight;
    const double step = range / max;
    return top0 - value * step;
}

QString recordCaption(int absolutePosition, int recordCount)
{
    return QStringLiteral(" ") + QString::number(absolutePosition + 1) + QStringLiteral(" Of ")
        + QString::number(recordCount);
}

NavState navState(bool templateMode, const TableState& table, const QString& previousCaption)
{
    NavState s;
    const bool hasData = table.open && table.recordCount > 0 && !(table.eof && table.bof);
    if (templateMode) {
        s.caption = QStringLiteral("Template");
        s.blue = true;
        s.templateBack = true;
        if (!hasData) return s;
        s.moveFirst = table.eof;
        s.last = s.next = s.forward = true;
        return s;
    }
    if (!hasData) {
        s.caption = previousCaption;
        return s;
    }
    s.caption = recordCaption(table.absolutePosition, table.recordCount);
    bool before = true, after = true;
    if (table.eof) {
        after = false;
    } else if (table.bof) {
        before = false;
    } else if (table.absolutePosition + 1 == table.recordCount) {
        after = false;
    }
    s.first = s.prev = s.back = before;
    s.last = s.next = s.forward = after;
    return s;
}

int recordStep(int advanceType, double advanceValue, int recordCount)
{
    double step;
    if (advanceType == 0)
        step = advanceValue / 100.0 * recordCount;
    else if (advanceType == 1)
        step = advanceValue;
    else
        step = recordCount * 0.05;
    const double r = vb::RoundHalfEven(step);
    if (!std::isfinite(r)) return 0;
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483647.0) return -2147483647;
    return static_cast<int>(r);
}

int stepForwardTarget(int pos, int step, int recordCount)
{
    if (static_cast<long long>(pos) + step >= recordCount) return recordCount - 1;
    return pos + step;
}

int stepBackTarget(int pos, int step)
{
    if (static_cast<long long>(pos) - step < 1) return 0;
    return pos - step;
}

GotoResult checkGoto(const QString& text, int recordCount)
{
    GotoResult r;
    const auto value = vb::ToNumber(text);
    if (!value) {
        r.check = GotoCheck::NotNumeric;
        return r;
    }
    if (*value < 1 || vb::RoundHalfEven(*value) > recordCount) {
        r.check = GotoCheck::OutOfRange;
        return r;
    }
    r.check = GotoCheck::Ok;
    // A fraction that passes the range test can still round one past the end ("120.5" of 120 rounds
    // to 120 for the test but to 120 again for the 0-based position): keep it on the last record.
    r.position = std::clamp(static_cast<int>(vb::RoundHalfEven(*value - 1)), 0, std::max(0, recordCount - 1));
    return r;
}

float gridStep(float gridSize, int scaleMode)
{
    float step = scaleMode == Millimeters ? gridSize * 10.0f : gridSize;
    if (!(step >= MinGridStep)) step = MinGridStep; // also catches NaN
    return step;
}

std::vector<float> gridLines(float edge, float step)
{
    std::vector<float> lines;
    if (!(step > 0)) return lines;
    for (float x = 0; x < edge && static_cast<int>(lines.size()) < MaxGridLines; x += step)
        lines.push_back(x);
    return lines;
}

RulerSpec rulerSpec(int pageScaleMode)
{
    switch (pageScaleMode) {
    case Millimeters: return {Centimeters, 10, 0.5f};
    case Centimeters: return {Centimeters, 1, 0.5f};
    default: return {Inches, 1, 0.25f};
    }
}

QString printNumber(double value)
{
    const QString digits = vb::CStr(std::fabs(value));
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

RulerMarks rulerMarks(float edge, const RulerSpec& spec)
{
    RulerMarks marks;
    for (float x = 0; x < edge && static_cast<int>(marks.major.size()) < MaxGridLines; x += 1.0f) {
        marks.major.push_back(x);
        marks.numbers << printNumber(static_cast<double>(spec.numberFactor) * x);
    }
    marks.minor = gridLines(edge, spec.minorStep);
    return marks;
}

static int lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

QString StripFileName(const QString& path)
{
    const int i = lastSeparator(path);
    return i < 0 ? QString() : path.left(i);
}

QString FileNamePart(const QString& path)
{
    const int i = lastSeparator(path);
    return i < 0 ? path : path.mid(i + 1);
}

QString StripPath(const QString& path)
{
    const QString name = FileNamePart(path);
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) return name;
    return name.left(dot).trimmed();
}

bool hasJobExtension(const QString& name)
{
    return name.right(4) == QStringLiteral(".mvl");
}

QString withJobExtension(const QString& name)
{
    return hasJobExtension(name) ? name : name + QStringLiteral(".mvl");
}

QString dataFileFilter() { return ConnectStrings::OpenDialogFilter(); }

std::optional<SourceChoice> sourceFor(int filterIndex, const QString& path)
{
    if (filterIndex < ConnectStrings::AllDataFiles || filterIndex > ConnectStrings::TextFileChoice) return std::nullopt;
    const auto target = ConnectStrings::ForFile(path, filterIndex);
    if (!target) return std::nullopt;
    using ConnectStrings::Kind;
    SourceChoice c;
    c.connect = target->MergeConnect;
    c.isText = target->kind == Kind::Text;
    const bool wholeFile = target->kind == Kind::Access || target->kind == Kind::Excel || target->kind == Kind::ExcelWorkbook;
    c.location = wholeFile ? SourceLocation::File : SourceLocation::Folder;
    if (c.isText) c.table = FileNamePart(path);
    // An Access file picked under its own entry passes no table name; under "All Data Files" its name.
    else if (target->kind != Kind::Access || filterIndex == ConnectStrings::AllDataFiles) c.table = StripPath(path);
    return c;
}

QStringList helpFileCandidates(int language, const QString& country)
{
    QStringList names;
    switch (language) {
    case 0: names << QStringLiteral("Help.chm"); break;
    case 1:
        names << (country == QLatin1String("Europe") ? QStringLiteral("HelpFR_FR.chm") : QStringLiteral("HelpFR.chm"));
        break;
    case 2: names << QStringLiteral("HelpDE.chm"); break;
    default: break;
    }
    for (const QString& n : {QStringLiteral("Help.chm"), QStringLiteral("KelbrandorHelp.chm")})
        if (!names.contains(n)) names << n;
    return names;
}

} // namespace designmath
