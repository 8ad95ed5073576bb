#pragma once
// The daily update check: a small modal window that asks the vendor's server for the date of the newest
// update, compares it with the last installed one and offers the download program. It runs the whole
// exchange once, from its first showing, and closes itself.
#include "platform/HttpClient.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;
struct AppContext;

class frmCheckUpdates : public QDialog {
    Q_OBJECT
public:
    // baseUrl: the server's root address ending in "/" (the product's second server in the program).
    frmCheckUpdates(AppContext& ctx, const QString& baseUrl, QWidget* parent = nullptr);
    ~frmCheckUpdates() override;

    QListWidget* WindowOutput = nullptr;
    QPushButton* cmdCancel = nullptr;
    platform::HttpClient Inet1;
    // The main window's Download command.
    std::function<void()> mnuDownload_Click;
    // The whole check, whatever the server does (a trickle of bytes included).
    int requestTimeoutSeconds = 1;
    // The answer is one date; anything larger is refused rather than kept.
    static constexpr qint64 MaxAnswerBytes = 64 * 1024;

    // The check; runs once, from the first showing.
    void Form_Activate();
    void Inet1_StateChanged(int state);
    void cmdCancel_Click();
    // Escape, Cancel and the close box all end the request first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void WaitForInet();
    void output(const QString& line);

    AppContext& m_ctx;
    QString m_baseUrl;
    bool m_started = false;
    bool m_error = false;
    QString m_statusText;
    QDate m_serverDate;
};
