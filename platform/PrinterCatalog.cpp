/*
 * Keeps a list of printers, the name of the current one, and a device for each printer that has
 * been current and asked for. Building and refreshing both go through listPrinters(), which
 * replaces the list; the current name is then checked against it or chosen from it. Devices are
 * made on the first current() call for a name and kept until the catalog is destroyed, so settings
 * survive switching away and back. Each change of the current printer takes a fresh number from a
 * counter all catalogs share.
 */
#include "platform/PrinterCatalog.h"

#include <QDir>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <atomic>

namespace platform {

namespace {

PrinterCatalog* g_program = nullptr;
// One count for all catalogs, so a cache keyed by it also notices another catalog taking over.
std::atomic<quint64> g_generation{0};

PrinterSystemList systemPrinters()
{
    PrinterSystemList list;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        PrinterDescription d;
        d.name = info.printerName();
        d.driver = info.makeAndModel();
        d.port = info.location();
        d.userSizes = info.supportsCustomPageSizes();
        d.papers = info.supportedPageSizes();
        list.printers.append(d);
    }
    list.defaultName = QPrinterInfo::defaultPrinterName();
    return list;
}

} // namespace

QString PrinterCatalog::pdfPrinterName()
{
    return QStringLiteral("Morvelant PDF");
}

QString PrinterCatalog::defaultPdfFolder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) docs = QDir::homePath();
    // Only the path is formed here; the device creates the folder when a document begins.
    return QDir(docs).filePath(pdfPrinterName());
}

PrinterCatalog::PrinterCatalog(const QString& pdfFolder)
    : m_pdfFolder(pdfFolder.isEmpty() ? defaultPdfFolder() : pdfFolder)
{
    // m_given stays empty, so refresh() and installed() keep asking Qt.
    build(systemPrinters(), true);
}

PrinterCatalog::PrinterCatalog(const PrinterSystemList& system, const QString& pdfFolder, bool withPdfPrinter)
    : m_given(system), m_pdfFolder(pdfFolder.isEmpty() ? defaultPdfFolder() : pdfFolder)
{
    build(system, withPdfPrinter);
}

PrinterCatalog::~PrinterCatalog()
{
    // Clearing the pointer makes the next program() call fall back to its own static catalog.
    if (g_program == this) g_program = nullptr;
}

void PrinterCatalog::listPrinters(const PrinterSystemList& system)
{
    m_list.clear();
    // A queue bearing the PDF printer's name is left out even when no PDF printer is added, so a
    // lookup by that name never finds a queue.
    for (const PrinterDescription& d : system.printers)
        if (!d.name.isEmpty() && d.name != pdfPrinterName()) m_list.append(d);
    if (m_withPdfPrinter) {
        PrinterDescription pdf;
        pdf.name = pdfPrinterName();
        pdf.driver = QStringLiteral("PDF");
        pdf.port = m_pdfFolder;
        pdf.userSizes = true;
        pdf.pdf = true;
        m_list.append(pdf);
    }
    // Must follow the filling of m_list, which description() searches. A default that is not
    // listed becomes empty: with printers A and B and default C, build() goes on to the PDF
    // printer.
    m_systemDefault = description(system.defaultName) ? system.defaultName : QString();
}

void PrinterCatalog::build(const PrinterSystemList& system, bool withPdfPrinter)
{
    m_generation = ++g_generation;
    m_withPdfPrinter = withPdfPrinter;
    listPrinters(system);
    if (!m_systemDefault.isEmpty()) m_currentName = m_systemDefault;
    else if (withPdfPrinter) m_currentName = pdfPrinterName();
    else if (!m_list.isEmpty()) m_currentName = m_list.first().name;
}

QString PrinterCatalog::refresh()
{
    listPrinters(m_given ? *m_given : systemPrinters());
    // The generation stays as it was, so caches of the current printer's measures survive a
    // refresh that keeps it.
    if (description(m_currentName)) return {};
    // The devices of printers gone stay alive: a drawing target may still hold one, and a document
    // begun on it fails by itself.
    const QString gone = m_currentName;
    if (!m_systemDefault.isEmpty()) m_currentName = m_systemDefault;
    else if (m_withPdfPrinter) m_currentName = pdfPrinterName();
    else m_currentName = m_list.isEmpty() ? QString() : m_list.first().name;
    m_generation = ++g_generation;
    return gone;
}

bool PrinterCatalog::installed(const QString& exactName) const
{
    if (m_withPdfPrinter && exactName == pdfPrinterName()) return true;
    if (m_given) {
        // Searches the given list, not m_list: after replaceSystemList() a printer can be gone
        // here while names() still shows it until refresh().
        for (const PrinterDescription& d : m_given->printers)
            if (d.name == exactName) return true;
        return false;
    }
    // The names alone: describing the queue would fetch its whole driver description each time.
    return QPrinterInfo::availablePrinterNames().contains(exactName);
}

void PrinterCatalog::replaceSystemList(const PrinterSystemList& system)
{
    m_given = system;
}

PrinterCatalog& PrinterCatalog::program()
{
    if (!g_program) {
        static PrinterCatalog system;
        g_program = &system;
    }
    return *g_program;
}

PrinterCatalog* PrinterCatalog::setProgram(PrinterCatalog* catalog)
{
    PrinterCatalog* before = g_program;
    g_program = catalog;
    ++g_generation;
    return before;
}

QStringList PrinterCatalog::names() const
{
    QStringList out;
    for (const PrinterDescription& d : m_list) out.append(d.name);
    return out;
}

// The pointer leads into m_list and must not be kept across a refresh(), which rebuilds that list.
const PrinterDescription* PrinterCatalog::description(const QString& exactName) const
{
    for (const PrinterDescription& d : m_list)
        if (d.name == exactName) return &d;
    return nullptr;
}

std::optional<QString> PrinterCatalog::findIgnoringCase(const QString& name) const
{
    for (const PrinterDescription& d : m_list)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) return d.name;
    return std::nullopt;
}

bool PrinterCatalog::takesUserSizes(const QString& exactName) const
{
    const PrinterDescription* d = description(exactName);
    return d && d->userSizes;
}

QList<PrinterPaper> PrinterCatalog::papers(const QString& exactName) const
{
    // An existing device answers first, from the description it was made with, even when its
    // printer is no longer listed.
    auto it = m_devices.find(exactName);
    if (it != m_devices.end()) return it->second->papers();
    const PrinterDescription* d = description(exactName);
    return d ? PrinterDevice::paperList(*d) : QList<PrinterPaper>{};
}

PrinterDevice* PrinterCatalog::current()
{
    const PrinterDescription* d = description(m_currentName);
    if (!d) return nullptr;
    auto it = m_devices.find(m_currentName);
    if (it == m_devices.end()) {
        // If the constructor throws, nothing has been stored yet, and the next call tries again.
        auto device = std::make_unique<PrinterDevice>(*d, m_pdfFolder);
        // The check needs its own copy of the name, since m_currentName moves on with select()
        // while this device lives. Capturing this is sound because the catalog owns the device.
        const QString name = m_currentName;
        device->setInstalledCheck([this, name] { return installed(name); });
        it = m_devices.emplace(m_currentName, std::move(device)).first;
    }
    return it->second.get();
}

bool PrinterCatalog::select(const QString& exactName)
{
    if (!description(exactName)) return false;
    if (exactName != m_currentName) {
        m_currentName = exactName;
        m_generation = ++g_generation;
    }
    return true;
}

} // namespace platform
