#include "platform/GuardedApplication.h"

#include <QDebug>
#include <stdexcept>

namespace platform {

namespace {
std::function<void(const std::exception&)>& errorReport()
{
    static std::function<void(const std::exception&)> report;
    return report;
}
} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void GuardedApplication::setErrorReport(std::function<void(const std::exception&)> report)
{
    errorReport() = std::move(report);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // The report may open a message box, which dispatches events again; a second error in it is
        // logged rather than reported inside the first report.
        static bool reporting = false;
        if (errorReport() && !reporting) {
            reporting = true;
            try {
                errorReport()(e);
            } catch (...) {
            }
            reporting = false;
        } else {
            qWarning() << "Unhandled error:" << e.what();
        }
    } catch (...) {
        qWarning() << "Unhandled error of unknown kind";
    }
    return false;
}

} // namespace platform
