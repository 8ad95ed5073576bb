/*
 * Works out the numbers and texts a design window needs: unit conversion, scrolling, record
 * stepping, grid and ruler marks, file names, and the dragging and sizing of objects. The
 * functions are free functions that keep no state between calls, so a caller passes in the current
 * positions and applies the result itself. Some results feed others: gridStep sets the spacing for
 * snapping in dropCorner, rulerSpec describes the ruler that rulerMarks fills, and indiciaLimits
 * supplies the bounds for indiciaQuestion and limitIndicia. The handle functions share one index
 * from 0 to 7, and outlineRect and resizedRect both build on dragRect.
 */
#include "designer/DesignMath.h"

#include "datasources/ConnectStrings.h"

#include "foundation/VbCompat.h"
#include "foundation/modUtils.h"
#include "platform/Locale.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace designmath {

// The length of one twip in the given unit, so twips are multiplied by it: 720 twips times 1/1440
// is 0.5 inch. An unlisted mode gives 0, which must not be used as a divisor.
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

int widgetPixels(double pixels)
{
    // NaN needs its own test because clamp would pass it on, and converting it to int is
    // undefined.
    if (std::isnan(pixels)) return 0;
    const double limit = MaxWidgetPixels;
    // Clamping comes before the cast so that huge or infinite values stay within int. Adding 0.5
    // and taking the floor sends halves upwards on both sides of zero: 2.5 gives 3 and -2.5 gives
    // -2.
    return static_cast<int>(std::floor(std::clamp(pixels, -limit, limit) + 0.5));
}

// The rows hold the same two lengths in different units, up to rounding (0.75 inch is 1.905 cm or
// 19.05 mm), so a change to one row must be carried to the others.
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

// Maps the scroll value linearly so that 0 puts the page against the ruler and max puts its right
// edge against the vertical scroll bar. With page 1000, window 600, bar 20 and ruler 30 the range
// is 450; at max the left is -420 and the right edge 580, which is 600 - 20. A max of 0 or less
// means nothing to scroll and would otherwise divide by zero.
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

// Template mode is settled first, because there the caption is fixed and the forward buttons
// depend only on there being records. Outside it, a table without records keeps the previous
// caption.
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
    // The end flags are tested before the position, so the position decides only when the table
    // stands on a record. It is 0-based: position 119 of 120 is the last record and turns the
    // forward buttons off.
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

// Type 0 takes advanceValue as a percentage of the records, type 1 as a number of records, and
// other types use 5 %. For 200 records, type 0 with 10 gives 20.
int recordStep(int advanceType, double advanceValue, int recordCount)
{
    double step;
    if (advanceType == 0)
        step = advanceValue / 100.0 * recordCount;
    else if (advanceType == 1)
        step = advanceValue;
    else
        step = recordCount * 0.05;
    // A step that rounds to nothing (5 % of a short table) or points backwards would leave the step
    // buttons standing still or running the wrong way: they always move by at least one record.
    const double r = vb::RoundHalfEven(step);
    // An infinite step also ends here as 1, since it is caught before the upper limit below is
    // tested.
    if (!std::isfinite(r) || r < 1.0) return 1;
    if (r > 2147483647.0) return 2147483647;
    return static_cast<int>(r);
}

int stepForwardTarget(int pos, int step, int recordCount)
{
    // The sum is made in 64 bits because recordStep can return the largest int, which would
    // overflow when added to pos. From position 115 of 120 a step of 10 stops at 119.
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
    // The lower bound is tested on the number as typed and the upper one after rounding, so 0.6 is
    // refused although it would round to 1. The typed number is 1-based and the resulting position
    // 0-based.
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

// In millimetre mode the grid size is multiplied by ten, so 0.5 becomes a step of 5. The minimum
// keeps the step above zero for gridLines and for the division in dropCorner.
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
    // Lines start at 0 and stop short of the edge: edge 1 with step 0.25 gives 0, 0.25, 0.5 and
    // 0.75. The count limit bounds the loop when the step is tiny compared with the edge.
    for (float x = 0; x < edge && static_cast<int>(lines.size()) < MaxGridLines; x += step)
        lines.push_back(x);
    return lines;
}

// A millimetre page gets a ruler laid out in centimetres whose numbers are multiplied by ten, so
// the mark at 3 reads 30.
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

// The edge must be in the unit named by the spec. For the millimetre ruler, an edge of 2.5 gives
// major marks at 0, 1 and 2, numbered 0, 10 and 20. The minor marks run from 0 at their own step
// and so fall on the major ones too.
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

// The separator is dropped with the name, so "/a.txt" gives an empty string, the same result as a
// path without a folder.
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
    // The cut is at the first dot, not the last: "list.old.csv" gives "list".
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) return name;
    return name.left(dot).trimmed();
}

