#pragma once
// The program's printer: the page settings by the codes the job files and settings store, and one
// painter over the device whose document begins with the first drawing.
//
// Refused values raise VbError with the classic numbers (380 a value the printer refuses, 482 a
// printer failure, 484 no printer, 28670 unreadable printer information, 6 a size that is not finite,
// 75 an output folder that cannot be written) and leave the old value.
#include <QList>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class QPaintDevice;
class QPainter;
class QPrinter;

namespace platform {

// One paper a printer offers, portrait, in tenths of a millimetre, with its Windows paper code.
struct PrinterPaper {
    int code = 0;
    int width = 0;
    int height = 0;
};

// What the system tells of one printer.
struct PrinterDescription {
    QString name;
    QString driver;
    QString port;
    bool userSizes = true;
    QList<QPageSize> papers; // in the printer's order; empty: every paper Qt knows
    // Writes PDF files into a folder instead of a queue (the program's PDF printer, and the stand-ins
    // tests give the catalog).
    bool pdf = false;
};

class PrinterDevice {
public:
    PrinterDevice(const PrinterDescription& description, const QString& pdfFolder);
    ~PrinterDevice();
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    QString DeviceName() const { return m_desc.name; }
    QString DriverName() const { return m_desc.driver; }
    QString Port() const { return m_desc.port; }
    bool userSizes() const { return m_desc.userSizes; }
    bool isPdf() const { return m_desc.pdf; }
    QList<PrinterPaper> papers() const { return paperList(m_desc); }
    // The papers of a printer with their Windows codes, in its order; papers without a code left out.
    static QList<PrinterPaper> paperList(const PrinterDescription& description);

    // Windows paper code; 256 is a user size whose Width and Height make the page.
    int PaperSize() const { return m_paperSize; }
    void setPaperSize(int code);
    // The page in twips as the orientation turns it. Setting either makes a user size (256).
    double Width() const;
    double Height() const;
    void setWidth(double twips);
    void setHeight(double twips);
    int Orientation() const { return m_orientation; } // 1 portrait, 2 landscape
    void setOrientation(int orientation);
    // A user size (256) as the page lies in the given orientation: Width and Height then read back
    // width and height. A design's envelope reaches the printer only this way, so its page is the
    // envelope the design shows in either orientation. Refused with everything as it was.
    void setUserSize(double width, double height, int orientation);
    int PaperBin() const { return m_paperBin; }
    void setPaperBin(int bin);
    // Dots per inch or -1 (draft) to -4 (high); kept as given, the device draws at its own resolution.
    int PrintQuality() const { return m_quality; }
    void setPrintQuality(int quality);
    int Copies() const { return m_copies; }
    void setCopies(int copies);
    int ColorMode() const { return m_colorMode; } // 1 monochrome, 2 colour
    void setColorMode(int mode);
    int Duplex() const { return m_duplex; }       // 1 simplex, 2 long edge, 3 short edge
    void setDuplex(int duplex);
    // The current printer never changes behind the program, so following the default has no effect.
    bool TrackDefault() const { return m_trackDefault; }
    void setTrackDefault(bool on) { m_trackDefault = on; }

    // The printable area in twips, within the page; its top-left corner is the drawing origin.
    QRectF printableTwips() const;
    // Dots per inch of the painter's coordinates.
    double dpi() const;

    // The painter for drawing, the document and page begun when needed. Raises 482 when the device
    // refuses the document or the printer is no longer installed, 75 when the PDF folder cannot be
    // written.
    QPainter* painter();
    bool documentOpen() const { return m_painter != nullptr; }
    void NewPage();
    // Hands the document over. A queue that went away meanwhile would swallow it without a word: the
    // document is abandoned instead and 482 raised, naming the printer.
    void EndDoc();
    void KillDoc();

    // Asked before a document begins and before it is handed over; the catalog gives it. Without one
    // the printer counts as installed.
    void setInstalledCheck(std::function<bool()> check) { m_installed = std::move(check); }
    // The document's name: the job title a queue lists, the title of a PDF file.
    void setDocName(const QString& name);
    QString docName() const;

    // PDF files are named base-N.pdf, N counting the documents from 1; an existing file is never
    // replaced (the next free number is taken). Setting the base starts counting again.
    void setPdfBaseName(const QString& base);
    // Names base_N.pdf instead, N zero-padded to digits, so a run's files sort in print order.
    void setPdfRunName(const QString& base, int digits);
    QString pdfFolder() const { return m_pdfFolder; }
    // The PDF files written so far, in order.
    const QStringList& writtenFiles() const { return m_written; }

    // The device for font metrics and text layout at the printer's resolution.
    QPaintDevice& paintDevice();
    // Lent to Qt's print and page-setup dialogs; the device reads its settings back afterwards.
    QPrinter& qprinter();
    void readBackFromPrinter();

private:
    void applyLayout();
    // Raises unless twips is a side this printer takes for a user size.
    void checkSide(double twips) const;
    QPageSize pageSizeFor(int code) const;
    void beginDocument();
    void refuseUnlessInstalled(const QString& why);

    PrinterDescription m_desc;
    QString m_pdfFolder;
    std::unique_ptr<QPrinter> m_printer;
    std::function<bool()> m_installed;
    std::unique_ptr<QPainter> m_painter;
    bool m_pageOpen = false;
    bool m_anyPage = false;
    QString m_tempFile;

    int m_paperSize = 1;
    double m_portraitWidth = 12240, m_portraitHeight = 15840; // twips
    int m_orientation = 1;
    int m_paperBin = 7;
    int m_quality = 600;
    int m_copies = 1;
    int m_colorMode = 2;
    int m_duplex = 1;
    bool m_trackDefault = true;

    QString m_pdfBase = QStringLiteral("Morvelant");
    int m_documentNumber = 0;
    int m_pdfDigits = 0; // 0: base-N.pdf
    QStringList m_written;
};

} // namespace platform
