// Objects on the page as a user moves them: presses, drags and releases, handles, keys and the
// position fields, on a real design window with one object of each kind and two address bands.
#include "DesignWindowTestSupport.h"
#include "common/TypingSupport.h"

#include "foundation/VbCompat.h"
#include "foundation/modUtils.h"
#include "designer/DesignMath.h"
#include "platform/Locale.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

using designtest::Window;

namespace {

constexpr double Dpi = 96.0; // the test window's pixels per inch

struct Obj {
    const char* name;
    ControlKind kind;
    int index;
    ObjectRect at; // inches, in its container
};

const Obj Objects[] = {
    {"picture 0", ControlKind::pbGraphic, 0, {0.5, 0.5, 1, 1}},
    {"picture 1", ControlKind::pbGraphic, 1, {2, 0.5, 1, 1}},
    {"picture 2", ControlKind::pbGraphic, 2, {3.5, 0.5, 1, 1}},
    {"graphic text 0", ControlKind::rtGraphic, 0, {0.25, 0.25, 0.5, 0.5}},
    {"barcode 0", ControlKind::pBarcode, 0, {5, 0.5, 2, 0.5}},
    {"rotated text 0", ControlKind::pbRotateText, 0, {7.5, 0.5, 1, 1}},
    {"permit", ControlKind::pbPermit, 0, {0.5, 2, 1, 0.75}},
    {"indicia", ControlKind::pbIndicia, 0, {2, 2, 1.5, 1}},
    {"text box 0", ControlKind::rtBox, 0, {4, 2, 2, 1}},
    {"band 0", ControlKind::picCluster, 0, {0, 3.25, 9.5, 0.75}},
    {"band 1", ControlKind::picCluster, 1, {0, 4.0, 9.5, 0.75}},
};

class CanvasFlow : public ::testing::Test {
protected:
    Window w{5};
    fakes::FakeMainWindow main;
    QStringList popups;

    frmDocument& d() { return *w.doc; }

    void SetUp() override
    {
        w.state.mainWindow = &main;
        d().services.PopupMenu = [this](const QString& name) { popups << name; };
        d().Form_Load();
        d().setPicture1Size(9.5, 5);
        snap(false);
        for (const Obj& o : Objects) {
            d().setGeometry(o.kind, o.index, o.at);
            d().setObjectVisible(o.kind, o.index, true);
        }
        d().picNonePrintable(0)->setTwipsGeometry(0, 360, 13680, 360); // 0.25 in down band 0
        d().picNonePrintable(0)->show();
        d().picNonePrintable(1)->hide();
        ClusterTable& t = w.state.PrinterClusters;
        t[0][0] = {0.25, true};
        t[0][1] = {0.25, false};
        t[0][2] = {0.25, true};
        t[1][0] = {0.5, true};
        t[1][1] = {0.25, true};
        d().show();
        QApplication::setActiveWindow(w.doc.get());
    }

    void snap(bool on, float grid = 0.25f)
    {
        Settings s = w.settings();
        s.SaveSnapToGrid(on);
        s.SaveGridSize(grid);
        d().SnapEnabled = on;
    }

    ObjectRect at(ControlKind kind, int index = 0) { return d().geometry(kind, index); }

    QWidget* widget(ControlKind kind, int index)
    {
        switch (kind) {
        case ControlKind::rtBox: return d().rtBox(index)->viewport();
        case ControlKind::rtGraphic: return d().rtGraphic(index)->viewport();
        default: return d().surface(kind, index);
        }
    }

    static QPoint px(double xInches, double yInches)
    {
        return {static_cast<int>(std::lround(xInches * Dpi)), static_cast<int>(std::lround(yInches * Dpi))};
    }

