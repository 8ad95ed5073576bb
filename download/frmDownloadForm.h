#pragma once
// Ardentil's window and run: log in, fetch the server list, download every
// listed file newer than the installed one into the updates folder, write the
// hand-off list and start Update.
//
// Everything the server sends is untrusted: only a 200 whose end was seen and
// that came as it was asked for is saved (the HTTP client's whole-body rule);
// a body goes to a temporary file of the updates folder and takes its real name
// only when it arrived whole; names from the list must be bare file names and
// destinations must pass the resolver Update applies.
#include "download/clsLanguage.h"
#include "download/frmUserPass.h"
#include "update/HandOffList.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace platform {
class HttpClient;
class Launcher;
class Registry;
class UserDialogs;
} // namespace platform

namespace ardentil {

struct DownloadServices {
    platform::Registry& registry;
    platform::UserDialogs& dialogs;
    platform::Launcher& launcher;
    QString appFolder;   // Ardentil's own folder: "$(AppPath)"
    QString dataFolder;  // the updates folder is its "updates" sub-folder
    QString firstServer; // base URLs, ending in "/"
    QString secondServer;
    int requestTimeout = 30; // seconds
    // The largest file the run takes (a larger body is refused, not stored).
    qint64 maxFileBytes = qint64(1) << 30;
    // The server list is a few rows: a larger one is refused as it arrives, like a file past its limit.
    qint64 maxListBytes = 64 * 1024;
};

class frmDownloadForm : public QMainWindow {
    Q_OBJECT
public:
    explicit frmDownloadForm(const DownloadServices& services, QWidget* parent = nullptr);
    ~frmDownloadForm() override;

    QCheckBox* chkUpdates = nullptr;
    QPushButton* cmdDownload = nullptr;
    QPushButton* CancelButton = nullptr;
    QListWidget* WindowOutput = nullptr;
    QListWidget* lstState = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblRead = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* lblPercent = nullptr;
    QLabel* lblThroughput = nullptr;
    QLabel* lblET = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuSettings = nullptr;

    qint16 Language = 0;
    clsLanguage res{Language};

    QString BaseURL;
    QString UpdatesFolder;
    handoff::Folders folders; // the macro folders; appPath is Ardentil's own folder
    Login login;              // DownloadUser, DownloadPassword

    // Per transfer.
    QString TargetFile;
    qint64 ContentLength = -1; // -1: the answer announced no length
    bool TransferFailed = false;
    QString TransferStatus;
    qint64 savedBytes = 0; // bytes in the temporary file of the last 2xx answer
    int FilesDownloaded = 0;

    // False when the program must end (the error was reported).
    bool Form_Load();
    void cmdDownload_Click();
    void CancelButton_Click();
    void mnuAbout_Click();
    void mnuSettings_Click();

    bool DownloadUpdates(const QString& listName);
    void RunUpdater();
    void AddOutputLine(const QString& text);
    void SetCaptions();
    void ApplyDownloadDefaults();
    void WaitForTransfer();
    bool DoesNeedUpdate(const QString& fileName, const QString& destination, const QString& dateText,
                        const QString& versionText);
    QString BuildDownloadURL(const QString& name) const;

    QStringList outputLines() const;
    QStringList stateLines() const;
    bool exitRequested() const { return m_exiting; }

    // Test seam: answers the login window instead of showing it modally.
    std::function<void(frmUserPass&)> loginScript;
    // Called when the program should end (Exit, the close box, Update started).
    std::function<void()> quit;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Outcome { Saved, Failed, Exit };
    bool askLogin();
    void applyTypedLogin(const Login& typed);
    bool runDownload(const QString& listName);
    bool requestFile(const QString& name);
    void onStateChanged(int state);
    void onProgress(qint64 received, qint64 total);
    void transferError();
    void statusTest();
    void discardTemporary();
    // The bar and the labels of the current file: emptied when a file starts and when it fails.
    void clearFigures();
    // Where the list is asked for when the address in use failed.
    QString firstServerBase() const;
    bool commitTemporary(QString* error);
    void reportError(int number, const QString& description, const QString& site);
    void endProgram();

    DownloadServices m_services;
    std::unique_ptr<platform::HttpClient> m_client;
    QString m_temporary; // where the current body is written
    bool m_typedLogin = false;
    bool m_exiting = false;
    // While the listed files are fetched: a file cut short is then named as incomplete (the list is
    // asked for on the other server instead).
    bool m_fetchingFiles = false;
    bool m_fileCutShort = false; // the last file's connection ended before its body did
    QElapsedTimer m_rateClock;
    QElapsedTimer m_transferClock;
    QElapsedTimer m_labelClock;
    qint64 m_rateBytes = 0;
};

} // namespace ardentil
