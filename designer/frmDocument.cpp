/*
 * Shows one design page as widgets and keeps it in step with the record being viewed. A fixed pool
 * of hidden widgets is created once for the page objects; placing an object means showing, sizing
 * and filling its slot, so the hidden flag doubles as "not in use". Places are held in twips,
 * while callers speak in the current scale mode. The navigation buttons set TemplateMode and move
 * the shared MergeRecordset, then ask displayDocument to redraw graphics, barcodes, text boxes,
 * rotated texts, imprints and, last, the overflow layer. Several drawing steps prefer a callback
 * in services and fall back to shared editors or a local renderer.
 */
#include "designer/frmDocument.h"
#include "foundation/modUtils.h"
#include "document/PositionAdapter.h"

#include "designer/DesignerCommon.h"
#include "document/AppState.h"
#include "document/MergeRTF.h"
#include "foundation/modCustom.h"
#include "render/FontCopy.h"
#include "render/PermitRenderer.h"
#include "foundation/VbCompat.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/AppInfo.h"
#include "render/PictureLoader.h"
#include "render/RotatedText.h"
#include "render/TextBoxLayout.h"

#include <QMdiSubWindow>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>

using namespace designmath;

namespace {
// Twips are 1/1440 inch, so at 96 dpi one pixel is 15 twips: this comes to 17 pixels, the strip's
// 975 to 65, its left edge of -120 to -8 and a handle's 135 to 9.
constexpr double RulerThickness = 255;  // twips
constexpr double TopMarginHeight = 975; // twips
constexpr double TopMarginLeft = -120;  // twips
constexpr double HandleSize = 135;      // twips
// The starting page measures 6.5 by 4 inches (9360 / 1440 and 5760 / 1440). The bands created in
// build take the same width.
constexpr double InitialPageWidth = 9360;
constexpr double InitialPageHeight = 5760;

const QColor PageColor = vbColor(0xC0C0C0);
const QColor GridColor = vbColor(0xE0E0E0);
const QColor BandGridColor = vbColor(0xC0C0C0);
const QColor RulerColor = vbColor(0xE0E0E0);
const QColor TemplateTextBack = QColor(248, 248, 248);

// Sets a flag for the length of a scope and then puts back the value it found, also when an
// exception leaves the scope. Restoring the old value instead of writing false lets guards on one
// flag nest. The guard holds a reference, so the flag has to outlive it.
class ScrollGuard {
public:
    explicit ScrollGuard(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~ScrollGuard() { m_flag = m_was; }

private:
    bool& m_flag;
    bool m_was;
};
} // namespace

// ---------------------------------------------------------------------------------------------------

RichTextBox::RichTextBox(QWidget* parent, double dpi) : QTextEdit(parent), m_dpi(dpi)
{
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackColor(Qt::white);
    // Qt's default document margin is 4; the smaller one leaves more of the box's width to the
    // text.
    document()->setDocumentMargin(1);
}

// Keeps the exact twips beside the rounded pixel geometry. Reading a place back therefore returns
// what was set, and setDpi can place the box again without adding up rounding errors. Negative
// sizes become 0. At 96 dpi a width of 1440 twips gives 96 pixels.
void RichTextBox::setTwipsGeometry(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = std::max(0.0, width);
    m_height = std::max(0.0, height);
    const double k = m_dpi / 1440.0;
    setGeometry(designmath::widgetPixels(left * k), designmath::widgetPixels(top * k),
                designmath::widgetPixels(m_width * k), designmath::widgetPixels(m_height * k));
}

void RichTextBox::setBackColor(const QColor& color)
{
    // The colour is kept apart from the palette because faceImage fills its own image with it,
    // while the palette entry only serves the normal painting of the editor.
    m_back = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}

// Draws the box as the current record fills it into an image of the box's own size, at the
// screen's pixel ratio so that it stays sharp on scaled displays. Without a drawFace callback the
// result is just the background. Painting has to end before the image is taken.
QImage RichTextBox::faceImage() const
{
    ImageSurface surface(m_width, m_height, m_dpi, m_back, devicePixelRatioF());
    if (drawFace) drawFace(surface);
    surface.endPainting();
    return surface.image();
}

void RichTextBox::paintEvent(QPaintEvent* event)
{
    // Outside the record view the editor paints its own document with caret and selection. With a
    // face shown, that document is left untouched and only covered by the image, so going back to
    // the template needs no restoring.
    if (!showsFace()) {
        QTextEdit::paintEvent(event);
        return;
    }
    // A QTextEdit is a scroll area, so painting has to go to its viewport and not to the widget
    // itself.
    QPainter painter(viewport());
    painter.drawImage(QPointF(0, 0), faceImage());
}

void RichTextBox::setDpi(double dpi)
{
    m_dpi = dpi;
    setTwipsGeometry(m_left, m_top, m_width, m_height);
}

// ---------------------------------------------------------------------------------------------------

namespace {
// A transparent layer over the page that follows its size.
class OverflowView : public QWidget {
public:
    // The page is parent and watched object at once: the layer dies with it and learns of its size
    // changes through the event filter. The paint callback is called on each repaint, so whatever
    // it captures must live as long as the layer.
    OverflowView(QWidget* page, std::function<void(QPainter&)> paint) : QWidget(page), m_paint(std::move(paint))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(page->rect());
        page->installEventFilter(this);
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // The resize is only observed; returning true would keep the event from the page itself.
        return false;
    }
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setClipRect(event->rect());
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};
} // namespace

// A dpi of zero or less asks for the logical resolution of the primary screen, or 96 when there is
// no screen. The resolution has to be known before build, which hands it to the surfaces and text
// boxes it creates.
frmDocument::frmDocument(AppState& ctx, QWidget* parent, double dpi) : QWidget(parent), m_ctx(ctx)
{
    if (dpi <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    }
    m_dpi = dpi;
    setObjectName(QStringLiteral("frmDocument"));
    // The first window becomes the shared design window and a later one does not displace it.
    // drawDocumentOnce checks this before it uses the global MergeRTF.
    if (!m_ctx.designWindow) m_ctx.designWindow = this;
    build();
}

frmDocument::~frmDocument()
{
    // The shared pointer is cleared only when it still points here, so destroying a second window
    // leaves the registered one in place.
    if (m_ctx.designWindow == this) m_ctx.designWindow = nullptr;
}