QPoint besideDesign(const QRect& design, const QRect& box, const QSize& frame, const QRect& screen)
{
    // The inner max keeps the upper bound from falling below the lower one when the frame is
    // taller than the screen, which std::clamp does not allow.
    const int top = std::clamp(design.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - frame.height()));
    // Places are tried in order of preference: right of the design, left of it, then the screen's
    // right and left edges. QRect::right() is the last pixel inside, hence the + 1. The first
    // place wholly on screen that misses the box wins; failing that, the first that is on screen
    // at all.
    const int xs[] = {design.right() + 1, design.left() - frame.width(), screen.right() + 1 - frame.width(), screen.left()};
    std::optional<QPoint> onScreen;
    for (int x : xs) {
        const QRect r(QPoint(x, top), frame);
        if (!screen.contains(r)) continue;
        if (!r.intersects(box)) return r.topLeft();
        if (!onScreen) onScreen = r.topLeft();
    }
    return onScreen ? *onScreen : screen.topLeft();
}

QString dialogStartFolder(const QString& named, const QString& lastUsed)
{
    for (const QString& folder : {named, lastUsed})
        if (!folder.trimmed().isEmpty() && QFileInfo(folder.trimmed()).isDir()) return folder.trimmed();
    // Qt may return an empty path or a folder that does not exist yet, so both are checked before
    // falling back to the home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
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
    // For these kinds the file itself is the location. For the others the location is the folder,
    // and the table name picks the file within it; a text table keeps its ending.
    const bool wholeFile = target->kind == Kind::Access || target->kind == Kind::Excel || target->kind == Kind::ExcelWorkbook;
    c.location = wholeFile ? SourceLocation::File : SourceLocation::Folder;
    if (c.isText) c.table = FileNamePart(path);
    // An Access file picked under its own entry passes no table name; under "All Data Files" its name.
    else if (target->kind != Kind::Access || filterIndex == ConnectStrings::AllDataFiles) c.table = StripPath(path);
    return c;
}

// Names are listed in order of preference, the language's own file first and the general ones
// after it. The contains test keeps Help.chm from appearing twice for language 0.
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


// ---- Moving and resizing ---------------------------------------------------------------------------

double dropCorner(double point, double grab, bool snap, float gridSize, int scaleMode)
{
    // The grab offset is taken off first so that the object's corner, not the pointer, lands on
    // the grid. Point 3.37 with grab 0.25 gives 3.12, which a step of 0.25 snaps to 3.0.
    const double corner = point - grab;
    if (!snap) return corner;
    // The single-precision step read back as the decimal it was written as (0.01, not 0.0099999998).
    const double step = QString::number(static_cast<double>(gridStep(gridSize, scaleMode)), 'g', 7).toDouble();
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(corner / step) * step;
}

double bandDropTop(double top, double bandHeight, double pageHeight)
{
    if (top < 0) return 0;
    // Comparing in single precision lets a band that ends at the page's bottom keep its place when
    // the sum differs only by double rounding noise.
    if (static_cast<float>(top + bandHeight) > static_cast<float>(pageHeight)) return pageHeight - bandHeight;
    return top;
}

std::vector<double> markerTops(const std::array<double, 4>& bandTops, const ClusterTable& clusters, double factor,
                               int markers)
{
    std::vector<double> tops;
    for (int b = 0; b < 4; ++b) {
        double y = bandTops[b];
        for (int s = 0; s < 7; ++s) {
            const ClusterStrip& strip = clusters[b][s];
            if (!(strip.Height > 0)) continue;
            // A strip that is not printable gets no marker but still moves y on, so later markers
            // stay in line. With band top 2, factor 1 and heights 0.5, 0.25 (not printable) and
            // 0.5, the markers are at 2 and 2.75.
            if (strip.Printable && int(tops.size()) < markers) tops.push_back(y);
            y += factor * strip.Height;
        }
    }
    return tops;
}

double inchFactor(int scaleMode)
{
    if (scaleMode == Centimeters) return 2.54;
    if (scaleMode == Millimeters) return 25.4;
    return 1.0;
}

std::array<Point, 8> handlePlaces(const Rect& r, double hw, double hh)
{
    const double L = r.Left, T = r.Top, R = r.Left + r.Width, B = r.Top + r.Height;
    const double cx = L + r.Width / 2, cy = T + r.Height / 2;
    // Handles run clockwise from the top left, so even indexes are corners and odd ones edge
    // middles. handlePointer and dragRect rely on this order.
    const Point centres[8] = {{L, T}, {cx, T}, {R, T}, {R, cy}, {R, B}, {cx, B}, {L, B}, {L, cy}};
    std::array<Point, 8> places{};
    for (int i = 0; i < 8; ++i) places[i] = {centres[i].x - hw / 2, centres[i].y - hh / 2};
    return places;
}

int handlePointer(int index)
{
    switch (index) {
    case 0: case 4: return 8;
    case 1: case 5: return 7;
    case 2: case 6: return 6;
    case 3: case 7: return 9;
    default: return 0;
    }
}

