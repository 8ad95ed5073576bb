// Windows that belong to another one come up wholly on its screen, wherever their own code put them.
#include "platform/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Fitting is on only while this object lives, and the destructor ends it even when a failed check
// leaves the test early. Both tests declare it before their widgets, so it is destroyed after them
// and covers every show.
struct FitWatch {
    FitWatch() { platform::fitWindowsToScreen(); }
    ~FitWatch() { platform::stopFittingWindows(); }
};

std::string describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

TEST(ScreenFit, AWindowPlacedOffTheScreenComesBackWhole)
{
    FitWatch watch;
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    const QRect area = owner.screen()->availableGeometry();

    struct Case { const char* what; QPoint at; QSize size; };
    // QRect::right() is the last column inside, so a window 320 wide placed at right - 100 has 101
    // columns on the screen and 219 beyond it. The last case exceeds the area by 200 both ways, so
    // moving it is not enough: it has to shrink.
    const Case cases[] = {
        {"past the right edge", {area.right() - 100, area.top() + 50}, {320, 240}},
        {"past the bottom", {area.left() + 40, area.bottom() - 30}, {320, 240}},
        {"above and left of the screen", {area.left() - 500, area.top() - 400}, {320, 240}},
        {"wider and taller than the screen", {area.left() + 10, area.top() + 10}, area.size() + QSize(200, 200)},
    };
    for (bool tool : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tool ? ", tool window" : ", dialog"));
            std::unique_ptr<QWidget> window = tool ? std::make_unique<QWidget>(&owner, Qt::Tool)
                                                   : std::make_unique<QDialog>(&owner);
            window->setWindowTitle(QStringLiteral("Text Box Properties"));
            window->setGeometry(QRect(c.at, c.size));
            window->show();
            // The frame is compared rather than the client area, so a title bar or border left
            // outside the screen fails too.
            EXPECT_TRUE(area.contains(window->frameGeometry())) << describe(window->frameGeometry()) << " on "
                                                               << describe(area);
            window->hide();
        }
    }
}

TEST(ScreenFit, ASmallDialogIsWideEnoughForItsTitleAndItsContents)
{
    FitWatch watch;
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    QDialog dialog(&owner);
    dialog.setWindowTitle(QStringLiteral("Ausrichtung eingeben"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Mitte"), &dialog));
    dialog.resize(60, 40); // as a form that sets its own size might
    dialog.show();
    // The bold title-bar font gives the width the title needs; 4 * 20 = 80 pixels are added to it
    // before the frame is compared.
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    // The title's text and room for the icon and three buttons of a title bar.
    EXPECT_GE(dialog.frameGeometry().width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 4 * 20);
    // The 60 pixels set above must give way to the width the layout asks for.
    EXPECT_GE(dialog.width(), dialog.sizeHint().width());
    EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
}
