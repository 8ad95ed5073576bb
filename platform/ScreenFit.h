#pragma once
// Dialogs and tool windows open wholly on the screen of the window they belong to, and wide enough for
// their title: a short message under a long title, or a small dialog, would otherwise show its title cut
// by the window frame, and a window placed beside another could hang past the screen's edge.
#include <QMargins>
#include <QRect>

class QWidget;

namespace platform {

// Installs, once, the application-wide watch that fits every dialog and tool window as it is shown.
// Each program calls it at start, before its first window.
void fitWindowsToScreen();
// Removes the watch again (tests that install it leave the application as they found it).
void stopFittingWindows();

// Pixels a window needs across for its title: the title text in a title bar's font, with room for the
// window icon, the title bar buttons and the frame. 0 for a window without a title bar.
int titleWidthNeeded(const QWidget* window);

// The frame a window has, or, while the window system has not told it yet, the frame of the window it
// belongs to.
QMargins frameMargins(const QWidget* window);

// The available area of the screen that shows the window's parent (the window's own screen without a
// parent).
QRect availableArea(const QWidget* window);

// Where a frame of the given outer rectangle comes to lie when it is moved (and, when larger, cut) to fit
// inside `area`.
QRect fittedFrame(const QRect& frame, const QRect& area);

// Widens the window to its title and its size hint, within the screen, and moves it wholly onto the
// screen of its parent. The watch does this for every window it fits; a window placed by its own code
// after it is shown calls it again once placed.
void fitOnScreen(QWidget* window);

} // namespace platform
