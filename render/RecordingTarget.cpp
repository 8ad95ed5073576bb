/*
 * Stores each drawing call as an item whose coordinates are already in twips. All items go through
 * record(), which opens a document and a page when none is open. NewPage, EndDoc and KillDoc
 * therefore only close things, and a page on which nothing was drawn is not counted. The paper is
 * held as portrait sides, which Width() and Height() swap for orientation 2.
 */
#include "render/RecordingTarget.h"

#include "foundation/Errors.h"
#include "render/RenderUnits.h"

#include <QPageSize>
#include <QPainter>
#include <QTextDocument>

RecordingTarget::RecordingTarget() = default;
RecordingTarget::~RecordingTarget() = default;

std::vector<RecordingTarget::Item> RecordingTarget::itemsOf(Item::Kind kind) const
{
    std::vector<Item> out;
    for (const Item& item : m_items)
        if (item.kind == kind) out.push_back(item);
    return out;
}

// Drops an open document without counting it as ended or killed, and numbering starts again at 1.
// Paper settings, font and current position stay as they are.
void RecordingTarget::clearRecording()
{
    m_items.clear();
    m_endedDocuments.clear();
    m_killed = 0;
    m_documents = 0;
    m_docOpen = m_pageOpen = false;
    m_pages = 0;
}

// An unhandled scale mode has the factor 0, so its coordinates all collapse to 0 here instead of
// raising an error.
double RecordingTarget::twips(double units) const
{
    return units * render::twipsPerUnit(m_scaleMode);
}

// The reference points into m_items and holds only until the next item is added, so callers fill
// in their extra field at once.
RecordingTarget::Item& RecordingTarget::record(Item::Kind kind, double x1, double y1, double x2, double y2)
{
    if (!m_docOpen) {
        m_docOpen = true;
        ++m_documents;
        m_pages = 0;
    }
    // The first item after NewPage raises m_pages, for example from 1 to 2; later items on that
    // page share the number.
    if (!m_pageOpen) {
        m_pageOpen = true;
        ++m_pages;
    }
    Item item;
    item.kind = kind;
    item.document = m_documents;
    item.page = m_pages;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.color = m_foreColor;
    item.drawWidth = m_drawWidth;
    item.font = FontAttributes{FontName(), FontSize(), FontBold(), FontItalic(), FontStrikethru(), FontUnderline()};
    m_items.push_back(item);
    return m_items.back();
}

// Three characters at 12 points give 10 * 12 * 3 = 360 twips. size() counts UTF-16 units, so a
// surrogate pair counts as two.
double RecordingTarget::lineWidthTwips(const QString& line) const
{
    return 10.0 * FontSize() * line.size();
}

double RecordingTarget::lineHeightTwips() const
{
    return 25.0 * FontSize();
}

double RecordingTarget::lineAscentTwips() const
{
    return 20.0 * FontSize();
}

void RecordingTarget::drawTextLine(double x, double y, const QString& line)
{
    // The position is in scale units but the metrics are already twips, so they are added after
    // the conversion.
    record(Item::Text, twips(x), twips(y), twips(x) + lineWidthTwips(line), twips(y) + lineHeightTwips()).text = line;
}

void RecordingTarget::Line(double x1, double y1, double x2, double y2, const QColor& color, bool box)
{
    // The colour passed in replaces the fore colour that record() filled in.
    record(box ? Item::Box : Item::Line, twips(x1), twips(y1), twips(x2), twips(y2)).color = color;
    // The current position stays in scale units, unlike the recorded item. FilledBox does not move
    // it.
    m_currentX = x2;
    m_currentY = y2;
}

void RecordingTarget::FilledBox(double x1, double y1, double x2, double y2, const QColor& color)
{
    record(Item::FilledBox, twips(x1), twips(y1), twips(x2), twips(y2)).color = color;
}

void RecordingTarget::PaintPicture(const QImage& picture, double x, double y, double width, double height)
{
    // Returning before record() keeps a null picture from opening a document or page.
    if (picture.isNull()) return;
    record(Item::Picture, twips(x), twips(y), twips(x + width), twips(y + height)).pictureSize = picture.size();
}