    static void mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    static void press(QWidget* t, QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(t, QEvent::MouseButtonPress, p, b, b);
    }
    static void moveHeld(QWidget* t, QPoint p) { mouse(t, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    static void hover(QWidget* t, QPoint p) { mouse(t, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    static void release(QWidget* t, QPoint p) { mouse(t, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

    // Press at `from` on the control, move and release at `from + by` (the release still goes to the
    // pressed control, which holds the pointer).
    void dragBy(QWidget* t, QPoint from, QPoint by)
    {
        press(t, from);
        moveHeld(t, from + QPoint(1, 0)); // the first movement is where the press was
        moveHeld(t, from + by / 2);
        moveHeld(t, from + by);
        release(t, from + by);
    }
    // The point `page` (page pixels) seen from the control.
    QPoint fromPage(QWidget* t, QPoint page) { return t->mapFrom(d().Picture1, page); }

    static void key(QWidget* t, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(t, &e);
    }
};

} // namespace

TEST_F(CanvasFlow, EachKindLandsWhereTheDropPutsIt)
{
    // Pressed 10 px inside, moved by 29 px (0.302 in) and 19 px: the corner follows the pointer, and
    // with a 0.25 in grid it lands on the nearest step. Graphic text moves inside its picture, unsnapped.
    struct Case { ControlKind kind; int index; QPoint press; bool snapped; };
    const Case cases[] = {
        {ControlKind::pbGraphic, 1, {10, 10}, true},   {ControlKind::pBarcode, 0, {10, 10}, true},
        {ControlKind::pbRotateText, 0, {10, 10}, true}, {ControlKind::pbPermit, 0, {10, 10}, true},
        {ControlKind::pbIndicia, 0, {10, 10}, true},    {ControlKind::rtBox, 0, {191, 40}, true},
        {ControlKind::rtGraphic, 0, {10, 10}, false},
    };
    const QPoint by(29, 19);
    for (bool snapOn : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << int(c.kind) << " snap " << snapOn);
            snap(snapOn);
            const ObjectRect before = at(c.kind, c.index);
            dragBy(widget(c.kind, c.index), c.press, by);
            const ObjectRect after = at(c.kind, c.index);
            double left = before.Left + by.x() / Dpi, top = before.Top + by.y() / Dpi;
            if (snapOn && c.snapped) {
                left = std::nearbyint(left / 0.25) * 0.25;
                top = std::nearbyint(top / 0.25) * 0.25;
            }
            EXPECT_NEAR(after.Left, left, 1e-9);
            EXPECT_NEAR(after.Top, top, 1e-9);
            EXPECT_DOUBLE_EQ(after.Width, before.Width); // nothing but the place changes
            EXPECT_FALSE(d().drag().active);
            d().setGeometry(c.kind, c.index, before);
        }
    }
}

TEST_F(CanvasFlow, APlainClickIsADropInPlaceWhichSnaps)
{
    d().setGeometry(ControlKind::pbGraphic, 1, {2.1, 0.6, 1, 1});
    snap(false);
    press(widget(ControlKind::pbGraphic, 1), {20, 20});
    release(widget(ControlKind::pbGraphic, 1), {20, 20});
    EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Left, 2.1, 1e-9);
    EXPECT_EQ(d().txtLeft->text(), QStringLiteral("2.1"));
    snap(true);
    press(widget(ControlKind::pbGraphic, 1), {20, 20});
    release(widget(ControlKind::pbGraphic, 1), {20, 20});
    EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Left, 2.0, 1e-9);
    EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Top, 0.5, 1e-9);
}

TEST_F(CanvasFlow, ADropOnAnotherObjectOrAStripEqualsADropOnThePage)
{
    QWidget* pic = widget(ControlKind::pbGraphic, 1);
    const QPoint grab(10, 10);
    // Over the text box, over band 0's strip, and over the page next to them.
    const QPoint targets[] = {px(4.5, 2.5), px(3.0, 3.6), px(8.8, 2.9)};
    for (const QPoint target : targets) {
        SCOPED_TRACE(::testing::Message() << target.x() << "," << target.y());
        press(pic, grab);
        release(pic, fromPage(pic, target));
        EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Left, (target.x() - grab.x()) / Dpi, 1e-9);
        EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Top, (target.y() - grab.y()) / Dpi, 1e-9);
        d().setGeometry(ControlKind::pbGraphic, 1, Objects[1].at);
    }
}

TEST_F(CanvasFlow, AReleaseOverAHandleARulerOrOutsideMovesNothing)
{
    QWidget* pic = widget(ControlKind::pbGraphic, 1);
    d().picRulerHorizontal->show();
    const ObjectRect before = at(ControlKind::pbGraphic, 1);
    QFrame* outline = d().findChild<QFrame*>(QStringLiteral("dragOutline"));
    struct Case { const char* what; QWidget* over; };
    const Case cases[] = {{"handle", d().picHandle(4)}, {"ruler", d().picRulerHorizontal}, {"outside", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(pic, {10, 10}); // the handles now surround picture 1
        const QPoint global = c.over ? c.over->mapToGlobal(QPoint(2, 2)) : d().mapToGlobal(QPoint(-50, -50));
        if (c.over) ASSERT_EQ(d().childAt(d().mapFromGlobal(global)), c.over);
        const QPoint p = pic->mapFromGlobal(global);
        moveHeld(pic, p);
        EXPECT_TRUE(outline->isVisible()); // the outline follows the pointer
        release(pic, p);
        EXPECT_FALSE(outline->isVisible());
        EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, before.Left);
        EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Top, before.Top);
    }
}

TEST_F(CanvasFlow, ABandMovesVerticallyOnThePageAndTakesItsMarkers)
{
    QWidget* band = widget(ControlKind::picCluster, 0);
    // Grabbed 60 px down the band and released 10 px below the page's top: the corner lies above the page.
    press(band, {300, 60});
    release(band, fromPage(band, {450, 10}));
    EXPECT_DOUBLE_EQ(at(ControlKind::picCluster, 0).Top, 0);
    EXPECT_DOUBLE_EQ(at(ControlKind::picCluster, 0).Left, 0);
    // Markers: band 0 at 0 (lines at 0 and 0.5), band 1 at 4.0 (lines at 4.0 and 4.5).
    auto markerTop = [&](int i) { return d().picLine(i)->topTwips() / 1440.0; };
    EXPECT_TRUE(d().picLine(3)->isVisibleTo(d().Picture1));
    EXPECT_FALSE(d().picLine(4)->isVisibleTo(d().Picture1));
    EXPECT_DOUBLE_EQ(markerTop(0), 0);
    EXPECT_DOUBLE_EQ(markerTop(1), 0.5);
    EXPECT_DOUBLE_EQ(markerTop(2), 4.0);
    EXPECT_DOUBLE_EQ(markerTop(3), 4.5);

    press(band, {300, 5});
    release(band, fromPage(band, {300, static_cast<int>(4.9 * Dpi)})); // the bottom would pass the page's

    EXPECT_DOUBLE_EQ(at(ControlKind::picCluster, 0).Top, 5 - 0.75);
    EXPECT_DOUBLE_EQ(markerTop(0), 4.25);

    // A definition marking more rows than there are markers: nine lines, no error.
    for (int b = 0; b < 4; ++b)
        for (int s = 0; s < 7; ++s) w.state.PrinterClusters[b][s] = {0.1, true};
    press(band, {300, 5});
    release(band, fromPage(band, {300, 100}));
    EXPECT_DOUBLE_EQ(at(ControlKind::picCluster, 0).Top, 95 / Dpi);
    EXPECT_TRUE(w.dialogs.messages.empty());
    EXPECT_TRUE(d().picLine(8)->isVisibleTo(d().Picture1));
}

