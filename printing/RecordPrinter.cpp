/*
 * Draws one record of the design on a printer target and does the checks and waits around it.
 * SortByTop turns the visible address-cluster blocks into ClusterOffset, and DoPrint sends object
 * Tops through PrintY, which subtracts the offset of the block they lie in, so SortByTop has to
 * run after the blocks change and before DoPrint. In the same way setStaticArray must fill the
 * overlay flags before modes 203 and 204 read them, and setTarget must have given a printer. Text
 * boxes print before barcodes, because a barcode below an address moves down by what that box's
 * lines ran over.
 */
#include "printing/RecordPrinter.h"

#include "document/BarcodeText.h"
#include "document/FieldText.h"
#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "platform/UserDialogs.h"
#include "printing/modPrintRTF.h"
#include "render/BarcodeRenderer.h"
#include "render/FontCopy.h"
#include "render/IPrinterTarget.h"
#include "render/RenderUnits.h"
#include "render/TextBoxLayout.h"

#include <algorithm>

namespace printing {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// Upper bound of the pause wait; at a little over a second a step it is reached after some 8 hours
// 20 minutes.
constexpr int kMaxWaitSteps = 30000;
} // namespace

RecordPrinter::RecordPrinter(AppState& state, platform::Clock& clock, IMonitorView* view)
    : m_state(state), m_clock(clock), m_view(view)
{
}

IDesignWindow& RecordPrinter::design() const
{
    // Without a design window there is nothing to read, so callers get an error here rather than a
    // null to test for.
    if (!m_state.designWindow) throw VbError(VbErr::ObjectNotSet, QStringLiteral("Object variable not set"));
    return *m_state.designWindow;
}

IPrinterTarget& RecordPrinter::printerTarget() const
{
    if (!m_target) throw VbError(VbErr::PrinterDriverError, QStringLiteral("No printer"));
    return *m_target;
}

void RecordPrinter::showErrors()
{
    if (m_state.dialogs) m_state.dialogs->messageBox(m_state.res().ERRORS(), platform::Msg::OKOnly, QString());
}

// ---- Address-cluster blocks -----------------------------------------------------------------------------

void RecordPrinter::FindClusterIndex(double& position, double& result)
{
    // Only visible blocks hold objects: a hidden block keeps a stale rectangle that may overlap the
    // visible block an object lies in.
    IDesignWindow& w = design();
    result = -1.0;
    // The position and the block edges are both narrowed to single precision, so that a Top equal
    // to an edge still compares equal after the rounding.
    const float pos = float(position);
    for (int c = 0; c < controlSlots(ControlKind::picCluster); ++c) {
        if (!w.isObjectVisible(ControlKind::picCluster, c)) continue;
        const ObjectRect b = w.geometry(ControlKind::picCluster, c);
        // The upper edge belongs to the block and the lower edge does not: with blocks from 0 to 2
        // and from 2 to 4, position 2 falls in the second.
        if (pos >= float(b.Top) && float(b.Top + b.Height) > pos) {
            result = c;
            return;
        }
    }
}

double RecordPrinter::PrintY(double top)
{
    double k = -1.0;
    FindClusterIndex(top, k);
    // An object outside every visible block keeps its design Top. With an offset of 3 for its
    // block, a Top of 5.5 prints at 2.5.
    return k != -1.0 ? top - ClusterOffset[int(k)] : top;
}

