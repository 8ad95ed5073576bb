/*
 * Turns the stored paper size into the design window's canvas and address blocks. SetCustomSize
 * asks for a size and stores it in twips in DocumentState; ApplyEnvelopeSize converts it to design
 * units in EnvelopeWidth and EnvelopeHeight and then lays out through RelayoutAddressLines, which
 * reads those two fields and so needs them set first. The grid, the rulers and the document are
 * drawn after the layout. Without a design window the layout does nothing.
 */
#include "printing/modChangeEnvelopeSize.h"

#include "document/AppState.h"
#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"
#include "render/RenderUnits.h"

#include <cmath>
#include <limits>

namespace modChangeEnvelopeSize {

namespace {

constexpr int LineCount = 9;
constexpr int BlockCount = 4;
constexpr int StripsShown = 7; // strip 7 of a cluster is never shown

// Units per inch. A result of 0 marks a scale without a fixed length, for which layOut sizes the
// canvas alone and SetCustomSize falls back to inches.
double unitFactor(int scaleMode)
{
    switch (scaleMode) {
    case ScaleMode::Inches: return 1.0;
    case ScaleMode::Centimeters: return 2.54;
    case ScaleMode::Millimeters: return 25.4;
    default: return 0;
    }
}

void sizeFromTwips(AppState& state, IDesignWindow& doc, double widthTwips, double heightTwips)
{
    const double perUnit = render::twipsPerUnit(doc.ScaleMode());
    if (perUnit <= 0) throw VbError(VbErr::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    const double h = heightTwips / perUnit;
    const double w = widthTwips / perUnit;
    // Both values are computed and checked before either is stored, so a failure leaves the
    // previous size whole.
    if (!std::isfinite(h) || !std::isfinite(w)) throw VbError(VbErr::Overflow, QStringLiteral("Overflow"));
    state.EnvelopeHeight = h;
    state.EnvelopeWidth = w;
}

void layOut(AppState& state, IDesignWindow& doc, bool Restack)
{
    const double factor = unitFactor(state.UnitScaleMode);
    if (factor > 0) RelayoutAddressLines(state, 0.0, factor, Restack);
    else doc.setPicture1Size(state.EnvelopeWidth, state.EnvelopeHeight);
    Settings settings(state.registry);
    if (settings.GetShowGrid()) doc.DrawGrid();
    if (settings.GetShowRulers()) doc.DrawRulers();
    doc.displayDocument();
}

void reportTooManyLines(AppState& state, int wanted)
{
    // The layout runs again at each size change, so the flag keeps a definition with too many
    // strips from raising the message every time.
    if (state.LineOverflowReported) return;
    state.LineOverflowReported = true;
    if (!state.dialogs) return;
    const QString name = state.PrinterDefFile.isEmpty() ? QStringLiteral("(no file)") : state.PrinterDefFile;
    ShowError(QStringLiteral("MRV:2050"),
              VbError(VbErr::SubscriptOutOfRange,
                      QStringLiteral("The printer definition %1 has %2 printable strips in its address clusters; "
                                     "only the first %3 are marked on the envelope.")
                          .arg(name)
                          .arg(wanted)
                          .arg(LineCount)),
              *state.dialogs);
}

} // namespace

// Strip heights are in inches and add up from each block's top. With a factor of 2.54, strips of
// 0.5 printable, 0.25 not printable and 0.5 printable give a line at 0, a band 0.635 high at 1.27,
// a second line at 1.905 and a total height of 3.175.
void RelayoutAddressLines(AppState& state, double start, double factor, bool Restack)
{
    IDesignWindow* doc = state.designWindow;
    if (!doc) return;
    // The markers are hidden first because a definition with fewer printable strips than the last
    // would otherwise leave the surplus ones on the canvas.
    for (int n = 0; n < LineCount; ++n) doc->setLineVisible(n, false);
    doc->setPicture1Size(state.EnvelopeWidth, state.EnvelopeHeight);
    const double width = state.EnvelopeWidth;

    double stackTop = start;
    int nextLine = 0;
    for (int b = 0; b < BlockCount; ++b) {
        ObjectRect block = doc->geometry(ControlKind::picCluster, b);
        const double blockTop = Restack ? stackTop : block.Top;
        double pos = 0; // from the block's top
        doc->setNonePrintableVisible(b, false);
        for (int s = 0; s < StripsShown; ++s) {
            const ClusterStrip& strip = state.PrinterClusters[b][s];
            if (!(strip.Height > 0)) continue;
            const double h = strip.Height * factor;
            if (strip.Printable) {
                if (nextLine < LineCount) {
                    doc->setLine(nextLine, blockTop + pos, width);
                    doc->setLineVisible(nextLine, true);
                }
                // Counted past LineCount although no more lines are drawn, so that the message can
                // give the full number.
                ++nextLine;
            } else {
                // The band is placed from the block's top, while the lines above are placed on the
                // canvas and need blockTop added.
                doc->setNonePrintable(b, pos, h, width);
                doc->setNonePrintableVisible(b, true);
            }
            pos += h;
        }
        // A block without a strip of positive height is hidden and takes no room in the stack.
        if (pos > 0) {
            block.Width = width;
            if (Restack) {
                block.Height = pos;
                block.Top = stackTop;
                block.Left = 0;
            }
            doc->setGeometry(ControlKind::picCluster, b, block);
            doc->setObjectVisible(ControlKind::picCluster, b, true);
            if (Restack) stackTop += pos;
        } else {
            doc->setObjectVisible(ControlKind::picCluster, b, false);
        }
    }
    if (nextLine > LineCount) reportTooManyLines(state, nextLine);
}

void ApplyEnvelopeSize(AppState& state, bool Restack)
{
    IDesignWindow* doc = state.designWindow;
    if (!doc) return;
    const bool trap = !debugSwitch();
    double w = state.DocumentState.PaperWidth;
    double h = state.DocumentState.PaperHeight;
    // No size at all (no setting and no printer to ask) is the case of missing printer information.
    if (!(w > 0) || !(h > 0)) {
        w = FallbackWidthTwips;
        h = FallbackHeightTwips;
    }
    try {
        sizeFromTwips(state, *doc, w, h);
        layOut(state, *doc, Restack);
    } catch (const VbError& e) {
        if (!trap) throw;
        if (e.Number == VbErr::PrinterError || e.Number == VbErr::PrinterDriverError) {
            // A further failure from here on is not this trap's to catch.
            sizeFromTwips(state, *doc, FallbackWidthTwips, FallbackHeightTwips);
            layOut(state, *doc, Restack);
            return;
        }
        if (state.dialogs) ShowError(QStringLiteral("MRV:2050"), e, *state.dialogs);
    }
}

void SetCustomSize(AppState& state)
{
    if (!state.dialogs) return;
    platform::UserDialogs& dialogs = *state.dialogs;
    clsResources& res = state.res();
    // Units per inch; a scale without a length of its own is taken as inches.
    const double perInch = unitFactor(state.UnitScaleMode) > 0 ? unitFactor(state.UnitScaleMode) : 1.0;
    // For centimetres perInch is 2.54, so a unit is about 566.9 twips and an answer of 22 becomes
    // 22 / 2.54 * 1440, about 12472.4 twips.
    const double perUnit = 1440.0 / perInch;
    constexpr double MaxTwips = render::MaxEnvelopeTwips;

    // nullopt: the user gave up (blank, cancelled or not a number).
    auto ask = [&](const QString& prompt, const QString& title, const QString& notPositive) -> std::optional<double> {
        for (;;) {
            const std::optional<QString> answer = dialogs.inputBox(prompt, title, QString());
            if (!answer || answer->trimmed().isEmpty()) return std::nullopt;
            const std::optional<double> value = vb::ToNumber(*answer);
            if (!value) return std::nullopt;
            if (!(*value > 0)) {
                dialogs.messageBox(notPositive, platform::Msg::OKOnly, {});
                continue;
            }
            // The limit is tested in twips, the stored unit. Written as a negated comparison, it
            // also refuses a value that is not a number.
            if (!(*value * perUnit <= MaxTwips)) {
                dialogs.messageBox(res.CUSTOMPAPERSIZECMDOKERROR(), platform::Msg::OKOnly, {});
                continue;
            }
            return value;
        }
    };
    const std::optional<double> width = ask(res.MODCHANGEENVELOPESIZE_SETCUSTOMSIZE_INPUTBOX1(),
                                            res.MODCHANGEENVELOPESIZE_SETCUSTOMSIZE_INPUTBOX1_Envelope_size_selection(),
                                            res.MODCHANGEENVELOPESIZE_SETCUSTOMSIZE_MSGBOX1());
    if (!width) return;
    const std::optional<double> height = ask(res.MODCHANGEENVELOPESIZE_SETCUSTOMSIZE_INPUTBOX2(),
                                             res.MODCHANGEENVELOPESIZE_SETCUSTOMSIZE_INPUTBOX2_Envelope_size_selection(),
                                             res.MODCHANGEENVELOPESIZE_SETCUSTOMSIZE_MSGBOX2());
    if (!height) return;
    // Stored once both answers are in, so giving up at the height leaves the width unchanged too.
    state.DocumentState.PaperWidth = *width / perInch * 1440;
    state.DocumentState.PaperHeight = *height / perInch * 1440;
    ApplyEnvelopeSize(state, false);
}

} // namespace modChangeEnvelopeSize