TEST_F(CanvasFlow, RightAndDoublePressesOpenTheirPopUpsAndSetTheirIndex)
{
    d().SelectedKind = 13;
    d().GraphicIndex = 0;
    struct Case { QWidget* target; bool dbl; const char* menu; };
    const Case cases[] = {
        {widget(ControlKind::pbGraphic, 2), false, "mnuGraphicPopup"},
        {widget(ControlKind::pBarcode, 0), false, "mnuBarcodePopup"},
        {widget(ControlKind::pbRotateText, 0), false, "mnuRotateTextPopup"},
        {widget(ControlKind::pbPermit, 0), false, "mnuPermitPopup"},
        {widget(ControlKind::pbIndicia, 0), false, "mnuIndiciaPopup"},
        {widget(ControlKind::picCluster, 1), false, "mnuLayout"},
        {d().Picture1, false, "mnuLayout"},
        {widget(ControlKind::rtBox, 0), false, "mnuTextPopup"},
        {widget(ControlKind::rtGraphic, 0), false, "mnuGraphicTextPopup"},
        {widget(ControlKind::pBarcode, 0), true, "mnuBarcodePopup"},
    };
    for (const Case& c : cases) {
        popups.clear();
        if (c.dbl) mouse(c.target, QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        else press(c.target, {5, 5}, Qt::RightButton);
        EXPECT_EQ(popups, QStringList{QString::fromLatin1(c.menu)}) << c.menu;
        if (c.dbl) release(c.target, {5, 5});
    }
    // The right presses set their kind's index; only graphic text changes the kind.
    EXPECT_EQ(d().GraphicIndex, 0);
    EXPECT_FLOAT_EQ(d().SelectedKind, 12);
    EXPECT_EQ(d().ClusterIndex(), 0); // a right press on a band leaves it
    press(widget(ControlKind::pbGraphic, 2), {5, 5}, Qt::RightButton);
    EXPECT_EQ(d().GraphicIndex, 2);
    EXPECT_FLOAT_EQ(d().SelectedKind, 12);
    EXPECT_FALSE(d().drag().active);
}

// Snapping left on with the grid hidden: the drop keeps the object where it was dropped, and the arrow
// keys, which wait while snapping is in force, still nudge after it.
TEST_F(CanvasFlow, AHiddenGridNeverSnapsAndLeavesTheArrowKeysNudging)
{
    snap(true);
    w.settings().SaveShowGrid(false);
    d().doShowGrid();
    QWidget* pic = widget(ControlKind::pbGraphic, 1);
    const ObjectRect before = at(ControlKind::pbGraphic, 1);
    dragBy(pic, {10, 10}, {29, 19}); // 0.302 in across: 0.25 in on the hidden grid
    const double left = before.Left + 29 / Dpi, top = before.Top + 19 / Dpi;
    EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Left, left, 1e-9);
    EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Top, top, 1e-9);
    key(pic, Qt::Key_Right);
    key(pic, Qt::Key_Down);
    EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Left, left + 0.01, 1e-9);
    EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Top, top + 0.01, 1e-9);
}

TEST_F(CanvasFlow, DeleteAndArrowKeysPerKind)
{
    struct Case { ControlKind kind; int index; };
    const Case nudgeable[] = {{ControlKind::pbGraphic, 1}, {ControlKind::pBarcode, 0}, {ControlKind::pbRotateText, 0},
                              {ControlKind::pbPermit, 0}, {ControlKind::pbIndicia, 0}};
    for (const Case& c : nudgeable) {
        SCOPED_TRACE(int(c.kind));
        const ObjectRect before = at(c.kind, c.index);
        snap(true);
        key(widget(c.kind, c.index), Qt::Key_Right);
        EXPECT_DOUBLE_EQ(at(c.kind, c.index).Left, before.Left);
        snap(false);
        key(widget(c.kind, c.index), Qt::Key_Right);
        key(widget(c.kind, c.index), Qt::Key_Down);
        EXPECT_NEAR(at(c.kind, c.index).Left, before.Left + 0.01, 1e-9);
        EXPECT_NEAR(at(c.kind, c.index).Top, before.Top + 0.01, 1e-9);
        EXPECT_EQ(d().txtLeft->text(), vb::CStr(at(c.kind, c.index).Left));
        // Rotated text never carries handles.
        EXPECT_EQ(d().picHandle(0)->isVisible(), c.kind != ControlKind::pbRotateText);
        d().HideHandles();
    }
    // Delete works with snapping on; a picture is emptied in place with its graphic text.
    snap(true);
    w.state.GraphicFiles[0] = QStringLiteral("logo.png");
    d().DrawResizeHandles(ControlKind::pbGraphic, 0);
    key(widget(ControlKind::pbGraphic, 0), Qt::Key_Delete);
    EXPECT_FALSE(d().isObjectVisible(ControlKind::pbGraphic, 0));
    EXPECT_FALSE(d().isObjectVisible(ControlKind::rtGraphic, 0));
    EXPECT_TRUE(w.state.GraphicFiles[0].isEmpty());
    EXPECT_NEAR(at(ControlKind::pbGraphic, 0).Width, 0.5, 1e-9);
    EXPECT_FALSE(d().picHandle(0)->isVisible());
    for (ControlKind kind : {ControlKind::pBarcode, ControlKind::pbRotateText, ControlKind::pbPermit, ControlKind::pbIndicia}) {
        key(widget(kind, 0), Qt::Key_Delete);
        EXPECT_FALSE(d().isObjectVisible(kind, 0)) << int(kind);
    }
}

