// The pointer and keyboard side of the design window: selecting objects, the window's own drag and
// drop, the sizing handles, the nudge and the typed position.
#include "designer/frmDocument.h"

#include "designer/DesignerCommon.h"
#include "document/AppState.h"
#include "document/modDocument.h"
#include "foundation/VbCompat.h"
#include "foundation/modCustom.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <cmath>

using namespace designmath;

namespace {
// At 96 dpi 15 twips come to exactly one pixel (15 * 96 / 1440 = 1), so the frame strips show as
// hairlines. The marker lines have the same thickness.
constexpr double FrameThickness = 15; // twips
constexpr double MarkerThickness = 15; // twips

// The key codes the handlers compare with; other keys pass as 0.
int keyCode(int qtKey)
{
    // The result goes straight to the key handlers: objectKeyDown tests for 46, and the nudge
    // works from the arrow codes 37 to 40. A key without a case becomes 0, so a handler cannot
    // tell such keys apart.
    switch (qtKey) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    default: return 0;
    }
}

// 6 and 8 are the two diagonals, 7 is vertical and 9 horizontal. A number without a case gives the
// plain arrow, which is how 0 gets its shape.
Qt::CursorShape cursorFor(int pointer)
{
    switch (pointer) {
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 15: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}
} // namespace

// ---- plumbing ------------------------------------------------------------------------------------------

void frmDocument::installCanvasFilters()
{
    // canvasEvent recognises a control by comparing pointers, so a control missing from this list
    // gets no pointer or key handling there. The text controls are entered twice because Qt sends
    // keys to the text edit itself and mouse events to its viewport; canvasEvent tests the one for
    // keys and the other for the mouse.
    QList<QWidget*> watched{Picture1};
    for (auto* c : m_picCluster) watched << c;
    for (auto* c : m_picNonePrintable) watched << c;
    for (auto* c : m_pbGraphic) watched << c;
    for (auto* c : m_pbRotateText) watched << c;
    for (auto* c : m_pBarcode) watched << c;
    watched << pbPermit << pbIndicia;
    for (auto* c : m_picHandle) watched << c;
    for (auto* b : m_rtBox) watched << b << b->viewport();
    for (auto* b : m_rtGraphic) watched << b << b->viewport();
    watched << txtLeft << txtTop;
    GuardDecimalBox(txtLeft);
    GuardDecimalBox(txtTop);
    for (QWidget* w : watched) {
        w->installEventFilter(this);
        // Without tracking, Qt sends move events only while a button is held, and the pointer
        // shape and the x/y readout would stand still as the pointer merely passes over.
        w->setMouseTracking(true);
    }
    // Keys go to the widget that has the focus. These controls must therefore take it on a click,
    // or Delete and the arrow keys would not reach objectKeyDown for the object just pressed.
    for (auto* c : m_pbGraphic) c->setFocusPolicy(Qt::ClickFocus);
    for (auto* c : m_pbRotateText) c->setFocusPolicy(Qt::ClickFocus);
    for (auto* c : m_pBarcode) c->setFocusPolicy(Qt::ClickFocus);
    pbPermit->setFocusPolicy(Qt::ClickFocus);
    pbIndicia->setFocusPolicy(Qt::ClickFocus);

    // A child of the page, so moveDragOutline can place it in page pixels.
    m_dragOutline = new QFrame(Picture1);
    m_dragOutline->setObjectName(QStringLiteral("dragOutline"));
    m_dragOutline->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_dragOutline->setLineWidth(1);
    // The outline lies right under the pointer for the whole drag and must not take the mouse
    // events meant for the controls below it.
    m_dragOutline->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragOutline->hide();
}

// The number is kept beside the cursor because the move handlers compare with it to skip needless
// changes, and rtBox_MouseMove starts a drag only while it is 15.
void frmDocument::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    setCursor(cursorFor(pointer));
}

// With no PopupMenu service set, no menu opens; the press handlers carry on as they do after a
// menu.
void frmDocument::popup(const char* menu)
{
    if (services.PopupMenu) services.PopupMenu(QString::fromLatin1(menu));
}

// Graphic text lies inside its picture, so it counts as selected and on the page only while the
// picture is visible too.
bool frmDocument::selectedControl(ControlKind& kind, int& index) const
{
    if (!selectedSlot(kind, index) || !isObjectVisible(kind, index)) return false;
    return kind != ControlKind::rtGraphic || isObjectVisible(ControlKind::pbGraphic, index);
}

// Turns the kind code and the matching index field into a control. With SelectedKind 13 and
// GraphicIndex 2 the result is pbGraphic 2. The codes 0 (nothing selected) and 15 (an address
// band) have no case, which keeps the LEFT and TOP fields from acting on a band. On those codes
// `kind` is left unset, so a caller must test the result before reading it.
bool frmDocument::selectedSlot(ControlKind& kind, int& index) const
{
    switch (static_cast<int>(SelectedKind)) {
    case 10: kind = ControlKind::pBarcode; index = BarcodeIndex; break;
    case 11: kind = ControlKind::rtBox; index = TextBoxIndex; break;
    case 12: kind = ControlKind::rtGraphic; index = GraphicIndex; break;
    case 13: kind = ControlKind::pbGraphic; index = GraphicIndex; break;
    case 14: kind = ControlKind::pbRotateText; index = RotateTextIndex; break;
    case 16: kind = ControlKind::pbPermit; index = 0; break;
    case 18: kind = ControlKind::pbIndicia; index = 0; break;
    default: return false;
    }
    return index >= 0 && index < controlSlots(kind);
}

// Gives the object's rectangle in page coordinates, which is what the handles and the resize
// arithmetic work in, while geometry() is relative to the container.
void frmDocument::pageRect(ControlKind kind, int index, Rect& rect) const
{
    const ObjectRect r = geometry(kind, index);
    rect = {r.Left, r.Top, r.Width, r.Height};
    // A barcode shown below a record's long address is handled where it is seen.
    if (kind == ControlKind::pBarcode) rect.Top += units(m_pBarcode.at(index)->shownDrop());
    // Graphic text is stored relative to its picture. With the picture at Left 2 and the text at
    // Left 0.5 the page rectangle starts at 2.5; FinishResize takes the picture's corner off again
    // before storing.
    if (kind == ControlKind::rtGraphic) {
        const ObjectRect p = geometry(ControlKind::pbGraphic, index);
        rect.Left += p.Left;
        rect.Top += p.Top;
    }
}

// Width and height are read first and written back unchanged. The corner is in the container's
// coordinates, so for graphic text it is counted from its picture and not from the page.
void frmDocument::moveTo(ControlKind kind, int index, double left, double top)
{
    ObjectRect r = geometry(kind, index);
    r.Left = left;
    r.Top = top;
    setGeometry(kind, index, r);
}

// ---- the drag ----------------------------------------------------------------------------------------

