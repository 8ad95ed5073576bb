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
    return QDir(docs).filePath(pdfPrinterName());
}

PrinterCatalog::PrinterCatalog(const QString& pdfFolder)
    : m_pdfFolder(pdfFolder.isEmpty() ? defaultPdfFolder() : pdfFolder)
{
    build(systemPrinters(), true);
}

PrinterCatalog::PrinterCatalog(const PrinterSystemList& system, const QString& pdfFolder, bool withPdfPrinter)
    : m_pdfFolder(pdfFolder.isEmpty() ? defaultPdfFolder() : pdfFolder)
{
    build(system, withPdfPrinter);
}

PrinterCatalog::~PrinterCatalog()
{
    if (g_program == this) g_program = nullptr;
}

void PrinterCatalog::build(const PrinterSystemList& system, bool withPdfPrinter)
{
    m_generation = ++g_generation;
    for (const PrinterDescription& d : system.printers)
        if (!d.name.isEmpty() && d.name != pdfPrinterName()) m_list.append(d);
    if (withPdfPrinter) {
        PrinterDescription pdf;
        pdf.name = pdfPrinterName();
        pdf.driver = QStringLiteral("PDF");
        pdf.port = m_pdfFolder;
        pdf.userSizes = true;
        pdf.pdf = true;
        m_list.append(pdf);
    }
    if (description(system.defaultName)) m_systemDefault = system.defaultName;
    if (!m_systemDefault.isEmpty()) m_currentName = m_systemDefault;
    else if (withPdfPrinter) m_currentName = pdfPrinterName();
    else if (!m_list.isEmpty()) m_currentName = m_list.first().name;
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
    if (it == m_devices.end())
        it = m_devices.emplace(m_currentName, std::make_unique<PrinterDevice>(*d, m_pdfFolder)).first;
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
