#pragma once
// A printer that records what is drawn on it instead of printing, for tests of whatever prints: a
// display list in twips from the printable area's corner, the pages and documents, and the page
// settings. Its text metrics are fixed and need no installed font: a character is 10 twips wide and a
// line 25 twips high, its baseline 20 twips below the line's top, for every point of the font size, so
// expected positions can be worked out by hand.
#include "foundation/WindowInterfaces.h"
#include "render/IPrinterTarget.h"

#include <QPicture>
#include <memory>
#include <vector>

class QPainter;

class RecordingTarget : public DrawingTargetBase, public IPrinterTarget {
public:
    struct Item {
        enum Kind { Text, Line, Box, FilledBox, Picture, RichText, Painting };
        Kind kind = Text;
        int document = 0; // 1-based, counting every document begun
        int page = 0;     // 1-based within its document
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // twips; a text's top-left is (x1, y1)
        QString text;     // a text line, or a rich text's plain text
        FontAttributes font;
        QColor color;
        int drawWidth = 1;
        QSize pictureSize;
    };

    RecordingTarget();
    ~RecordingTarget() override;

    const std::vector<Item>& items() const { return m_items; }
    std::vector<Item> itemsOf(Item::Kind kind) const;
    // Pages of each document ended with EndDoc, in order; killed documents are only counted.
    const std::vector<int>& endedDocuments() const { return m_endedDocuments; }
    int killedDocuments() const { return m_killed; }
    bool documentOpen() const { return m_docOpen; }
    void clearRecording();

    // Whether setPaperSize(256) and the size setters are taken (a printer without user sizes refuses).
    void setUserSizes(bool allowed) { m_userSizes = allowed; }
    void setDeviceName(const QString& name) { m_deviceName = name; }

    // IDrawingTarget
    void Line(double x1, double y1, double x2, double y2, const QColor& color, bool box = false) override;
    void FilledBox(double x1, double y1, double x2, double y2, const QColor& color) override;
    void PaintPicture(const QImage& picture, double x, double y, double width, double height) override;
    void Cls() override;
    QPainter* beginPainting() override;
    void endPainting() override;
    double pixelsPerTwip() const override { return Dpi / 1440.0; }
    QSizeF sizeTwips() const override { return {Width(), Height()}; }

    // IPrinterTarget
    void NewPage() override;
    void EndDoc() override;
    void KillDoc() override;
    QString DeviceName() const override { return m_deviceName; }
    int PaperSize() const override { return m_paperSize; }
    void setPaperSize(int code) override;
    double Width() const override;
    void setWidth(double twips) override;
    double Height() const override;
    void setHeight(double twips) override;
    int Orientation() const override { return m_orientation; }
    void setOrientation(int orientation) override;
    void setUserSize(double width, double height, int orientation) override;
    int PaperBin() const override { return m_paperBin; }
    void setPaperBin(int bin) override { m_paperBin = bin; }
    int PrintQuality() const override { return m_quality; }
    void setPrintQuality(int quality) override { m_quality = quality; }
    bool PrintRichText(const QTextDocument& document, const QRectF& twips) override;

    static constexpr double Dpi = 600.0;

protected:
    double fontDpi() const override { return Dpi; }
    double lineWidthTwips(const QString& line) const override;
    double lineHeightTwips() const override;
    double lineAscentTwips() const override;
    void drawTextLine(double x, double y, const QString& line) override;

private:
    Item& record(Item::Kind kind, double x1, double y1, double x2, double y2);
    double twips(double units) const;

    std::vector<Item> m_items;
    std::vector<int> m_endedDocuments;
    int m_killed = 0;
    int m_documents = 0;
    bool m_docOpen = false, m_pageOpen = false;
    int m_pages = 0;

    QString m_deviceName = QStringLiteral("Recording printer");
    bool m_userSizes = true;
    int m_paperSize = 1;
    double m_portraitWidth = 12240, m_portraitHeight = 15840; // Letter
    int m_orientation = 1;
    int m_paperBin = 7;
    int m_quality = 600;

    QPicture m_picture;
    std::unique_ptr<QPainter> m_painter;
};
