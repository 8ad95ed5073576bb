#pragma once
// Answers a modal window from a timer, as a user would once it is up.
#include <QApplication>
#include <QDialog>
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

} // namespace testsupport