void frmDocument::build()
{
    setMinimumSize(200, 150);

    Picture1 = new PictureSurface(this, m_dpi);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBackColor(PageColor);
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Picture1->setTwipsGeometry(RulerThickness, 1320, InitialPageWidth, InitialPageHeight);

    // Slots start hidden, and the code asks isHidden, not isVisible, to learn whether one is in
    // use. isHidden tells only of the widget's own flag, so an object on a minimised or not yet
    // shown window still counts as being on the page.
    auto surfaceOn = [this](QWidget* parent, const QString& name, const QColor& back) {
        auto* s = new PictureSurface(parent, m_dpi);
        s->setObjectName(name);
        s->setBackColor(back);
        s->hide();
        return s;
    };

    for (int i = 0; i < 4; ++i) {
        m_picCluster[i] = surfaceOn(Picture1, QStringLiteral("picCluster%1").arg(i), vbColor(0xE0E0E0));
        // A band keeps its drawn size while a printer without address clusters hides it; new text boxes
        // take their height from the current band, so it must never be flat.
        m_picCluster[i]->setTwipsGeometry(0, 0, InitialPageWidth, 1440);
        m_picNonePrintable[i] = surfaceOn(m_picCluster[i], QStringLiteral("picNonePrintable%1").arg(i), vbColor(0x808080));
        // Shown at once although its band is hidden: a child appears on screen only with its
        // parent, so from here on it follows the band without further calls.
        m_picNonePrintable[i]->show();
    }
    for (int i = 0; i < 9; ++i) m_picLine[i] = surfaceOn(Picture1, QStringLiteral("picLine%1").arg(i), Qt::black);
    for (int i = 0; i < 5; ++i) {
        m_pbGraphic[i] = surfaceOn(Picture1, QStringLiteral("pbGraphic%1").arg(i), Qt::white);
        // The text of a graphic is a child of its picture surface, so it moves with the picture
        // and cannot be seen while the picture is hidden.
        m_rtGraphic[i] = new RichTextBox(m_pbGraphic[i], m_dpi);
        m_rtGraphic[i]->setObjectName(QStringLiteral("rtGraphic%1").arg(i));
        m_rtGraphic[i]->hide();
    }
    for (int i = 0; i < 5; ++i) m_pbRotateText[i] = surfaceOn(Picture1, QStringLiteral("pbRotateText%1").arg(i), Qt::white);
    for (int i = 0; i < 3; ++i) m_pBarcode[i] = surfaceOn(Picture1, QStringLiteral("pBarcode%1").arg(i), Qt::white);
    pbPermit = surfaceOn(Picture1, QStringLiteral("pbPermit"), Qt::white);
    pbIndicia = surfaceOn(Picture1, QStringLiteral("pbIndicia"), Qt::white);
    for (int i = 0; i < 12; ++i) {
        m_rtBox[i] = new RichTextBox(Picture1, m_dpi);
        m_rtBox[i]->setObjectName(QStringLiteral("rtBox%1").arg(i));
        // A text box shows its units; its content changes only through the text commands. The caret and
        // the selection stay, as the commands work at them.
        m_rtBox[i]->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Mouse events of a QTextEdit arrive at its viewport, so the filter that feeds canvasEvent
        // has to sit there and not on the box.
        m_rtBox[i]->viewport()->installEventFilter(this);
        // A box shows record data only when a table is present and the template view is off. This
        // one test also decides whether its overflow is drawn and whether a barcode may drop below
        // it.
        m_rtBox[i]->faceShown = [this] { return !m_ctx.DocumentState.TemplateMode && m_ctx.MergeRecordset; };
        m_rtBox[i]->drawFace = [this, i](IDrawingTarget& target) { drawRtBoxFace(i, target); };
        m_rtBox[i]->hide();
    }
    // Above every object of the page and deaf to the mouse: clicks reach what lies beneath.
    m_overflowView = new OverflowView(Picture1, [this](QPainter& painter) {
        for (const Overflow& o : m_overflow) {
            painter.save();
            // Only the part outside the box is painted here; the part inside is already drawn by
            // the box's own face, and painting it again would put red text over it.
            painter.setClipRegion(o.outside);
            painter.drawImage(o.at, o.image);
            painter.restore();
        }
    });
    m_overflowView->setObjectName(QStringLiteral("textOverflow"));
    picTopBox = surfaceOn(Picture1, QStringLiteral("picTopBox"), Qt::black);
    picRightBox = surfaceOn(Picture1, QStringLiteral("picRightBox"), Qt::black);
    picBottomBox = surfaceOn(Picture1, QStringLiteral("picBottomBox"), Qt::black);
    picLeftBox = surfaceOn(Picture1, QStringLiteral("picLeftBox"), Qt::black);
    for (int i = 0; i < 8; ++i) {
        m_picHandle[i] = surfaceOn(Picture1, QStringLiteral("picHandle%1").arg(i), vbColor(0xFF0000));
        m_picHandle[i]->setTwipsGeometry(0, 0, HandleSize, HandleSize);
    }

    picRulerHorizontal = new PictureSurface(this, m_dpi);
    picRulerHorizontal->setObjectName(QStringLiteral("picRulerHorizontal"));
    picRulerHorizontal->setBackColor(RulerColor);
    picRulerHorizontal->setTwipsGeometry(RulerThickness, 1080, InitialPageWidth, RulerThickness);
    picRulerVertical = new PictureSurface(this, m_dpi);
    picRulerVertical->setObjectName(QStringLiteral("picRulerVertical"));
    picRulerVertical->setBackColor(RulerColor);
    picRulerVertical->setTwipsGeometry(0, 1320, RulerThickness, InitialPageHeight);
    for (PictureSurface* r : {picRulerHorizontal, picRulerVertical}) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(6.75);
        r->setFontName(f.family());
        r->setFontSize(6.75);
    }

    picTopMargin = new QWidget(this);
    picTopMargin->setObjectName(QStringLiteral("picTopMargin"));
    picTopMargin->setAutoFillBackground(true);
    Shape1 = new QFrame(picTopMargin);
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    txtRecNumLabel = new QLabel(QStringLiteral("Template"), picTopMargin);
    txtRecNumLabel->setObjectName(QStringLiteral("txtRecNum"));
    txtRecNumLabel->setAlignment(Qt::AlignCenter);
    printCurrentRecord = new QPushButton(picTopMargin);
    printCurrentRecord->setObjectName(QStringLiteral("printCurrentRecord"));

    auto navButton = [this](const QString& caption, const QString& tip, const char* name) {
        // These buttons are children of the window and not of the strip they appear on, which is
        // why placeTopStrip shifts their x by the strip's left edge.
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        if (!tip.isEmpty()) b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setEnabled(false);
        return b;
    };
    cmdMoveFirst = navButton(QStringLiteral("|<<"), QStringLiteral("Go To First Record"), "cmdMoveFirst");
    cmdMovePrevious5Percent = navButton(QStringLiteral("<<"), {}, "cmdMovePrevious5Percent");
    cmdMovePrev = navButton(QStringLiteral("<"), QStringLiteral("Go To Previous Record"), "cmdMovePrev");
    cmdMoveNext = navButton(QStringLiteral(">"), QStringLiteral("Go To Next Record"), "cmdMoveNext");
    cmdAdvance5Percent = navButton(QStringLiteral(">>"), {}, "cmdAdvance5Percent");
    cmdMoveLast = navButton(QStringLiteral(">>|"), QStringLiteral("Go To Last Record"), "cmdMoveLast");

    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Label2 = new QLabel(QStringLiteral("LEFT"), Picture2);
    txtLeft = new QLineEdit(Picture2);
    txtLeft->setObjectName(QStringLiteral("txtLeft"));
    Label1 = new QLabel(QStringLiteral("TOP"), Picture2);
    txtTop = new QLineEdit(Picture2);
    txtTop->setObjectName(QStringLiteral("txtTop"));
    lblUnits = new QLabel(QStringLiteral("IN"), Picture2);
    lblUnits->setObjectName(QStringLiteral("lblUnits"));

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    for (QScrollBar* bar : {HScroll1, VScroll1}) {
        // The range 1 to 1 marks a bar with nothing to scroll; Form_Resize switches to 0 to 100
        // when the page outgrows the window.
        bar->setRange(1, 1);
        bar->setFocusPolicy(Qt::NoFocus); // the keyboard stays with the page and its objects
    }

    // Connected after setRange, which has just moved the value from 0 to 1; connected earlier, the
    // handlers would run in the middle of build.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
    // A failure that reaches a button (a field marker naming a column the table lacks, say) is shown
    // in the navigation error box; it must not end the program from inside the event loop.
    auto button = [this](QPushButton* b, void (frmDocument::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] {
            try {
                (this->*handler)();
            } catch (const VbError& e) {
                showNavigationError(e.Description);
            }
        });
    };
    button(cmdMoveFirst, &frmDocument::cmdMoveFirst_Click);
    button(cmdMovePrev, &frmDocument::cmdMovePrev_Click);
    button(cmdMoveNext, &frmDocument::cmdMoveNext_Click);
    button(cmdMoveLast, &frmDocument::cmdMoveLast_Click);
    button(cmdMovePrevious5Percent, &frmDocument::cmdMovePrevious5Percent_Click);
    button(cmdAdvance5Percent, &frmDocument::cmdAdvance5Percent_Click);
    button(printCurrentRecord, &frmDocument::printCurrentRecord_Click);

    // Stacking: the page under the rulers, the strip and the bars.
    Picture1->lower();
    picRulerHorizontal->raise();
    picRulerVertical->raise();
    picTopMargin->raise();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdMoveFirst, cmdMovePrevious5Percent, cmdMovePrev, cmdMoveNext,
                                                      cmdAdvance5Percent, cmdMoveLast, Picture2, HScroll1, VScroll1})
        w->raise();
    placeTopStrip();
    installCanvasFilters();
}

// Converts from the current scale mode to twips, and units converts back. In inches 1.5 becomes
// 2160 twips. Both rely on SetScaleMode refusing a mode without a positive twip size, as units
// divides by it.
double frmDocument::twips(double u) const
{
    return u * twipsPerUnit(m_scaleMode);
}

double frmDocument::units(double t) const
{
    return t / twipsPerUnit(m_scaleMode);
}

double frmDocument::scaleWidthTwips() const
{
    return width() * 1440.0 / m_dpi;
}

double frmDocument::scaleHeightTwips() const
{
    return height() * 1440.0 / m_dpi;
}