// Here x and y are the distances dragged, not a position. Corners follow x alone and keep the
// proportions: a 4 by 2 rectangle dragged by 1 at handle 4 has rr 0.5 and becomes 5 by 2.5. Moving
// Left or Top by as much as the size changes holds the opposite side still. The size can come out
// negative, which the callers must handle.
Rect dragRect(const Rect& r, int index, double x, double y)
{
    const double L = r.Left, T = r.Top, W = r.Width, H = r.Height;
    // The proportional height: for the corners the new height is H * newWidth / W.
    const double rr = W != 0 ? x * H / W : 0;
    switch (index) {
    case 0: return {L + x, T + rr, W - x, H - rr};
    case 1: return {L, T + y, W, H - y};
    case 2: return {L, T - rr, W + x, H + rr};
    case 3: return {L, T, W + x, H};
    case 4: return {L, T, W + x, H + rr};
    case 5: return {L, T, W, H + y};
    case 6: return {L + x, T, W - x, H - rr};
    case 7: return {L + x, T, W - x, H};
    default: return r;
    }
}

std::optional<Rect> outlineRect(const Rect& r, int index, double x, double y, double minSize)
{
    const Rect n = dragRect(r, index, x, y);
    // Only a side the handle can change is tested, so an object already thinner than minSize can
    // still be stretched in the other direction.
    const bool widthChanges = index != 1 && index != 5;
    const bool heightChanges = index != 3 && index != 7;
    if (widthChanges && n.Width < minSize) return std::nullopt;
    if (heightChanges && n.Height < minSize) return std::nullopt;
    return n;
}

Rect resizedRect(const Rect& r, int index, double x, double y)
{
    Rect n = dragRect(r, index, x, y);
    if (n.Width < 0.1) n.Width = 0.1;
    if (n.Height < 0.1) n.Height = 0.1;
    return n;
}

IndiciaLimits indiciaLimits(int scaleMode)
{
    if (scaleMode == Inches) {
        // Inch limits are derived from the millimetre ones and rounded to three decimals: 36 mm
        // becomes 1.417.
        auto inch = [](double mm) { return std::round(mm / 25.4 * 1000.0) / 1000.0; };
        return {inch(36), inch(19), inch(73), inch(39)};
    }
    if (scaleMode == Centimeters) return {3.6, 1.9, 7.3, 3.9};
    return {36, 19, 73, 39};
}

static QString plainNumber(double value)
{
    QString text = vb::CStr(value);
    text.replace(QLatin1Char('.'), platform::Locale::decimalSeparator());
    return text;
}

QString indiciaQuestion(const IndiciaLimits& l, bool maximums)
{
    return QStringLiteral("The indicia must conform to Canada Post indicia size formats.\r\nMinimum ")
           + plainNumber(l.minHeight) + QStringLiteral(" X ") + plainNumber(l.minWidth) + QStringLiteral("\r\nMaximum ")
           + plainNumber(l.maxHeight) + QStringLiteral(" X ") + plainNumber(l.maxWidth) + QStringLiteral("\r\n")
           + (maximums ? QStringLiteral("Resize to maximums?") : QStringLiteral("Resize to minimums?"));
}

// Asks at most one question about the maximums and one about the minimums; a refusal leaves the
// size as it was. When both sides break the limit, one answer settles both. The minimums are
// checked second, on the size the first step left.
Size limitIndicia(Size s, const IndiciaLimits& l, const std::function<bool(bool maximums)>& ask)
{
    if (s.width > l.maxWidth && s.height > l.maxHeight) {
        if (ask(true)) {
            s.width = l.maxWidth;
            s.height = l.maxHeight;
        }
    } else {
        if (s.width > l.maxWidth && ask(true)) s.width = l.maxWidth;
        if (s.height > l.maxHeight && ask(true)) s.height = l.maxHeight;
    }
    if (s.width < l.minWidth && s.height < l.minHeight) {
        if (ask(false)) {
            s.height = l.minHeight;
            s.width = l.minWidth;
        }
    } else {
        if (s.width < l.minWidth && ask(false)) s.width = l.minWidth;
        if (s.height < l.minHeight && ask(false)) s.height = l.minHeight;
    }
    return s;
}

// Recognises the four arrow keys, with y growing downwards; nullopt tells the caller that the key
// is not a nudge.
std::optional<Point> nudged(Point p, int keyCode)
{
    switch (keyCode) {
    case 37: p.x -= NudgeStep; return p;
    case 38: p.y -= NudgeStep; return p;
    case 39: p.x += NudgeStep; return p;
    case 40: p.y += NudgeStep; return p;
    default: return std::nullopt;
    }
}

QString measureText(double value)
{
    return plainNumber(FormatMeasure(value));
}

bool onTextBoxBorder(bool firstColumn, bool firstRow, double x, double y, double w, double h)
{
    // The left and top borders are recognised by the text column and row, the right and bottom
    // ones by distance, within 50 on either side. The position and the size must therefore be in
    // the same unit.
    return firstColumn || firstRow || std::abs(x - w) < 50 || std::abs(y - h) < 50;
}

} // namespace designmath
