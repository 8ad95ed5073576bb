#pragma once
// A text box merged with the current record, as lines of runs, independent of any screen or printer:
// the canvas renders it into a QTextDocument and the print run draws it on the page.
//
// Building: the box's units are grouped into lines (a line closes at a new-line unit or the last unit);
// each line splits into a left, a centre and a right part by JoinPart; field units take the record's value
// (trimmed, upper-cased when the box asks for it) or show their marker in template view; lines that come
// out blank while merging are dropped, moved down or kept by the box's BLANKLINE.
//
// Layout: right and centre parts are pushed into place with runs of blanks sized from the font metrics
// against the box width: the longest run with which the line still fits. The counts are computed, not
// searched, and are bounded by the box width, so no box width can make them run away.
#include "document/AppState.h"

#include <QFont>
#include <QString>
#include <functional>
#include <vector>

namespace merge {

struct RunFont {
    QString name;
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool strikeout = false;
    bool underline = false;
    bool operator==(const RunFont&) const = default;
};

QFont toQFont(const RunFont& font);

struct Run {
    QString text;
    RunFont font;
    bool blank = false; // a run of alignment blanks
};

enum class Align { Left, Right, Center };

// The part of its line a unit joins, given the part the units before it on the line reached (Left for
// a line's first unit) and the unit's JUSTIFICATION. Right wins over centre and centre over left, and a
// line never turns back: once a right unit has appeared every later unit of the line is right-aligned
// with it, and once a centre unit has appeared later left units join the centre. Any other
// justification counts as left. New-line units join no part: the line stays where it was.
//
// This is the one place that decides it: the template view, the record view and the printer all place
// a line's units by it, so a line reads the same on the screen and on paper, its units in their order.
Align JoinPart(Align reached, int16_t justification);

struct Line {
    std::vector<Run> left, centre, right; // the parts; units without text leave no run
    bool hasCentre = false;               // a unit went to the part, even one without text
    bool hasRight = false;
    bool blank = true;    // no merged value and no fixed text other than a single " "
    bool newLine = false; // the line was closed by a new-line unit
    int blanksBefore = 0; // alignment blanks before the centre part, or before the right part
    int blanksAfter = 0;  // alignment blanks after the centre part
    std::vector<Run> runs; // the paragraph as laid out: parts and blank runs in reading order

    Align align() const { return hasRight && !hasCentre ? Align::Right : hasCentre ? Align::Center : Align::Left; }
    QString text() const; // the laid-out runs joined
};

struct BoxModel {
    std::vector<Line> lines; // one paragraph per line, after the blank-line outcome
};

// The font size a run gets for a unit's stored size; the identity on paper, the printer-to-screen
// ratio on the canvas.
using SizeScale = std::function<double(const RunFont& nominal)>;

// Builds the box's lines for the current record (mergeFlag true) or the template (false). A field
// naming a column the merge source lacks raises the engine's error to the caller. Layout is not done.
BoxModel BuildBoxModel(const AppState& state, int n, bool mergeFlag, const SizeScale& scale = {});

// Widths of texts in one font, in the unit of the width passed to LayoutBox.
class IRunMeasure {
public:
    virtual ~IRunMeasure() = default;
    virtual double width(const RunFont& font, const QString& text) const = 0;
};

// Fills Line::runs (and the blank counts) for a box of the given width.
void LayoutLine(Line& line, const IRunMeasure& measure, double boxWidth);
void LayoutBox(BoxModel& box, const IRunMeasure& measure, double boxWidth);

} // namespace merge
