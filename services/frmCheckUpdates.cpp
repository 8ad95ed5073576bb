/*
 * A modal dialog that asks a server for the date of its newest update, compares it with the stored
 * date of the last one and offers the download when the server's is later. Showing it schedules
 * Form_Activate once, which starts the request and waits in WaitForInet with events still running.
 * Meanwhile Inet1_StateChanged lists the progress and leaves its outcome in m_statusText, m_error
 * and m_serverDate, which Form_Activate reads after the wait. The dialog then closes itself.
 */
#include "services/frmCheckUpdates.h"

#include "foundation/modUtils.h"
#include "foundation/AppContext.h"
#include "foundation/modCustom.h"
#include "platform/AppInfo.h"
#include "platform/Locale.h"
#include "services/modINet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

frmCheckUpdates::frmCheckUpdates(AppContext& ctx, const QString& baseUrl, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_baseUrl(baseUrl)
{
    setObjectName(QStringLiteral("frmCheckUpdates"));
    setWindowTitle(QStringLiteral("Checking for Updates"));
    setModal(true);
    applyProgramIcon(this);
    WindowOutput = new QListWidget(this);
    WindowOutput->setObjectName(QStringLiteral("WindowOutput"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WindowOutput);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdCancel);
    layout->addLayout(row);
    resize(380, 200);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCheckUpdates::cmdCancel_Click);
    // Connected before any request starts, as the answer reaches Form_Activate solely through the
    // fields this handler sets.
    connect(&Inet1, &platform::HttpClient::stateChanged, this, &frmCheckUpdates::Inet1_StateChanged);
}

frmCheckUpdates::~frmCheckUpdates()
{
    // Stops a running request while the list and the fields its state handler uses still exist.
    Inet1.cancel();
}

void frmCheckUpdates::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The check runs while the main window is still loading and not yet on screen.
    if (!parentWidget() || !parentWidget()->isVisible())
        if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
    // Once, after the window is on screen; activation fires again when the question box closes.
    if (m_started) return;
    m_started = true;
    // The zero timer lets showEvent return first; Form_Activate blocks in its own wait and would
    // otherwise hold up the showing of the window.
    QTimer::singleShot(0, this, &frmCheckUpdates::Form_Activate);
}

void frmCheckUpdates::closeEvent(QCloseEvent* event)
{
    Inet1.cancel();
    QDialog::closeEvent(event);
}

void frmCheckUpdates::cmdCancel_Click() { reject(); }

void frmCheckUpdates::reject()
{
    // The Cancel button, the Escape key and the end of Form_Activate come through here, so cancel
    // can run more than once for one request.
    Inet1.cancel();
    QDialog::reject();
}

void frmCheckUpdates::output(const QString& line)
{
    WindowOutput->addItem(line);
    WindowOutput->scrollToBottom();
}

// Handles events while waiting, so the state handler and the Cancel button work during it. The
// dialog may therefore be closed already when this returns.
void frmCheckUpdates::WaitForInet()
{
    while (Inet1.stillExecuting()) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void frmCheckUpdates::Form_Activate()
{
    // Must be paired with the restore below; the catch-all makes sure that a failure gets there
    // too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QDate lastUpdate = modINet::readLastUpdated(modINet::GetLastUpdated(m_ctx.registry));
        // Without the date of the last update there is nothing to compare: asking would ask every day.
        if (!lastUpdate.isValid()) throw std::runtime_error("LastUpdated is not a date");
        Inet1.setRequestTimeout(requestTimeoutSeconds);
        // The same limit as the line before, times 1000: 5 would become 5000.
        Inet1.setDeadline(requestTimeoutSeconds * 1000);
        Inet1.setMaxBodySize(MaxAnswerBytes);
        if (!Inet1.get(QUrl(m_baseUrl + QStringLiteral("version.jsp?app=") + AppName().toLower())))
            throw std::runtime_error("request not started");
        WaitForInet();
        // The order matters: a refusal or an error is ruled out before the dates count. The
        // comparison is strict, so equal dates offer nothing, and a dialog cancelled during the
        // wait is no longer visible and asks nothing.
        if (!m_statusText.isEmpty()) {
            // The server refused the question; nothing to offer.
        } else if (m_error) {
            m_error = false;
        } else if (m_serverDate.isValid() && lastUpdate < m_serverDate && isVisible()) {
            auto& r = m_ctx.res();
            output(r.FrmCheckUpdate_Form_Activate_Last_update() + platform::Locale::shortDate(lastUpdate));
            output(r.FrmCheckUpdate_Form_Activate_New_updates() + platform::Locale::shortDate(m_serverDate));
            const int answer = m_ctx.dialogs
                                   ? m_ctx.dialogs->messageBox(r.FrmCheckUpdate_Form_Activate_msgBox_new() + QStringLiteral("\r\n") +
                                                                   r.FrmCheckUpdate_Form_Activate_msgBox_DoYouWant(),
                                                               platform::Msg::YesNo | platform::Msg::Question, {})
                                   : platform::Msg::No;
            // The download callback is optional and runs before this dialog closes.
            if (answer == platform::Msg::Yes && mnuDownload_Click) mnuDownload_Click();
        }
    } catch (...) {
        // The check stays silent on any failure: the window closes and the day counts as checked.
    }
    QApplication::restoreOverrideCursor();
    Inet1.cancel();
    // Skipped when the user has already closed the dialog during the wait.
    if (isVisible()) reject();
}

void frmCheckUpdates::Inet1_StateChanged(int state)
{
    auto& r = m_ctx.res();
    switch (state) {
    case platform::HttpClient::Connecting: output(r.WINDOWOUPUTADDITEM1()); break;
    case platform::HttpClient::Connected: output(r.WINDOWOUPUTADDITEM2()); break;
    case platform::HttpClient::Error:
        switch (Inet1.responseCode()) {
        case platform::HttpClient::TimedOut: output(r.WindowOuputAddItemCase12002()); break;
        case platform::HttpClient::NameNotResolved: output(r.WindowOuputAddItemCase12007()); break;
        default:
            output(r.ERROR() + QString::number(Inet1.responseCode()) + QStringLiteral("\r\nDescription: ") + Inet1.responseInfo());
        }
        m_error = true;
        output(r.WindowOuputAddItemwasError());
        break;
    case platform::HttpClient::Completed: {
        const QString header = Inet1.headerText();
        m_statusText.clear();
        // The blanks around each code keep it from matching inside a longer number; "HTTP/1.1 404
        // Not Found" matches the first.
        for (const char* code : {" 404 ", " 401 ", " 407 ", " 403 "})
            if (header.contains(QLatin1String(code))) {
                m_statusText = QLatin1String(code);
                break;
            }
        if (!m_statusText.isEmpty()) break;
        // Only a successful answer can carry the date; an error page of any kind is no date.
        if (Inet1.statusCode() < 200 || Inet1.statusCode() > 299) break;
        QByteArray body;
        // Reads until an empty chunk: a body of 2500 bytes comes as 1024, 1024 and 452. Events run
        // in between, so the window stays responsive.
        for (QByteArray chunk = Inet1.getChunk(1024); !chunk.isEmpty(); chunk = Inet1.getChunk(1024)) {
            QApplication::processEvents();
            body += chunk;
        }
        // A body without a readable date must give an invalid one, which Form_Activate treats as
        // nothing to offer.
        m_serverDate = modINet::readServerDate(body);
        break;
    }
    default: break;
    }
}
