#pragma once
// Answers a modal window from a timer, as a user would once it is up.
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace testsupport {

// Answers the next modal window of type W with `answer`, once it is up; a window that does not come
// within a few seconds is left alone (the test then fails on what did not happen, never hangs).
template <class W>
void answerModal(std::function<void(W*)> answer, int triesLeft = 1000)
{
    QTimer::singleShot(10, [answer, triesLeft] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            answer(w);
            if (w->isVisible()) static_cast<QDialog*>(w)->reject(); // whatever the answer left open is closed
            return;
        }
        if (triesLeft > 0) answerModal<W>(answer, triesLeft - 1);
    });
}

// Scripted dialogs whose message boxes are real modal windows: each is recorded, then shown as a
// QMessageBox over the active window and answered with its first button from a timer once it is up, so
// the focus leaves whatever had it while the box is open, as it does for a user.
class ModalMessageBoxes : public platform::FakeUserDialogs {
public:
    int messageBox(const QString& text, int buttonsAndIcon, const QString& title) override
    {
        messages.push_back({text, buttonsAndIcon, title});
        answerModal<QMessageBox>([](QMessageBox* box) {
            if (!box->buttons().isEmpty()) box->buttons().first()->click();
        });
        return platform::QtUserDialogs(QApplication::activeWindow()).messageBox(text, buttonsAndIcon, title);
    }
};

} // namespace testsupport
