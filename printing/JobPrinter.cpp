/*
 * Passes a job's printer settings through to the catalog's current device. That device is looked
 * up again on each call and never stored, so a setting made after selectPrinter() goes to
 * whichever device is current by then. Listing, naming and selecting printers go to the catalog
 * itself and need no current device.
 */
#include "printing/JobPrinter.h"

#include "foundation/Errors.h"
#include "platform/PrinterCatalog.h"

JobPrinter::JobPrinter(platform::PrinterCatalog& catalog) : m_catalog(catalog) {}

// Turns a missing current device into a VbError, so the paper, size, bin and quality calls below
// throw when there is no printer, the getters included.
platform::PrinterDevice& JobPrinter::printer() const
{
    platform::PrinterDevice* p = m_catalog.current();
    if (!p) throw VbError(VbErr::PrinterDriverError, QStringLiteral("No printers are installed"));
    return *p;
}

QString JobPrinter::deviceName() const
{
    return m_catalog.currentName();
}

QStringList JobPrinter::deviceNames() const
{
    // Asked when a job is opened: the printers installed now, not those of the program's start.
    m_catalog.refresh();
    return m_catalog.names();
}

void JobPrinter::selectPrinter(const QString& deviceName)
{
    m_catalog.select(deviceName);
}

int JobPrinter::paperSize() const { return printer().PaperSize(); }
void JobPrinter::setPaperSize(int code) { printer().setPaperSize(code); }
int JobPrinter::orientation() const { return printer().Orientation(); }
void JobPrinter::setOrientation(int code) { printer().setOrientation(code); }
double JobPrinter::width() const { return printer().Width(); }
double JobPrinter::height() const { return printer().Height(); }
void JobPrinter::setUserSize(double width, double height, int orientation)
{
    printer().setUserSize(width, height, orientation);
}
int JobPrinter::paperBin() const { return printer().PaperBin(); }
void JobPrinter::setPaperBin(int code) { printer().setPaperBin(code); }
std::optional<int> JobPrinter::printQuality() const { return printer().PrintQuality(); }
void JobPrinter::setPrintQuality(qint16 code) { printer().setPrintQuality(code); }