void frmDocument::beginDrag(QWidget* grabber, ControlKind kind, int index)
{
    // The size is taken once, when the drag starts, and the outline keeps it until the release.
    // The object itself stays where it is during the drag.
    const ObjectRect r = geometry(kind, index);
    m_drag.active = true;
    m_drag.grabber = grabber;
    m_drag.width = r.Width;
    m_drag.height = r.Height;
    // Qt can grab the mouse only for a visible widget. The grab keeps the moves and the release
    // coming after the pointer has left the object; the drag counts as active with or without it.
    if (grabber->isVisible()) grabber->grabMouse();
}

void frmDocument::moveDragOutline(const QPoint& globalPos)
{
    // Taking off the grab offset puts the outline where the object's corner would be: with the
    // pointer at 3.0 on the page and GrabX 0.25, the left edge is drawn at 2.75. The outline
    // follows the pointer freely, as snapping is applied in Picture1_DragDrop.
    const QPoint p = Picture1->mapFromGlobal(globalPos);
    const double left = Picture1->fromPixels(p.x()) - GrabX;
    const double top = Picture1->fromPixels(p.y()) - GrabY;
    // Position and size are converted to pixels separately, and the size is held to at least one
    // pixel, so that a very thin object still has an outline to see.
    m_dragOutline->setGeometry(designmath::widgetPixels(Picture1->toPixels(left)),
                               designmath::widgetPixels(Picture1->toPixels(top)),
                               std::max(1, designmath::widgetPixels(Picture1->toPixels(m_drag.width))),
                               std::max(1, designmath::widgetPixels(Picture1->toPixels(m_drag.height))));
    m_dragOutline->raise();
    m_dragOutline->show();
}

void frmDocument::endDrag(const QPoint& globalPos)
{
    // The drag is ended completely before the drop is handled: the grabber is copied out, the
    // state reset, the outline hidden and the mouse released. A drop can redraw the document or
    // show an error message, and while `active` were still set canvasEvent would take mouse events
    // arriving then as part of the drag.
    QWidget* grabber = m_drag.grabber;
    m_drag = CanvasDrag{};
    m_dragOutline->hide();
    if (grabber && QWidget::mouseGrabber() == grabber) grabber->releaseMouse();
    // childAt gives null for a point outside the window or over none of its children, and dropAt
    // then moves nothing.
    QWidget* target = childAt(mapFromGlobal(globalPos));
    dropAt(target, globalPos);
}

// The control under the pointer receives the drop in its own coordinates. Handles, the frame pieces,
// the markers, the rulers and whatever lies outside the page have no drop: nothing moves.
void frmDocument::dropAt(QWidget* target, const QPoint& globalPos)
{
    // A first walk up the parents only establishes that the target lies within the page. Without
    // it a drop on a ruler or a button would go on to the second walk.
    bool onPage = false;
    for (QWidget* w = target; w && w != this; w = w->parentWidget())
        if (w == Picture1) onPage = true;
    if (!onPage) return;
    auto local = [&](PictureSurface* s, double& x, double& y) {
        const QPoint p = s->mapFromGlobal(globalPos);
        x = s->fromPixels(p.x());
        y = s->fromPixels(p.y());
    };
    // The text controls take their positions in twips, 1440 to the inch: at 96 dpi, 48 pixels
    // become 48 * 1440 / 96 = 720. Their drop handlers convert to the design unit.
    auto localTwips = [&](QWidget* w, double& x, double& y) {
        const QPoint p = w->mapFromGlobal(globalPos);
        x = p.x() * 1440.0 / m_dpi;
        y = p.y() * 1440.0 / m_dpi;
    };
    double x = 0, y = 0;
    // The walk goes from the innermost widget outwards and the first match takes the drop. A text
    // control is found this way from its viewport, one step up, and graphic text is met before the
    // picture that holds it.
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (w == Picture1) {
            local(Picture1, x, y);
            Picture1_DragDrop(x, y);
            return;
        }
        for (int i = 0; i < 12; ++i)
            if (w == m_rtBox[i]) {
                localTwips(m_rtBox[i], x, y);
                rtBox_DragDrop(i, x, y);
                return;
            }
        for (int i = 0; i < 5; ++i) {
            if (w == m_rtGraphic[i]) {
                localTwips(m_rtGraphic[i], x, y);
                rtGraphic_DragDrop(i, x, y);
                return;
            }
            if (w == m_pbGraphic[i]) {
                local(m_pbGraphic[i], x, y);
                pbGraphic_DragDrop(i, x, y);
                return;
            }
            if (w == m_pbRotateText[i]) {
                local(m_pbRotateText[i], x, y);
                pbRotateText_DragDrop(i, x, y);
                return;
            }
        }
        for (int i = 0; i < 3; ++i)
            if (w == m_pBarcode[i]) {
                local(m_pBarcode[i], x, y);
                pBarcode_DragDrop(i, x, y);
                return;
            }
        if (w == pbPermit) {
            local(pbPermit, x, y);
            pbPermit_DragDrop(x, y);
            return;
        }
        if (w == pbIndicia) {
            local(pbIndicia, x, y);
            pbIndicia_DragDrop(x, y);
            return;
        }
        for (int i = 0; i < 4; ++i) {
            if (w == m_picNonePrintable[i]) {
                // The strip keeps its own scale; its pixels are measured in the page's unit.
                const QPoint p = m_picNonePrintable[i]->mapFromGlobal(globalPos);
                x = Picture1->fromPixels(p.x());
                y = Picture1->fromPixels(p.y());
                picNonePrintable_DragDrop(i, x, y);
                return;
            }
            if (w == m_picCluster[i]) {
                local(m_picCluster[i], x, y);
                picCluster_DragDrop(i, x, y);
                return;
            }
        }
        // These pieces end the walk explicitly. Otherwise it would climb on to the page, which
        // would accept the drop with the pointer's page position.
        for (auto* h : m_picHandle) if (w == h) return;
        for (auto* l : m_picLine) if (w == l) return;
        if (w == picTopBox || w == picRightBox || w == picBottomBox || w == picLeftBox) return;
    }
}

// ---- events --------------------------------------------------------------------------------------------