TEST_F(CanvasFlow, TextBoxMovesFromItsBorderAndNudgesWithShift)
{
    QWidget* vp = widget(ControlKind::rtBox, 0);
    d().rtBox(0)->setPlainText(QStringLiteral("Ann Smith"));
    const ObjectRect before = at(ControlKind::rtBox, 0);
    // 2 px = 30 twips from the right edge: size-all, a held move starts the drag.
    hover(vp, {190, 40});
    EXPECT_EQ(d().MousePointer(), 15);
    // 4 px = 60 twips: the default pointer, the press places the caret and nothing moves.
    hover(vp, {188, 40});
    EXPECT_EQ(d().MousePointer(), 0);
    dragBy(vp, {184, 40}, {-20, 0}); // a text selection away from the border
    EXPECT_DOUBLE_EQ(at(ControlKind::rtBox, 0).Left, before.Left);
    // With text selected the border does not move the box either.
    d().setRtBoxSelection(0, 0, 3);
    hover(vp, {190, 40});
    EXPECT_EQ(d().MousePointer(), 0);
    press(vp, {190, 40});
    moveHeld(vp, {210, 40});
    EXPECT_FALSE(d().drag().active);
    release(vp, {210, 40});
    d().setRtBoxSelection(0, 0, 0);
    dragBy(vp, {190, 40}, {20, 0});
    EXPECT_NEAR(at(ControlKind::rtBox, 0).Left, before.Left + 20 / Dpi, 1e-9);

    // Shift+Right with snapping off moves the box and the key goes no further.
    const double left = at(ControlKind::rtBox, 0).Left;
    snap(false);
    d().setRtBoxSelection(0, 2, 0);
    key(d().rtBox(0), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(at(ControlKind::rtBox, 0).Left, left + 0.01, 1e-9);
    EXPECT_EQ(d().rtBoxSelLength(0), 0);
    snap(true);
    key(d().rtBox(0), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(at(ControlKind::rtBox, 0).Left, left + 0.01, 1e-9);
    EXPECT_EQ(d().rtBoxSelLength(0), 1); // snapping on: Shift+Right extends the selection
}

TEST_F(CanvasFlow, GraphicTextNudgesAndTheKeyStillMovesTheCaret)
{
    d().rtGraphic(0)->setPlainText(QStringLiteral("Logo"));
    QTextCursor c = d().rtGraphic(0)->textCursor();
    c.setPosition(1);
    d().rtGraphic(0)->setTextCursor(c);
    snap(false);
    key(d().rtGraphic(0), Qt::Key_Right);
    EXPECT_NEAR(at(ControlKind::rtGraphic, 0).Left, 0.26, 1e-9);
    EXPECT_EQ(d().rtGraphic(0)->textCursor().position(), 2);
}

TEST_F(CanvasFlow, HandlesShowAnOutlineWhileDraggedAndResizeOnRelease)
{
    press(widget(ControlKind::pbGraphic, 1), {5, 5});
    release(widget(ControlKind::pbGraphic, 1), {5, 5});
    // Handle 3 (right-middle) dragged 48 px to the right; handle 4 (corner) keeps the proportions.
    struct Case { int handle; QPoint by; ObjectRect want; };
    const Case cases[] = {
        {3, {48, 0}, {2, 0.5, 1.5, 1}},
        {4, {48, 30}, {2, 0.5, 2.0, 1.333333333333}},
        {7, {-48, 0}, {1.5, 0.5, 2.5, 1.333333333333}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        QWidget* h = d().picHandle(c.handle);
        hover(h, {0, 0});
        EXPECT_EQ(d().MousePointer(), designmath::handlePointer(c.handle));
        press(h, {0, 0});
        moveHeld(h, c.by);
        EXPECT_TRUE(d().picTopBox->isVisibleTo(d().Picture1));
        EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Width, c.handle == 3 ? 1 : (c.handle == 4 ? 1.5 : 2.0), 1e-9);
        release(h, c.by);
        EXPECT_FALSE(d().picTopBox->isVisibleTo(d().Picture1));
        const ObjectRect r = at(ControlKind::pbGraphic, 1);
        EXPECT_NEAR(r.Left, c.want.Left, 1e-9);
        EXPECT_NEAR(r.Top, c.want.Top, 1e-9);
        EXPECT_NEAR(r.Width, c.want.Width, 1e-9);
        EXPECT_NEAR(r.Height, c.want.Height, 1e-9);
        // The handles follow the new rectangle.
        EXPECT_NEAR((d().picHandle(4)->leftTwips() + 67.5) / 1440.0, r.Left + r.Width, 1e-9);
    }
}

// At 100 % (96 dpi) and 150 % (144 dpi): the centre of every handle lies on its corner or mid-side of
// the selected object as the screen shows it, for an object on the page and for graphic text inside its
// picture.
TEST(CanvasHandles, CentresSitOnTheObjectInPixelsAtTwoZooms)
{
    for (double dpi : {96.0, 144.0}) {
        Window w(5, 0, dpi);
        frmDocument& d = *w.doc;
        d.Form_Load();
        d.setPicture1Size(9.5, 5);
        d.setGeometry(ControlKind::pbGraphic, 1, {2.1, 0.55, 1.3, 0.9});
        d.setObjectVisible(ControlKind::pbGraphic, 1, true);
        d.setGeometry(ControlKind::rtGraphic, 1, {0.2, 0.1, 0.7, 0.4});
        d.setObjectVisible(ControlKind::rtGraphic, 1, true);
        d.show();
        struct Case { ControlKind kind; QWidget* control; };
        const Case cases[] = {{ControlKind::pbGraphic, d.pbGraphic(1)}, {ControlKind::rtGraphic, d.rtGraphic(1)}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "dpi " << dpi << " kind " << int(c.kind));
            d.SelectedKind = c.kind == ControlKind::pbGraphic ? 13 : 12;
            d.GraphicIndex = 1;
            d.DrawResizeHandles(c.kind, 1);
            const QRect o(c.control->mapTo(d.Picture1, QPoint(0, 0)), c.control->size());
            const double l = o.x(), t = o.y(), r = o.x() + o.width(), b = o.y() + o.height();
            const QPointF want[8] = {{l, t}, {(l + r) / 2, t}, {r, t}, {r, (t + b) / 2},
                                     {r, b}, {(l + r) / 2, b}, {l, b}, {l, (t + b) / 2}};
            for (int i = 0; i < 8; ++i) {
                const QRectF h = d.picHandle(i)->geometry();
                ASSERT_TRUE(d.picHandle(i)->isVisibleTo(d.Picture1));
                EXPECT_NEAR(h.center().x(), want[i].x(), 1.0) << "handle " << i;
                EXPECT_NEAR(h.center().y(), want[i].y(), 1.0) << "handle " << i;
            }
        }
    }
}

TEST_F(CanvasFlow, IndiciaSizeQuestionsAnsweredYesAndNo)
{
    for (int answer : {platform::Msg::Yes, platform::Msg::No}) {
        d().setGeometry(ControlKind::pbIndicia, 0, {2, 2, 1.5, 1});
        press(widget(ControlKind::pbIndicia, 0), {5, 5});
        release(widget(ControlKind::pbIndicia, 0), {5, 5});
        w.dialogs.messages.clear();
        w.dialogs.messageAnswers = {answer};
        QWidget* h = d().picHandle(3);
        press(h, {0, 0});
        release(h, {192, 0}); // 2 in wider: 3.5 in is over the 2.874 in maximum
        // The question comes first; the redraw that follows may also say once that this test's program
        // folder has no forms database for the indicia's picture.
        ASSERT_GE(w.dialogs.messages.size(), 1u);
        for (size_t m = 1; m < w.dialogs.messages.size(); ++m)
            EXPECT_TRUE(w.dialogs.messages[m].text.contains(QStringLiteral("Calvorim.mdb"))) << w.dialogs.messages[m].text.toStdString();
        EXPECT_TRUE(w.dialogs.messages[0].text.endsWith(QStringLiteral("Resize to maximums?")));
        EXPECT_EQ(w.dialogs.messages[0].title, QStringLiteral("Morvelant"));
        EXPECT_EQ(w.dialogs.messages[0].buttonsAndIcon, platform::Msg::YesNo | platform::Msg::Information);
        EXPECT_NEAR(at(ControlKind::pbIndicia).Width, answer == platform::Msg::Yes ? 2.874 : 3.5, 1e-9);
        EXPECT_NEAR(at(ControlKind::pbIndicia).Left, 2, 1e-9);
    }
}

// The box a right press opens the pop-up (and the formatter) for is the box selected: its handles and
// its position in LEFT/TOP, so a position typed next moves the box the user sees selected.
TEST_F(CanvasFlow, ARightPressOnATextBoxSelectsIt)
{
    d().setGeometry(ControlKind::rtBox, 1, {6.5, 2.5, 2, 1});
    d().setObjectVisible(ControlKind::rtBox, 1, true);
    press(widget(ControlKind::rtBox, 0), {5, 5});
    release(widget(ControlKind::rtBox, 0), {5, 5});
    ASSERT_EQ(d().txtLeft->text(), QStringLiteral("4"));

    press(widget(ControlKind::rtBox, 1), {5, 5}, Qt::RightButton);
    EXPECT_EQ(popups, QStringList{QStringLiteral("mnuTextPopup")});
    EXPECT_EQ(d().TextBoxIndex, 1);
    EXPECT_FLOAT_EQ(d().SelectedKind, 11);
    EXPECT_EQ(d().txtLeft->text(), QStringLiteral("6.5"));
    EXPECT_EQ(d().txtTop->text(), QStringLiteral("2.5"));
    EXPECT_NEAR((d().picHandle(4)->leftTwips() + 67.5) / 1440.0, 6.5 + 2, 1e-9);
    EXPECT_FALSE(d().drag().active);

    d().txtLeft->setFocus();
    d().txtLeft->selectAll();
    QTest::keyClicks(d().txtLeft, QStringLiteral("1"));
    QTest::keyClick(d().txtLeft, Qt::Key_Return);
    EXPECT_NEAR(at(ControlKind::rtBox, 1).Left, 1, 1e-9);
    EXPECT_NEAR(at(ControlKind::rtBox, 0).Left, 4, 1e-9);
}

TEST_F(CanvasFlow, HandlesActOnTheObjectTheySurround)
{
    press(widget(ControlKind::pbGraphic, 1), {5, 5});
    release(widget(ControlKind::pbGraphic, 1), {5, 5});
    press(widget(ControlKind::pbGraphic, 2), {5, 5}, Qt::RightButton); // index 2, handles still on 1
    press(widget(ControlKind::pbRotateText, 0), {5, 5});            // kind 14, handles still on 1
    release(widget(ControlKind::pbRotateText, 0), {5, 5});
    EXPECT_EQ(d().GraphicIndex, 2);
    EXPECT_FLOAT_EQ(d().SelectedKind, 14);
    d().displayDocument(); // the rotated text's box takes its line's extent
    const ObjectRect rotated = at(ControlKind::pbRotateText);
    QWidget* h = d().picHandle(3);
    press(h, {0, 0});
    release(h, {48, 0});
    EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Width, 1.5, 1e-9);
    EXPECT_NEAR(at(ControlKind::pbGraphic, 2).Width, 1, 1e-9);
    EXPECT_DOUBLE_EQ(at(ControlKind::pbRotateText).Width, rotated.Width);
}

