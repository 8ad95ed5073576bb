#pragma once
// The arithmetic of the designer windows, kept free of widgets so it can be checked on its own: unit
// conversion, the scroll and layout rules of the design window, the record counter and navigation
// buttons, the record steps, the grid and ruler positions, Go To, the path helpers and the mapping of
// the open dialog's file type to the engine's connect string.
#include "document/AppState.h"
#include "render/RenderUnits.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace designmath {

using render::ScaleModes;
using render::Twips;
using render::Inches;
using render::Millimeters;
using render::Centimeters;
using render::twipsPerUnit;
// Size of one twip in the unit, as the single-precision value callers multiply by; 0 when unsupported.
float twipSize(int scaleMode);

// The largest widget side the toolkit lays out, in pixels.
inline constexpr int MaxWidgetPixels = 16777215;
// A position or length in pixels as the int a widget takes: rounded half up, held within
// +-MaxWidgetPixels (a NaN is 0), so a huge twips value lands at the far edge instead of wrapping.
int widgetPixels(double pixels);

// ---- Design window layout (all lengths in twips) ------------------------------------------------

// Fixed vertical places when the page fits in height, in the given unit; nullopt for other modes.
struct FixedTops {
    double pageTop;  // Picture1.Top and picRulerVertical.Top
    double rulerTop; // picRulerHorizontal.Top
};
std::optional<FixedTops> fixedTops(int scaleMode);

// One test decides whether the page is wider than the room beside the vertical bar and the ruler; the
// resize and the scroll handler share it, so a live bar always moves the page.
bool pageWiderThanRoom(double pageWidth, double scaleWidth, double vscrollWidth, double rulerWidth);
bool pageTallerThanRoom(double pageHeight, double scaleHeight, double hscrollHeight, double rulerTop,
                        double rulerHeight);
// Page left for a horizontal bar value (0..max); the page's right edge meets the vertical bar at max.
double scrolledPageLeft(int value, int max, double pageWidth, double scaleWidth, double vscrollWidth,
                        double rulerWidth);
// Page top for a vertical bar value: at 0 the page's top edge meets the horizontal ruler's lower edge,
// at max its bottom edge meets the horizontal bar, so every part of a tall page can be reached.
double scrolledPageTop(int value, int max, double pageHeight, double scaleHeight, double rulerTop,
                       double rulerHeight, double hscrollHeight);

// ---- Record counter and buttons -------------------------------------------------------------------

struct TableState {
    bool open = false; // a merge recordset is set
    bool eof = false;
    bool bof = false;
    int absolutePosition = -1; // 0-based
    int recordCount = 0;
};

struct NavState {
    QString caption;        // what the counter shows
    bool blue = false;      // template colour (else black)
    bool templateBack = false; // text boxes get the template background
    bool moveFirst = false; // the table has to be moved to its first record first
    bool first = false, prev = false, back = false; // cmdMoveFirst, cmdMovePrev, cmdMovePrevious5Percent
    bool last = false, next = false, forward = false; // cmdMoveLast, cmdMoveNext, cmdAdvance5Percent
};

// The counter and the six buttons for the view and the table. previousCaption is kept in the record
// view when no table is open. An empty table is "no data": nothing enabled, nothing moved.
NavState navState(bool templateMode, const TableState& table, const QString& previousCaption);
// " n Of m" as the counter shows it.
QString recordCaption(int absolutePosition, int recordCount);

// ---- Record steps -----------------------------------------------------------------------------------

// Records per step: type 0 a percentage of the count, 1 a number, others 5 % of the count; rounded
// half to even, and never less than one record.
int recordStep(int advanceType, double advanceValue, int recordCount);
// Where a step lands (0-based): forward gives the last record when pos + step reaches the count; back
// gives the first record when pos - step falls below 1.
int stepForwardTarget(int pos, int step, int recordCount);
int stepBackTarget(int pos, int step);

// ---- Go To ----------------------------------------------------------------------------------------------

enum class GotoCheck { NotNumeric, OutOfRange, Ok };
struct GotoResult {
    GotoCheck check = GotoCheck::NotNumeric;
    int position = 0; // 0-based target when Ok
};
GotoResult checkGoto(const QString& text, int recordCount);

// ---- Grid and rulers ------------------------------------------------------------------------------------

// The smallest grid step the page takes and the most lines one direction may carry: a hand-edited
// "GridSize" (negative, tiny) would otherwise draw forever.
inline constexpr float MinGridStep = 0.01f;
inline constexpr int MaxGridLines = 2000;

// The grid step in the page's unit (GridSize times 10 in millimetres), clamped to the minimum.
float gridStep(float gridSize, int scaleMode);
// Line positions 0, step, 2 step, ... strictly below the edge, by repeated single-precision addition.
std::vector<float> gridLines(float edge, float step);

struct RulerSpec {
    int rulerScaleMode; // 5 or 7
    int numberFactor;   // 10 in millimetres, else 1
    float minorStep;    // 0.5 (cm) or 0.25 (in)
};
RulerSpec rulerSpec(int pageScaleMode);

struct RulerMarks {
    std::vector<float> major;  // whole units
    QStringList numbers;       // printed at each major mark
    std::vector<float> minor;  // half or quarter units
};
RulerMarks rulerMarks(float edge, const RulerSpec& spec);
// A number as a numeric Print writes it: a leading blank for the sign of a positive value.
QString printNumber(double value);