bool frmDocument::canvasEvent(QObject* watched, QEvent* event)
{
    // Routes a watched control's event to its handler. True means the event is used up, false that
    // the control goes on to treat it as usual. The order of the tests matters: the position
    // fields and keys come first, then a running drag, the handles, the text viewports, and last
    // the picture surfaces.
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                       || type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
    if (!mouse && type != QEvent::KeyPress && type != QEvent::FocusOut) return false;

    if (watched == txtLeft || watched == txtTop) {
        const bool left = watched == txtLeft;
        // The typed value is applied, but false is returned because the field must still see its
        // own loss of focus.
        if (type == QEvent::FocusOut) {
            if (left) txtLeft_LostFocus();
            else txtTop_LostFocus();
            return false;
        }
        if (type != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return (left ? txtLeft_KeyPress(13) : txtTop_KeyPress(13)) == 0;
        // Editing, moving and shortcut keys type nothing and keep their usual meaning.
        for (const QChar c : TypedText(*key))
            if ((left ? txtLeft_KeyPress(c.unicode()) : txtTop_KeyPress(c.unicode())) == 0) return true;
        return false;
    }

    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys for text boxes and graphic text are matched on the text edit itself, not on its
        // viewport, since that is where Qt delivers them.
        const int code = keyCode(key->key());
        for (int i = 0; i < 12; ++i)
            if (watched == m_rtBox[i]) return rtBox_KeyDown(i, code, key->modifiers());
        for (int i = 0; i < 5; ++i)
            if (watched == m_rtGraphic[i]) {
                rtGraphic_KeyDown(i, code);
                return false; // the key still reaches the text
            }
        // `kind` gets its value together with `index`, so it may be read only once the test for a
        // negative index has passed.
        ControlKind kind;
        int index = -1;
        for (int i = 0; i < 5 && index < 0; ++i) {
            if (watched == m_pbGraphic[i]) { kind = ControlKind::pbGraphic; index = i; }
            else if (watched == m_pbRotateText[i]) { kind = ControlKind::pbRotateText; index = i; }
        }
        for (int i = 0; i < 3 && index < 0; ++i)
            if (watched == m_pBarcode[i]) { kind = ControlKind::pBarcode; index = i; }
        if (watched == pbPermit) { kind = ControlKind::pbPermit; index = 0; }
        if (watched == pbIndicia) { kind = ControlKind::pbIndicia; index = 0; }
        if (index < 0) return false;
        objectKeyDown(kind, index, code);
        return true;
    }
    if (!mouse) return false;

    auto* me = static_cast<QMouseEvent*>(event);
    // Drag handling uses the global position, because during a drag the events come to the grabber
    // while the pointer may be over another control.
    const QPoint globalPos = me->globalPosition().toPoint();
    const QPoint pos = me->position().toPoint();

    // A drag in progress owns the pointer, whoever receives its events.
    if (m_drag.active) {
        // Presses and double clicks are swallowed here as well, so no other object can be selected
        // with the mouse in the middle of a drag.
        if (type == QEvent::MouseMove) moveDragOutline(globalPos);
        else if (type == QEvent::MouseButtonRelease) endDrag(globalPos);
        return true;
    }

    for (int i = 0; i < 8; ++i) {
        if (watched != m_picHandle[i]) continue;
        // Measured from the handle's own corner, not from the page; the resize functions receive
        // the pointer in that form together with the handle's number.
        const double x = m_picHandle[i]->fromPixels(pos.x()), y = m_picHandle[i]->fromPixels(pos.y());
        if (type == QEvent::MouseMove) picHandle_MouseMove(i, me->buttons() == Qt::LeftButton, x, y);
        else if (type == QEvent::MouseButtonRelease) picHandle_MouseUp(i, x, y);
        return true;
    }

    const bool press = type == QEvent::MouseButtonPress;
    auto twipsX = [&] { return me->position().x() * 1440.0 / m_dpi; };
    auto twipsY = [&] { return me->position().y() * 1440.0 / m_dpi; };
    for (int i = 0; i < 12; ++i) {
        if (watched != m_rtBox[i]->viewport()) continue;
        if (press) {
            // Must run before the press handler, which changes the selection and overwrites both
            // position fields.
            applyPendingPosition();
            rtBox_MouseDown(i, me->button(), twipsX(), twipsY());
            // The pop-up replaces the text control's own menu; a left press still places the caret.
            return me->button() == Qt::RightButton;
        }
        if (type == QEvent::MouseMove) {
            rtBox_MouseMove(i, me->buttons(), twipsX(), twipsY(), pos.x() == 0, pos.y() == 0);
            // When this move has just started a drag, the text control must not see it, or it
            // would begin selecting text under the moving outline.
            return m_drag.active;
        }
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        if (watched != m_rtGraphic[i]->viewport()) continue;
        if (press) {
            applyPendingPosition();
            rtGraphic_MouseDown(i, me->button(), twipsX(), twipsY());
            return me->button() == Qt::RightButton;
        }
        if (type == QEvent::MouseMove) {
            rtGraphic_MouseMove(i, me->buttons(), twipsX(), twipsY(), pos.x() == 0, pos.y() == 0);
            return m_drag.active;
        }
        return false;
    }

    // What reaches this point and is not a picture surface, such as a mouse event on a text edit's
    // own frame, is left to the control.
    auto* surface = qobject_cast<PictureSurface*>(watched);
    if (!surface) return false;
    // The strips keep their own scale; every pointer position is read in the page's unit.
    const double X = Picture1->fromPixels(me->position().x());
    const double Y = Picture1->fromPixels(me->position().y());
    const Qt::MouseButton button = me->button();
    if (press) applyPendingPosition();

    if (watched == Picture1) {
        // A click counts when the left button is let go over the page. The release that ends a
        // drag or a resize was already taken further up, so dropping an object does not clear its
        // selection.
        if (press) Picture1_MouseDown(button);
        else if (type == QEvent::MouseMove) Picture1_MouseMove(X, Y);
        else if (type == QEvent::MouseButtonRelease && button == Qt::LeftButton && Picture1->rect().contains(pos))
            Picture1_Click();
        return type != QEvent::MouseMove;
    }
    for (int i = 0; i < 4; ++i) {
        if (watched == m_picCluster[i]) {
            if (press) picCluster_MouseDown(i, button, X, Y);
            else if (type == QEvent::MouseMove) picCluster_MouseMove(i, X, Y);
            return true;
        }
        if (watched == m_picNonePrintable[i]) {
            if (press) picNonePrintable_MouseDown(i);
            else if (type == QEvent::MouseMove) picNonePrintable_MouseMove(i, X, Y);
            return true;
        }
    }
    if (type == QEvent::MouseMove) {
        objectMouseMove();
        return true;
    }
    // Qt reports a double click as press, release, double click, release. The first press has
    // therefore already run the normal press handler, and its release has dropped the object in
    // place, before the double click gets here.
    const bool dbl = type == QEvent::MouseButtonDblClick;
    if (!press && !dbl) return true;
    for (int i = 0; i < 5; ++i) {
        if (watched == m_pbGraphic[i]) {
            if (press) pbGraphic_MouseDown(i, button, X, Y);
            return true;
        }
        if (watched == m_pbRotateText[i]) {
            if (press) pbRotateText_MouseDown(i, button, X, Y);
            return true;
        }
    }
    for (int i = 0; i < 3; ++i)
        if (watched == m_pBarcode[i]) {
            if (press) pBarcode_MouseDown(i, button, X, Y);
            else pBarcode_DblClick(i);
            return true;
        }
    if (watched == pbPermit) {
        if (press) pbPermit_MouseDown(button, X, Y);
        else pbPermit_DblClick();
    } else if (watched == pbIndicia) {
        if (press) pbIndicia_MouseDown(button, X, Y);
        else pbIndicia_DblClick();
    }
    return true;
}