void RecordPrinter::SortByTop()
{
    // Tops are compared as they are: rounding them to whole units put a block at 1.4 in before one at
    // 1.2 in, and overflowed past 32767 units.
    IDesignWindow& w = design();
    std::vector<int> order;
    for (int c = 0; c < controlSlots(ControlKind::picCluster); ++c)
        if (w.isObjectVisible(ControlKind::picCluster, c)) order.push_back(c);
    std::stable_sort(order.begin(), order.end(), [&w](int a, int b) {
        return w.geometry(ControlKind::picCluster, a).Top < w.geometry(ControlKind::picCluster, b).Top;
    });
    // Hidden blocks take no part in the stacking, so clearing first keeps offsets of an earlier
    // sort from staying on them.
    ClusterOffset.fill(0.0);
    double running = 0;
    for (int c : order) {
        const ObjectRect b = w.geometry(ControlKind::picCluster, c);
        // The offset is the gap above the block once the earlier ones are stacked. Blocks at Top 1
        // with height 2 and at Top 5 with height 1 get the offsets 1 - 0 = 1 and 5 - 2 = 3, and so
        // print at 0 and 2 without a gap.
        ClusterOffset[c] = b.Top - running;
        running += b.Height;
    }
}

// ---- One record --------------------------------------------------------------------------------------------

