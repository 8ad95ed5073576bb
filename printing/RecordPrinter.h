#pragma once
// What the print-monitor window does for one envelope and around it, without a widget: the print-area
// check, the overlay classification of text boxes and barcodes, the pause wait, the purge page, the
// stacking of address-cluster blocks and the printing of one record's objects and text boxes.
//
// The design is read from the design window at the moment of each call (never a copy): visibility and
// geometry in the design unit, pictures and control fonts. The window (frmPrintMonitor) owns one and
// shows what the wait writes; tests drive it directly with a fake design window, a recording printer
// target and a fake clock.
#include "document/AppState.h"
#include "platform/Clock.h"

#include <array>

namespace printing {

// What the pause wait shows and asks of its window.
class IMonitorView {
public:
    virtual ~IMonitorView() = default;
    virtual void setWaitText(const QString& text) = 0; // lblWaitTime
    virtual bool monitorVisible() const = 0;
    virtual void takeFocus() = 0; // the window, with the focus on its text box
};

class RecordPrinter {
public:
    RecordPrinter(AppState& state, platform::Clock& clock, IMonitorView* view = nullptr);

    // Flags the run polls and the window sets.
    bool PrintCancelled = false;
    qint16 PauseState = 0;  // 1 while a pause waits
    qint32 PauseSeconds = 0; // -1: wait for a key
    std::array<bool, design::TextBoxCount> StaticTextBox{};
    std::array<bool, design::BarcodeCount> StaticBarcode{};
    std::array<double, 4> ClusterOffset{}; // design units each picCluster block moves up on paper

    // One line per visible object outside every visible address-cluster block; "" when none or when no
    // block is visible.
    QString checkUnPrintable();
    QString doCheckUnPrintable(ControlKind kind, qint16 index, const QString& kindName);
    // Modes 203, 204 and 205 refresh the flags; any other mode leaves them.
    void setStaticArray(qint16 mode);
    // Steps once a second until the seconds are counted, PauseState drops to 0 or 30000 steps passed;
    // -1 seconds waits for a key.
    void PrintWait(qint32& seconds);

    // The cancel button and the window's key press.
    void cmdCancel_Click();
    void Form_KeyPress();

    void setView(IMonitorView* view) { m_view = view; }
    AppState& state() { return m_state; }

private:
    IDesignWindow& design() const;

    AppState& m_state;
    platform::Clock& m_clock;
    IMonitorView* m_view;
};

} // namespace printing