// ---- presses ---------------------------------------------------------------------------------------------

// The end of every selecting press: the kind code, the grab offset, and the drag begins.
void frmDocument::startObjectDrag(float kindCode, QWidget* control, ControlKind kind, int index, double X, double Y)
{
    // The offset is counted from the object's corner in the page's unit. The drop subtracts it, so
    // an offset left over from another press would make the object jump.
    SelectedKind = kindCode;
    GrabX = X;
    GrabY = Y;
    beginDrag(control, kind, index);
}

void frmDocument::pBarcode_MouseDown(int index, Qt::MouseButton button, double X, double Y)
{
    // The index is recorded before the button is looked at, so that it already names this barcode
    // when the pop-up opens. A right press starts no drag.
    BarcodeIndex = static_cast<qint16>(index);
    if (button == Qt::RightButton) {
        popup("mnuBarcodePopup");
        HideHandles();
        return;
    }
    DrawResizeHandles(ControlKind::pBarcode, index);
    ShowPosition(ControlKind::pBarcode, index);
    startObjectDrag(10, m_pBarcode[index], ControlKind::pBarcode, index, X, Y);
}

void frmDocument::pbGraphic_MouseDown(int index, Qt::MouseButton button, double X, double Y)
{
    GraphicIndex = static_cast<qint16>(index);
    if (button == Qt::RightButton) {
        popup("mnuGraphicPopup");
        return;
    }
    ShowPosition(ControlKind::pbGraphic, index);
    DrawResizeHandles(ControlKind::pbGraphic, index);
    startObjectDrag(13, m_pbGraphic[index], ControlKind::pbGraphic, index, X, Y);
}

void frmDocument::pbRotateText_MouseDown(int index, Qt::MouseButton button, double X, double Y)
{
    RotateTextIndex = static_cast<qint16>(index);
    if (button == Qt::RightButton) {
        popup("mnuRotateTextPopup");
        return;
    }
    // No handles are drawn, because the box takes the size of the rotated line's bounding box and
    // is not sized by hand. The position fields are filled at the drop, which follows a plain
    // click too.
    startObjectDrag(14, m_pbRotateText[index], ControlKind::pbRotateText, index, X, Y);
}

void frmDocument::pbPermit_MouseDown(Qt::MouseButton button, double X, double Y)
{
    if (button == Qt::RightButton) {
        popup("mnuPermitPopup");
        return;
    }
    // The position fields are not filled here; the drop does it, and a press released on the spot
    // is also a drop.
    DrawResizeHandles(ControlKind::pbPermit, 0);
    startObjectDrag(16, pbPermit, ControlKind::pbPermit, 0, X, Y);
}

void frmDocument::pbIndicia_MouseDown(Qt::MouseButton button, double X, double Y)
{
    if (button == Qt::RightButton) {
        popup("mnuIndiciaPopup");
        return;
    }
    DrawResizeHandles(ControlKind::pbIndicia, 0);
    startObjectDrag(18, pbIndicia, ControlKind::pbIndicia, 0, X, Y);
}

void frmDocument::picCluster_MouseDown(int index, Qt::MouseButton button, double X, double Y)
{
    if (button == Qt::RightButton) {
        popup("mnuLayout");
        return;
    }
    ClusterIndex_ = static_cast<qint16>(index);
    HideHandles();
    ClearPosition(); // a band has no LEFT and TOP of its own
    // This has to follow ClearPosition, which sets SelectedKind to 0. With the two swapped the
    // code 15 would be lost, and the drop would find nothing to move.
    startObjectDrag(15, m_picCluster[index], ControlKind::picCluster, index, X, Y);
}

void frmDocument::picNonePrintable_MouseDown(int)
{
    HideHandles();
    ClearPosition();
}

void frmDocument::Picture1_MouseDown(Qt::MouseButton button)
{
    if (button == Qt::RightButton) popup("mnuLayout");
}

// A click on the empty page leaves nothing selected: the position fields would otherwise go on showing
// and moving the object whose handles just went away.
void frmDocument::Picture1_Click()
{
    HideHandles();
    ClearPosition();
}

void frmDocument::pBarcode_DblClick(int)
{
    popup("mnuBarcodePopup");
}

void frmDocument::pbPermit_DblClick()
{
    if (services.showPermit) services.showPermit();
}

void frmDocument::pbIndicia_DblClick()
{
    if (services.showIndicia) services.showIndicia();
}

void frmDocument::objectKeyDown(ControlKind kind, int index, int code)
{
    if (code == 46) {
        switch (kind) {
        case ControlKind::pBarcode: ClearBarcode(m_ctx, index); break;
        case ControlKind::pbRotateText: ClearRotatedText(m_ctx, index); break;
        case ControlKind::pbPermit: ClearPermit(m_ctx); break;
        case ControlKind::pbIndicia: ClearIndicia(m_ctx); break;
        case ControlKind::pbGraphic: {
            PictureSurface* pb = m_pbGraphic[index];
            clearPicture(index);
            // The emptied picture box keeps its place and goes back to 720 by 720 twips, half an
            // inch square, so the next picture in this slot does not start with the old size.
            pb->setTwipsGeometry(pb->leftTwips(), pb->topTwips(), 720, 720);
            pb->hide();
            m_rtGraphic[index]->clear();
            m_rtGraphic[index]->hide();
            m_ctx.GraphicFiles[index].clear();
            // Handles left on the page would still act on this slot through m_handleKind and
            // m_handleIndex, and so resize a hidden picture.
            HideHandles();
            break;
        }
        default: break;
        }
    }
    if (!SnapEnabled) NudgeObject(kind, index, code);
}

// ---- pointer shape and readout ---------------------------------------------------------------------------

void frmDocument::objectMouseMove()
{
    if (m_mousePointer != 15) setMousePointer(15);
}

// Writes the pointer position to the status bar in the page's unit. Without a main window there is
// nowhere to write it, and the call does nothing.
static void showReadout(AppState& ctx, double x, double y)
{
    if (!ctx.mainWindow) return;
    ctx.mainWindow->setStatusPanel(QStringLiteral("left"), QStringLiteral("x: ") + measureText(x));
    ctx.mainWindow->setStatusPanel(QStringLiteral("top"), QStringLiteral("y: ") + measureText(y));
}

void frmDocument::Picture1_MouseMove(double X, double Y)
{
    if (m_mousePointer != 0) setMousePointer(0);
    showReadout(m_ctx, X, Y);
}

void frmDocument::picCluster_MouseMove(int index, double, double Y)
{
    if (m_mousePointer != 0) setMousePointer(0);
    const ObjectRect band = geometry(ControlKind::picCluster, index);
    showReadout(m_ctx, band.Left, band.Top + Y);
}