void RecordPrinter::DoPrint(qint16& mode)
{
    // Window and printer are both fetched before anything is drawn, so a missing one raises its
    // error with the page still untouched.
    IDesignWindow& w = design();
    IPrinterTarget& p = printerTarget();
    const int unit = w.ScaleMode();

    // Mode 204 leaves out pictures, indicia, permit and rotated text; it goes straight to the text
    // boxes and barcodes.
    if (mode != 204) {
        p.setScaleMode(unit);

        for (int i = 0; i < design::GraphicCount; ++i) {
            // A visible frame without a picture is skipped together with its graphic text, since
            // the text is printed further down in the same pass of the loop.
            if (!w.isObjectVisible(ControlKind::pbGraphic, i) || !w.hasPicture(i)) continue;
            const ObjectRect g = w.geometry(ControlKind::pbGraphic, i);
            const double y = PrintY(g.Top);
            // Set again for each graphic, so that its coordinates hold whatever scale mode the
            // text of the one before left behind.
            p.setScaleMode(unit);
            p.setCurrentX(g.Left);
            p.setCurrentY(y);
            p.PaintPicture(w.pictureImage(i), g.Left, y, g.Width, g.Height);
            if (!w.isObjectVisible(ControlKind::rtGraphic, i)) continue;
            // The text lies inside its picture, so it moves with the picture's block.
            const ObjectRect t = w.geometry(ControlKind::rtGraphic, i);
            const double f = render::twipsPerUnit(unit);
            // PrintRTF takes whole twips on the page, while the text's position is relative to its
            // picture. At 1440 twips to the unit, text 0.25 below a picture printed at 1 starts at
            // (0.25 + 1) * 1440 = 1800.
            qint32 left = vb::CLng((t.Left + g.Left) * f);
            qint32 top = vb::CLng((t.Top + y) * f);
            qint32 width = vb::CLng(t.Width * f);
            qint32 height = vb::CLng(t.Height * f);
            // A text that fails is reported and the loop goes on, so the other objects still
            // print.
            if (!modPrintRTF::PrintRTF(p, w.graphicText(i), left, top, width, height)) showErrors();
        }

        if (w.isObjectVisible(ControlKind::pbIndicia, 0)) {
            const ObjectRect g = w.geometry(ControlKind::pbIndicia, 0);
            CopyFontAttributes(p, w.indiciaFont());
            p.setCurrentY(PrintY(g.Top));
            float x = float(g.Left);
            if (renderers.indicia) renderers.indicia(p, x);
        }

        {
            const int savedWidth = p.DrawWidth();
            // Puts the pen width back when the block ends, also when a renderer throws, so the
            // width set for the permit frame does not reach the objects after it.
            struct RestorePen {
                IPrinterTarget& p;
                int width;
                ~RestorePen() { p.setDrawWidth(width); }
            } restore{p, savedWidth};
            p.setDrawWidth(8);
            if (w.isObjectVisible(ControlKind::pbPermit, 0)) {
                const ObjectRect g = w.geometry(ControlKind::pbPermit, 0);
                const double y = PrintY(g.Top);
                p.setScaleMode(unit);
                p.Line(g.Left, y, g.Left + g.Width, y + g.Height, QColor(Qt::black), true);
                CopyFontAttributes(p, w.permitFont());
                // The text starts 90 twips below the frame's top edge; Convert turns twips into
                // the design unit, which makes 0.0625 in a design measured in inches.
                p.setCurrentY(y + 90.0 * w.Convert());
                float x = float(g.Left);
                if (renderers.permit) renderers.permit(p, x);
            }
        }

        for (int i = 0; i < design::RotateTextCount; ++i) {
            if (!w.isObjectVisible(ControlKind::pbRotateText, i)) continue;
            ObjectRect box = w.geometry(ControlKind::pbRotateText, i);
            // The box is a copy, so moving it to its place on paper leaves the design as it is.
            box.Top = PrintY(box.Top);
            if (renderers.rotatedText) renderers.rotatedText(p, i, box);
        }
    }

    // The bottoms belong to one call. Without the reset a barcode could move by the line count of
    // the record before.
    m_boxBottoms.fill(std::nullopt);
    for (int i = 0; i < design::TextBoxCount; ++i) {
        if (!w.isObjectVisible(ControlKind::rtBox, i)) continue;
        // Mode 203 prints the boxes flagged static and mode 204 the others, so the two passes
        // together cover each visible box once; other modes ignore the flags.
        if ((mode == 203 && !StaticTextBox[i]) || (mode == 204 && StaticTextBox[i])) continue;
        const ObjectRect g = w.geometry(ControlKind::rtBox, i);
        float left = float(g.Left);
        double top = PrintY(g.Top);
        float width = float(g.Width);
        qint16 n = qint16(i);
        bool templateMode = mode == 202;
        bool success = false;
        newPrintRTBox(left, top, width, n, templateMode, success);
        if (!success) showErrors();
    }

    for (int i = 0; i < design::BarcodeCount; ++i) {
        if (!w.isObjectVisible(ControlKind::pBarcode, i)) continue;
        if ((mode == 203 && !StaticBarcode[i]) || (mode == 204 && StaticBarcode[i])) continue;
        // A barcode given no barcode font yet (Insert > Barcode leaves it so until its properties are
        // set) has no text to print: the design window shows it empty, and the envelope carries nothing
        // for it.
        if (m_state.Barcodes[i].FONTNAME.isEmpty()) continue;
        // A template page stands for every piece: bars merged from the record shown would give them all
        // one customer's routing.
        if (mode == 202 && !design::FieldMarkerColumns(m_state.Barcodes[i].TEXT).isEmpty()) continue;
        const ObjectRect g = w.geometry(ControlKind::pBarcode, i);
        // The drop is added after PrintY, because it is measured on paper from the box's printed
        // position.
        const double y = PrintY(g.Top) + belowAddressDrop(i, mode == 202);
        p.setScaleMode(unit);
        CopyFontAttributes(p, w.barcodeFont(i));
        p.setCurrentX(g.Left);
        p.setCurrentY(y);
        // Without a record there is nothing to encode; the run goes on with the next object.
        if (!design::HasCurrentRecord(m_state.MergeRecordset.get())) continue;
        // The choice goes by the font name read back from the printer after the copy, so the text
        // is encoded for the face it is about to be drawn in.
        const QString text = p.FontName() == QLatin1String("USPSIMBStandard") ? GetIMBarcodeText(m_state, i, true)
                                                                               : GetBarcodeText(m_state, i, true);
        // A set-up barcode whose face is not loaded raises the renderer's error, naming the face: a
        // mailing without its bars must not go out with digits in their place.
        RenderBarcode(p, p.FontName(), p.FontSize(), text, m_state.Language);
    }
}

