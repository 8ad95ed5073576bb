#pragma once
// The printer as a drawing target: draws with the device's one painter from the printable area's
// corner, and measures text with the printer's own font metrics, kept per font.
#include "render/IPrinterTarget.h"

#include <QFontMetricsF>
#include <QHash>
#include <optional>

namespace platform {
class PrinterDevice;
}

class PrinterTarget : public DrawingTargetBase, public IPrinterTarget {
public:
    explicit PrinterTarget(platform::PrinterDevice& device);

    platform::PrinterDevice& device() { return m_device; }

    // IDrawingTarget
    void Line(double x1, double y1, double x2, double y2, const QColor& color, bool box = false) override;
    void FilledBox(double x1, double y1, double x2, double y2, const QColor& color) override;
    void PaintPicture(const QImage& picture, double x, double y, double width, double height) override;
    void Cls() override;
    QPainter* beginPainting() override;
    void endPainting() override {}
    double pixelsPerTwip() const override;
    QSizeF sizeTwips() const override;

    // IPrinterTarget
    void NewPage() override;
    void EndDoc() override;
    void KillDoc() override;
    QString DeviceName() const override;
    int PaperSize() const override;
    void setPaperSize(int code) override;
    double Width() const override;
    void setWidth(double twips) override;
    double Height() const override;
    void setHeight(double twips) override;
    int Orientation() const override;
    void setOrientation(int orientation) override;
    void setUserSize(double width, double height, int orientation) override;
    int PaperBin() const override;
    void setPaperBin(int bin) override;
    int PrintQuality() const override;
    void setPrintQuality(int quality) override;
    bool PrintRichText(const QTextDocument& document, const QRectF& twips) override;

protected:
    double fontDpi() const override;
    double lineWidthTwips(const QString& line) const override;
    double lineHeightTwips() const override;
    double lineAscentTwips() const override;
    void drawTextLine(double x, double y, const QString& line) override;

private:
    const QFontMetricsF& metrics() const;
    // Raises error 6 for a coordinate that is not finite or lies far off the page.
    void checkUnits(std::initializer_list<double> values) const;

    platform::PrinterDevice& m_device;
    mutable QHash<QString, QFontMetricsF> m_metrics;
};