void frmDocument::picNonePrintable_MouseMove(int index, double X, double Y)
{
    if (m_mousePointer != 0) setMousePointer(0);
    // Strip `index` lies inside band `index`, so three offsets add up to the page position: with
    // the band's Top at 2, the strip at 0.25 within it and the pointer 0.1 into the strip, y reads
    // 2.35. The strip's place is held in twips and is converted first.
    const ObjectRect band = geometry(ControlKind::picCluster, index);
    const PictureSurface* strip = m_picNonePrintable[index];
    showReadout(m_ctx, band.Left + units(strip->leftTwips()) + X, band.Top + units(strip->topTwips()) + Y);
}

// ---- drops -----------------------------------------------------------------------------------------------

void frmDocument::Picture1_DragDrop(double X, double Y)
{
    try {
        // The preferences are read again at each drop, so a changed grid size or snap setting
        // takes effect from the next drop on. SnapEnabled keeps this value afterwards, and the key
        // handlers test it before they nudge.
        Settings settings(m_ctx.registry);
        // Snapping left on in the preferences must not pull objects onto a grid the user has hidden, and
        // the arrow keys, which wait while snapping is in force, must keep nudging.
        SnapEnabled = settings.GetShowGrid() && settings.GetSnapToGrid();
        GridStep = settings.GetGridSize();
        const int mode = Picture1->ScaleMode();
        const double left = dropCorner(X, GrabX, SnapEnabled, GridStep, mode);
        const double top = dropCorner(Y, GrabY, SnapEnabled, GridStep, mode);
        auto place = [&](ControlKind kind, int index) {
            moveTo(kind, index, left, top);
            DrawResizeHandles(kind, index);
            ShowPosition(kind, index);
        };
        // What moves is decided by SelectedKind, set when the object was pressed. The control that
        // received the drop has served only to work out the page position.
        switch (static_cast<int>(SelectedKind)) {
        case 13: place(ControlKind::pbGraphic, GraphicIndex); break;
        case 11: place(ControlKind::rtBox, TextBoxIndex); break;
        case 16: place(ControlKind::pbPermit, 0); break;
        case 18: place(ControlKind::pbIndicia, 0); break;
        case 12: {
            // Graphic text stays where the pointer puts it inside its picture; it is never snapped.
            const ObjectRect p = geometry(ControlKind::pbGraphic, GraphicIndex);
            // The pointer is in page coordinates and the text in its picture's, so the picture's
            // corner comes off along with the grab offset: X 5, picture at 2 and GrabX 0.5 place
            // the text at 2.5 within the picture.
            moveTo(ControlKind::rtGraphic, GraphicIndex, X - p.Left - GrabX, Y - p.Top - GrabY);
            DrawResizeHandles(ControlKind::rtGraphic, GraphicIndex);
            ShowPosition(ControlKind::rtGraphic, GraphicIndex);
            break;
        }
        case 10:
            moveTo(ControlKind::pBarcode, BarcodeIndex, left, top);
            if (m_ctx.Barcodes.at(BarcodeIndex).POSITION != 0) {
                // Placed from its address: the redraw puts it back there, and handles around the old
                // place would resize an object that is no longer under them.
                HideHandles();
                displayDocument();
            } else {
                DrawResizeHandles(ControlKind::pBarcode, BarcodeIndex);
            }
            // Shown after the redraw, so that the fields give the place the barcode ended up in
            // and not the point of the drop.
            ShowPosition(ControlKind::pBarcode, BarcodeIndex);
            break;
        case 14:
            moveTo(ControlKind::pbRotateText, RotateTextIndex, left, top);
            ShowPosition(ControlKind::pbRotateText, RotateTextIndex);
            break;
        case 15: {
            ObjectRect band = geometry(ControlKind::picCluster, ClusterIndex_);
            // A band moves up and down only: its Left is put back to 0 however far sideways the
            // drop was.
            band.Top = bandDropTop(top, band.Height, Picture1Height());
            band.Left = 0;
            setGeometry(ControlKind::picCluster, ClusterIndex_, band);
            // The marker lines are worked out from the tops of the bands, so they have to be
            // placed again once a band has its new top.
            placeMarkers();
            break;
        }
        default: break;
        }
    } catch (const VbError& e) {
        designer::ShowError(m_ctx, e, QStringLiteral("Picture1.DragDrop"));
    } catch (const std::out_of_range&) {
        // The array accesses through at() throw std::out_of_range for a bad index. It is turned
        // into error 9 here, so that the user sees it in the same message as other errors and it
        // does not escape into the event loop.
        designer::ShowError(m_ctx, VbError(9, QStringLiteral("Subscript out of range")), QStringLiteral("Picture1.DragDrop"));
    }
}

void frmDocument::placeMarkers()
{
    // markerTops gets the four band tops in the design unit and, as its last argument, the number
    // of line controls there are. The loop below indexes m_picLine without a check, so the
    // returned list must not be longer than that.
    std::array<double, 4> tops{};
    for (int b = 0; b < 4; ++b) tops[b] = geometry(ControlKind::picCluster, b).Top;
    const std::vector<double> lines = markerTops(tops, m_ctx.PrinterClusters, inchFactor(m_scaleMode),
                                                 static_cast<int>(m_picLine.size()));
    // The envelope's width is kept in the design unit and converted; while it is not above zero,
    // the lines take the width of the page control, which is already in twips.
    const double width = m_ctx.EnvelopeWidth > 0 ? twips(m_ctx.EnvelopeWidth) : Picture1->widthTwips();
    // All lines are hidden first, because the new list may be shorter than the last one and the
    // leftover lines would stay on the page.
    for (auto* line : m_picLine) line->hide();
    for (size_t n = 0; n < lines.size(); ++n) {
        m_picLine[n]->setTwipsGeometry(0, twips(lines[n]), width, MarkerThickness);
        m_picLine[n]->show();
    }
}

void frmDocument::setNonePrintable(int index, double top, double height, double width)
{
    // The caller's order is top, height, width, while setTwipsGeometry wants left, top, width,
    // height. An index outside 0 to 3 throws std::out_of_range.
    m_picNonePrintable.at(index)->setTwipsGeometry(0, twips(top), twips(width), twips(height));
}

void frmDocument::setNonePrintableVisible(int index, bool visible)
{
    m_picNonePrintable.at(index)->setVisible(visible);
}

void frmDocument::setLine(int index, double top, double width)
{
    m_picLine.at(index)->setTwipsGeometry(0, twips(top), twips(width), MarkerThickness);
}

void frmDocument::setLineVisible(int index, bool visible)
{
    m_picLine.at(index)->setVisible(visible);
}

void frmDocument::pBarcode_DragDrop(int index, double X, double Y)
{
    // The drop arrives relative to the barcode and is passed on relative to the page. For a
    // barcode at Left 2 pressed and released at 0.3, the page position is 2.3, from which the grab
    // offset 0.3 leads back to 2. The other object drops work the same way.
    const ObjectRect r = geometry(ControlKind::pBarcode, index);
    Picture1_DragDrop(r.Left + X, r.Top + Y);
}

