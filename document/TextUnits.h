#pragma once
// The unit list of a text box and its editing operations, the caret-to-unit mapping, the check of the
// design's fields against a new data source, and the printer-to-screen font ratio.
//
// Character positions (SelStart, SelLength, unitEnd) count a line break as two characters, as the plain
// text of IDesignWindow::rtBoxPlainText does; PositionAdapter.h converts them for QTextCursor.
#include "document/AppState.h"

#include <QFont>
#include <memory>

// Current font of new units: the main window's font dialog, or "Arial" 8 when none was chosen.
FontAttributes CurrentUnitFont(const AppState& state);

void SetUnitFontFields(TextUnit& unit, const QString& name, bool bold, bool italic, int32_t size, bool strikethru,
                       bool underline);
void InitTextUnit(const AppState& state, TextUnit& unit, const QString& text, int position, int type);
void GrowUnits(AppState& state, int n);
void RemoveLastUnit(AppState& state, int n);
// Raises error 9 for a box outside 0-11 or a position beyond the end of the list; the list is then
// unchanged.
void InsertTextUnit(AppState& state, const QString& text, int position, int n, int type);
// k counts from 1; 0 removes the first unit, k beyond the list the last, k < 0 the last without moving
// the caret. Never raises.
void DeleteTextUnit(AppState& state, int k, int n);
void SetUnitFont(AppState& state, int n, const QString& name, bool bold, bool italic, int32_t size,
                 bool strikethru, bool underline);
int GetCaretUnit(const AppState& state, int n, int& unitEnd);
int FindUnitAtPosition(const AppState& state, int n, int position, int& unitEnd);
// The column names of the design's fields (text boxes 0-11, then barcodes 0-2) that no column of the
// merge source matches, each once, as the design spells it first; empty without a source. The design is
// left as it is: such a field merges empty until data that have its column are opened.
QStringList CheckFieldMarkers(const AppState& state);
bool FieldExists(const AppState& state, const QString& name);

// How wide a text is on the screen and on the printer, in twips.
class ITextMeasure {
public:
    virtual ~ITextMeasure() = default;
    virtual bool printerInstalled() const = 0;
    virtual double screenWidthTwips(const QFont& font, const QString& text) const = 0;
    virtual double printerWidthTwips(const QFont& font, const QString& text) const = 0;
};

// Screen metrics at the screen's logical resolution; printer metrics of the program's current printer.
// Ratios are remembered per font until the current printer changes, so repeated merges measure each
// font once.
class QtTextMeasure : public ITextMeasure {
public:
    QtTextMeasure();
    ~QtTextMeasure() override;
    bool printerInstalled() const override;
    double screenWidthTwips(const QFont& font, const QString& text) const override;
    double printerWidthTwips(const QFont& font, const QString& text) const override;
    double cachedRatio(const QFont& font) const; // MeasureText with the cache

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The process-wide measure used by the merge when the caller names none.
QtTextMeasure& DefaultTextMeasure();

// Printer width of "X" divided by its screen width for the font; 1.0 without a printer, on any failure,
// and for a ratio below 0.6.
double MeasureText(const ITextMeasure& measure, const QFont& font);
