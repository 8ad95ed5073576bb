#pragma once
// The drawing operations the renderers of barcodes, rotated text, permit and indicia use. The design
// window's picture boxes implement them on a persistent image; the printer implements the same interface
// over the printer's painter, so one renderer draws on screen and on paper.
//
// Coordinates are in the target's ScaleMode (1 twips, 5 inches, 6 millimetres, 7 centimetres).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>

class QPainter;

class IDrawingTarget {
public:
    virtual ~IDrawingTarget() = default;

    virtual int ScaleMode() const = 0;
    virtual void setScaleMode(int mode) = 0;
    virtual double ScaleLeft() const { return 0; }
    virtual double ScaleTop() const { return 0; }
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;

    virtual double CurrentX() const = 0;
    virtual double CurrentY() const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual void setCurrentY(double y) = 0;

    virtual QString FontName() const = 0;
    virtual void setFontName(const QString& name) = 0;
    virtual double FontSize() const = 0;
    virtual void setFontSize(double points) = 0;
    virtual bool FontBold() const = 0;
    virtual void setFontBold(bool on) = 0;
    virtual bool FontItalic() const = 0;
    virtual void setFontItalic(bool on) = 0;
    virtual bool FontStrikethru() const = 0;
    virtual void setFontStrikethru(bool on) = 0;
    virtual bool FontUnderline() const = 0;
    virtual void setFontUnderline(bool on) = 0;
    virtual QColor ForeColor() const = 0;
    virtual void setForeColor(const QColor& color) = 0;
    // Pen width of Line in device pixels (dots on a printer); 1 is the thinnest line the device draws.
    virtual int DrawWidth() const = 0;
    virtual void setDrawWidth(int pixels) = 0;

    // Prints at the current position (its top-left); afterwards the position is at the start of the
    // next line (x back to ScaleLeft, y one text height lower). A CR LF inside starts a new line.
    // With newLine false the position stays on the line, behind the text.
    virtual void Print(const QString& text, bool newLine = true) = 0;
    virtual double TextWidth(const QString& text) const = 0;
    // The height of the text's lines; "" is one line.
    virtual double TextHeight(const QString& text) const = 0;
    // How far below a line's top Print puts the current font's baseline.
    virtual double TextAscent() const = 0;
    // A line from (x1, y1) to (x2, y2), or with box true the unfilled rectangle of those corners, drawn
    // with a pen DrawWidth pixels wide. The position moves to (x2, y2).
    virtual void Line(double x1, double y1, double x2, double y2, const QColor& color, bool box = false) = 0;
    virtual void FilledBox(double x1, double y1, double x2, double y2, const QColor& color) = 0;
    // The picture stretched into the rectangle.
    virtual void PaintPicture(const QImage& picture, double x, double y, double width, double height) = 0;
    // Clears the drawing and puts the position back to the origin.
    virtual void Cls() = 0;

    // The device for drawing beyond these operations (rotated text): a painter whose coordinates are
    // the target's pixels (logical pixels on screen, dots on a printer), and how many of them one twip is.
    virtual QPainter* beginPainting() = 0;
    virtual void endPainting() = 0;
    virtual double pixelsPerTwip() const = 0;
};

// The state and unit arithmetic that every target shares; a concrete target supplies the device.
class DrawingTargetBase : public virtual IDrawingTarget {
public:
    int ScaleMode() const override { return m_scaleMode; }
    void setScaleMode(int mode) override;
    double ScaleWidth() const override;
    double ScaleHeight() const override;

    double CurrentX() const override { return m_currentX; }
    double CurrentY() const override { return m_currentY; }
    void setCurrentX(double x) override { m_currentX = x; }
    void setCurrentY(double y) override { m_currentY = y; }

    QString FontName() const override { return m_font.family(); }
    // A barcode face is drawn without hinting and without glyphs from other fonts; every other face as
    // the font system likes.
    void setFontName(const QString& name) override;
    double FontSize() const override { return m_font.pointSizeF(); }
    void setFontSize(double points) override { if (points > 0) m_font.setPointSizeF(points); }
    bool FontBold() const override { return m_font.bold(); }
    void setFontBold(bool on) override { m_font.setBold(on); }
    bool FontItalic() const override { return m_font.italic(); }
    void setFontItalic(bool on) override { m_font.setItalic(on); }
    bool FontStrikethru() const override { return m_font.strikeOut(); }
    void setFontStrikethru(bool on) override { m_font.setStrikeOut(on); }
    bool FontUnderline() const override { return m_font.underline(); }
    void setFontUnderline(bool on) override { m_font.setUnderline(on); }
    QColor ForeColor() const override { return m_foreColor; }
    void setForeColor(const QColor& color) override { m_foreColor = color; }
    int DrawWidth() const override { return m_drawWidth; }
    void setDrawWidth(int pixels) override;
    QFont font() const { return m_font; }

    void Print(const QString& text, bool newLine = true) override;
    double TextWidth(const QString& text) const override;
    double TextHeight(const QString& text) const override;
    double TextAscent() const override;
    void Line(double x1, double y1, double x2, double y2, const QColor& color, bool box = false) override;
    void FilledBox(double x1, double y1, double x2, double y2, const QColor& color) override;
    void PaintPicture(const QImage& picture, double x, double y, double width, double height) override;

    // Size of the drawing area in twips.
    virtual QSizeF sizeTwips() const = 0;

    // Unit <-> device pixels.
    double toPixels(double units) const;
    double fromPixels(double pixels) const;

protected:
    DrawingTargetBase();
    // The device's resolution for fonts (dots per inch).
    virtual double fontDpi() const = 0;
    // Width and line height of one line of text in the current font, in twips; the screen's metrics by
    // default, a printer's own or fixed ones in the targets that override them.
    virtual double lineWidthTwips(const QString& line) const;
    virtual double lineHeightTwips() const;
    virtual double lineAscentTwips() const;
    // Draws one line of text with its top-left at (x, y) in the current unit; the base draws it with
    // beginPainting's painter.
    virtual void drawTextLine(double x, double y, const QString& line);

    int m_scaleMode = 1;
    double m_currentX = 0, m_currentY = 0;
    QFont m_font;
    QColor m_foreColor = Qt::black;
    int m_drawWidth = 1;
};

// VB colour value &HBBGGRR to a QColor.
QColor vbColor(unsigned value);