TEST_F(CanvasFlow, ReadoutOnThePageBandsAndStrips)
{
    hover(d().Picture1, px(1.5, 1.25));
    EXPECT_EQ(main.panels["left"], QStringLiteral("x: 1.5"));
    EXPECT_EQ(main.panels["top"], QStringLiteral("y: 1.25"));
    hover(widget(ControlKind::picCluster, 1), px(3, 0.5));
    EXPECT_EQ(main.panels["left"], QStringLiteral("x: 0")); // the band's left edge, whatever the pointer
    EXPECT_EQ(main.panels["top"], QStringLiteral("y: 4.5"));
    hover(d().picNonePrintable(0), px(2, 0.125));
    EXPECT_EQ(main.panels["left"], QStringLiteral("x: 2"));
    EXPECT_EQ(main.panels["top"], QStringLiteral("y: 3.63")); // 3.625, rounded
    hover(widget(ControlKind::pbGraphic, 1), {3, 3});
    EXPECT_EQ(d().MousePointer(), 15);
}

TEST_F(CanvasFlow, TypedPositions)
{
    d().setGeometry(ControlKind::pbGraphic, 1, {1.234, 0.5, 1, 1});
    press(widget(ControlKind::pbGraphic, 1), {5, 5});
    release(widget(ControlKind::pbGraphic, 1), {5, 5});
    EXPECT_EQ(d().txtLeft->text(), QStringLiteral("1.23"));
    // Into the field and out again, untouched: the object stays at 1.234.
    d().txtLeft->setFocus();
    d().Picture1->setFocus();
    d().txtLeft_LostFocus();
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, 1.234);

    // Enter applies a typed value, is swallowed, the handles follow; too large a value is refused.
    auto type = [](QLineEdit* field, const char* text) {
        field->setText(QString::fromLatin1(text));
        field->setModified(true);
    };
    type(d().txtLeft, "2.5");
    EXPECT_EQ(d().txtLeft_KeyPress(13), 0);
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, 2.5);
    EXPECT_NEAR((d().picHandle(3)->leftTwips() + 67.5) / 1440.0, 3.5, 1e-9);
    type(d().txtLeft, "9.5"); // exactly the page width
    EXPECT_EQ(d().txtLeft_KeyPress(13), 0);
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, 9.5);
    type(d().txtLeft, "12");
    EXPECT_EQ(d().txtLeft_KeyPress(13), 13);
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.dialogs.messages[0].text, QStringLiteral("Value entered is too large"));
    EXPECT_EQ(w.dialogs.messages[0].title, QStringLiteral("Morvelant"));
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, 9.5);
    type(d().txtTop, "6");
    EXPECT_EQ(d().txtTop_KeyPress(13), 13);
    EXPECT_EQ(w.dialogs.messages.size(), 2u);

    // The key filter, the caret at the end of "12": digits, the point and Backspace pass.
    d().txtLeft->setText(QStringLiteral("12"));
    for (char ch : {'7', '.', '\b'}) EXPECT_EQ(d().txtLeft_KeyPress(ch), ch) << ch;
    for (char ch : {'a', ',', '-'}) EXPECT_EQ(d().txtLeft_KeyPress(ch), 0) << ch;

    // A band selected: Enter inside the page changes nothing and is swallowed.
    d().SelectedKind = 15;
    type(d().txtLeft, "1");
    EXPECT_EQ(d().txtLeft_KeyPress(13), 0);
    EXPECT_DOUBLE_EQ(at(ControlKind::picCluster, 0).Left, 0);
}