double RecordPrinter::belowAddressDrop(int barcode, bool templateMode)
{
    const BarcodeRecord& record = m_state.Barcodes[barcode];
    // Just a barcode with POSITION 2 and a valid text box index follows a box; others stay at
    // their own Top.
    if (record.POSITION != 2 || record.TEXTBOXINDEX < 0 || record.TEXTBOXINDEX >= design::TextBoxCount) return 0;
    const int box = record.TEXTBOXINDEX;
    IDesignWindow& w = design();
    if (!w.isObjectVisible(ControlKind::rtBox, box)) return 0;
    const ObjectRect g = w.geometry(ControlKind::rtBox, box);
    const double top = PrintY(g.Top);
    if (!m_boxBottoms[size_t(box)]) {
        // The box did not print on this page (an overlay pass): its lines are laid out, not drawn.
        render::TextBoxLayout layout(m_state, printerTarget());
        layout.draw = false;
        // This pass is for measuring, so its failures show no message; success is not looked at
        // either.
        layout.reportFailures = false;
        float left = float(g.Left), width = float(g.Width);
        double at = top;
        qint16 n = qint16(box);
        bool success = false;
        layout.newPrintRTBox(left, at, width, n, templateMode, success);
        // Kept for the rest of the page, so a second barcode below the same box needs no new
        // layout.
        m_boxBottoms[size_t(box)] = layout.extent().inkBottom;
    }
    // Lines that end inside the box do not pull the barcode up. A box printed at 2 with height 1
    // and its last line ending at 3.4 gives a drop of 0.4; ending at 2.8 it gives 0.
    return std::max(0.0, *m_boxBottoms[size_t(box)] - (top + g.Height));
}

// ---- Purge page --------------------------------------------------------------------------------------------

void RecordPrinter::DoPrintPurge()
{
    IPrinterTarget& p = printerTarget();
    double height = 0;
    for (const auto& cluster : m_state.PrinterClusters)
        for (const ClusterStrip& strip : cluster) {
            // The first strip that is not printable ends its cluster; strips after it are not
            // added.
            if (!strip.Printable) break;
            height += strip.Height - 0.00333334;
        }
    // With no printable strip the bars are half an inch high, so the page still carries ink.
    if (height == 0) height = 0.5;
    const int saved = p.ScaleMode();
    // Scale mode 5 is inches, the unit of the bar positions and of the height summed above.
    p.setScaleMode(5);
    p.setDrawWidth(8);
    // Bars half an inch wide with quarter-inch gaps start at 0, 0.75, 1.5, 2.25 and 3; the next,
    // at 3.75, would end at 4.25 and stops the loop.
    for (double x = 0; x + 0.5 < 4.0; x += 0.5 + 0.25) p.FilledBox(x, 0, x + 0.5, height, QColor(Qt::black));
    p.NewPage();
    p.setScaleMode(saved);
}

// ---- Print-area check ------------------------------------------------------------------------------

QString RecordPrinter::doCheckUnPrintable(ControlKind kind, qint16 index, const QString& kindName)
{
    IDesignWindow& w = design();
    if (!w.isObjectVisible(kind, index)) return {};
    const ObjectRect o = w.geometry(kind, index);
    // Tells a design without visible blocks, which is not checked, from an object that lies
    // outside the blocks there are.
    bool anyBlock = false;
    for (int c = 0; c < controlSlots(ControlKind::picCluster); ++c) {
        if (!w.isObjectVisible(ControlKind::picCluster, c)) continue;
        anyBlock = true;
        const ObjectRect b = w.geometry(ControlKind::picCluster, c);
        // The whole rectangle must fit in a single block, edges included; an object reaching
        // across two adjoining blocks is reported.
        if (o.Top >= b.Top && o.Top + o.Height <= b.Top + b.Height && o.Left >= b.Left &&
            o.Left + o.Width <= b.Left + b.Width)
            return {};
    }
    if (!anyBlock) return {};
    return kindName + QLatin1Char(' ') + QString::number(index) + QLatin1Char(' ') +
           m_state.res().frmprintMonitor_doCheckUnPrintable_OutSidePrint() + kCrLf;
}

