#pragma once
// What a printer dialog must keep while the user picks printers: its width and the place of its
// buttons; and how its "Where" label shows a location too long for it.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace printtest {

constexpr int ScreenWidth = 1280;

struct DialogShape {
    int width = 0;
    std::vector<QRect> buttons; // in the dialog's coordinates
};

// The dialog as it lies once its pending layout has run.
inline DialogShape shapeOf(QDialog& dialog, std::initializer_list<QPushButton*> buttons)
{
    QApplication::processEvents();
    DialogShape shape{dialog.width(), {}};
    for (QPushButton* b : buttons) shape.buttons.emplace_back(b->mapTo(&dialog, QPoint(0, 0)), b->size());
    return shape;
}

inline void expectSameShape(QDialog& dialog, const DialogShape& before, const DialogShape& after)
{
    EXPECT_EQ(after.width, before.width) << "the dialog changed its width";
    EXPECT_LE(dialog.frameGeometry().width(), ScreenWidth);
    ASSERT_EQ(after.buttons.size(), before.buttons.size());
    for (size_t i = 0; i < after.buttons.size(); ++i) {
        EXPECT_EQ(after.buttons[i], before.buttons[i]) << "button " << i << " moved";
        EXPECT_TRUE(dialog.rect().contains(after.buttons[i])) << "button " << i << " is cut off";
    }
}

// The label shows the start and the end of `full` around an ellipsis, as much of it as its width holds,
// and the whole of it in its tooltip. Returns how many characters of `full` are shown.
inline int expectShortenedInTheMiddle(const QLabel& label, const QString& full)
{
    const QString shown = label.text();
    const QString dots(QChar(0x2026));
    const int cut = int(shown.indexOf(dots));
    EXPECT_GT(cut, 0) << "no ellipsis inside: " << shown.toStdString();
    if (cut <= 0) return 0;
    const QString head = shown.left(cut), tail = shown.mid(cut + 1);
    EXPECT_FALSE(tail.isEmpty()) << shown.toStdString();
    EXPECT_TRUE(full.startsWith(head)) << shown.toStdString();
    EXPECT_TRUE(full.endsWith(tail)) << shown.toStdString();
    EXPECT_EQ(shown, label.fontMetrics().elidedText(full, Qt::ElideMiddle, label.contentsRect().width()));
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    EXPECT_EQ(label.toolTip(), full);
    return int(head.size() + tail.size());
}

// The dialog resized, once a window system that answers later has settled on the size.
inline void resizeAndSettle(QDialog& dialog, const QSize& size)
{
    dialog.resize(size);
    QElapsedTimer waited;
    waited.start();
    for (int steady = 0; steady < 5 && waited.elapsed() < 3000;) {
        QTest::qWait(20);
        steady = dialog.size() == size ? steady + 1 : 0;
    }
    EXPECT_EQ(dialog.size(), size);
}

// The dialog, showing the long location, resized wider and back: the label shortens the text to each
// width, showing more of it when wider.
inline void expectShorteningFollowsTheWidth(QDialog& dialog, const QLabel& label, const QString& full)
{
    const int narrow = expectShortenedInTheMiddle(label, full);
    const QSize size = dialog.size();
    resizeAndSettle(dialog, QSize(size.width() + 300, size.height()));
    EXPECT_GT(expectShortenedInTheMiddle(label, full), narrow) << "a wider dialog shows more of the location";
    resizeAndSettle(dialog, size);
    EXPECT_EQ(expectShortenedInTheMiddle(label, full), narrow);
}

} // namespace printtest
