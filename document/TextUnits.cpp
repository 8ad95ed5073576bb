/*
 * Edits the unit lists of the design's text boxes, finds the unit at a character position and
 * compares printer with screen text widths. Insertion and deletion both go through GrowUnits and
 * RemoveLastUnit, which create the list when it is missing. Unit offsets are not stored for
 * lookup: FindUnitAtPosition works them out by matching the unit texts against the window's plain
 * text, and SetUnitFont steps through a selection with it. MeasureText turns two widths into a
 * ratio, which QtTextMeasure caches until the printer generation changes.
 */
#include "document/TextUnits.h"

#include "document/FieldText.h"
#include "document/modDocument.h"
#include "foundation/VbCompat.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include "platform/PrinterCatalog.h"

#include <QPaintDevice>
#include <QScreen>

namespace {

const QString kArial = QStringLiteral("Arial");

// Null stands for a box that has no list yet; a box index out of range raises through CheckIndex
// instead.
std::vector<TextUnit>* unitsOf(AppState& state, int n)
{
    design::CheckIndex(n, design::TextBoxCount);
    auto& units = state.TextBoxes[n].Units;
    return units ? &*units : nullptr;
}

const std::vector<TextUnit>* unitsOf(const AppState& state, int n)
{
    design::CheckIndex(n, design::TextBoxCount);
    const auto& units = state.TextBoxes[n].Units;
    return units ? &*units : nullptr;
}

// The 0 returned on failure works because SetUnitFontFields treats a size below 1 as no usable
// font.
int32_t wholePoints(double size)
{
    try {
        return vb::CLng(size);
    } catch (const VbError&) {
        return 0; // an absurd size falls back to the default font
    }
}

void applyCurrentFont(const AppState& state, TextUnit& unit)
{
    const FontAttributes f = CurrentUnitFont(state);
    SetUnitFontFields(unit, f.FontName, f.FontBold, f.FontItalic, wholePoints(f.FontSize), f.FontStrikethru,
                      f.FontUnderline);
}

// The zero length collapses whatever selection the box had; without a design window nothing
// happens.
void setCaret(const AppState& state, int n, int position)
{
    if (state.designWindow) state.designWindow->setRtBoxSelection(n, position, 0);
}

} // namespace

FontAttributes CurrentUnitFont(const AppState& state)
{
    FontAttributes f;
    if (state.mainWindow) f = state.mainWindow->currentFont();
    if (f.FontName.isEmpty()) {
        // The whole record is reset, so a style flag that came with an empty font name does not
        // carry over to the default.
        f = FontAttributes{};
        f.FontName = kArial;
        f.FontSize = 8;
    }
    return f;
}

void SetUnitFontFields(TextUnit& unit, const QString& name, bool bold, bool italic, int32_t size, bool strikethru,
                       bool underline)
{
    // One unusable value rejects the whole font: a bold 12 point request without a name gives
    // plain Arial 8, not bold Arial 12.
    if (name.isEmpty() || size < 1) {
        unit.FONTNAME = kArial;
        unit.FONTSIZE = 8;
        unit.FONTBOLD = unit.FONTITALIC = unit.FONTSTRIKETHRU = unit.FONTUNDERLINE = false;
        return;
    }
    unit.FONTNAME = name;
    unit.FONTBOLD = bold;
    unit.FONTITALIC = italic;
    unit.FONTSIZE = size;
    unit.FONTSTRIKETHRU = strikethru;
    unit.FONTUNDERLINE = underline;
}

void InitTextUnit(const AppState& state, TextUnit& unit, const QString& text, int position, int type)
{
    unit.TEXT = text;
    unit.STARTPOINT = position;
    unit.TYPE = static_cast<int16_t>(type);
    unit.JUSTIFICATION = 0;
    applyCurrentFont(state, unit);
}

// Swallows a bad box index, so callers that must report one check it first, as InsertTextUnit
// does.
void GrowUnits(AppState& state, int n)
{
    try {
        design::CheckIndex(n, design::TextBoxCount);
        auto& units = state.TextBoxes[n].Units;
        if (!units) units.emplace();
        units->emplace_back();
        applyCurrentFont(state, units->back());
    } catch (const VbError&) {
    }
}

void RemoveLastUnit(AppState& state, int n)
{
    try {
        design::CheckIndex(n, design::TextBoxCount);
        auto& units = state.TextBoxes[n].Units;
        // A list never shrinks to nothing here: the last remaining unit, or a missing list, is
        // replaced by one default unit, which does not receive the current font.
        if (!units || units->size() <= 1)
            units = std::vector<TextUnit>(1);
        else
            units->pop_back();
    } catch (const VbError&) {
    }
}

