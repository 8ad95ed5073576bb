#pragma once
// A user's keys and pastes in a one-line text box, sent as real events: the box's own filters and checks
// see them exactly as they see the keyboard, the clipboard and a drag from another program.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QTest>

namespace typing {

// The user's locale ("fr_FR", "de_DE", "en_US") for a scope, as the program takes it from the desktop:
// the number boxes and the readouts take its decimal mark. The toolkit's own locale data serve, so the
// machine needs no system locale of that name.
class UserLocale {
public:
    explicit UserLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~UserLocale() { QLocale::setDefault(m_old); }
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;

private:
    QLocale m_old;
};

// Delete as the window system delivers it: with the character "\x7f" (QTest would send no text).
inline void pressDelete(QWidget* box)
{
    const QString del(QChar(0x7f));
    QTest::sendKeyEvent(QTest::Press, box, Qt::Key_Delete, del, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, box, Qt::Key_Delete, del, Qt::NoModifier);
}

// The box holds `text` as the program put it there; the cursor goes to `at` and Delete is pressed.
inline QString deleteAt(QLineEdit* box, const QString& text, int at)
{
    box->setText(text);
    box->setCursorPosition(at);
    pressDelete(box);
    return box->text();
}

// Everything in the box selected and replaced by a paste of `pasted` with Ctrl+V.
inline QString pasteOver(QLineEdit* box, const QString& pasted)
{
    QApplication::clipboard()->setText(pasted);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    return box->text();
}

// `dropped` dragged from elsewhere and dropped at the end of the box.
inline QString dropAtEnd(QLineEdit* box, const QString& dropped)
{
    QMimeData data;
    data.setText(dropped);
    const QPointF at(box->width() - 2, box->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    return box->text();
}

} // namespace typing