TEST_F(CanvasFlow, AClickOnEmptySpaceLeavesNoObjectForThePositionFields)
{
    // The empty page beside the objects, band 0's non-printable strip, and band 1.
    struct Case { const char* what; QWidget* target; QPoint at; };
    const Case cases[] = {
        {"page", d().Picture1, px(8.8, 2.9)},
        {"strip", d().picNonePrintable(0), {10, 10}},
        {"band", widget(ControlKind::picCluster, 1), {300, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d().setGeometry(ControlKind::pbGraphic, 1, Objects[1].at);
        press(widget(ControlKind::pbGraphic, 1), {5, 5});
        release(widget(ControlKind::pbGraphic, 1), {5, 5});
        ASSERT_EQ(d().txtLeft->text(), QStringLiteral("2"));
        ASSERT_TRUE(d().picHandle(0)->isVisible());

        press(c.target, c.at);
        release(c.target, c.at);
        EXPECT_FALSE(d().picHandle(0)->isVisible());
        EXPECT_TRUE(d().txtLeft->text().isEmpty());
        EXPECT_TRUE(d().txtTop->text().isEmpty());

        // Typing a place and Enter in either field moves nothing.
        d().activateWindow();
        for (QLineEdit* field : {d().txtLeft, d().txtTop}) {
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("1.5"));
            QTest::keyClick(field, Qt::Key_Return);
        }
        d().Picture1->setFocus();
        QCoreApplication::processEvents();
        for (const Obj& o : Objects) {
            const ObjectRect now = at(o.kind, o.index);
            if (o.kind == ControlKind::picCluster) continue; // the band's own press drops it in place
            EXPECT_DOUBLE_EQ(now.Left, o.at.Left) << o.name;
            EXPECT_DOUBLE_EQ(now.Top, o.at.Top) << o.name;
        }
        EXPECT_TRUE(w.dialogs.messages.empty());
        for (QLineEdit* field : {d().txtLeft, d().txtTop}) field->clear();
    }
}

TEST_F(CanvasFlow, TheReadoutOfACommaLocaleReadsBack)
{
    platform::Locale::setOverride(',');
    d().setGeometry(ControlKind::pbGraphic, 1, {1.5, 0.5, 1, 1});
    press(widget(ControlKind::pbGraphic, 1), {5, 5});
    release(widget(ControlKind::pbGraphic, 1), {5, 5});
    EXPECT_EQ(d().txtLeft->text(), QStringLiteral("1,5"));
    d().txtLeft->setCursorPosition(2);
    QTest::keyClicks(d().txtLeft, QStringLiteral("2")); // the readout edited keeps its comma
    EXPECT_EQ(d().txtLeft_KeyPress(13), 0);
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, 1.25);
    platform::Locale::clearOverride();
}

