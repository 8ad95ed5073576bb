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
#include "render/ObjectRenderers.h"

#include <array>
#include <optional>

class IDrawingTarget;
class IPrinterTarget;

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

    // ---- One record on the printer ----
    // Every visible object of the design for the current record, in design units: pictures with their
    // graphic text, indicia, permit and rotated text (all but mode 204), then text boxes and barcodes
    // filtered by the overlay flags in modes 203 and 204 (a barcode with no barcode font chosen prints
    // nothing). Mode 202 prints the template. Starts and ends no page; failures of the printer or a
    // renderer reach the caller, a set-up barcode whose face is not loaded among them.
    void DoPrint(qint16& mode);
    // Stacks the visible address-cluster blocks from the top of the printable area, in order of their
    // Tops (the lower index first on equal Tops), and records how far each block's objects move up.
    void SortByTop();
    // The first visible block holding the position, or -1.
    void FindClusterIndex(double& position, double& result);
    // The Top an object of this design Top prints at.
    double PrintY(double top);
    // Five black bars across the heads' printable height, then a new page.
    void DoPrintPurge();

    // ---- Text boxes, laid out again from the design model (render::TextBoxLayout on the printer) ----
    void newPrintRTBox(float& left, double& top, float& width, qint16& n, bool& templateMode, bool& success);

    // The printer the record goes to, and the renderers of the objects other parts of the program draw.
    void setTarget(IPrinterTarget* target) { m_target = target; }
    IPrinterTarget* target() const { return m_target; }
    render::ObjectRenderers renderers;

    // The cancel button and the window's key press.
    void cmdCancel_Click();
    void Form_KeyPress();

    void setView(IMonitorView* view) { m_view = view; }
    AppState& state() { return m_state; }

private:
    IDesignWindow& design() const;
    IPrinterTarget& printerTarget() const;
    void showErrors();
    // How far a barcode placed below an address moves down on this page: by as much as the box's
    // printed lines run past its bottom.
    double belowAddressDrop(int barcode, bool templateMode);

    AppState& m_state;
    platform::Clock& m_clock;
    IMonitorView* m_view;
    IPrinterTarget* m_target = nullptr;
    // The bottom of each text box's last printed line on the page in hand (unset: not printed on it).
    std::array<std::optional<double>, design::TextBoxCount> m_boxBottoms{};
};

} // namespace printing