void frmDocument::pbGraphic_DragDrop(int index, double X, double Y)
{
    const ObjectRect r = geometry(ControlKind::pbGraphic, index);
    Picture1_DragDrop(r.Left + X, r.Top + Y);
}

void frmDocument::pbRotateText_DragDrop(int index, double X, double Y)
{
    const ObjectRect r = geometry(ControlKind::pbRotateText, index);
    Picture1_DragDrop(r.Left + X, r.Top + Y);
}

void frmDocument::pbPermit_DragDrop(double X, double Y)
{
    const ObjectRect r = geometry(ControlKind::pbPermit, 0);
    Picture1_DragDrop(r.Left + X, r.Top + Y);
}

void frmDocument::pbIndicia_DragDrop(double X, double Y)
{
    const ObjectRect r = geometry(ControlKind::pbIndicia, 0);
    Picture1_DragDrop(r.Left + X, r.Top + Y);
}

void frmDocument::picCluster_DragDrop(int index, double X, double Y)
{
    const ObjectRect r = geometry(ControlKind::picCluster, index);
    Picture1_DragDrop(r.Left + X, r.Top + Y);
}

void frmDocument::picNonePrintable_DragDrop(int index, double X, double Y)
{
    const ObjectRect band = geometry(ControlKind::picCluster, index);
    const PictureSurface* strip = m_picNonePrintable[index];
    Picture1_DragDrop(band.Left + units(strip->leftTwips()) + X, band.Top + units(strip->topTwips()) + Y);
}

// ---- handles -----------------------------------------------------------------------------------------------

void frmDocument::DrawResizeHandles(ControlKind kind, int index)
{
    // Besides drawing, this decides what the handles act on: the object given here is the one the
    // next handle drag resizes. Call it again after moving or resizing an object, since the
    // handles do not follow by themselves.
    Rect r;
    pageRect(kind, index, r);
    m_handleKind = kind;
    m_handleIndex = index;
    doDrawResizeHandles(r.Top, r.Left, r.Height, r.Width);
}

void frmDocument::doDrawResizeHandles(double top, double left, double height, double width)
{
    // The handles are hidden while they are being placed, so none is seen at its old place beside
    // others at the new one. Handle 0 supplies the size for all eight.
    for (auto* h : m_picHandle) h->hide();
    const double hw = units(m_picHandle[0]->widthTwips());
    const double hh = units(m_picHandle[0]->heightTwips());
    const auto places = handlePlaces({left, top, width, height}, hw, hh);
    for (int i = 0; i < 8; ++i) {
        PictureSurface* h = m_picHandle[i];
        h->setTwipsGeometry(twips(places[i].x), twips(places[i].y), h->widthTwips(), h->heightTwips());
    }
    // They are raised because an object lying over a handle would cover it and take its mouse
    // events.
    for (auto* h : m_picHandle) {
        h->raise();
        h->show();
    }
}

void frmDocument::HideHandles()
{
    // The remembered object stays as it was; with the handles hidden, no pointer event reaches it
    // through them.
    for (auto* h : m_picHandle) h->hide();
}

void frmDocument::SetHandlePointer(int index)
{
    const int pointer = handlePointer(index);
    if (m_mousePointer != pointer) setMousePointer(pointer);
}

void frmDocument::picHandle_MouseMove(int index, bool leftHeld, double X, double Y)
{
    SetHandlePointer(index);
    // The outline is its own frame pieces above the page: the grid under it needs no redraw while the
    // handle moves.
    if (leftHeld) DrawResizeFrame(index, X, Y);
}

void frmDocument::picHandle_MouseUp(int index, double X, double Y)
{
    // The order matters. The page is cleared and its grid redrawn, the new size is stored, the
    // handles are placed from that stored size, and the document is drawn again to fit. The frame
    // pieces of the drag go last, when the object already shows its new size.
    Picture1->Cls();
    if (GridVisible) DrawGrid();
    FinishResize(index, X, Y);
    DrawResizeHandles(m_handleKind, m_handleIndex);
    displayDocument();
    ShowBox(false);
}

void frmDocument::DrawResizeFrame(int handle, double X, double Y)
{
    try {
        Rect r;
        pageRect(m_handleKind, m_handleIndex, r);
        // An empty result leaves the frame as it was last drawn, so the outline stops following
        // the pointer for that move.
        const auto outline = outlineRect(r, handle, X, Y, 10.0 * Convert());
        if (!outline) return;
        const double t = FrameThickness;
        const double L = twips(outline->Left), T = twips(outline->Top);
        const double W = twips(outline->Width), H = twips(outline->Height);
        // Four thin strips form the outline. For a rectangle at 1440, 1440 that is 2880 wide and
        // 720 high, the bottom strip lies at 1440 + 720 = 2160 and the right one at 1440 + 2880 =
        // 4320, just outside the rectangle.
        picTopBox->setTwipsGeometry(L, T, W, t);
        picBottomBox->setTwipsGeometry(L, T + H, W, t);
        picLeftBox->setTwipsGeometry(L, T, t, H);
        picRightBox->setTwipsGeometry(L + W, T, t, H);
        for (auto* b : {picTopBox, picRightBox, picBottomBox, picLeftBox}) b->raise();
        // The pieces are shown on the first move of a resize; later moves only reposition them,
        // until picHandle_MouseUp hides them.
        if (picTopBox->isHidden()) ShowBox(true);
    } catch (const VbError& e) {
        designer::StandardError(m_ctx, e, QStringLiteral("MRV:2765"));
    }
}

void frmDocument::ApplyResize(double& newTop, double& newLeft, int handle, double X, double Y)
{
    try {
        Rect r;
        pageRect(m_handleKind, m_handleIndex, r);
        const Rect n = resizedRect(r, handle, X, Y);
        newLeft = n.Left;
        newTop = n.Top;
        // Only the size is stored here. The new corner goes back through the references in page
        // coordinates, because FinishResize may have to convert it for graphic text before it can
        // be stored.
        ObjectRect g = geometry(m_handleKind, m_handleIndex);
        g.Width = n.Width;
        g.Height = n.Height;
        setGeometry(m_handleKind, m_handleIndex, g);
    } catch (const VbError& e) {
        designer::ShowError(m_ctx, e, QStringLiteral("MRV:2008"));
    }
}

