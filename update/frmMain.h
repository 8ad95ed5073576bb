#pragma once
// Update's window and run: close the main program, unpack the downloaded packages, install the
// hand-off list, record the date. "Update Complete" and "LastUpdated" only follow a complete install.
#include "update/cUnzip.h"
#include "update/clsLanguage.h"

#include <QMainWindow>
#include <functional>
#include <vector>

class QAction;
class QListWidget;
class QPushButton;

namespace platform {
class ComponentRegistrar;
class FontInstaller;
class Launcher;
class Registry;
class UserDialogs;
class WindowList;
} // namespace platform

namespace updater {

struct UpdateServices {
    platform::Registry& registry;
    platform::UserDialogs& dialogs;
    platform::Launcher& launcher;
    platform::WindowList& windows;
    platform::FontInstaller& fonts;
    platform::ComponentRegistrar& registrar;
    QString programFolder; // Update's own folder: the updates folder
};

// Waits while the window keeps handling its events.
void WaitSeconds(int seconds);

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(const UpdateServices& services, QWidget* parent = nullptr);

    QListWidget* lstMessages = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdExit = nullptr;
    QAction* mnuAbout = nullptr;

    qint16 Language = 0;
    clsLanguage res{Language};

    // False when the program must end (the reason was shown).
    bool Form_Load();
    // What each activation does: the run after a short wait. Called after start-up and when the About
    // box closes.
    void Form_Activate();
    void cmdUpdate_Click();
    void cmdExit_Click();
    void mnuAbout_Click();

    void AddToMessageList(const QString& message);
    void SetCaptions();
    bool IsAppRunning();
    void KillApp(const QString& title);
    QString GetInstallPath();
    void SetLastUpdated(const QString& date);
    bool UnzipPackage(const QString& zipPath, const QString& folder, const QStringList& protectedNames = {},
                      std::vector<cUnzip::Refusal>* refusals = nullptr);

    QStringList messages() const;
    QString installPath() const { return m_installPath; }
    QString updatesFolder() const { return m_updatesFolder; }
    bool lastRunComplete() const { return m_lastRunComplete; }

    // Test seams.
    std::function<void(int)> waitSeconds = WaitSeconds;
    std::function<bool(qint64)> writeFault;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool isMainProgramWindow(const QString& title, const QString& wmClass, const QString& wanted) const;
    void addLine(const QString& line);

    UpdateServices m_services;
    QString m_installPath;
    QString m_updatesFolder;
    bool m_closing = false;
    bool m_lastRunComplete = false;
};

} // namespace updater
