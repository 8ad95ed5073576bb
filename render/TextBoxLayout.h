#pragma once
// A text box of the design laid out from its units, line by line, onto a drawing target: each unit
// joins the left, centre or right part of its line by merge::JoinPart, as in the template view; left
// units where they fall, right units ending at the box's right edge in their order, centred units as
// one group centred on the box; the units of a line on one baseline, the line as high as they need;
// merged values untrimmed and never wrapped, a value's line breaks kept; blank lines moved up, moved
// down or kept by the box's choice. The printer and the design window both draw a record's text box
// through it, so the screen carries the lines the paper will.
//
// Positions are in the target's ScaleMode; widths and heights are the target's own measures in the
// font of each unit.
#include "document/AppState.h"
#include "document/MergeModel.h"

#include <QString>
#include <optional>

class IDrawingTarget;

namespace render {

class TextBoxLayout {
public:
    TextBoxLayout(AppState& state, IDrawingTarget& target) : m_state(state), m_target(target) {}

    // On paper a box whose last unit is not a line break gets one in the design model, where it stays;
    // the design window lays the box out as if it were there and leaves the model alone.
    bool completeUnits = true;
    // On paper a failure is reported ("XMRV:3001") and cuts the box; the design window draws what it
    // could without a message, as it redraws far more often than a run prints.
    bool reportFailures = true;

    // Draws box n with its top-left corner at (left, top). The success flag is True on return.
    void newPrintRTBox(float& left, double& top, float& width, qint16& n, bool& templateMode, bool& success);
    void printLeft(qint16 n, int unit, float& x, double& y, float& lineHeight, bool templateMode, bool& lineBlank,
                   bool upper);
    void printRight(qint16 n, int lineEnd, float& rightEdge, double& y, float& lineHeight, int firstUnit,
                    bool templateMode, bool& lineBlank, bool upper);
    void printCenter(qint16 n, int lineEnd, float& x, double& y, float& lineHeight, int firstUnit, float boxLeft,
                     float boxWidth, bool templateMode, bool& lineBlank, bool upper);
    void SubstituteFields(const TextUnit& unit, bool templateMode, bool& lineBlank, bool upper, QString& text);
    void CopyFontToPrinter(IDrawingTarget& target, qint16 n, int unit);

private:
    // Prints a text whose line breaks start lines at x below each other; gives the width of its last
    // part, its widest part and the height of all its lines below the line's top.
    struct Printed {
        double lastWidth = 0, widest = 0, height = 0;
    };
    // ascent: that of the text's font, which stands on the line's baseline.
    Printed printAt(const QString& text, double x, double y, double ascent);
    Printed measure(const QString& text) const;
    bool lineIsBlank(qint16 n, int firstUnit, int lineEnd, bool templateMode);
    double lineAscent(qint16 n, int firstUnit, int lineEnd, bool templateMode, bool upper);
    double unitAscent(qint16 n, int i);
    bool sameAscentFont(const TextUnit& u) const;
    // The part each unit of box n from firstUnit to `last` joins, in unit order.
    std::vector<merge::Align> lineParts(qint16 n, int firstUnit, int last) const;
    const std::vector<TextUnit>& unitsOf(qint16 n) const;

    AppState& m_state;
    IDrawingTarget& m_target;
    // The units being laid out: the model's, or a copy completed with its closing line break.
    const std::vector<TextUnit>* m_units = nullptr;
    qint16 m_box = -1;
    // From the current line's top to its baseline, where every unit of the line stands.
    double m_lineAscent = 0;
    // The font last measured for the baseline, and its ascent.
    struct AscentFont {
        QString name;
        int size = 0;
        bool bold = false, italic = false;
    };
    std::optional<AscentFont> m_ascentFont;
    double m_ascent = 0;
};

} // namespace render
