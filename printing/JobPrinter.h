/*
 * Adapts the printer catalog to the IJobPrinter interface, so that job code can read and set
 * printer properties without knowing the catalog or its devices.
 */
#pragma once
// The program's current printer as job files save and restore it.
#include "document/modJobs.h"

namespace platform {
// Declarations are enough here, since both classes appear only as references.
class PrinterCatalog;
class PrinterDevice;
}

class JobPrinter : public IJobPrinter {
public:
    explicit JobPrinter(platform::PrinterCatalog& catalog);

    QString deviceName() const override;
    QStringList deviceNames() const override;
    void selectPrinter(const QString& deviceName) override;
    int paperSize() const override;
    void setPaperSize(int code) override;
    int orientation() const override;
    void setOrientation(int code) override;
    double width() const override;
    double height() const override;
    void setUserSize(double width, double height, int orientation) override;
    int paperBin() const override;
    void setPaperBin(int code) override;
    std::optional<int> printQuality() const override;
    void setPrintQuality(qint16 code) override;

private:
    platform::PrinterDevice& printer() const;
    // Not owned: the catalog must outlive this object.
    platform::PrinterCatalog& m_catalog;
};