void frmDocument::placeTopStrip()
{
    // Lays out the strip in pixels. The strip starts left of the window, so its own children are
    // offset by -stripX and the window's children are not. At 96 dpi stripX is -8: the caption
    // sits at 16 in the strip, which is 8 in the window, and the first button at 166 - 8 = 158.
    const double k = m_dpi / 1440.0;
    const int stripH = designmath::widgetPixels(TopMarginHeight * k);
    const int stripX = designmath::widgetPixels(TopMarginLeft * k);
    picTopMargin->setGeometry(stripX, 0, designmath::widgetPixels((scaleWidthTwips() + 1440) * k), stripH);

    const int h = std::max(20, stripH / 3);
    int x = -stripX + 8;
    const int y = 6;
    Shape1->setGeometry(x - 4, y - 3, 140, h + 6);
    txtRecNumLabel->setGeometry(x, y, 132, h);
    x += 150;
    const int bw = 34;
    int bx = x;
    for (QPushButton* b : {cmdMoveFirst, cmdMovePrevious5Percent, cmdMovePrev, cmdMoveNext, cmdAdvance5Percent, cmdMoveLast}) {
        b->setGeometry(bx + stripX, y, bw, h);
        bx += bw + 2;
    }
    printCurrentRecord->setGeometry(bx + 10, y, std::max(110, printCurrentRecord->sizeHint().width()), h);
    // The print button lies on the strip at bx + 10, so its right edge in window coordinates is bx
    // + stripX + 10 plus its width. The 20 here leaves 10 pixels before the position fields.
    const int px = bx + stripX + 20 + printCurrentRecord->width();
    // The captions take the width of their text in the language shown ("GAUCHE", "POUCES" are longer
    // than "LEFT", "IN"), so none runs into the field beside it.
    constexpr int gap = 6, fieldWidth = 60;
    int cx = 0;
    // Puts the widgets side by side and moves cx on each time. After the last call cx is the total
    // width, which becomes the width of Picture2.
    auto place = [&cx, h](QWidget* w, int width, int after) {
        w->setGeometry(cx, 0, width, h);
        cx += width + after;
    };
    auto textWidth = [](QLabel* l) { return l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin() + 2; };
    place(Label2, std::max(50, textWidth(Label2)), gap);
    place(txtLeft, fieldWidth, 2 * gap);
    place(Label1, std::max(50, textWidth(Label1)), gap);
    place(txtTop, fieldWidth, gap);
    place(lblUnits, std::max(80, textWidth(lblUnits)), 0);
    Picture2->setGeometry(px, y, cx, h);
}

// ---- scale and units ----------------------------------------------------------------------------------

void frmDocument::SetScaleMode(int mode)
{
    // A mode without a positive twip size is ignored, so the current one stays valid for every
    // later conversion.
    if (twipsPerUnit(mode) <= 0) return;
    const bool change = mode != m_scaleMode;
    if (change) applyPendingPosition(); // a value typed beside the old unit is meant in that unit
    m_scaleMode = mode;
    // Only the coordinate systems of the surfaces change; nothing on the page moves, because the
    // places are held in twips. The text boxes have no scale mode of their own and need no call.
    Picture1->setScaleMode(mode);
    pbPermit->setScaleMode(mode);
    pbIndicia->setScaleMode(mode);
    for (auto* c : m_picCluster) c->setScaleMode(mode);
    for (auto* c : m_pbGraphic) c->setScaleMode(mode);
    for (auto* c : m_pBarcode) c->setScaleMode(mode);
    for (auto* c : m_picHandle) c->setScaleMode(mode);
    for (auto* c : m_pbRotateText) c->setScaleMode(mode);
    if (change) RefreshPosition();
}

// Returns the twips in one unit of the current mode. For a mode without a size it shows a message,
// if dialogs are available, and still returns 0, so a caller that divides by the result has to
// test it.
float frmDocument::Convert() const
{
    const float t = twipSize(m_scaleMode);
    if (t == 0.0f && m_ctx.dialogs)
        m_ctx.dialogs->messageBox(const_cast<AppState&>(m_ctx).res().FRMDOCUMENT_FUNCTION_CONVERT_MSGBOX(),
                                  platform::Msg::OKOnly, {});
    return t;
}

double frmDocument::Picture1Width() const
{
    return units(Picture1->widthTwips());
}

double frmDocument::Picture1Height() const
{
    return units(Picture1->heightTwips());
}

// Takes the size in the current unit and makes the rulers as long as the page, with their
// thickness and places unchanged. The scroll ranges are not worked out here but in Form_Resize.
void frmDocument::setPicture1Size(double w, double h)
{
    Picture1->setTwipsGeometry(Picture1->leftTwips(), Picture1->topTwips(), twips(w), twips(h));
    picRulerHorizontal->setTwipsGeometry(picRulerHorizontal->leftTwips(), picRulerHorizontal->topTwips(),
                                         Picture1->widthTwips(), RulerThickness);
    picRulerVertical->setTwipsGeometry(picRulerVertical->leftTwips(), picRulerVertical->topTwips(), RulerThickness,
                                       Picture1->heightTwips());
}

// ---- layout and scrolling --------------------------------------------------------------------------------

void frmDocument::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmDocument::Form_Resize()
{
    // Places the bars first and then decides for each direction whether the page fits. The
    // horizontal bar has to be placed before the vertical one, whose height ends at HScroll1->y().
    const double k = m_dpi / 1440.0;
    const double sw = scaleWidthTwips();
    const double sh = scaleHeightTwips();
    const int barPx = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const double bar = barPx / k;

    if (width() > 0) {
        HScroll1->setGeometry(0, height() - barPx, width(), barPx);
        placeTopStrip();
    }
    const double rulerTop = picRulerHorizontal->topTwips();
    if (height() > 0) {
        const int top = designmath::widgetPixels(rulerTop * k);
        VScroll1->setGeometry(width() - barPx, top, barPx, std::max(0, HScroll1->y() - top));
    }

    {
        const bool wider = pageWiderThanRoom(Picture1->widthTwips(), sw, bar, RulerThickness);
        if (wider) {
            // The range is set only on the change from fitting to not fitting, so a further resize
            // keeps the position the user has scrolled to.
            if (HScroll1->maximum() != 100) HScroll1->setRange(0, 100);
        } else {
            // The page fits again, so the bar is reset and page and rulers return to their left
            // places; otherwise a page scrolled sideways would stay partly out of view with no bar
            // to bring it back.
            HScroll1->setRange(1, 1);
            picRulerVertical->setTwipsGeometry(0, picRulerVertical->topTwips(), RulerThickness, picRulerVertical->heightTwips());
            Picture1->setTwipsGeometry(RulerThickness, Picture1->topTwips(), Picture1->widthTwips(), Picture1->heightTwips());
            picRulerHorizontal->setTwipsGeometry(RulerThickness, picRulerHorizontal->topTwips(),
                                                 picRulerHorizontal->widthTwips(), RulerThickness);
        }
    }
    {
        const bool taller = pageTallerThanRoom(Picture1->heightTwips(), sh, bar, rulerTop, RulerThickness);
        if (taller) {
            if (VScroll1->maximum() != 100) VScroll1->setRange(0, 100);
        } else {
            VScroll1->setRange(1, 1);
            // Not every scale mode has fixed tops. Without them page and rulers stay at the height
            // where they are.
            if (const auto tops = fixedTops(m_scaleMode)) {
                const double pageTop = twips(tops->pageTop);
                const double rTop = twips(tops->rulerTop);
                Picture1->setTwipsGeometry(Picture1->leftTwips(), pageTop, Picture1->widthTwips(), Picture1->heightTwips());
                picRulerVertical->setTwipsGeometry(picRulerVertical->leftTwips(), pageTop, RulerThickness,
                                                   picRulerVertical->heightTwips());
                picRulerHorizontal->setTwipsGeometry(picRulerHorizontal->leftTwips(), rTop,
                                                     picRulerHorizontal->widthTwips(), RulerThickness);
            }
        }
    }
    focusPage();
}

void frmDocument::HScroll1_Change()
{
    const double k = m_dpi / 1440.0;
    const double bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent) / k;
    // The test is repeated because Form_Resize can also change the value: setRange(1, 1) moves it
    // when the page fits again. In that case the page must not be scrolled, and Form_Resize puts
    // it in place itself.
    if (pageWiderThanRoom(Picture1->widthTwips(), scaleWidthTwips(), bar, RulerThickness) && HScroll1->maximum() > 0) {
        const double left = scrolledPageLeft(HScroll1->value(), HScroll1->maximum(), Picture1->widthTwips(),
                                             scaleWidthTwips(), bar, picRulerVertical->widthTwips());
        Picture1->setTwipsGeometry(left, Picture1->topTwips(), Picture1->widthTwips(), Picture1->heightTwips());
        // The horizontal ruler shares the left edge of the page, so its marks stay above the
        // places they measure. The vertical ruler keeps still here and follows in VScroll1_Change.
        picRulerHorizontal->setTwipsGeometry(left, picRulerHorizontal->topTwips(), picRulerHorizontal->widthTwips(),
                                             RulerThickness);
    }
    focusPage();
}

void frmDocument::VScroll1_Change()
{
    const double k = m_dpi / 1440.0;
    const double bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent) / k;
    const double rulerTop = picRulerHorizontal->topTwips();
    if (pageTallerThanRoom(Picture1->heightTwips(), scaleHeightTwips(), bar, rulerTop, RulerThickness)
        && VScroll1->maximum() > 0) {
        const double top = scrolledPageTop(VScroll1->value(), VScroll1->maximum(), Picture1->heightTwips(),
                                           scaleHeightTwips(), rulerTop, RulerThickness, bar);
        Picture1->setTwipsGeometry(Picture1->leftTwips(), top, Picture1->widthTwips(), Picture1->heightTwips());
        picRulerVertical->setTwipsGeometry(picRulerVertical->leftTwips(), top, RulerThickness, picRulerVertical->heightTwips());
    }
    focusPage();
}