bool RecordingTarget::PrintRichText(const QTextDocument& document, const QRectF& r)
{
    // The rectangle comes in twips already, so it is not converted.
    record(Item::RichText, r.left(), r.top(), r.right(), r.bottom()).text = document.toPlainText();
    return true;
}

void RecordingTarget::Cls()
{
    m_currentX = m_currentY = 0;
}

QPainter* RecordingTarget::beginPainting()
{
    // Free drawing (rotated text) goes into a picture nobody looks at; the display list notes that it
    // happened, on the page it happened on.
    if (!m_painter) {
        m_picture = QPicture();
        m_painter = std::make_unique<QPainter>(&m_picture);
    }
    return m_painter.get();
}

void RecordingTarget::endPainting()
{
    if (!m_painter) return;
    // The painter must finish before the picture's bounds are read. They are in pixels, so 100
    // becomes 100 / (600 / 1440) = 240 twips.
    m_painter->end();
    m_painter.reset();
    const QRectF r = m_picture.boundingRect();
    record(Item::Painting, r.left() / pixelsPerTwip(), r.top() / pixelsPerTwip(), r.right() / pixelsPerTwip(),
           r.bottom() / pixelsPerTwip());
}

void RecordingTarget::NewPage()
{
    m_pageOpen = false;
    m_currentX = m_currentY = 0;
}

void RecordingTarget::EndDoc()
{
    // The page count has to be saved before it is reset below. A document that was never opened
    // leaves no entry.
    if (m_docOpen) m_endedDocuments.push_back(m_pages);
    m_docOpen = m_pageOpen = false;
    m_pages = 0;
    m_currentX = m_currentY = 0;
}

void RecordingTarget::KillDoc()
{
    if (m_docOpen) ++m_killed;
    m_docOpen = m_pageOpen = false;
    m_pages = 0;
    m_currentX = m_currentY = 0;
}

void RecordingTarget::setPaperSize(int code)
{
    // Code 256 keeps the current sides and only changes the reported size.
    if (code == 256) {
        if (!m_userSizes) throw VbError(VbErr::InvalidPropertyValue, QStringLiteral("Invalid property value"));
        m_paperSize = 256;
        return;
    }
    const QPageSize::PageSizeId id = QPageSize::id(code);
    if (code <= 0 || id == QPageSize::Custom)
        throw VbError(VbErr::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    // A point is 20 twips, so Letter's 612 x 792 points become 12240 x 15840.
    const QSizeF points = QPageSize::size(id, QPageSize::Point);
    m_portraitWidth = points.width() * 20.0;
    m_portraitHeight = points.height() * 20.0;
    m_paperSize = code;
}

double RecordingTarget::Width() const
{
    return m_orientation == 2 ? m_portraitHeight : m_portraitWidth;
}

double RecordingTarget::Height() const
{
    return m_orientation == 2 ? m_portraitWidth : m_portraitHeight;
}

// Going through setUserSize turns the paper size into 256, and raises the error when user sizes
// are not allowed.
void RecordingTarget::setWidth(double twips) { setUserSize(twips, Height(), m_orientation); }

void RecordingTarget::setHeight(double twips) { setUserSize(Width(), twips, m_orientation); }

void RecordingTarget::setOrientation(int orientation)
{
    if (orientation != 1 && orientation != 2)
        throw VbError(VbErr::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    m_orientation = orientation;
}

void RecordingTarget::setUserSize(double width, double height, int orientation)
{
    // Written as !(width > 0) so that NaN is refused along with zero and negative sizes.
    if (!m_userSizes || !(width > 0) || !(height > 0) || (orientation != 1 && orientation != 2))
        throw VbError(VbErr::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    m_orientation = orientation;
    // A width of 13680 and height of 5940 in orientation 2 are stored as 5940 x 13680, and Width()
    // gives 13680 again.
    m_portraitWidth = orientation == 2 ? height : width;
    m_portraitHeight = orientation == 2 ? width : height;
    m_paperSize = 256;
}
