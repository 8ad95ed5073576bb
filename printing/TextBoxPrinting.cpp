// Text boxes on the printer: the one line layout the design window shows them with, on the printer.
#include "printing/RecordPrinter.h"

#include "foundation/Errors.h"
#include "foundation/modUtils.h"
#include "render/IPrinterTarget.h"
#include "render/TextBoxLayout.h"

namespace printing {

void RecordPrinter::newPrintRTBox(float& left, double& top, float& width, qint16& n, bool& templateMode,
                                  bool& success)
{
    success = true;
    if (n < 0 || n >= design::TextBoxCount || !m_state.TextBoxes[n].Units || m_state.TextBoxes[n].Units->empty())
        return; // a box without units prints nothing
    if (!m_target) {
        if (m_state.dialogs)
            StandardError(VbError(VbErr::PrinterDriverError, QStringLiteral("No printer")), QStringLiteral("XMRV:3001"),
                          *m_state.dialogs);
        return;
    }
    render::TextBoxLayout layout(m_state, *m_target);
    layout.newPrintRTBox(left, top, width, n, templateMode, success);
    m_boxBottoms[size_t(n)] = layout.extent().inkBottom;
}

} // namespace printing