void frmDocument::focusPage()
{
    // Focus is taken only in the active window, so a resize or scroll in the background does not
    // pull the keyboard to the page.
    if (isVisible() && isActiveWindow()) Picture1->setFocus();
}

// ---- load, activation, close --------------------------------------------------------------------------

void frmDocument::Form_Load()
{
    set_language();
    // With the debug switch on, errors leave this method unhandled; otherwise they end in the
    // standard error box.
    const bool trap = !designer::debugSwitch();
    auto run = [this] {
        applyProgramIcon(this);
        SetScaleMode(m_ctx.UnitScaleMode);
        Settings settings(m_ctx.registry);
        // Stored settings are text. Text that is no number counts as 0, and halves round to the
        // even neighbour: 2.5 gives 2 and 3.5 gives 4.
        auto whole = [](const QString& text) {
            return static_cast<qint32>(vb::RoundHalfEven(vb::ToNumber(text).value_or(0)));
        };
        m_ctx.DocumentState.PaperSize = whole(settings.GetPaperSize());
        m_ctx.DocumentState.Orientation = whole(settings.GetOrientation());
        m_ctx.DocumentState.PaperBin = whole(settings.GetPaperBin());
        m_ctx.DocumentState.PrintQuality = whole(settings.GetPrintQuality());
        m_ctx.DocumentState.PaperWidth = vb::ToNumber(settings.GetPaperWidth()).value_or(0);
        m_ctx.DocumentState.PaperHeight = vb::ToNumber(settings.GetPaperHeight()).value_or(0);
        // The paper values are taken over before the printer is chosen, so that a machine without any
        // printer still lays the page out from the stored paper size.
        if (m_ctx.printing) {
            StoredPrinterSetup setup;
            setup.PrinterName = settings.GetPrinterName();
            setup.PaperSize = m_ctx.DocumentState.PaperSize;
            setup.Orientation = m_ctx.DocumentState.Orientation;
            setup.PaperBin = m_ctx.DocumentState.PaperBin;
            setup.PrintQuality = m_ctx.DocumentState.PrintQuality;
            setup.PaperWidth = m_ctx.DocumentState.PaperWidth;
            setup.PaperHeight = m_ctx.DocumentState.PaperHeight;
            m_ctx.printing->selectStoredPrinter(setup);
        }
    };
    try {
        run();
    } catch (const VbError& e) {
        if (!trap) throw;
        // A printer driver error is passed over: the paper values are already in DocumentState by
        // then, so the page can still be laid out. Any other error is reported and ends loading,
        // but the window counts as loaded, so a later showing still activates it.
        if (e.Number != VbErr::PrinterDriverError) {
            designer::StandardError(m_ctx, e, QStringLiteral("MRV:2506"));
            m_loaded = true;
            return;
        }
    }
    try {
        // Comes before the grid and the rulers because both are drawn to the page size found at
        // that moment.
        if (m_ctx.printing) m_ctx.printing->ApplyEnvelopeSize(true);
        doShowGrid();
        doShowRulers();
        displayDocument();
        setTxtRecNum(QStringLiteral("Template"));
    } catch (const VbError& e) {
        if (!trap) throw;
        designer::StandardError(m_ctx, e, QStringLiteral("MRV:2506"));
    }
    m_loaded = true;
    // Called once more because the page may have changed size during loading, which decides
    // whether the bars are needed.
    Form_Resize();
}

void frmDocument::Form_Activate()
{
    set_language();
    // A run walks the records itself; a window event in its middle must not send it back to the start.
    if (m_ctx.PrintInProgress) return;
    auto* rs = m_ctx.MergeRecordset.get();
    // Without records there is nothing to go back to, and the page stays as last drawn. Otherwise
    // activation starts at the first record.
    if (!rs || rs->RecordCount() == 0) return;
    try {
        rs->MoveFirst();
        doShowGrid();
        doShowRulers();
        displayDocument();
    } catch (const VbError&) {
    }
}

void frmDocument::setVisible(bool visible)
{
    // Has to be read before the base call changes the flag; it keeps a repeated show of a visible
    // window from activating it again and thereby returning to the first record.
    const bool wasHidden = isHidden();
    // A minimised sub-window hides this window and shows it again when it is restored or maximised.
    // That is no new showing of the design (the record shown stays), and the sub-window's own bar must
    // stay on the page for the user to restore it from.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    const bool minimising = !visible && frame && frame->isMinimized();
    const bool restoring = visible && m_hiddenByMinimise;
    if (minimising) m_hiddenByMinimise = true;
    else if (visible) m_hiddenByMinimise = false;
    QWidget::setVisible(visible);
    // On minimising, the sub-window is left alone, since hiding it would also remove the bar the
    // user restores it from.
    if (parentWidget() && !minimising) parentWidget()->setVisible(visible); // the MDI sub-window carries this window
    if (visible && wasHidden && m_loaded && !restoring) Form_Activate();
    // Restored during a run that stepped on meanwhile: the barcodes catch up with the record it stands on.
    const auto* rs = m_ctx.MergeRecordset.get();
    // Barcodes can be drawn only from a real record, so a run that stands before the first or
    // after the last one leaves them behind for now.
    if (restoring && m_barcodesBehindRun && m_ctx.PrintInProgress && rs && !rs->EOF() && !rs->BOF()) {
        m_barcodesBehindRun = false;
        drawBarcodes();
        refreshOverflow();
    }
}

bool frmDocument::hasObjects() const
{
    for (auto* c : m_pbGraphic) if (!c->isHidden()) return true;
    if (!pbPermit->isHidden()) return true;
    for (auto* c : m_pbRotateText) if (!c->isHidden()) return true;
    for (auto* c : m_rtBox) if (!c->isHidden()) return true;
    for (auto* c : m_pBarcode) if (!c->isHidden()) return true;
    return false;
}

// Returns whether the window may close. An empty design closes without a question; otherwise No
// discards, Yes goes on only after a successful save, and Cancel keeps everything. Without dialogs
// nobody can be asked, so the answer counts as Cancel and the design stays.
bool frmDocument::Form_Unload()
{
    if (services.unloadViewDatabase) services.unloadViewDatabase();
    const bool objects = services.DocumentHasObjects ? services.DocumentHasObjects() : hasObjects();
    if (!objects) return true;
    const int answer = m_ctx.dialogs
        ? m_ctx.dialogs->messageBox(m_ctx.res().FRMDOCUMENT_FORM_UNLOAD_MSGBOX(),
                                    platform::Msg::YesNoCancel | platform::Msg::Question,
                                    m_ctx.res().frmMorvelant_menu_File_Save_Job())
        : platform::Msg::Cancel;
    if (answer == platform::Msg::Cancel) return false;
    if (answer == platform::Msg::Yes) {
        // A cancelled or failed save keeps the design and the window.
        if (!services.saveJob || !services.saveJob()) return false;
    }
    // Only one way of clearing is used: the full reset if it is bound, else the document clearing,
    // else the slots are emptied and hidden right here.
    if (services.resetToNewJob) {
        services.resetToNewJob();
    } else if (services.ClearDocument) {
        services.ClearDocument();
    } else {
        for (int i = 0; i < 12; ++i) { clearRtBox(i); m_rtBox[i]->hide(); }
        for (auto* c : m_pbGraphic) c->hide();
        for (auto* c : m_pbRotateText) c->hide();
        for (auto* c : m_pBarcode) c->hide();
        pbPermit->hide();
        pbIndicia->hide();
        HideHandles();
    }
    return true;
}

void frmDocument::closeEvent(QCloseEvent* event)
{
    if (Form_Unload()) event->accept();
    else event->ignore();
}

// ---- captions -------------------------------------------------------------------------------------------

void frmDocument::set_language()
{
    auto& r = m_ctx.res();
    Label2->setText(r.FRMDOCUMENT_PICTURE2_LABEL2());
    Label1->setText(r.FRMDOCUMENT_PICTURE2_LABEL1());
    lblUnits->setText(r.FRMDOCUMENT_PICTURE2_LBLUNITS());
    printCurrentRecord->setText(r.frmdocument_cmdPrintCurrent());
    // The unit caption follows the unit chosen in the shared state. The resource text set above
    // stays for inches and for a mode not listed; centimetres and millimetres have fixed captions.
    switch (m_ctx.UnitScaleMode) {
    case Inches: lblUnits->setText(r.FRMDOCUMENT_PICTURE2_LBLUNITS()); break;
    case Centimeters: lblUnits->setText(QStringLiteral("cm")); break;
    case Millimeters: lblUnits->setText(QStringLiteral("mm")); break;
    default: break;
    }
    // Has to come after the captions are set, because the strip is laid out from the width of
    // their text.
    placeTopStrip();
}

void frmDocument::ShowBox(bool visible)
{
    for (auto* b : {picTopBox, picRightBox, picBottomBox, picLeftBox}) b->setVisible(visible);
}

QString frmDocument::txtRecNum() const
{
    return txtRecNumLabel->text();
}

