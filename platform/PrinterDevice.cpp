#include "platform/PrinterDevice.h"

#include "foundation/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <cmath>
#include <mutex>
#include <sys/stat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

// A page side beyond this many twips (about 14 metres) is no paper any printer takes.
constexpr double MaxPageTwips = 1.0e6;

[[noreturn]] void refuse(int number, const QString& what)
{
    throw VbError(number, what);
}

[[noreturn]] void invalidValue()
{
    refuse(VbErr::InvalidPropertyValue, QStringLiteral("Invalid property value"));
}

struct BinCode {
    int code;
    QPrinter::PaperSource source;
};
// The Windows bin codes and the Qt paper sources they stand for.
constexpr BinCode Bins[] = {
    {1, QPrinter::OnlyOne},  {2, QPrinter::Lower},          {3, QPrinter::Middle},    {4, QPrinter::Manual},
    {5, QPrinter::Envelope}, {6, QPrinter::EnvelopeManual}, {7, QPrinter::Auto},      {8, QPrinter::Tractor},
    {9, QPrinter::SmallFormat}, {10, QPrinter::LargeFormat}, {11, QPrinter::LargeCapacity},
    {14, QPrinter::Cassette}, {15, QPrinter::FormSource},
};

int binOf(QPrinter::PaperSource source)
{
    for (const BinCode& b : Bins)
        if (b.source == source) return b.code;
    return 7;
}

const BinCode* binFor(int code)
{
    for (const BinCode& b : Bins)
        if (b.code == code) return &b;
    return nullptr;
}

// Qt's PDF engine (which also feeds the CUPS queues) takes two 16 MB scratch buffers for every page it
// compresses and frees them again. With the C library's default thresholds each page then maps and
// unmaps them, or grows and trims the heap around them, which cost over a millisecond a page: most of
// a long run's time. Keeping such buffers on the heap and its top untrimmed makes a page cost what its
// drawing costs; the buffers are hardly touched, so what stays is mostly address space, not memory.
void keepPageBuffersOnHeap()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

// The permissions a file the user creates gets (as the job files beside the PDFs get them); a
// temporary file starts owner-only.
QFileDevice::Permissions usualFilePermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

} // namespace

PrinterDevice::PrinterDevice(const PrinterDescription& description, const QString& pdfFolder)
    : m_desc(description), m_pdfFolder(pdfFolder)
{
    if (m_desc.pdf) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setCreator(QStringLiteral("Morvelant"));
        m_printer->setFontEmbeddingEnabled(true);
        m_paperSize = 1;
        // A printer that lists its papers starts on the first of them when Letter is not among them.
        if (!m_desc.papers.isEmpty() && !pageSizeFor(1).isValid()) {
            const QList<PrinterPaper> listed = paperList(m_desc);
            if (!listed.isEmpty()) m_paperSize = listed.first().code;
        }
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(m_desc.name);
        if (info.isNull()) refuse(28670, QStringLiteral("Cannot read the printer information of %1").arg(m_desc.name));
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!m_printer->isValid())
            refuse(28670, QStringLiteral("Cannot read the printer information of %1").arg(m_desc.name));
        const QPageSize page = m_printer->pageLayout().pageSize();
        const QSizeF points = page.size(QPageSize::Point);
        m_portraitWidth = points.width() * 20.0;
        m_portraitHeight = points.height() * 20.0;
        m_paperSize = page.windowsId() > 0 ? page.windowsId() : 256;
        m_orientation = m_printer->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
        m_paperBin = binOf(m_printer->paperSource());
    }
    if (m_desc.pdf || m_paperSize != 256) {
        const QSizeF points = pageSizeFor(m_paperSize).size(QPageSize::Point);
        if (!points.isEmpty()) {
            m_portraitWidth = points.width() * 20.0;
            m_portraitHeight = points.height() * 20.0;
        }
    }
    applyLayout();
}

PrinterDevice::~PrinterDevice()
{
    // A document still open when the program ends is not printed half.
    if (m_painter) KillDoc();
}