QString RecordPrinter::checkUnPrintable()
{
    struct Kind {
        ControlKind kind;
        QString name;
    };
    const Kind kinds[] = {
        {ControlKind::rtBox, m_state.res().textBox()},
        {ControlKind::pbGraphic, QStringLiteral("Graphic")},
        {ControlKind::pBarcode, QStringLiteral("Barcode")},
        {ControlKind::pbRotateText, QStringLiteral("Rotated Text")},
        {ControlKind::pbPermit, QStringLiteral("Permit")},
    };
    QString lines;
    for (const Kind& k : kinds)
        for (int i = 0; i < controlSlots(k.kind); ++i) lines += doCheckUnPrintable(k.kind, qint16(i), k.name);
    return lines;
}

// ---- Overlay classification ------------------------------------------------------------------------

void RecordPrinter::setStaticArray(qint16 mode)
{
    // Other modes return early, so flags set for an overlay stay until one of these modes asks
    // again.
    if (mode != 203 && mode != 204 && mode != 205) return;
    IDesignWindow& w = design();
    for (int i = 0; i < design::TextBoxCount; ++i) {
        // One field unit makes the whole box part of the merged pass; a visible box without units
        // counts as static.
        bool hasField = false;
        if (const auto& units = m_state.TextBoxes[i].Units)
            for (const TextUnit& u : *units) hasField = hasField || u.TYPE == design::UnitField;
        StaticTextBox[i] = w.isObjectVisible(ControlKind::rtBox, i) && !hasField;
    }
    // A barcode is merged when its whole text starts with << and ends with >> with at least one
    // character between: <<ZIP>> is merged, 12345 is static. A hidden barcode gets true here,
    // unlike a hidden text box, but DoPrint skips hidden ones before it looks at the flag.
    for (int i = 0; i < design::BarcodeCount; ++i)
        StaticBarcode[i] = !(w.isObjectVisible(ControlKind::pBarcode, i) &&
                             vb::Like(m_state.Barcodes[i].TEXT, QStringLiteral("<<?*>>")));
}

// ---- Pause wait ------------------------------------------------------------------------------------------

void RecordPrinter::PrintWait(qint32& seconds)
{
    auto show = [this](const QString& text) {
        if (m_view) m_view->setWaitText(text);
    };
    qint64 stamp = m_clock.nowMs();
    int steps = 0;
    if (seconds == -1) show(m_state.res().FRMPRINTMONITOR_PRINTWAIT_LBLWAITTIME_CAPTION());
    for (;;) {
        // More than a whole second since the stamp, slept rather than spun.
        for (qint64 elapsed = m_clock.nowMs() - stamp; elapsed <= 1000; elapsed = m_clock.nowMs() - stamp)
            m_clock.waitMs(1001 - elapsed);
        // Lets waiting clicks and key presses run their handlers, which may set PauseState to 0,
        // before it is tested below.
        m_clock.processEvents();
        // Taken after the events, so time spent in their handlers does not shorten the next step.
        stamp = m_clock.nowMs();
        ++steps;
        if (seconds != -1) show(QString::number(steps) + QStringLiteral(" seconds"));
        // With -1 the first test cannot hold, since steps counts up from 1, and the wait ends by
        // PauseState or the limit. PauseState must be nonzero before the call, or the wait ends
        // after one step.
        if (steps == seconds || PauseState == 0 || steps > kMaxWaitSteps) break;
        if (m_view && m_view->monitorVisible()) m_view->takeFocus();
    }
    show(QString());
}

void RecordPrinter::cmdCancel_Click()
{
    // Both are needed: the flag is what the run polls, while PauseState ends a pause that is
    // waiting at the moment.
    PrintCancelled = true;
    PauseState = 0;
}

void RecordPrinter::Form_KeyPress()
{
    // A key ends a pause that waits for one; a pause counting seconds runs on.
    if (PauseState == 1 && PauseSeconds == -1) PauseState = 0;
}

} // namespace printing
