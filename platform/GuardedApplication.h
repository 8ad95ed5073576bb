#pragma once
// The application object of the program. An exception that a command lets escape would otherwise
// leave a Qt slot or event handler and end the program with the user's unsaved design; the guard
// catches it at the event dispatch, hands it to the program's error report and keeps running.
#include <QApplication>
#include <exception>
#include <functional>

namespace platform {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    // What reports an escaped error; without one the error is only logged.
    static void setErrorReport(std::function<void(const std::exception&)> report);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