QList<PrinterPaper> PrinterDevice::paperList(const PrinterDescription& description)
{
    QList<QPageSize> sizes = description.papers;
    if (sizes.isEmpty()) {
        for (int id = 0; id <= QPageSize::LastPageSize; ++id)
            if (id != QPageSize::Custom) sizes.append(QPageSize(static_cast<QPageSize::PageSizeId>(id)));
    }
    QList<PrinterPaper> out;
    QList<int> seen;
    for (const QPageSize& size : sizes) {
        const int code = size.windowsId();
        if (code <= 0 || code == 256 || seen.contains(code)) continue;
        seen.append(code);
        const QSizeF mm = size.size(QPageSize::Millimeter);
        out.append({code, static_cast<int>(std::lround(mm.width() * 10.0)),
                    static_cast<int>(std::lround(mm.height() * 10.0))});
    }
    return out;
}

QPageSize PrinterDevice::pageSizeFor(int code) const
{
    if (code <= 0 || code == 256) return {};
    if (!m_desc.papers.isEmpty()) {
        for (const QPageSize& size : m_desc.papers)
            if (size.windowsId() == code) return size;
        return {};
    }
    const QPageSize::PageSizeId id = QPageSize::id(code);
    if (id == QPageSize::Custom) return {};
    return QPageSize(id);
}

