#pragma once
// The installed printers and the program's one current printer.
//
// The list is the system's printers in the system's order with the program's PDF printer last. The
// current printer is the system default at start, else the PDF printer; it changes only when the
// program selects another or when it is no longer installed at a refresh, never behind its back.
#include "platform/PrinterDevice.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

// What the system reports: its printers in order and the name of its default (empty for none).
struct PrinterSystemList {
    QList<PrinterDescription> printers;
    QString defaultName;
};

class PrinterCatalog {
public:
    static QString pdfPrinterName();     // "Morvelant PDF"
    static QString defaultPdfFolder();   // the documents folder's "Morvelant PDF"

    // The system's printers through Qt's print support, and the PDF printer writing into pdfFolder
    // (the default folder when empty).
    explicit PrinterCatalog(const QString& pdfFolder = {});
    // A given system list instead of the system's (tests); withPdfPrinter false gives a catalog that
    // can be empty. Such a catalog's system is that list, until replaceSystemList gives another.
    PrinterCatalog(const PrinterSystemList& system, const QString& pdfFolder, bool withPdfPrinter = true);
    ~PrinterCatalog();

    // The catalog everything that speaks of "the current printer" asks. The wiring installs the
    // program's own; without one, a catalog of the system's printers is made on first use.
    static PrinterCatalog& program();
    // Returns the catalog installed before (null for none).
    static PrinterCatalog* setProgram(PrinterCatalog* catalog);

    QStringList names() const;
    int count() const { return static_cast<int>(m_list.size()); }
    bool isEmpty() const { return m_list.isEmpty(); }
    QString systemDefault() const { return m_systemDefault; }
    const PrinterDescription* description(const QString& exactName) const;
    // The listed name that equals name ignoring letter case; nullopt when none does.
    std::optional<QString> findIgnoringCase(const QString& name) const;
    bool takesUserSizes(const QString& exactName) const;
    QList<PrinterPaper> papers(const QString& exactName) const;

    // Null only when the catalog is empty. Raises 28670 when the printer's information cannot be read.
    PrinterDevice* current();
    QString currentName() const { return m_currentName; }
    // Makes the printer of exactly that name current; false when none is listed (nothing changes).
    bool select(const QString& exactName);
    // Changes with every change of the current printer, so caches of its measures know when to drop;
    // no two catalogs share a value.
    quint64 generation() const { return m_generation; }
    QString pdfFolder() const { return m_pdfFolder; }

    // Reads the system's printers again: queues added since are listed, queues removed are dropped.
    // The current printer stays current while it is listed; when it is gone, the system default (else
    // the PDF printer, else the first listed) takes over and its name is returned, so the caller can
    // say so. Returns "" when the current printer stayed.
    QString refresh();
    // Whether the system still has the printer of that name, asked now (the PDF printer always is).
    // The devices ask it before a document starts and before it is handed over.
    bool installed(const QString& exactName) const;
    // For a catalog made from a given list: the system as the next refresh and installed() see it.
    void replaceSystemList(const PrinterSystemList& system);

private:
    void build(const PrinterSystemList& system, bool withPdfPrinter);
    void listPrinters(const PrinterSystemList& system);

    QList<PrinterDescription> m_list;
    bool m_withPdfPrinter = true;
    // The given system of a test catalog; empty optional: the real system.
    std::optional<PrinterSystemList> m_given;
    QString m_systemDefault;
    QString m_pdfFolder;
    QString m_currentName;
    std::map<QString, std::unique_ptr<PrinterDevice>> m_devices;
    quint64 m_generation = 0;
};

} // namespace platform