// LEFT and TOP take the decimal mark of the user's language and the point alike, typed or pasted, and
// read both; a refused key never joins the digits around it into another number.
TEST_F(CanvasFlow, PositionFieldsTakeTheDecimalMarkOfTheUsersLanguage)
{
    struct Case {
        const char* locale;
        const char* typed;
        const char* shown; // what the field holds after the keys
        double applied;    // the place Enter moves the object to
    };
    const Case cases[] = {
        {"fr_FR", "0,5", "0,5", 0.5},
        {"de_DE", "0,5", "0,5", 0.5},
        {"fr_FR", "0.5", "0.5", 0.5},
        {"de_DE", "2.75", "2.75", 2.75},
        {"fr_FR", "0x5", "0", 0},       // the letter is refused, and the 5 with it: never 05
        {"de_DE", "0,5,3", "0,5", 0.5}, // a second mark likewise: never 0,53
        {"fr_FR", "2.5,1", "2.5", 2.5},
        {"de_DE", "1,,5", "1,5", 1.5},  // a refused mark between no digits holds nothing back
        {"en_US", "0,5", "0", 0},       // where the comma is no decimal mark
        {"en_US", "1.25", "1.25", 1.25},
    };
    press(widget(ControlKind::pbGraphic, 1), {5, 5});
    release(widget(ControlKind::pbGraphic, 1), {5, 5});
    d().activateWindow();
    for (const Case& c : cases) {
        for (const bool left : {true, false}) {
            SCOPED_TRACE(std::string(c.locale) + (left ? " LEFT " : " TOP ") + c.typed);
            typing::UserLocale locale(c.locale);
            d().setGeometry(ControlKind::pbGraphic, 1, {7.654321, 1.5, 1, 1});
            d().ShowPosition(ControlKind::pbGraphic, 1);
            const bool comma = QLatin1String(c.locale) != QLatin1String("en_US");
            QLineEdit* field = left ? d().txtLeft : d().txtTop;
            ASSERT_EQ(field->text(), left ? (comma ? "7,65" : "7.65") : (comma ? "1,5" : "1.5"));
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
            QTest::keyClick(field, Qt::Key_Return);
            const ObjectRect now = at(ControlKind::pbGraphic, 1);
            EXPECT_DOUBLE_EQ(left ? now.Left : now.Top, c.applied);
        }
    }
    // A paste reads the same way; one that would make two numbers of the text is refused whole.
    for (const char* name : {"fr_FR", "de_DE"}) {
        SCOPED_TRACE(name);
        typing::UserLocale locale(name);
        QLineEdit* field = d().txtLeft;
        field->setFocus();
        EXPECT_EQ(typing::pasteOver(field, "6,25"), QStringLiteral("6,25"));
        EXPECT_EQ(typing::pasteOver(field, "1,2,5"), QStringLiteral("6,25"));
        EXPECT_EQ(typing::pasteOver(field, "1.2,5"), QStringLiteral("6,25"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, 6.25);
    }
    EXPECT_TRUE(w.dialogs.messages.empty());
}

TEST_F(CanvasFlow, AValueTypedForOneObjectIsAppliedToItBeforeAPressElsewhere)
{
    press(widget(ControlKind::pbGraphic, 1), {5, 5});
    release(widget(ControlKind::pbGraphic, 1), {5, 5});
    d().activateWindow();
    d().txtLeft->setFocus();
    QTest::keyClicks(d().txtLeft, QStringLiteral("x")); // a key the filter drops changes nothing
    d().txtLeft->selectAll();
    QTest::keyClicks(d().txtLeft, QStringLiteral("6.25"));
    EXPECT_EQ(d().txtLeft->text(), QStringLiteral("6.25"));
    press(widget(ControlKind::pbGraphic, 2), {5, 5});
    release(widget(ControlKind::pbGraphic, 2), {5, 5});
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, 6.25);
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 2).Left, 3.5);
    EXPECT_EQ(d().GraphicIndex, 2);
}