void PrinterDevice::applyLayout()
{
    QPageSize size;
    if (m_paperSize == 256) {
        size = QPageSize(QSizeF(m_portraitWidth / 20.0, m_portraitHeight / 20.0), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    } else {
        size = pageSizeFor(m_paperSize);
    }
    if (!size.isValid()) invalidValue();
    const QPageLayout::Orientation orientation = m_orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (m_desc.pdf) {
        if (!m_printer->setPageLayout(QPageLayout(size, orientation, QMarginsF(), QPageLayout::Point))) invalidValue();
        return;
    }
    // A queue draws only inside its hardware margins, and one without user sizes takes a layout only
    // with at least those margins; the drawing origin is the corner of that area. Only the queue knows
    // the margins of a paper: setting the paper alone (which it never refuses) makes them the layout's
    // minimum, then the whole layout is set with them.
    const QPageLayout before = m_printer->pageLayout();
    m_printer->setPageOrientation(orientation);
    m_printer->setPageSize(size);
    const QPageLayout margins = m_printer->pageLayout();
    const QPageLayout layout(size, orientation, margins.minimumMargins(), margins.units(), margins.minimumMargins());
    if (!m_printer->setPageLayout(layout)) {
        m_printer->setPageLayout(before);
        invalidValue();
    }
}

void PrinterDevice::setPaperSize(int code)
{
    if (code == 256) {
        if (!m_desc.userSizes) invalidValue();
        const int old = m_paperSize;
        m_paperSize = 256;
        try {
            applyLayout();
        } catch (const VbError&) {
            m_paperSize = old;
            applyLayout();
            throw;
        }
        return;
    }
    const QPageSize size = pageSizeFor(code);
    if (!size.isValid()) invalidValue();
    const int oldCode = m_paperSize;
    const double oldW = m_portraitWidth, oldH = m_portraitHeight;
    const QSizeF points = size.size(QPageSize::Point);
    m_paperSize = code;
    m_portraitWidth = points.width() * 20.0;
    m_portraitHeight = points.height() * 20.0;
    try {
        applyLayout();
    } catch (const VbError&) {
        m_paperSize = oldCode;
        m_portraitWidth = oldW;
        m_portraitHeight = oldH;
        applyLayout();
        throw;
    }
}

double PrinterDevice::Width() const
{
    return m_orientation == 2 ? m_portraitHeight : m_portraitWidth;
}

double PrinterDevice::Height() const
{
    return m_orientation == 2 ? m_portraitWidth : m_portraitHeight;
}

void PrinterDevice::setWidth(double twips)
{
    checkSide(twips);
    setUserSize(twips, Height(), m_orientation);
}

void PrinterDevice::setHeight(double twips)
{
    checkSide(twips);
    setUserSize(Width(), twips, m_orientation);
}

void PrinterDevice::checkSide(double twips) const
{
    if (!std::isfinite(twips) || std::fabs(twips) > MaxPageTwips)
        refuse(VbErr::Overflow, QStringLiteral("Overflow"));
    if (twips <= 0 || !m_desc.userSizes) invalidValue();
}

void PrinterDevice::setUserSize(double width, double height, int orientation)
{
    checkSide(width);
    checkSide(height);
    if (orientation != 1 && orientation != 2) invalidValue();
    const int oldCode = m_paperSize, oldOrientation = m_orientation;
    const double oldW = m_portraitWidth, oldH = m_portraitHeight;
    // The sides are kept upright and turned by the orientation, as a named paper's are.
    const bool landscape = orientation == 2;
    m_paperSize = 256;
    m_orientation = orientation;
    m_portraitWidth = landscape ? height : width;
    m_portraitHeight = landscape ? width : height;
    try {
        applyLayout();
    } catch (const VbError&) {
        m_paperSize = oldCode;
        m_orientation = oldOrientation;
        m_portraitWidth = oldW;
        m_portraitHeight = oldH;
        applyLayout();
        throw;
    }
}

void PrinterDevice::setOrientation(int orientation)
{
    if (orientation != 1 && orientation != 2) invalidValue();
    m_orientation = orientation;
    applyLayout();
}

void PrinterDevice::setPaperBin(int bin)
{
    const BinCode* b = binFor(bin);
    // Codes from 256 up are the driver's own trays; Qt has no source for them, the queue picks its own.
    if (!b && bin < 256) invalidValue();
    m_printer->setPaperSource(b ? b->source : QPrinter::Auto);
    m_paperBin = bin;
}

void PrinterDevice::setPrintQuality(int quality)
{
    if (quality == 0 || quality < -4) invalidValue();
    m_quality = quality;
}

void PrinterDevice::setCopies(int copies)
{
    if (copies < 1 || copies > 9999) invalidValue();
    m_printer->setCopyCount(copies);
    m_copies = copies;
}

void PrinterDevice::setColorMode(int mode)
{
    if (mode != 1 && mode != 2) invalidValue();
    m_printer->setColorMode(mode == 2 ? QPrinter::Color : QPrinter::GrayScale);
    m_colorMode = mode;
}

void PrinterDevice::setDuplex(int duplex)
{
    static const QPrinter::DuplexMode modes[] = {QPrinter::DuplexNone, QPrinter::DuplexLongSide,
                                                 QPrinter::DuplexShortSide};
    if (duplex < 1 || duplex > 3) invalidValue();
    m_printer->setDuplex(modes[duplex - 1]);
    m_duplex = duplex;
}

QRectF PrinterDevice::printableTwips() const
{
    const QRectF r = m_printer->pageLayout().paintRectPoints();
    return {r.left() * 20.0, r.top() * 20.0, r.width() * 20.0, r.height() * 20.0};
}

double PrinterDevice::dpi() const
{
    return m_printer->resolution();
}

void PrinterDevice::setDocName(const QString& name)
{
    m_printer->setDocName(name);
}

QString PrinterDevice::docName() const
{
    return m_printer->docName();
}

void PrinterDevice::refuseUnlessInstalled(const QString& why)
{
    if (m_installed && !m_installed())
        refuse(VbErr::PrinterError, QStringLiteral("Printer error: %1 %2").arg(m_desc.name, why));
}

void PrinterDevice::beginDocument()
{
    refuseUnlessInstalled(QStringLiteral("is not installed"));
    if (m_desc.pdf) {
        if (!QDir().mkpath(m_pdfFolder))
            refuse(VbErr::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(m_pdfFolder));
        // Written under a temporary name and renamed when complete, so no half-written PDF ever
        // carries a document's name.
        QTemporaryFile temp(QDir(m_pdfFolder).filePath(QStringLiteral(".%1-XXXXXX.part").arg(m_pdfBase)));
        temp.setAutoRemove(false);
        if (!temp.open())
            refuse(VbErr::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(m_pdfFolder));
        m_tempFile = temp.fileName();
        temp.close();
        m_printer->setOutputFileName(m_tempFile);
    }
    keepPageBuffersOnHeap();
    m_painter = std::make_unique<QPainter>();
    // A printer that cannot begin says so only through begin()'s result.
    if (!m_painter->begin(m_printer.get())) {
        m_painter.reset();
        if (!m_tempFile.isEmpty()) QFile::remove(m_tempFile);
        m_tempFile.clear();
        refuse(VbErr::PrinterError, QStringLiteral("Printer error: %1 cannot begin a document").arg(m_desc.name));
    }
    m_anyPage = false;
    m_pageOpen = false;
}

QPainter* PrinterDevice::painter()
{
    if (!m_painter) beginDocument();
    if (!m_pageOpen) {
        if (m_anyPage && !m_printer->newPage())
            refuse(VbErr::PrinterError, QStringLiteral("Printer error: %1 refused a new page").arg(m_desc.name));
        m_pageOpen = true;
        m_anyPage = true;
    }
    return m_painter.get();
}

void PrinterDevice::NewPage()
{
    m_pageOpen = false;
}

void PrinterDevice::EndDoc()
{
    m_pageOpen = false;
    if (!m_painter) return;
    try {
        refuseUnlessInstalled(QStringLiteral("is no longer installed; the document was not printed"));
    } catch (const VbError&) {
        KillDoc();
        throw;
    }
    const bool ended = m_painter->end();
    m_painter.reset();
    if (!m_desc.pdf) {
        if (!ended) refuse(VbErr::PrinterError, QStringLiteral("Printer error: %1 refused the document").arg(m_desc.name));
        return;
    }
    const QString temp = m_tempFile;
    m_tempFile.clear();
    if (!ended) {
        QFile::remove(temp);
        refuse(VbErr::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(m_pdfFolder));
    }
    QFile::setPermissions(temp, usualFilePermissions());
    // The rename refuses an existing name, which is the only check a document needs.
    for (int tries = 0; tries < 100000; ++tries) {
        ++m_documentNumber;
        const QString file = m_pdfDigits > 0
            ? QStringLiteral("%1_%2.pdf").arg(m_pdfBase).arg(m_documentNumber, m_pdfDigits, 10, QLatin1Char('0'))
            : QStringLiteral("%1-%2.pdf").arg(m_pdfBase).arg(m_documentNumber);
        const QString name = QDir(m_pdfFolder).filePath(file);
        if (QFile::rename(temp, name)) {
            m_written.append(name);
            return;
        }
        if (!QFileInfo::exists(name)) break;
    }
    QFile::remove(temp);
    refuse(VbErr::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(m_pdfFolder));
}

void PrinterDevice::KillDoc()
{
    m_pageOpen = false;
    if (!m_painter) return;
    m_printer->abort();
    m_painter->end();
    m_painter.reset();
    if (!m_tempFile.isEmpty()) QFile::remove(m_tempFile);
    m_tempFile.clear();
}

void PrinterDevice::setPdfBaseName(const QString& base) { setPdfRunName(base, 0); }

void PrinterDevice::setPdfRunName(const QString& base, int digits)
{
    m_pdfBase = base;
    m_documentNumber = 0;
    m_pdfDigits = digits;
}

QPaintDevice& PrinterDevice::paintDevice()
{
    return *m_printer;
}

QPrinter& PrinterDevice::qprinter()
{
    return *m_printer;
}

void PrinterDevice::readBackFromPrinter()
{
    const QPageLayout layout = m_printer->pageLayout();
    const QSizeF points = layout.pageSize().size(QPageSize::Point);
    // The page-setup dialog hands a user size back rounded to its units (0.01 in is 14.4 twips), and
    // with its sides the other way round when it is wider than high: sides that match within that
    // are the same paper and keep their exact values.
    const double width = points.width() * 20.0, height = points.height() * 20.0;
    constexpr double Rounding = 15.0;
    auto near = [](double a, double b) { return std::abs(a - b) <= Rounding; };
    const bool same = (near(width, m_portraitWidth) && near(height, m_portraitHeight))
                      || (near(width, m_portraitHeight) && near(height, m_portraitWidth));
    if (!same) {
        m_portraitWidth = width;
        m_portraitHeight = height;
    }
    const int code = layout.pageSize().windowsId();
    m_paperSize = code > 0 && code != 256 && pageSizeFor(code).isValid() ? code : 256;
    m_orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    // A driver's own tray (256 and up) has no source of its own; it stays unless the source changed.
    const BinCode* bin = binFor(m_paperBin);
    if (m_printer->paperSource() != (bin ? bin->source : QPrinter::Auto)) m_paperBin = binOf(m_printer->paperSource());
    m_copies = std::max(1, m_printer->copyCount());
    m_colorMode = m_printer->colorMode() == QPrinter::Color ? 2 : 1;
    m_duplex = m_printer->duplex() == QPrinter::DuplexLongSide ? 2 : m_printer->duplex() == QPrinter::DuplexShortSide ? 3 : 1;
}

} // namespace platform