// Here position is an index into the unit list, not a character offset. A position equal to the
// count appends, and a negative one inserts at the front.
void InsertTextUnit(AppState& state, const QString& text, int position, int n, int type)
{
    design::CheckIndex(n, design::TextBoxCount);
    const auto& existing = state.TextBoxes[n].Units;
    const int count = existing ? static_cast<int>(existing->size()) : 0;
    // Checked before the list grows, so a refused insert leaves no stray slot behind.
    if (position > count)
        throw VbError(VbErr::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    // Also creates the list for a box that had none, which the dereference below depends on.
    GrowUnits(state, n);
    auto& units = *state.TextBoxes[n].Units;
    const int at = std::max(position, 0);
    TextUnit fresh;
    InitTextUnit(state, fresh, text, position, type);
    // The slot GrowUnits added sits at the end; rotate it into place.
    units.pop_back();
    // With the extra slot gone the list has its old length again, so any index up to the old count
    // is a valid insertion point.
    units.insert(units.begin() + at, std::move(fresh));
}

void DeleteTextUnit(AppState& state, int k, int n)
{
    try {
        if (k >= 0) {
            std::vector<TextUnit>* units = unitsOf(state, n);
            if (!units) return; // no list: nothing to remove
            const int last = static_cast<int>(units->size()) - 1;
            // Copies the units from k onward one place down, over unit k - 1, and RemoveLastUnit
            // then drops the leftover copy. With A, B, C and k = 2, the list becomes A, C, C and
            // then A, C. The guard keeps k = 0 from writing before the first unit.
            for (int i = k; i <= last; ++i)
                if (i > 0) (*units)[i - 1] = (*units)[i];
            setCaret(state, n, 0);
        }
        RemoveLastUnit(state, n);
    } catch (const VbError&) {
    }
}

// Changes whole units, even where the selection covers only part of one. With "ab", "cd", "ef" and
// a selection from 1 to 4, the first pass formats "ab" and moves to 2, the second formats "cd" and
// stops at 4. An empty selection formats just the unit at the caret.
void SetUnitFont(AppState& state, int n, const QString& name, bool bold, bool italic, int32_t size,
                 bool strikethru, bool underline)
{
    design::CheckIndex(n, design::TextBoxCount);
    const IDesignWindow* w = state.designWindow;
    // Both ends are read before the loop, since setCaret collapses the selection on the first
    // pass.
    const int selStart = w ? w->rtBoxSelStart(n) : 0;
    const int selEnd = selStart + (w ? w->rtBoxSelLength(n) : 0);
    const auto* units = unitsOf(state, n);
    // With no list this is -1, so the index 0 that FindUnitAtPosition returns in that case is not
    // used to reach a unit.
    const int last = units ? static_cast<int>(units->size()) - 1 : -1;

    int pos = selStart;
    for (;;) {
        int unitEnd = 0;
        const int k = FindUnitAtPosition(state, n, pos, unitEnd);
        // Beyond the last unit the reported end can lie before pos; raising it to pos makes the
        // loop stop rather than step back.
        if (unitEnd < pos) unitEnd = pos;
        if (k >= 0 && k <= last) {
            SetUnitFontFields((*state.TextBoxes[n].Units)[k], name, bold, italic, size, strikethru, underline);
            setCaret(state, n, unitEnd);
        }
        if (unitEnd >= selEnd || k < 0 || unitEnd == pos) break;
        pos = unitEnd;
    }
}

int GetCaretUnit(const AppState& state, int n, int& unitEnd)
{
    unitEnd = 0;
    const int pos = state.designWindow ? state.designWindow->rtBoxSelStart(n) : 0;
    return FindUnitAtPosition(state, n, pos, unitEnd);
}

// A unit covers its start but not its end, so a position on a boundary belongs to the following
// unit and units of no width are passed over. A position at or after the end of the last unit
// returns the unit count, which is not a valid index.
int FindUnitAtPosition(const AppState& state, int n, int position, int& unitEnd)
{
    unitEnd = 0;
    const auto* units = unitsOf(state, n);
    if (!units || units->empty()) return 0;

    QString rest = state.designWindow ? state.designWindow->rtBoxPlainText(n) : QString();
    int prevEnd = 0;
    const int count = static_cast<int>(units->size());
    for (int i = 0; i < count; ++i) {
        const QString& text = (*units)[i].TEXT;
        int consumed = 0;
        if (!text.isEmpty()) {
            const int found = rest.indexOf(text) + 1; // 1-based, 0 when absent
            // Window text standing before the match counts towards this unit: "ab" found in "xxab"
            // gives 3 + 2 - 1 = 4.
            consumed = found + static_cast<int>(text.size()) - 1;
        }
        unitEnd = prevEnd + consumed;
        // Cutting off the matched text lets a repeated unit find its own occurrence: for "a", "b",
        // "a" in "aba" the third unit ends at 3, not at 1.
        if (consumed > 0) rest.remove(0, consumed);
        if (prevEnd <= position && position < unitEnd) return i;
        prevEnd = unitEnd;
    }
    return count;
}

// False also without a source, which is why CheckFieldMarkers returns early then: otherwise it
// would list all the design's fields as missing.
bool FieldExists(const AppState& state, const QString& name)
{
    const engine::Recordset* rs = state.MergeRecordset.get();
    return rs && design::HasColumn(*rs, name);
}

QStringList CheckFieldMarkers(const AppState& state)
{
    QStringList missing;
    // Without a merge source there is nothing to check against.
    if (!state.MergeRecordset) return missing;
    QSet<QString> named;
    auto check = [&](const QString& name) {
        if (name.isEmpty() || FieldExists(state, name)) return;
        // Compared in upper case, so "City" and a later "CITY" give one entry, "City".
        if (named.contains(name.toUpper())) return;
        named.insert(name.toUpper());
        missing << name;
    };
    for (int n = 0; n < design::TextBoxCount; ++n) {
        const auto& units = state.TextBoxes[n].Units;
        if (!units) continue;
        for (const TextUnit& u : *units)
            if (u.TYPE == design::UnitField && u.TEXT.size() > 4) check(u.TEXT.mid(2, u.TEXT.size() - 4));
    }
    // A barcode text can hold several markers; they share the set of names already reported for
    // the text boxes.
    for (const BarcodeRecord& barcode : state.Barcodes)
        for (const QString& column : design::FieldMarkerColumns(barcode.TEXT)) check(column);
    return missing;
}

// ---------------------------------------------------------------------------------------------------

double MeasureText(const ITextMeasure& measure, const QFont& font)
{
    try {
        if (!measure.printerInstalled()) return 1.0;
        const QString x = QStringLiteral("X");
        const double screen = measure.screenWidthTwips(font, x);
        const double printer = measure.printerWidthTwips(font, x);
        double result = 1.0;
        if (screen > 0) result = printer / screen;
        // Also catches a printer width of 0, the value printerWidthTwips gives when it cannot
        // measure. Widths of 126 and 120 give 1.05, while 60 and 120 give 0.5 and so 1.0.
        if (result < 0.6) result = 1.0;
        return result;
    } catch (...) {
        return 1.0;
    }
}

struct QtTextMeasure::Impl {
    // Filled from const methods without a lock, so a measure must not be shared between threads.
    mutable QHash<QString, double> ratios;
    mutable quint64 generation = 0; // the current printer the ratios were measured on
};

QtTextMeasure::QtTextMeasure() : d(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
QtTextMeasure::~QtTextMeasure() = default;

bool QtTextMeasure::printerInstalled() const
{
    return !platform::PrinterCatalog::program().isEmpty();
}

double QtTextMeasure::screenWidthTwips(const QFont& font, const QString& text) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // An inch has 1440 twips, so at 96 dpi a pixel is 15 twips and an advance of 8 pixels gives
    // 120.
    return QFontMetricsF(font).horizontalAdvance(text) * 1440.0 / (dpi > 0 ? dpi : 96.0);
}

double QtTextMeasure::printerWidthTwips(const QFont& font, const QString& text) const
{
    platform::PrinterDevice* printer = platform::PrinterCatalog::program().current();
    if (!printer) return 0;
    const double dpi = printer->paintDevice().logicalDpiX();
    if (dpi <= 0) return 0;
    // Passing the paint device makes Qt use the printer's font metrics, so its own resolution is
    // the one to divide by.
    return QFontMetricsF(font, &printer->paintDevice()).horizontalAdvance(text) * 1440.0 / dpi;
}

double QtTextMeasure::cachedRatio(const QFont& font) const
{
    // Another current printer measures differently.
    const quint64 generation = platform::PrinterCatalog::program().generation();
    if (generation != d->generation) {
        d->ratios.clear();
        d->generation = generation;
    }
    const QString key = font.key();
    auto it = d->ratios.constFind(key);
    if (it != d->ratios.constEnd()) return *it;
    // A fallback of 1.0 is cached like a measured ratio and stays until the generation changes.
    const double r = MeasureText(*this, font);
    d->ratios.insert(key, r);
    return r;
}

QtTextMeasure& DefaultTextMeasure()
{
    // Created on the first call and kept, so the ratios survive from one merge to the next.
    static QtTextMeasure measure;
    return measure;
}
