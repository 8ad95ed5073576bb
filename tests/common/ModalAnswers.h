#pragma once
// Modal windows answered as a user answers them: a timer waits for the window to come up.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace testsupport {

// Answers the next modal window of type W with `answer`, once it is up; whatever the answer left open
// is closed. A window that does not come within a few seconds is left alone (the test then fails on
// what did not happen, never hangs).
template <class W>
void answerModal(std::function<void(W*)> answer, int triesLeft = 1000)
{
    QTimer::singleShot(10, [answer, triesLeft] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            answer(w);
            if (w->isVisible()) static_cast<QDialog*>(w)->reject();
            return;
        }
        if (triesLeft > 0) answerModal<W>(answer, triesLeft - 1);
    });
}

} // namespace testsupport