void frmDocument::FinishResize(int handle, double X, double Y)
{
    const ControlKind kind = m_handleKind;
    const int index = m_handleIndex;
    try {
        Rect r;
        pageRect(kind, index, r);
        // Both start from the present corner: if ApplyResize fails, it reports the error itself
        // and leaves them alone, and the object is then put back where it was.
        double top = r.Top, left = r.Left;
        const IndiciaLimits limits = indiciaLimits(pbIndicia->ScaleMode());
        ApplyResize(top, left, handle, X, Y);
        if (kind == ControlKind::pbIndicia) {
            ObjectRect g = geometry(kind, index);
            // The size just stored is read again and passed through the limits. The callback
            // answers a yes-or-no question, with true for Yes alone; without a dialog service it
            // answers false.
            const Size size = limitIndicia({g.Width, g.Height}, limits, [&](bool maximums) {
                if (!m_ctx.dialogs) return false;
                return m_ctx.dialogs->messageBox(indiciaQuestion(limits, maximums),
                                                 platform::Msg::YesNo | platform::Msg::Information,
                                                 m_ctx.res().FRMMORVELANT_CAPTION())
                       == platform::Msg::Yes;
            });
            g.Width = size.width;
            g.Height = size.height;
            setGeometry(kind, index, g);
        }
        // Reverses the addition made in pageRect: a page position of 2.5 with the picture at 2 is
        // stored as 0.5.
        if (kind == ControlKind::rtGraphic) {
            const ObjectRect p = geometry(ControlKind::pbGraphic, index);
            left -= p.Left;
            top -= p.Top;
        }
        moveTo(kind, index, left, top);
        ShowPosition(kind, index);
    } catch (const VbError& e) {
        designer::ShowError(m_ctx, e, QStringLiteral("MRV:2010"));
    }
}

// ---- text boxes and graphic text ---------------------------------------------------------------------------

void frmDocument::rtBox_MouseDown(int index, Qt::MouseButton button, double X, double Y)
{
    TextBoxIndex = static_cast<qint16>(index);
    // The box a right press targets (its pop-up and the formatter act on it) is the one selected: the
    // handles and LEFT/TOP never stay on another box that a typed position would then not move.
    SelectedKind = 11;
    DrawResizeHandles(ControlKind::rtBox, index);
    ShowPosition(ControlKind::rtBox, index);
    if (button == Qt::RightButton) {
        if (m_drag.active) {
            m_drag = CanvasDrag{};
            m_dragOutline->hide();
        }
        popup("mnuTextPopup");
        return;
    }
    // A left press on a text box starts no drag, since it also places the caret. It only notes the
    // grab offset, converted from twips, and rtBox_MouseMove begins the drag if the pointer is on
    // the border.
    GrabX = units(X);
    GrabY = units(Y);
}

void frmDocument::rtBox_MouseMove(int index, Qt::MouseButtons buttons, double X, double Y, bool firstColumn,
                                  bool firstRow)
{
    // While text is selected the box cannot be dragged, so that a mouse selection running up to
    // the border goes on selecting and does not start to move the box.
    if (rtBoxSelLength(index) >= 1) {
        if (m_mousePointer != 0) setMousePointer(0);
        return;
    }
    const RichTextBox* box = m_rtBox[index];
    const int pointer = onTextBoxBorder(firstColumn, firstRow, X, Y, box->widthTwips(), box->heightTwips()) ? 15 : 0;
    if (m_mousePointer != pointer) setMousePointer(pointer);
    // The pointer number was brought up to date just above, so 15 means that this very move is on
    // the border. The grab offset is still that of the press, and once the drag is active
    // canvasEvent sends no more moves here.
    if (buttons == Qt::LeftButton && m_mousePointer == 15) beginDrag(box->viewport(), ControlKind::rtBox, index);
}

void frmDocument::rtBox_DragDrop(int index, double X, double Y)
{
    const ObjectRect r = geometry(ControlKind::rtBox, index);
    Picture1_DragDrop(r.Left + units(X), r.Top + units(Y));
}

bool frmDocument::rtBox_KeyDown(int index, int code, Qt::KeyboardModifiers shift)
{
    // Qt marks keys from the number pad with an extra modifier; it is masked out so that Shift
    // with a keypad arrow counts as Shift alone. Plain arrow keys return false and go on moving
    // the caret.
    if ((shift & ~Qt::KeypadModifier) != Qt::ShiftModifier || SnapEnabled) return false;
    NudgeObject(ControlKind::rtBox, index, code);
    return true;
}

void frmDocument::rtGraphic_MouseDown(int index, Qt::MouseButton button, double X, double Y)
{
    GraphicIndex = static_cast<qint16>(index);
    SelectedKind = 12;
    if (button == Qt::RightButton) {
        popup("mnuGraphicTextPopup");
        return;
    }
    DrawResizeHandles(ControlKind::rtGraphic, index);
    GrabX = units(X);
    GrabY = units(Y);
    ShowPosition(ControlKind::rtGraphic, index);
}

void frmDocument::rtGraphic_MouseMove(int index, Qt::MouseButtons buttons, double X, double Y, bool firstColumn,
                                      bool firstRow)
{
    // Unlike a text box, graphic text is dragged from wherever a left press and move happen in it;
    // the edge test affects only the pointer shape.
    const RichTextBox* box = m_rtGraphic[index];
    const bool edge = firstColumn || firstRow || X == box->widthTwips() || Y == box->heightTwips();
    const int pointer = edge ? 15 : 0;
    if (m_mousePointer != pointer) setMousePointer(pointer);
    if (buttons == Qt::LeftButton) beginDrag(box->viewport(), ControlKind::rtGraphic, index);
}

void frmDocument::rtGraphic_DragDrop(int index, double X, double Y)
{
    // Picture, text and pointer add up to the page position: 2 + 0.5 + 0.1 = 2.6.
    // Picture1_DragDrop takes the picture's 2 and a grab offset of 0.1 off again and arrives at
    // 0.5, so a text released where it was pressed does not move.
    const ObjectRect p = geometry(ControlKind::pbGraphic, index);
    const ObjectRect g = geometry(ControlKind::rtGraphic, index);
    Picture1_DragDrop(p.Left + g.Left + units(X), p.Top + g.Top + units(Y));
}

void frmDocument::rtGraphic_KeyDown(int index, int code)
{
    if (!SnapEnabled) NudgeObject(ControlKind::rtGraphic, index, code);
}

// ---- position readout, nudge and typed position ----------------------------------------------------------------

void frmDocument::ShowPosition(ControlKind kind, int index)
{
    // For graphic text the values shown are those within its picture, the same ones that a typed
    // position sets.
    const ObjectRect r = geometry(kind, index);
    showPositionText(txtLeft, measureText(r.Left));
    showPositionText(txtTop, measureText(r.Top));
}

// The fields speak the page's unit: once it changes they show the selected object again, or nothing.
void frmDocument::RefreshPosition()
{
    ControlKind kind;
    int index = 0;
    if (selectedControl(kind, index)) {
        ShowPosition(kind, index);
        return;
    }
    for (QLineEdit* field : {txtLeft, txtTop}) showPositionText(field, QString());
}

// The readout of the selected object for one field; what the field last showed when none is selected.
QString frmDocument::selectedPositionText(const QLineEdit* field) const
{
    const bool left = field == txtLeft;
    ControlKind kind;
    int index = 0;
    if (!selectedControl(kind, index)) return left ? m_shownLeft : m_shownTop;
    const ObjectRect r = geometry(kind, index);
    return measureText(left ? r.Left : r.Top);
}