TEST_F(CanvasFlow, TooLargeOnLeavingIsReportedAfterThePressArrives)
{
    press(widget(ControlKind::pbGraphic, 1), {5, 5});
    release(widget(ControlKind::pbGraphic, 1), {5, 5});
    d().txtLeft->setText(QStringLiteral("20"));
    d().txtLeft->setModified(true);
    d().txtLeft_LostFocus();
    EXPECT_TRUE(w.dialogs.messages.empty()); // not inside the focus change
    QCoreApplication::processEvents();
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.dialogs.messages[0].text, QStringLiteral("Value entered is too large"));
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, 2);
}

// Enter, like leaving the field, applies only what the user changed: the readout is rounded, and an
// unedited field (or one typed back to what it showed) leaves the object where it is.
TEST_F(CanvasFlow, EnterInAnUneditedFieldMovesNothing)
{
    press(widget(ControlKind::pbGraphic, 1), {5, 5});
    release(widget(ControlKind::pbGraphic, 1), {5, 5});
    d().setGeometry(ControlKind::pbGraphic, 1, {7.654321, 1.234567, 1, 1}); // off the pixel grid a click keeps
    d().ShowPosition(ControlKind::pbGraphic, 1);
    ASSERT_EQ(d().txtLeft->text(), QStringLiteral("7.65"));
    ASSERT_EQ(d().txtTop->text(), QStringLiteral("1.23"));
    d().activateWindow();
    for (QLineEdit* field : {d().txtLeft, d().txtTop}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        field->end(false);
        QTest::keyClick(field, Qt::Key_9);
        QTest::keyClick(field, Qt::Key_Backspace); // typed back to what it showed
        QTest::keyClick(field, Qt::Key_Return);
    }
    d().Picture1->setFocus();
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, 7.654321);
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Top, 1.234567);

    d().txtLeft->setFocus();
    d().txtLeft->selectAll();
    QTest::keyClicks(d().txtLeft, QStringLiteral("7.6"));
    QTest::keyClick(d().txtLeft, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, 7.6);
    EXPECT_TRUE(w.dialogs.messages.empty());
}

// The fields name the object's place in the page's unit: a change of unit shows it again in the new one,
// and Enter then moves nothing. Without a selected object they are emptied.
TEST_F(CanvasFlow, AChangeOfUnitShowsThePositionInTheNewUnit)
{
    press(widget(ControlKind::pbGraphic, 1), {5, 5});
    release(widget(ControlKind::pbGraphic, 1), {5, 5});
    d().setGeometry(ControlKind::pbGraphic, 1, {7.654321, 1, 1, 1});
    d().ShowPosition(ControlKind::pbGraphic, 1);
    ASSERT_EQ(d().txtLeft->text(), QStringLiteral("7.65"));
    d().SetScaleMode(ScaleMode::Millimeters);
    EXPECT_EQ(d().txtLeft->text(), QStringLiteral("194.4")); // 56.7 twips to the millimetre
    EXPECT_EQ(d().txtTop->text(), QStringLiteral("25.4"));
    d().activateWindow();
    d().txtLeft->setFocus();
    QTest::keyClick(d().txtLeft, Qt::Key_Return);
    d().Picture1->setFocus();
    EXPECT_NEAR(at(ControlKind::pbGraphic, 1).Left, 7.654321 * 1440 / 56.7, 1e-4);
    d().SetScaleMode(ScaleMode::Centimeters);
    EXPECT_EQ(d().txtLeft->text(), QStringLiteral("19.44"));

    d().ClearPosition();
    d().txtLeft->setText(QStringLiteral("3"));
    d().SetScaleMode(ScaleMode::Inches);
    EXPECT_TRUE(d().txtLeft->text().isEmpty());
    EXPECT_TRUE(d().txtTop->text().isEmpty());
    EXPECT_TRUE(w.dialogs.messages.empty());
}

// Delete and the paste rules in LEFT: Delete edits at any place, letters and signs pasted or dropped are
// refused whole, and Enter applies the edited value.
TEST_F(CanvasFlow, PositionFieldsEditWithDeleteAndRefusePastedLetters)
{
    press(widget(ControlKind::pbGraphic, 1), {5, 5});
    release(widget(ControlKind::pbGraphic, 1), {5, 5});
    d().activateWindow();
    QLineEdit* field = d().txtLeft;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("12.25"));
    field->home(false);
    typing::pressDelete(field);
    EXPECT_EQ(field->text(), QStringLiteral("2.25"));
    field->setCursorPosition(2);
    typing::pressDelete(field);
    EXPECT_EQ(field->text(), QStringLiteral("2.5"));
    for (const char* refused : {"AB", "x1", "-1"}) EXPECT_EQ(typing::pasteOver(field, refused), QStringLiteral("2.5")) << refused;
    EXPECT_EQ(typing::dropAtEnd(field, "mm"), QStringLiteral("2.5"));
    field->end(false);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(at(ControlKind::pbGraphic, 1).Left, 2.5);
    EXPECT_TRUE(w.dialogs.messages.empty());
}
