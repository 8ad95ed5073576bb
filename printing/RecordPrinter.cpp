#include "printing/RecordPrinter.h"

#include "foundation/Errors.h"
#include "foundation/VbCompat.h"

namespace printing {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kMaxWaitSteps = 30000;
} // namespace

RecordPrinter::RecordPrinter(AppState& state, platform::Clock& clock, IMonitorView* view)
    : m_state(state), m_clock(clock), m_view(view)
{
}

IDesignWindow& RecordPrinter::design() const
{
    if (!m_state.designWindow) throw VbError(VbErr::ObjectNotSet, QStringLiteral("Object variable not set"));
    return *m_state.designWindow;
}

// ---- Print-area check ------------------------------------------------------------------------------

QString RecordPrinter::doCheckUnPrintable(ControlKind kind, qint16 index, const QString& kindName)
{
    IDesignWindow& w = design();
    if (!w.isObjectVisible(kind, index)) return {};
    const ObjectRect o = w.geometry(kind, index);
    bool anyBlock = false;
    for (int c = 0; c < controlSlots(ControlKind::picCluster); ++c) {
        if (!w.isObjectVisible(ControlKind::picCluster, c)) continue;
        anyBlock = true;
        const ObjectRect b = w.geometry(ControlKind::picCluster, c);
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
    if (mode != 203 && mode != 204 && mode != 205) return;
    IDesignWindow& w = design();
    for (int i = 0; i < design::TextBoxCount; ++i) {
        bool hasField = false;
        if (const auto& units = m_state.TextBoxes[i].Units)
            for (const TextUnit& u : *units) hasField = hasField || u.TYPE == design::UnitField;
        StaticTextBox[i] = w.isObjectVisible(ControlKind::rtBox, i) && !hasField;
    }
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
        m_clock.processEvents();
        stamp = m_clock.nowMs();
        ++steps;
        if (seconds != -1) show(QString::number(steps) + QStringLiteral(" seconds"));
        if (steps == seconds || PauseState == 0 || steps > kMaxWaitSteps) break;
        if (m_view && m_view->monitorVisible()) m_view->takeFocus();
    }
    show(QString());
}

void RecordPrinter::cmdCancel_Click()
{
    PrintCancelled = true;
    PauseState = 0;
}

void RecordPrinter::Form_KeyPress()
{
    if (PauseState == 1 && PauseSeconds == -1) PauseState = 0;
}

} // namespace printing