void frmDocument::showPositionText(QLineEdit* field, const QString& text)
{
    if (field->text() != text) field->setText(text); // an applied value keeps the caret where it is
    // Cleared explicitly, because setText resets the flag by itself but is skipped when the text
    // is already the same. The remembered text is the other half of the test in positionEdited.
    field->setModified(false);
    (field == txtLeft ? m_shownLeft : m_shownTop) = text;
}

// Only a field the user changed moves the object: the readout is rounded, and applying it again would
// move the object to the rounded place. A field typed back to what it showed is unchanged.
bool frmDocument::positionEdited(const QLineEdit* field) const
{
    return field->isModified() && field->text() != (field == txtLeft ? m_shownLeft : m_shownTop);
}

void frmDocument::NudgeObject(ControlKind kind, int index, int code)
{
    const ObjectRect r = geometry(kind, index);
    // A key that is no move gives an empty result, and neither the object nor the position fields
    // are touched.
    const auto moved = nudged({r.Left, r.Top}, code);
    if (!moved) return;
    moveTo(kind, index, moved->x, moved->y);
    if (kind != ControlKind::pbRotateText) DrawResizeHandles(kind, index);
    // The geometry is read back after the move, so the fields show what was stored. Writing them
    // through showPositionText marks the text as the program's own, and leaving the field later
    // does not apply it a second time.
    const ObjectRect now = geometry(kind, index);
    showPositionText(txtLeft, vb::CStr(now.Left));
    showPositionText(txtTop, vb::CStr(now.Top));
}

// Shown from a queued call when the refusal comes from a focus change, so that the press which moved
// the focus still arrives. One message per attempt: from the refusal until its message box is closed,
// the focus changes the box itself brings (its window taking the focus, a menu closing under it) are
// no new attempt to leave the field. After it the field shows where the object is, ready to be typed
// over: the refused value left in it would be refused again by every click that takes the focus away,
// and the click (on a menu, another control) would never do what it was for.
void frmDocument::refusePosition(QLineEdit* field, const QString& text)
{
    // Set before the message is queued or shown, because the focus handlers test it and could
    // otherwise refuse the same value again in the meantime.
    m_refusalPending = true;
    auto show = [this, field, text] {
        if (m_ctx.dialogs) m_ctx.dialogs->messageBox(text, platform::Msg::OKOnly, AppName());
        // The text is worked out when the message has been closed and not when the value was
        // refused, since the press that caused a queued refusal may have selected another object
        // by then.
        showPositionText(field, selectedPositionText(field));
        field->setFocus();
        field->selectAll();
        m_refusalPending = false;
    };
    // Giving the window as context makes Qt drop the queued call if the window is destroyed first.
    // A refusal on Enter is shown at once.
    if (m_queueRefusal) QTimer::singleShot(0, this, show);
    else show();
}

void frmDocument::moveSelectedAxis(bool left, double value)
{
    ControlKind kind;
    int index = 0;
    // With nothing selected, or the selected object hidden, the typed value moves nothing, and the
    // caller still treats it as accepted.
    if (!selectedControl(kind, index)) return;
    ObjectRect r = geometry(kind, index);
    (left ? r.Left : r.Top) = value;
    setGeometry(kind, index, r);
    if (kind != ControlKind::pbRotateText) DrawResizeHandles(kind, index);
}

void frmDocument::ClearPosition()
{
    // Code 0 makes selectedSlot fail, so a value typed afterwards has no object to move.
    SelectedKind = 0;
    for (QLineEdit* field : {txtLeft, txtTop}) showPositionText(field, QString());
}

void frmDocument::MoveControlLeft(bool& accepted)
{
    accepted = true;
    const double v = TypedNumber(txtLeft->text());
    // The limit is the page width in the design unit, and the limit itself is allowed: on a page
    // 8.5 wide, 8.5 is accepted and 8.6 refused.
    if (v > Picture1Width()) {
        refusePosition(txtLeft, m_ctx.res().FRMDOCUMENT_FUNCTION_MOVECONTROLLEFT());
        accepted = false;
        return;
    }
    moveSelectedAxis(true, v);
    // Writes the field's own text back to mark it as applied: it becomes the remembered text and
    // the modified flag is cleared, so leaving the field after Enter does not move the object
    // again.
    showPositionText(txtLeft, txtLeft->text());
}

void frmDocument::MoveControlTop(bool& accepted)
{
    accepted = true;
    const double v = TypedNumber(txtTop->text());
    if (v > Picture1Height()) {
        refusePosition(txtTop, m_ctx.res().FRMDOCUMENT_FUNCTION_MOVECONTROLTOP());
        accepted = false;
        return;
    }
    moveSelectedAxis(false, v);
    showPositionText(txtTop, txtTop->text());
}

int frmDocument::txtLeft_KeyPress(int keyAscii)
{
    try {
        // Enter in an unchanged field moves nothing and goes to the filter like another key. After
        // a refusal 13 is returned unfiltered, which canvasEvent takes as not swallowed.
        if (keyAscii == 13 && positionEdited(txtLeft)) {
            bool accepted = true;
            MoveControlLeft(accepted);
            if (!accepted) return keyAscii;
        }
        return NumberKeyFilter(txtLeft, keyAscii);
    } catch (const VbError& e) {
        designer::StandardError(m_ctx, e, QStringLiteral("MRV:2121"));
        return keyAscii;
    }
}

int frmDocument::txtTop_KeyPress(int keyAscii)
{
    try {
        // Works like the LEFT field, with the page height as the limit.
        if (keyAscii == 13 && positionEdited(txtTop)) {
            bool accepted = true;
            MoveControlTop(accepted);
            if (!accepted) return keyAscii;
        }
        return NumberKeyFilter(txtTop, keyAscii);
    } catch (const VbError& e) {
        designer::StandardError(m_ctx, e, QStringLiteral("MRV:2120"));
        return keyAscii;
    }
}

// Leaving a field, like Enter in it, applies it only when the user changed it since the program wrote it.
void frmDocument::txtLeft_LostFocus()
{
    if (!positionEdited(txtLeft) || m_refusalPending) return;
    bool accepted = true;
    // Set just for this call, so that a refusal caused by leaving the field is queued while one
    // caused by Enter is shown directly.
    m_queueRefusal = true;
    MoveControlLeft(accepted);
    m_queueRefusal = false;
}

void frmDocument::txtTop_LostFocus()
{
    if (!positionEdited(txtTop) || m_refusalPending) return;
    bool accepted = true;
    m_queueRefusal = true;
    MoveControlTop(accepted);
    m_queueRefusal = false;
}

// A value typed for one object is applied to it before a press elsewhere selects another, also where
// the press does not take the focus out of the field.
void frmDocument::applyPendingPosition()
{
    // Going through the focus handlers makes a repeat harmless: if the press also took the focus
    // out of the field, the value has been applied and marked unchanged, or its refusal is
    // pending, and the second call returns at once.
    txtLeft_LostFocus();
    txtTop_LostFocus();
}