// The caption is also state: the navigation methods compare it with the literal "Template" to
// learn whether a record is on show. That word must stay exactly as it is and untranslated, or
// Next would no longer start at the first record.
void frmDocument::setTxtRecNum(const QString& caption)
{
    txtRecNumLabel->setText(caption);
}

// The page takes the focus last, so the keys go to it and not to the window around it.
void frmDocument::setFocus()
{
    QWidget::setFocus();
    Picture1->setFocus();
}

// ---- drawing the design ---------------------------------------------------------------------------

void frmDocument::setWindowState(int state)
{
    // In an MDI area the sub-window is what can be minimised, so the call goes to it; a window on
    // its own acts itself. State 1 minimises, 2 maximises, and other values change nothing.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame) frame = this;
    if (state == 1) frame->showMinimized();
    else if (state == 2) frame->showMaximized();
}

void frmDocument::displayDocument()
{
    // The yield inside lets queued events run. A refresh asked for by one of them is not started inside
    // this one (it would draw half a record over the other); it runs once this one is done, so it is
    // not lost either. Passes are bounded so that a source asking on every yield cannot hold the window.
    if (m_inDisplay) {
        m_displayAgain = true;
        return;
    }
    ScrollGuard guard(m_inDisplay);
    m_displayAgain = false;
    // A request arriving during one pass is served by the next. With a request in every pass the
    // loop still ends after the third, and the last request is dropped.
    for (int pass = 0; pass < 3; ++pass) {
        drawDocumentOnce();
        if (!m_displayAgain) break;
        m_displayAgain = false;
    }
    // Sent once after the last pass, not for calls turned away above. The guard still holds here,
    // so a directly connected slot cannot start a new refresh from inside the signal.
    emit displayed();
}

// The light refresh for a print run: it neither yields to events nor merges texts into the boxes.
// The record faces are drawn afresh on each paint, so marking their viewports for update is enough
// to show the new record.
void frmDocument::showRunRecord()
{
    showNavigation();
    for (RichTextBox* box : m_rtBox)
        if (box->showsFace()) box->viewport()->update();
    // Barcodes keep the bars last drawn into them. A minimised window shows none, so it draws them once,
    // when it is restored, rather than for every page.
    m_barcodesBehindRun = m_hiddenByMinimise || isHidden();
    if (m_barcodesBehindRun) return;
    drawBarcodes();
    refreshOverflow();
}

// Each visible barcode is erased first, as the new bars would otherwise mix with the old. The drop
// comes last and is worked out again for each record, because the length of the address text can
// differ.
void frmDocument::drawBarcodes()
{
    for (int i = 0; i < 3; ++i) {
        if (m_pBarcode[i]->isHidden()) continue;
        m_pBarcode[i]->Cls();
        if (services.doDisplay) services.doDisplay(i);
        else if (m_ctx.objectEditors) m_ctx.objectEditors->doDisplay(i);
        dropBarcodeBelowAddress(i);
    }
}

// Sums up the table and lets navState decide on caption, colour and buttons. The caption on show
// is part of the input, so the result depends on what was displayed before. Without a table the
// state keeps its defaults.
NavState frmDocument::showNavigation()
{
    auto* rs = m_ctx.MergeRecordset.get();
    TableState table;
    if (rs) {
        table.open = true;
        table.eof = rs->EOF();
        table.bof = rs->BOF();
        table.recordCount = rs->RecordCount();
        table.absolutePosition = rs->AbsolutePosition();
    }
    const NavState nav = navState(m_ctx.DocumentState.TemplateMode, table, txtRecNum());
    setTxtRecNum(nav.caption);
    QPalette pal = txtRecNumLabel->palette();
    // vbColor takes red in the lowest byte, so 0xFF0000 is blue and not red.
    pal.setColor(QPalette::WindowText, nav.blue ? vbColor(0xFF0000) : QColor(Qt::black));
    txtRecNumLabel->setPalette(pal);
    cmdMoveFirst->setEnabled(nav.first);
    cmdMovePrev->setEnabled(nav.prev);
    cmdMovePrevious5Percent->setEnabled(nav.back);
    cmdMoveLast->setEnabled(nav.last);
    cmdMoveNext->setEnabled(nav.next);
    cmdAdvance5Percent->setEnabled(nav.forward);
    return nav;
}

void frmDocument::drawDocumentOnce()
{
    auto* rs = m_ctx.MergeRecordset.get();
    const NavState nav = showNavigation();
    // navState may ask for a return to the first record. During a run this is ignored, because the
    // run itself steps through the same table.
    if (nav.moveFirst && rs && !m_ctx.PrintInProgress) rs->MoveFirst();
    const QColor textBack = nav.templateBack ? TemplateTextBack : QColor(Qt::white);
    printCurrentRecord->setEnabled(m_ctx.printing && m_ctx.printing->printRunAvailable());

    // User input waits: a click handled here would move the record under the drawing below.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    for (int i = 0; i < 5; ++i) {
        PictureSurface* pb = m_pbGraphic[i];
        if (pb->isHidden()) continue;
        pb->Cls();
        // The picture is stretched to the whole surface; its own proportions are not kept. A
        // visible slot without a picture is left blank.
        if (!m_pictures[i].isNull()) pb->PaintPicture(m_pictures[i], 0, 0, pb->ScaleWidth(), pb->ScaleHeight());
    }
    drawBarcodes();
    m_barcodesBehindRun = false;
    const bool merge = !m_ctx.DocumentState.TemplateMode && rs != nullptr;
    for (int i = 0; i < 12; ++i) {
        if (m_rtBox[i]->isHidden()) continue;
        if (services.MergeRTF) services.MergeRTF(i, merge);
        else if (m_ctx.designWindow == this) ::MergeRTF(m_ctx, i, merge);
        m_rtBox[i]->setBackColor(textBack);
    }
    for (int i = 0; i < 5; ++i) {
        if (m_pbRotateText[i]->isHidden()) continue;
        m_pbRotateText[i]->Cls();
        if (services.DrawRotatedText) services.DrawRotatedText(i);
        else drawRotatedText(i);
    }
    if (!pbPermit->isHidden()) {
        if (services.DrawPermit) services.DrawPermit();
        else if (m_ctx.objectEditors) m_ctx.objectEditors->DrawPermit();
        else drawPermit();
    }
    if (!pbIndicia->isHidden()) {
        if (services.DrawIndicia) services.DrawIndicia();
        else drawIndicia();
    }
    // Comes last because it measures the finished boxes and has to lie above everything drawn
    // before.
    refreshOverflow();
}

