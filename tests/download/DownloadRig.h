#pragma once
// A download program against two loopback servers (the first and the second
// server), with a scripted user, a fake launcher and a temporary program folder
// "app" whose "updates" folder receives the files.
#include "download/frmDownloadForm.h"
#include "download/modDownload.h"
#include "platform/HttpClient.h"
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/UserDialogs.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QUrl>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace downloadtest {

using testsupport::HttpRoute;
using testsupport::LoopbackHttpServer;

inline std::string s(const QString& text) { return text.toStdString(); }

inline HttpRoute answer(int status, const QByteArray& body = {}, const QByteArray& reason = "X")
{
    HttpRoute r;
    r.status = status;
    r.reason = reason;
    r.body = body;
    return r;
}

// The path and query the client sends for a name and login (as the server sees
// them).
inline QByteArray target(const QString& user, const QString& password, const QString& name)
{
    const QUrl url(ardentil::BuildDownloadURL("http://h/", user, password, name), QUrl::TolerantMode);
    return url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}

// A server list: tab-delimited with its header row, CR LF.
inline QByteArray serverList(const QList<QStringList>& rows)
{
    QByteArray out = "FileName\tDestPath\tDateStamp\tVersion\tZip\tdllregister\r\n";
    for (const QStringList& row : rows) out += row.join('\t').toUtf8() + "\r\n";
    return out;
}

struct Rig {
    testsupport::ScopedRegistry scoped;
    QTemporaryDir root;
    QString app = root.path() + "/app/";
    QString updates = app + "updates/";
    LoopbackHttpServer first, second;
    platform::Registry registry;
    platform::FakeUserDialogs dialogs;
    platform::FakeLauncher launcher;
    std::unique_ptr<ardentil::frmDownloadForm> form;
    std::deque<std::optional<ardentil::Login>> logins; // scripted login answers; empty: Cancel
    int loginsShown = 0;
    bool quitCalled = false;
    QString user = "ann", password = "pw";
    qint64 maxFileBytes = qint64(1) << 30;

    bool start()
    {
        QDir().mkpath(updates);
        return first.start() && second.start();
    }
    void saveLogin(const QString& u, const QString& p)
    {
        ardentil::SetSavedUserName(registry, u);
        ardentil::SetSavedPassword(registry, p);
    }
    void make(int timeoutSeconds = 30)
    {
        form = std::make_unique<ardentil::frmDownloadForm>(ardentil::DownloadServices{
            registry, dialogs, launcher, app, app, first.url("/"), second.url("/"), timeoutSeconds, maxFileBytes});
        form->quit = [this] { quitCalled = true; };
        form->loginScript = [this](ardentil::frmUserPass& window) {
            ++loginsShown;
            std::optional<ardentil::Login> next;
            if (!logins.empty()) {
                next = logins.front();
                logins.pop_front();
            }
            if (!next) {
                window.cmdCancel_Click();
                return;
            }
            window.txtUserName->setText(next->user);
            window.txtPassword->setText(next->password);
            window.cmdOK_Click();
        };
        ASSERT_TRUE(form->Form_Load());
    }
    void serve(LoopbackHttpServer& server, const QString& name, const HttpRoute& route)
    {
        server.setRoute(target(user, password, name), route);
    }
    void serveList(LoopbackHttpServer& server, const QList<QStringList>& rows)
    {
        serve(server, "updates.tab", answer(200, serverList(rows), "OK"));
    }
    // Installed file with a modification time.
    void install(const QString& path, const QByteArray& bytes, const QDateTime& modified)
    {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(testsupport::writeAll(path, bytes)) << s(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QStringList targets(const LoopbackHttpServer& server) const
    {
        QStringList out;
        for (const auto& r : server.requests()) out << QString::fromLatin1(r.target);
        return out;
    }
    // Files of the temporary tree outside the updates folder's finished files:
    // leftovers of transfers.
    QStringList partFiles() const { return QDir(updates).entryList({".download-*"}, QDir::Files | QDir::Hidden); }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& m : dialogs.messages) out << m.text;
        return out;
    }
    // The bar and the labels of the current file as the window shows them: "bar | read / total |
    // percent | rate | remaining", the bar as "busy" or its value, a measured rate as "k/s".
    std::string figures() const
    {
        const ardentil::frmDownloadForm& f = *form;
        const QString bar = f.ProgressBar1->maximum() == 0 ? QStringLiteral("busy")
                                                           : QString::number(f.ProgressBar1->value());
        const QString rate = f.lblThroughput->text().endsWith("k/s") ? QStringLiteral("k/s") : f.lblThroughput->text();
        return s(QStringList({bar, f.lblRead->text() + " / " + f.lblTotal->text(), f.lblPercent->text(), rate,
                              f.lblET->text()})
                     .join(" | "));
    }
    // Calls `seen` with each output line at the moment the window adds it.
    void onOutputLine(const std::function<void(const QString&)>& seen)
    {
        QAbstractItemModel* model = form->WindowOutput->model();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, form.get(),
                         [model, seen](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row) seen(model->index(row, 0).data().toString());
                         });
    }
};

#define START_RIG(rig)                                                                                                 \
    downloadtest::Rig rig;                                                                                             \
    if (!rig.start())                                                                                                  \
    GTEST_SKIP() << "SKIPPED: loopback server cannot listen: " << rig.first.error().toStdString()                      \
                 << rig.second.error().toStdString()

} // namespace downloadtest
