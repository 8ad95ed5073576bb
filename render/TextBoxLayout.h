#pragma once
// A text box of the design laid out from its units, line by line, onto a drawing target: each unit
// joins the left, centre or right part of its line by merge::JoinPart, as in the template view; left
// units where they fall, right units ending at the box's right edge in their order, centred units as
// one group centred on the box; the units of a line on one baseline, the line as high as they need;
// merged values untrimmed and never wrapped; blank lines moved up, moved down or kept by the box's
// choice. A line break inside a value ends the printed line there: the value's next line starts below,
// at the place the value began when it is left-justified, and the units after the value go on after
// its last line, each row aligned by the parts' own rules. The printer and the design window both draw
// a record's text box through it, so the screen carries the lines the paper will.
//
// Positions are in the target's ScaleMode; widths and heights are the target's own measures in the
// font of each unit.
#include "document/AppState.h"
#include "document/MergeModel.h"

#include <QString>
#include <optional>
#include <vector>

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
    // Off: the box is laid out and measured but nothing is drawn (where its lines end decides where a
    // barcode below it goes).
    bool draw = true;

    // Where the box last laid out put its text, in the target's unit: the left and right ends of its
    // ink and the bottom of its last line that carries any (none when nothing but blanks printed), and
    // the bottom of its last line that took room.
    struct Extent {
        bool inked = false;
        double left = 0, right = 0, inkBottom = 0;
        double bottom = 0;
    };
    const Extent& extent() const { return m_extent; }

    // Draws box n with its top-left corner at (left, top). The success flag is True on return.
    void newPrintRTBox(float& left, double& top, float& width, qint16& n, bool& templateMode, bool& success);
    void SubstituteFields(const TextUnit& unit, bool templateMode, bool& lineBlank, bool upper, QString& text);
    void CopyFontToPrinter(IDrawingTarget& target, qint16 n, int unit);

    // The font a piece was measured in, to be set again when it is drawn.
    struct Font {
        QString name;
        double size = 0;
        bool bold = false, italic = false, strikethru = false, underline = false;
        bool operator==(const Font& o) const
        {
            return size == o.size && bold == o.bold && italic == o.italic && strikethru == o.strikethru &&
                   underline == o.underline && name == o.name;
        }
    };
    // One printed line of a unit: its whole text, or one line of a value that holds line breaks.
    struct Piece {
        int unit = 0;
        merge::Align part = merge::Align::Left;
        QString text;
        Font font;
        double width = 0, height = 0, ascent = 0;
        bool continues = false; // the value's text before it ended the row above
        bool prints = false;
    };
    // A printed line: the pieces between two line breaks, whether units or a value's own broke it.
    struct Row {
        std::vector<Piece> pieces;
        double ascent = 0;  // from the row's top to the baseline every piece stands on
        double height = -1; // -1: nothing printed sets it
    };

    // The three parts of a row, drawn in unit order: left pieces from x on, centred pieces as one group
    // centred on the box, right pieces ending at the right edge (blank ones after the last that is not
    // blank take no room).
    void printLeft(Row& row, double& x, double top, double& lastStart);
    void printCenter(Row& row, double boxLeft, double boxWidth, double top);
    void printRight(Row& row, double rightEdge, double top);

private:
    // The rows of the line from firstUnit up to (not including) lineEnd, measured; the line's blank mark
    // is cleared as its units say.
    std::vector<Row> measureLine(qint16 n, int firstUnit, int lineEnd, bool templateMode, bool upper, bool& lineBlank);
    // Which pieces of a row print, the row's baseline and its height.
    void settleRow(Row& row, bool onlyRow);
    // Draws the line's rows from its top down; gives the height the line takes (-1 when nothing set it).
    double printLine(std::vector<Row>& rows, double left, double width, double top);
    void drawPiece(const Piece& piece, double x, double top, double rowAscent);
    void setFont(const Font& font);
    Font currentFont() const;
    bool lineIsBlank(qint16 n, int firstUnit, int lineEnd, bool templateMode);
    double unitAscent(qint16 n, int i);
    bool sameAscentFont(const TextUnit& u) const;
    const std::vector<TextUnit>& unitsOf(qint16 n) const;

    AppState& m_state;
    IDrawingTarget& m_target;
    // The units being laid out: the model's, or a copy completed with its closing line break.
    const std::vector<TextUnit>* m_units = nullptr;
    qint16 m_box = -1;
    // The font last measured for the baseline, and its ascent.
    struct AscentFont {
        QString name;
        int size = 0;
        bool bold = false, italic = false;
    };
    std::optional<AscentFont> m_ascentFont;
    double m_ascent = 0;
    Extent m_extent;
    bool m_rowInked = false;
};

} // namespace render
