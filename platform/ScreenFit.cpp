#include "platform/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace platform {

namespace {

bool hasTitleBar(const QWidget* w)
{
    return !(w->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint));
}

// The windows the watch fits: dialogs and message boxes, and the windows that belong to another one (tool
// windows, the print monitor). Menus, tool tips, pop-ups, the splash and a program's main window are
// left as they are.
bool fitted(const QWidget* w)
{
    if (!w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen)) return false;
    // A maximised or full-screen window already has the screen's size and place.
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        break;
    default:
        return false;
    }
    return qobject_cast<const QDialog*>(w) || w->parentWidget();
}

QMargins marginsOf(const QWidget* w)
{
    const QRect outer = w->frameGeometry(), inner = w->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// A message box sizes itself each time it is shown or laid out, from what its text needs; its text
// label is made as wide as the title asks, so that every such sizing keeps the title whole.
void widenMessageForTitle(QMessageBox* box)
{
    const QMargins m = frameMargins(box);
    const int need = std::min(titleWidthNeeded(box) - m.left() - m.right(),
                              availableArea(box).width() - m.left() - m.right());
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QLayout* layout = box->layout();
    if (!label || !layout || need <= 0) return;
    // The label's growth widens the box by at most as much: a few rounds reach the width.
    for (int round = 0; round < 3; ++round) {
        layout->activate();
        const int missing = need - layout->totalMinimumSize().width();
        if (missing <= 0) return;
        label->setMinimumWidth(std::max(label->minimumWidth(), label->minimumSizeHint().width()) + missing);
        layout->invalidate();
    }
}

class ScreenFitWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::ShowToParent) || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!fitted(w)) return false;
        if (type == QEvent::Show) {
            // Before the box's own sizing, which follows this event.
            if (auto* box = qobject_cast<QMessageBox*>(w); box && !event->spontaneous()) widenMessageForTitle(box);
        } else {
            // After the window's own show handling (its captions, its size, a dialog's place over its
            // parent), before anything is drawn.
            fitOnScreen(w);
        }
        return false;
    }
};

QPointer<ScreenFitWatch> g_watch;

} // namespace

int titleWidthNeeded(const QWidget* window)
{
    if (!window || !hasTitleBar(window)) return 0;
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    if (title.isEmpty()) return 0;
    // Window managers draw titles in a bold face of about the application's size.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QStyle* style = window->style();
    const int button = std::max(style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 20);
    const int frame = std::max(style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window), 4);
    // The icon and the minimise, maximise and close buttons beside the text, the frame on both sides and
    // a little air around the text.
    return QFontMetrics(font).horizontalAdvance(title) + 4 * button + 2 * frame + 16;
}

QMargins frameMargins(const QWidget* window)
{
    const QMargins own = marginsOf(window);
    if (!own.isNull() || !hasTitleBar(window)) return own;
    if (const QWidget* parent = window->parentWidget()) {
        const QWidget* owner = parent->window();
        if (owner != window && owner->isVisible() && hasTitleBar(owner)) return marginsOf(owner);
    }
    return own;
}

QRect availableArea(const QWidget* window)
{
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : window;
    QScreen* screen = owner->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect fittedFrame(const QRect& frame, const QRect& area)
{
    if (!area.isValid()) return frame;
    QRect r = frame;
    r.setWidth(std::min(r.width(), area.width()));
    r.setHeight(std::min(r.height(), area.height()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
    return r;
}

void fitOnScreen(QWidget* window)
{
    if (!window || !window->isWindow()) return;
    const QRect area = availableArea(window);
    if (!area.isValid()) return;
    const QMargins m = frameMargins(window);
    // A placement the toolkit chose (a dialog centred on its parent) is no placement of the program's:
    // the next showing may choose again.
    const bool placed = window->testAttribute(Qt::WA_Moved);
    auto moveInner = [window](const QPoint& inner) {
        if (inner != window->geometry().topLeft())
            window->move(inner - (window->geometry().topLeft() - window->pos()));
    };

    // Wide enough for the title and for what the contents ask. A message box has chosen its own width
    // for its text, the title already counted.
    int want = titleWidthNeeded(window) - m.left() - m.right();
    if (!qobject_cast<QMessageBox*>(window)) want = std::max(want, window->sizeHint().width());
    want = std::min(want, area.width() - m.left() - m.right());
    const int grow = want - window->width();
    if (grow > 0) {
        if (window->maximumWidth() < want) window->setMaximumWidth(want);
        const QPoint at = window->geometry().topLeft();
        window->resize(want, window->height());
        if (!placed) moveInner(at - QPoint(grow / 2, 0)); // still centred where it was centred
    }

    // Wholly inside the screen's free area, frame included; cut down when larger.
    const QRect frame = window->geometry().marginsAdded(m);
    const QRect target = fittedFrame(frame, area);
    if (target.size() != frame.size())
        window->resize(std::max(window->minimumWidth(), target.width() - m.left() - m.right()),
                       std::max(window->minimumHeight(), target.height() - m.top() - m.bottom()));
    moveInner(target.topLeft() + QPoint(m.left(), m.top()));
    window->setAttribute(Qt::WA_Moved, placed);
}

void fitWindowsToScreen()
{
    if (g_watch || !qApp) return;
    g_watch = new ScreenFitWatch(qApp);
    qApp->installEventFilter(g_watch);
}

void stopFittingWindows()
{
    if (!g_watch) return;
    qApp->removeEventFilter(g_watch);
    delete g_watch;
}

} // namespace platform