bool frmDocument::eventFilter(QObject* watched, QEvent* event)
{
    // The canvas sees each watched event first; true stops it there, so the watched widget never
    // receives it.
    if (canvasEvent(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

void frmDocument::templateSelected()
{
    // Works as a switch. From a record, the caption becomes "Template" and the template is drawn.
    // With "Template" already on show, the Next handler clears the mode again and goes to the
    // first record; if there are no records it returns at once and the template stays.
    m_ctx.DocumentState.TemplateMode = true;
    if (txtRecNum() != QLatin1String("Template")) {
        setTxtRecNum(QStringLiteral("Template"));
    } else {
        cmdMoveNext_Click();
    }
    displayDocument();
}

// ---- grid and rulers -------------------------------------------------------------------------------

void frmDocument::doShowGrid()
{
    Settings settings(m_ctx.registry);
    GridVisible = settings.GetShowGrid();
    if (GridVisible) {
        DrawGrid();
        SnapEnabled = settings.GetSnapToGrid();
    } else {
        // Snapping is off whenever the grid is hidden, whatever the stored snap setting says.
        SnapEnabled = false;
    }
}

void frmDocument::doShowRulers()
{
    Settings settings(m_ctx.registry);
    if (settings.GetShowRulers()) {
        picRulerHorizontal->show();
        picRulerVertical->show();
        DrawRulers();
    } else {
        picRulerHorizontal->hide();
        picRulerVertical->hide();
    }
}

void frmDocument::DrawGrid()
{
    auto draw = [this] {
        Settings settings(m_ctx.registry);
        GridStep = settings.GetGridSize();
        const float step = gridStep(GridStep, Picture1->ScaleMode());
        Picture1->Cls();
        if (Picture1->ScaleMode() == Twips) Picture1->setScaleMode(Inches);
        const float right = static_cast<float>(Picture1->ScaleLeft() + Picture1->ScaleWidth());
        const float bottom = static_cast<float>(Picture1->ScaleHeight());
        for (float x : gridLines(right, step)) Picture1->Line(x, 0, x, Picture1->ScaleHeight(), GridColor);
        // The bands lie over the page and hide its lines, so each gets its own grid, measured from
        // the band's own corner.
        for (auto* band : m_picCluster) {
            band->Cls();
            for (float x : gridLines(static_cast<float>(band->ScaleLeft() + band->ScaleWidth()), step))
                band->Line(x, 0, x, band->ScaleHeight(), BandGridColor);
        }
        for (float y : gridLines(bottom, step)) Picture1->Line(0, y, Picture1->ScaleWidth(), y, GridColor);
        // The horizontal lines come in a second loop without Cls, which would wipe out the
        // vertical lines just drawn.
        for (auto* band : m_picCluster)
            for (float y : gridLines(static_cast<float>(band->ScaleHeight()), step))
                band->Line(0, y, band->ScaleWidth(), y, BandGridColor);
    };
    if (designer::debugSwitch()) {
        draw();
        return;
    }
    try {
        draw();
    } catch (const VbError& e) {
        designer::StandardError(m_ctx, e, QStringLiteral("XMRV:2100"));
    }
}

void frmDocument::DrawRulers()
{
    picRulerHorizontal->Cls();
    picRulerVertical->Cls();
    // The rulers may use another scale mode than the page, as the spec decides. Their mode and
    // length have to be set before the marks are worked out, since these are computed from
    // ScaleWidth and ScaleHeight.
    const RulerSpec spec = rulerSpec(Picture1->ScaleMode());
    picRulerHorizontal->setScaleMode(spec.rulerScaleMode);
    picRulerVertical->setScaleMode(spec.rulerScaleMode);
    picRulerHorizontal->setTwipsGeometry(picRulerHorizontal->leftTwips(), picRulerHorizontal->topTwips(),
                                         Picture1->widthTwips(), RulerThickness);
    picRulerVertical->setTwipsGeometry(picRulerVertical->leftTwips(), picRulerVertical->topTwips(), RulerThickness,
                                       Picture1->heightTwips());

    PictureSurface* h = picRulerHorizontal;
    const RulerMarks hm = rulerMarks(static_cast<float>(h->ScaleLeft() + h->ScaleWidth()), spec);
    for (size_t i = 0; i < hm.major.size(); ++i) {
        const float x = hm.major[i];
        h->Line(x, 0, x, h->ScaleHeight(), Qt::black);
        h->setCurrentX(x);
        h->setCurrentY(0);
        // Numbers and major marks belong together by index, so the spec's marks must supply one
        // number for each major mark.
        h->Print(hm.numbers[static_cast<int>(i)]);
    }
    // Minor marks stop 0.1 of the ruler's unit short of the edge, which sets them off from the
    // full-height major ones.
    for (float x : hm.minor) h->Line(x, 0, x, h->ScaleHeight() - 0.1, Qt::black);

    PictureSurface* v = picRulerVertical;
    const RulerMarks vm = rulerMarks(static_cast<float>(v->ScaleTop() + v->ScaleHeight()), spec);
    for (size_t i = 0; i < vm.major.size(); ++i) {
        const float y = vm.major[i];
        v->Line(0, y, v->ScaleWidth(), y, Qt::black);
        v->setCurrentX(0);
        v->setCurrentY(y);
        v->Print(vm.numbers[static_cast<int>(i)]);
    }
    for (float y : vm.minor) v->Line(0, y, v->ScaleWidth() - 0.1, y, Qt::black);
}

// ---- record navigation -----------------------------------------------------------------------------

void frmDocument::showNavigationError(const QString& description)
{
    if (!m_ctx.dialogs) return;
    auto& r = m_ctx.res();
    m_ctx.dialogs->messageBox(r.FRMDOCUMENT_CMDMOVEFIRST_CLICK_MSGBOX1() + QStringLiteral("\r\n")
                                  + r.FRMDOCUMENT_CMDMOVEFIRST_CLICK_MSGBOX2() + description,
                              platform::Msg::OKOnly, {});
}

// An empty table is "no data": nothing to move to, and no error either.
static bool hasData(const engine::Recordset* rs)
{
    return rs && rs->RecordCount() > 0;
}

// Shown by First and Previous when there is no table at all; Last and Next return silently in that
// case.
static const QString NoTableDescription = QStringLiteral("Object variable or With block variable not set");

void frmDocument::cmdMoveFirst_Click()
{
    auto* rs = m_ctx.MergeRecordset.get();
    if (!rs) {
        showNavigationError(NoTableDescription);
        return;
    }
    try {
        m_ctx.DocumentState.TemplateMode = false;
        // An empty table is not moved, but the page is still redrawn outside the template mode.
        if (hasData(rs)) rs->MoveFirst();
        displayDocument();
    } catch (const VbError& e) {
        showNavigationError(e.Description);
    }
}

void frmDocument::cmdMovePrev_Click()
{
    auto* rs = m_ctx.MergeRecordset.get();
    if (!rs) {
        showNavigationError(NoTableDescription);
        return;
    }
    try {
        if (hasData(rs) && !rs->BOF()) rs->MovePrevious();
        m_ctx.DocumentState.TemplateMode = false;
        // On the first record MovePrevious goes in front of the table, and MoveFirst brings it
        // back; the user simply stays on record 1.
        if (hasData(rs) && rs->BOF()) rs->MoveFirst();
        displayDocument();
    } catch (const VbError& e) {
        showNavigationError(e.Description);
    }
}

void frmDocument::cmdMoveLast_Click()
{
    auto* rs = m_ctx.MergeRecordset.get();
    if (!hasData(rs)) return;
    try {
        m_ctx.DocumentState.TemplateMode = false;
        rs->MoveLast();
        displayDocument();
    } catch (const VbError& e) {
        showNavigationError(e.Description);
    }
}

void frmDocument::cmdMoveNext_Click()
{
    auto* rs = m_ctx.MergeRecordset.get();
    if (!hasData(rs)) return;
    m_ctx.DocumentState.TemplateMode = false;
    // From the template the first step shows the first record instead of skipping to the second.
    // On the last of three records MoveNext runs past the end and MovePrevious returns to the
    // third. Errors are not caught here but in the button's connection, or by whoever called
    // templateSelected.
    if (txtRecNum() == QLatin1String("Template")) rs->MoveFirst();
    else if (!rs->EOF()) rs->MoveNext();
    if (rs->EOF()) rs->MovePrevious();
    displayDocument();
}

// The step of the two step buttons for the table as it stands; it leaves the table on the record it
// was on, with its count complete.
int frmDocument::recordStepNow(const engine::Recordset& rs)
{
    Settings settings(m_ctx.registry);
    return recordStep(settings.GetRecordAdvanceType(), settings.GetRecordAdvanceValue(), rs.RecordCount());
}

void frmDocument::cmdAdvance5Percent_Click()
{
    auto* rs = m_ctx.MergeRecordset.get();
    if (!m_ctx.RecordsetOpen || !hasData(rs) || rs->EOF() || rs->BOF()) return;
    // The caption has to be read before displayDocument replaces it. From the template the step is
    // counted from the first record and not from wherever the table happens to stand.
    if (txtRecNum() == QLatin1String("Template")) rs->MoveFirst();
    m_ctx.DocumentState.TemplateMode = false;
    const int pos = rs->AbsolutePosition();
    const int target = stepForwardTarget(pos, recordStepNow(*rs), rs->RecordCount());
    // Positions count from 0, so 100 records allow 0 to 99; a target of 102 would end at 99.
    // hasData has ruled out an empty table, for which the upper limit would be -1.
    rs->setAbsolutePosition(std::clamp(target, 0, rs->RecordCount() - 1));
    displayDocument();
}

void frmDocument::cmdMovePrevious5Percent_Click()
{
    auto* rs = m_ctx.MergeRecordset.get();
    if (!m_ctx.RecordsetOpen || !hasData(rs) || rs->EOF() || rs->BOF()) return;
    if (txtRecNum() == QLatin1String("Template")) rs->MoveFirst();
    m_ctx.DocumentState.TemplateMode = false;
    const int pos = rs->AbsolutePosition();
    const int target = stepBackTarget(pos, recordStepNow(*rs));
    // A step that would pass the start ends on the first record: a target of -3 becomes 0.
    rs->setAbsolutePosition(std::clamp(target, 0, rs->RecordCount() - 1));
    displayDocument();
}

PrintRunRequest frmDocument::currentRecordPrint() const
{
    const auto* rs = m_ctx.MergeRecordset.get();
    const bool onRecord = hasData(rs) && !rs->EOF() && !rs->BOF();
    PrintRunRequest request;
    request.PrintMode = 201;
    // The table counts from 0 and the request from 1, so position 4 asks for record 5 as both
    // first and last. Mode 201 remains only when a record is on show; the template, an empty table
    // or a place outside the records gives 202.
    if (onRecord) request.FirstRecord = request.LastRecord = rs->AbsolutePosition() + 1;
    if (!onRecord || txtRecNum() == QLatin1String("Template")) request.PrintMode = 202;
    return request;
}

void frmDocument::printCurrentRecord_Click()
{
    // Asked again on the click, because the button's state dates from the last drawing and the
    // printer may have changed since.
    if (!m_ctx.printing || !m_ctx.printing->printRunAvailable()) return;
    PrintRunRequest request = currentRecordPrint();
    m_ctx.printing->setPrinterOptions(request);
}

// ---- design objects ---------------------------------------------------------------------------------

PictureSurface* frmDocument::surface(ControlKind kind, int i) const
{
    // Gives nullptr for the two text kinds, which are RichTextBox and not PictureSurface.
    // geometry, setGeometry and the visibility methods sort these out first and use the result
    // unchecked, so a new kind needs a case here. The single permit and indicia surfaces ignore
    // the index.
    switch (kind) {
    case ControlKind::pbGraphic: return m_pbGraphic.at(i);
    case ControlKind::pBarcode: return m_pBarcode.at(i);
    case ControlKind::pbRotateText: return m_pbRotateText.at(i);
    case ControlKind::pbPermit: return pbPermit;
    case ControlKind::pbIndicia: return pbIndicia;
    case ControlKind::picCluster: return m_picCluster.at(i);
    default: return nullptr;
    }
}

ObjectRect frmDocument::geometry(ControlKind kind, int i) const
{
    double l, t, w, h;
    if (kind == ControlKind::rtBox || kind == ControlKind::rtGraphic) {
        const RichTextBox* b = kind == ControlKind::rtBox ? m_rtBox.at(i) : m_rtGraphic.at(i);
        l = b->leftTwips(); t = b->topTwips(); w = b->widthTwips(); h = b->heightTwips();
    } else {
        const PictureSurface* s = surface(kind, i);
        l = s->leftTwips(); t = s->topTwips(); w = s->widthTwips(); h = s->heightTwips();
    }
    // The rectangle comes back in the current unit, the same form setGeometry takes, so a caller
    // can change one side and pass it on.
    return {units(l), units(t), units(w), units(h)};
}

void frmDocument::setGeometry(ControlKind kind, int i, const ObjectRect& r)
{
    if (kind == ControlKind::rtBox || kind == ControlKind::rtGraphic) {
        RichTextBox* b = kind == ControlKind::rtBox ? m_rtBox.at(i) : m_rtGraphic.at(i);
        b->setTwipsGeometry(twips(r.Left), twips(r.Top), twips(r.Width), twips(r.Height));
    } else {
        surface(kind, i)->setTwipsGeometry(twips(r.Left), twips(r.Top), twips(r.Width), twips(r.Height));
    }
}

bool frmDocument::isObjectVisible(ControlKind kind, int i) const
{
    if (kind == ControlKind::rtBox) return !m_rtBox.at(i)->isHidden();
    if (kind == ControlKind::rtGraphic) return !m_rtGraphic.at(i)->isHidden();
    return !surface(kind, i)->isHidden();
}

void frmDocument::setObjectVisible(ControlKind kind, int i, bool visible)
{
    // An object taken off the page (deleted, or cleared with its job) no longer owns the LEFT and TOP
    // fields; a graphic text goes with its picture.
    ControlKind selected;
    int selectedIndex = 0;
    // selectedSlot fills both variables and has to come first; the comparisons after it are read
    // only when it reports a selection.
    if (!visible && selectedSlot(selected, selectedIndex) && selectedIndex == i &&
        (selected == kind || (kind == ControlKind::pbGraphic && selected == ControlKind::rtGraphic)))
        ClearPosition();
    if (kind == ControlKind::rtBox) m_rtBox.at(i)->setVisible(visible);
    else if (kind == ControlKind::rtGraphic) m_rtGraphic.at(i)->setVisible(visible);
    else surface(kind, i)->setVisible(visible);
}

void frmDocument::eraseObject(ControlKind kind, int i)
{
    // The text kinds have no surface, so for them nothing happens; clearRtBox empties a text box.
    if (PictureSurface* s = surface(kind, i)) s->Cls();
}

void frmDocument::drawRtBoxFace(int i, IDrawingTarget& target)
{
    layRecordFace(i, target, 0, true);
}

// Lays out one box for the current record, either drawing it or only measuring it. The face, the
// overflow image and recordExtent all go through here, so they break lines alike. The left
// argument shifts the text within the target; it is subtracted again at the end, so the extent is
// always relative to the box's left edge.
render::TextBoxLayout::Extent frmDocument::layRecordFace(int i, IDrawingTarget& target, double left, bool draw) const
{
    target.setScaleMode(1);
    render::TextBoxLayout layout(m_ctx, target);
    layout.completeUnits = false; // drawing leaves the design as it is
    layout.reportFailures = false;
    layout.draw = draw;
    // newPrintRTBox takes its arguments by reference, so these are local copies whose later values
    // are not used. The width is in twips, to match the scale mode set above.
    float boxLeft = static_cast<float>(left);
    float width = static_cast<float>(m_rtBox.at(i)->widthTwips());
    double top = 0;
    qint16 n = static_cast<qint16>(i);
    bool templateMode = m_ctx.DocumentState.TemplateMode || !m_ctx.MergeRecordset;
    bool success = false;
    layout.newPrintRTBox(boxLeft, top, width, n, templateMode, success);
    render::TextBoxLayout::Extent extent = layout.extent();
    extent.left -= left;
    extent.right -= left;
    return extent;
}

render::TextBoxLayout::Extent frmDocument::recordExtent(int i) const
{
    // The tiny surface only supplies font measures at the right resolution; nothing is drawn on
    // it.
    ImageSurface measure(1, 1, m_dpi);
    return layRecordFace(i, measure, 0, false);
}

frmDocument::Overflow frmDocument::textOverflow(int i) const
{
    const RichTextBox* box = m_rtBox.at(i);
    if (box->isHidden() || !box->showsFace()) return {};
    const render::TextBoxLayout::Extent ink = recordExtent(i);
    const double width = box->widthTwips(), height = box->heightTwips();
    // An empty result, with a null image, means nothing sticks out: no ink at all, or all of it
    // within the left, right and lower edges.
    if (!ink.inked || (ink.left >= 0 && ink.right <= width && ink.inkBottom <= height)) return {};
    // Whole pixels left of the box, so that the text lands on the very pixels the box's own face
    // puts it on.
    const double k = m_dpi / 1440.0;
    // Rounded down, so ink starting 100 twips left of the box at 96 dpi (6.67 pixels) gets 7
    // pixels. The text is then drawn at 7 * 15 = 105 twips, which puts the box's left edge on a
    // whole pixel of the image.
    const int leftPx = static_cast<int>(std::floor(std::min(0.0, ink.left) * k));
    const int rightPx = static_cast<int>(std::ceil(std::max(width, ink.right) * k)) + 1;
    const int bottomPx = static_cast<int>(std::ceil(std::max(height, ink.inkBottom) * k)) + 1;
    ImageSurface surface((rightPx - leftPx) / k, bottomPx / k, m_dpi, Qt::transparent, devicePixelRatioF());
    // Text that lies outside its box shows in red: the page will carry it there.
    surface.setForeColor(QColor(0xC0, 0, 0));
    layRecordFace(i, surface, -leftPx / k, true);
    surface.endPainting();
    Overflow o;
    o.image = surface.image();
    o.at = box->pos() + QPoint(leftPx, 0);
    // The region is the image's area less the box itself, in page coordinates, and the layer uses
    // it as its clip.
    o.outside = QRegion(QRect(o.at, QSize(rightPx - leftPx, bottomPx))).subtracted(QRegion(box->geometry()));
    return o;
}

void frmDocument::refreshOverflow()
{
    m_overflow.clear();
    for (int i = 0; i < 12; ++i) {
        Overflow o = textOverflow(i);
        if (!o.image.isNull()) m_overflow.push_back(std::move(o));
    }
    // Raised each time, since widgets created or raised after the layer would otherwise cover it.
    m_overflowView->raise();
    m_overflowView->update();
}

void frmDocument::dropBarcodeBelowAddress(int i)
{
    PictureSurface* bar = m_pBarcode.at(i);
    double drop = 0;
    const BarcodeRecord& record = m_ctx.Barcodes[i];
    if (record.POSITION == 2 && record.TEXTBOXINDEX >= 0 && record.TEXTBOXINDEX < 12) {
        RichTextBox* box = m_rtBox.at(record.TEXTBOXINDEX);
        if (!box->isHidden() && box->showsFace())
            drop = std::max(0.0, recordExtent(record.TEXTBOXINDEX).inkBottom - box->heightTwips());
    }
    bar->setShownDrop(drop);
}

void frmDocument::setRtBoxDocument(int i, const QTextDocument& document)
{
    RichTextBox* box = m_rtBox.at(i);
    // The box works on its own copy, so editing it leaves the caller's document as it is. The copy
    // is a child of the box and is destroyed with it at the latest.
    QTextDocument* copy = document.clone(box);
    box->setDocument(copy);
}

void frmDocument::clearRtBox(int i)
{
    m_rtBox.at(i)->clear();
}

QString frmDocument::rtBoxPlainText(int i) const
{
    QString text = m_rtBox.at(i)->toPlainText();
    // Qt ends a line with one character, callers expect two: "A", break, "B" is 3 characters long
    // in Qt and 4 here. The selection methods below count in the same way, so their offsets fit
    // this text.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

int frmDocument::rtBoxSelStart(int i) const
{
    const RichTextBox* b = m_rtBox.at(i);
    return design::CursorToCrLf(*b->document(), b->textCursor().selectionStart());
}

int frmDocument::rtBoxSelLength(int i) const
{
    const RichTextBox* b = m_rtBox.at(i);
    const QTextCursor c = b->textCursor();
    // Both ends are converted before subtracting, because a line break inside the selection adds
    // one character that the plain difference of the cursor positions would miss.
    return design::CursorToCrLf(*b->document(), c.selectionEnd()) - design::CursorToCrLf(*b->document(), c.selectionStart());
}

void frmDocument::setRtBoxSelection(int i, int start, int length)
{
    RichTextBox* b = m_rtBox.at(i);
    QTextCursor c = b->textCursor();
    c.setPosition(design::CrLfToCursor(*b->document(), start));
    // The first call sets the anchor, the second moves only the caret and so spans the selection.
    // The end is converted from the caller's count as a whole. A negative length counts as 0 and
    // just places the caret.
    c.setPosition(design::CrLfToCursor(*b->document(), start + std::max(0, length)), QTextCursor::KeepAnchor);
    b->setTextCursor(c);
}

GraphicTextProps frmDocument::graphicText(int i) const
{
    const RichTextBox* b = m_rtGraphic.at(i);
    GraphicTextProps p;
    p.Text = b->toPlainText();
    // The font at the caret stands for the whole text, as setGraphicText gives the text a single
    // font.
    const QFont f = b->currentFont();
    p.Font.FontName = f.family();
    p.Font.FontSize = f.pointSizeF();
    p.Font.FontBold = f.bold();
    p.Font.FontItalic = f.italic();
    p.Font.FontStrikethru = f.strikeOut();
    p.Font.FontUnderline = f.underline();
    return p;
}

void frmDocument::setGraphicText(int i, const GraphicTextProps& p)
{
    RichTextBox* b = m_rtGraphic.at(i);
    QFont f(p.Font.FontName.isEmpty() ? QStringLiteral("Arial") : p.Font.FontName);
    // A size that is not positive leaves the default size. Qt reports -1 for a font sized in
    // pixels, so such a value read by graphicText is passed over here.
    if (p.Font.FontSize > 0) f.setPointSizeF(p.Font.FontSize);
    f.setBold(p.Font.FontBold);
    f.setItalic(p.Font.FontItalic);
    f.setStrikeOut(p.Font.FontStrikethru);
    f.setUnderline(p.Font.FontUnderline);
    b->setFont(f);
    b->document()->setDefaultFont(f);
    b->setPlainText(p.Text);
    // setCurrentFont changes the selected text, so everything is selected first and the selection
    // is removed afterwards. The font set before covers an empty box and text entered later.
    b->selectAll();
    b->setCurrentFont(f);
    QTextCursor c = b->textCursor();
    c.clearSelection();
    b->setTextCursor(c);
}

bool frmDocument::hasPicture(int i) const
{
    return !m_pictures.at(i).isNull();
}

bool frmDocument::loadPicture(int i, const QString& path)
{
    render::PictureLoad load = render::LoadPicture(path);
    m_pictureError = load.reason;
    // The reason is kept for success and failure alike, so it always tells of the last attempt.
    // After a failure the earlier picture stays in the slot.
    if (!load.ok()) return false;
    m_pictures.at(i) = std::move(load.image);
    // A hidden slot is not painted now; the next full refresh after it is shown draws the stored
    // image.
    if (!m_pbGraphic.at(i)->isHidden()) repaintPicture(i);
    return true;
}

void frmDocument::repaintPicture(int i)
{
    PictureSurface* pb = m_pbGraphic.at(i);
    pb->Cls();
    if (!m_pictures.at(i).isNull()) pb->PaintPicture(m_pictures.at(i), 0, 0, pb->ScaleWidth(), pb->ScaleHeight());
}

void frmDocument::setPictureImage(int i, const QImage& image)
{
    m_pictures.at(i) = image;
    if (!m_pbGraphic.at(i)->isHidden()) repaintPicture(i);
}

void frmDocument::clearPicture(int i)
{
    m_pictures.at(i) = QImage();
    // Erases the picture but leaves the slot shown or hidden as it was.
    m_pbGraphic.at(i)->Cls();
}

namespace {
// The fonts of permit, barcodes and indicia are kept on their drawing surfaces and nowhere else
// here, so reading one means copying the surface's attributes.
FontAttributes surfaceFont(const IDrawingTarget& surface)
{
    FontAttributes f;
    CopyFontAttributes(f, surface);
    return f;
}
} // namespace

FontAttributes frmDocument::permitFont() const { return surfaceFont(*pbPermit); }

QImage frmDocument::pictureImage(int i) const { return m_pictures.at(i); }

FontAttributes frmDocument::barcodeFont(int i) const { return surfaceFont(*m_pBarcode.at(i)); }

FontAttributes frmDocument::indiciaFont() const { return surfaceFont(*pbIndicia); }

void frmDocument::setPermitFont(const FontAttributes& f)
{
    // Changes the surface only and draws nothing. The paper output is handed this same surface in
    // bindImprintRenderers, so the font set here reaches the printed permit too.
    pbPermit->setFontName(f.FontName);
    pbPermit->setFontSize(f.FontSize);
    pbPermit->setFontBold(f.FontBold);
    pbPermit->setFontItalic(f.FontItalic);
    pbPermit->setFontStrikethru(f.FontStrikethru);
    pbPermit->setFontUnderline(f.FontUnderline);
}

// ---- postal imprints ------------------------------------------------------------------------------


void frmDocument::drawPermit()
{
    render::DrawPermit(*pbPermit, m_ctx.PermitRecord, render::CurrentPrinterMeasure());
}

render::IndiciaDrawing frmDocument::indiciaDrawing(bool onPaper)
{
    render::IndiciaDrawing d;
    d.forms = &indicia::ProgramForms(m_ctx.registry, m_ctx.Language);
    d.record = m_ctx.IndiciaRecord;
    d.indiciaBox = pbIndicia;
    d.language = d.record.LANGUAGE;
    // The record's own language has priority; the stored setting fills in only when the record
    // names none.
    if (d.language.isEmpty()) d.language = Settings(m_ctx.registry).GetIndiciaLanguage();
    d.fallbackName = m_ctx.res().text(ResKey::Addressed_Admail);
    d.onPaper = onPaper;
    platform::UserDialogs* dialogs = m_ctx.dialogs;
    // Captures the dialogs pointer and not the window, so the callback does not depend on the
    // window's lifetime. Without dialogs the message is dropped.
    d.report = [dialogs](const QString& message) {
        if (dialogs) dialogs->messageBox(message, platform::Msg::Exclamation);
    };
    return d;
}

void frmDocument::drawIndicia() { render::DrawIndicia(indiciaDrawing(false)); }

// The callbacks capture this window and read the records and the surfaces' state when they are
// called, so changes made after binding still count. They must not be called once the window is
// gone.
void frmDocument::bindImprintRenderers(render::ObjectRenderers& renderers)
{
    renderers.permit = [this](IDrawingTarget& target, float& x) {
        render::RenderPermit(target, x, m_ctx.PermitRecord, *pbPermit, render::CurrentPrinterMeasure());
    };
    renderers.indicia = [this](IDrawingTarget& target, float& x) {
        render::RenderIndicia(target, x, indiciaDrawing(true));
    };
    // A rotated text that cannot be drawn is reported and left off this page; the rest of the page and
    // the run go on, as on the design window.
    renderers.rotatedText = [this](IDrawingTarget& target, int index, const ObjectRect& box) {
        guardRotatedText([&] { render::PrintRotatedText(m_ctx.RotateTexts.at(index), target, box, ScaleMode()); });
    };
}

// Turns a VbError or an index outside a container into the standard error box, so one bad rotated
// text does not stop the others. Other exceptions pass through.
void frmDocument::guardRotatedText(const std::function<void()>& draw)
{
    try {
        draw();
    } catch (const VbError& e) {
        designer::StandardError(m_ctx, e, render::RotatedTextErrorTag);
    } catch (const std::out_of_range&) {
        designer::StandardError(m_ctx, VbError(VbErr::SubscriptOutOfRange, QStringLiteral("Subscript out of range")),
                                render::RotatedTextErrorTag);
    }
}

void frmDocument::drawRotatedText(int i)
{
    guardRotatedText([&] {
        ObjectRect box = geometry(ControlKind::pbRotateText, i);
        // The renderer reports the size the text needs through the callback. The box then keeps
        // its left and top, takes the new width and height, and is erased at the new size before
        // the text is drawn.
        render::DrawRotatedText(m_ctx.RotateTexts.at(i), *m_pbRotateText.at(i), [&](double width, double height) {
            box.Width = width;
            box.Height = height;
            setGeometry(ControlKind::pbRotateText, i, box);
            m_pbRotateText.at(i)->Cls();
        });
    });
}