// Where a tool window of the given size (its frame, title bar included) opens beside the design: right
// of the design, else left of it, else against the screen's right or left edge; the first of those that
// lies fully on the screen and leaves the box being worked on uncovered, else the first fully on the
// screen. The top follows the design's top, kept on the screen.
QPoint besideDesign(const QRect& design, const QRect& box, const QSize& frame, const QRect& screen);

// ---- Paths and files ----------------------------------------------------------------------------------

// The folder a file dialog starts in: the named folder when it exists, else the folder last used,
// else the user's documents folder (the home folder when there is none). Never the program's folder.
QString dialogStartFolder(const QString& named, const QString& lastUsed);
// Folder part: everything before the last separator ("\" or "/"); "" without one.
QString StripFileName(const QString& path);
// File name without extension: the part behind the last separator, cut before its first "." and then
// trimmed; a name without "." keeps its blanks.
QString StripPath(const QString& path);
// File name with its extension.
QString FileNamePart(const QString& path);
// The exact, case-sensitive job-file extension test of the job commands.
bool hasJobExtension(const QString& name);
QString withJobExtension(const QString& name);

// ---- The merge-source open dialog ----------------------------------------------------------------

// The 16 file types of the open dialog, as the original wrote them.
QString dataFileFilter();

enum class SourceLocation { Folder, File };
struct SourceChoice {
    QString connect;        // engine connect prefix
    SourceLocation location = SourceLocation::Folder;
    QString table;          // table name inside the source
    bool isText = false;    // "Text;" (gets HDR=... later)
};
// The connect prefix, location and table for the chosen filter index (1-based) and file; nullopt for an
// "All Data Files" pick with an ending the program does not read, or an index out of range.
std::optional<SourceChoice> sourceFor(int filterIndex, const QString& path);


// ---- Moving and resizing objects on the page (lengths in the design unit) --------------------------

// The corner a drop gives for the drop point and the grab offset. With snap the corner is rounded to the
// grid step (the grid drawing's step: GridSize, times 10 in millimetres, clamped), halves to even; the
// quotient is rounded in double precision so no grid is too fine for it.
double dropCorner(double point, double grab, bool snap, float gridSize, int scaleMode);

// The top of a dropped band: held on the page (not above 0, not below the page's bottom).
double bandDropTop(double top, double bandHeight, double pageHeight);

// Markers of the address-cluster bands: a line at the top edge of every printable strip of clusters 0-3,
// strips 0-6, from each band's top, a strip of height 0 or less taking no room; at most `markers` lines.
// factor converts the table's inches into the unit (1, 2.54, 25.4).
std::vector<double> markerTops(const std::array<double, 4>& bandTops, const ClusterTable& clusters, double factor,
                               int markers = 9);
// 2.54 in centimetres, 25.4 in millimetres, else 1.
double inchFactor(int scaleMode);

struct Rect {
    double Left = 0, Top = 0, Width = 0, Height = 0;
};
struct Point {
    double x = 0, y = 0;
};

// Handle i (0 top-left, clockwise to 7 left-middle) of width hw and height hh, centred on its corner or
// on the middle of its side, so that the handle a user grabs marks the edge it moves.
std::array<Point, 8> handlePlaces(const Rect& r, double hw, double hh);
// The pointer shape over handle i: 8, 7, 6, 9 (the four sizing shapes), 0 for any other index.
int handlePointer(int index);
// The rectangle a drag of handle i by (x, y) asks for: corner handles follow x only and keep the
// proportions, middle handles one axis, the opposite side or corner stays.
Rect dragRect(const Rect& r, int index, double x, double y);
// The live outline for that drag, or nullopt when the changing width or height is under minSize (10
// twips in the unit): the outline then stays as it was.
std::optional<Rect> outlineRect(const Rect& r, int index, double x, double y, double minSize);
// The rectangle a release applies: dragRect's position (from the unlimited size) with the width and the
// height each at least 0.1.
Rect resizedRect(const Rect& r, int index, double x, double y);

struct IndiciaLimits {
    double minWidth, minHeight, maxWidth, maxHeight;
};
// The Canadian indicia's size limits in its unit (inches rounded to 3 decimals, centimetres, else mm).
IndiciaLimits indiciaLimits(int scaleMode);
// The question before a size is corrected to the limits (untranslated; heights first; numbers with the
// locale's decimal mark).
QString indiciaQuestion(const IndiciaLimits& limits, bool maximums);
// The size after the limit questions: ask(maximums) is asked once for both sides beyond a limit, else
// once per side; each Yes sets that side to its limit.
struct Size {
    double width = 0, height = 0;
};
Size limitIndicia(Size size, const IndiciaLimits& limits, const std::function<bool(bool maximums)>& ask);

// The nudge step and the moved position for key code 37-40; nullopt for any other key.
inline constexpr double NudgeStep = 0.01;
std::optional<Point> nudged(Point position, int keyCode);

// The readout of a measure: rounded to two decimals, no trailing zeros, the locale's decimal mark.
QString measureText(double value);

// Whether a pointer at (x, y) twips in a text box of w by h twips is on its move border: the first
// pixel column or row, or within 50 twips of the right or bottom edge (either side).
bool onTextBoxBorder(bool firstColumn, bool firstRow, double x, double y, double w, double h);

// ---- Help --------------------------------------------------------------------------------------------

// The help files to try in order for the stored language and country ("Help.chm" ... as names).
QStringList helpFileCandidates(int language, const QString& country);

} // namespace designmath
