#include "update/frmMain.h"

#include "foundation/Errors.h"
#include "platform/Launcher.h"
#include "platform/QtTranslations.h"
#include "platform/Registry.h"
#include "platform/SetupToolkit.h"
#include "platform/UserDialogs.h"
#include "platform/WindowList.h"
#include "update/basCommon.h"
#include "update/HandOffList.h"
#include "update/cUnzip.h"
#include "update/frmAbout.h"
#include "update/modRegistry.h"
#include "update/modUpdate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace updater {
namespace {

const QString kProduct = QStringLiteral("Morvelant");
const QString kProgramFile = QStringLiteral("morvelant"); // the main program, in the installation folder
constexpr int kErrNoDisplay = 48; // the windowing library could not be reached

} // namespace

void WaitSeconds(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

frmMain::frmMain(const UpdateServices& services, QWidget* parent) : QMainWindow(parent), m_services(services)
{
    setWindowTitle(QStringLiteral("Update"));
    auto* central = new QWidget(this);
    lstMessages = new QListWidget(central);
    // Wider than the original list, so the longer lines of refused entries and paths can be read.
    lstMessages->setMinimumSize(460, 212);
    cmdUpdate = new QPushButton(QStringLiteral("Update"), central);
    cmdExit = new QPushButton(QStringLiteral("Exit"), central);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(lstMessages, 1);
    layout->addLayout(buttons);
    setCentralWidget(central);
    mnuAbout = menuBar()->addAction(QStringLiteral("About"));

    connect(cmdUpdate, &QPushButton::clicked, this, &frmMain::cmdUpdate_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMain::cmdExit_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
}

QStringList frmMain::messages() const
{
    QStringList out;
    for (int i = 0; i < lstMessages->count(); ++i) out << lstMessages->item(i)->text();
    return out;
}

void frmMain::addLine(const QString& line) { lstMessages->addItem(line); }

void frmMain::AddToMessageList(const QString& message)
{
    lstMessages->addItem(message);
    lstMessages->setCurrentRow(lstMessages->count() - 1);
}

void frmMain::SetCaptions()
{
    setWindowTitle(res.frmMain_caption());
    cmdExit->setText(res.cmdExit());
    cmdUpdate->setText(res.frmMain_caption());
}

bool frmMain::isMainProgramWindow(const QString& title, const QString& wmClass, const QString& wanted) const
{
    if (title.isEmpty() || title == windowTitle()) return false;
    if (title == wanted) return true;
    // The main window's design window starts maximised inside it, and the toolkit then adds the child's
    // caption: "Morvelant - [Document]", or with a job "<job> - Morvelant - [Document]". With a job open
    // the caption is the job's path, " - " and the program's name; Ardentil's "Download Updates -
    // Morvelant" ends the same way but belongs to another program, hence the class.
    QString caption = title;
    if (caption.endsWith(']')) {
        const qsizetype child = caption.lastIndexOf(QStringLiteral(" - ["));
        if (child > 0) caption.truncate(child);
    }
    if (wmClass != wanted) return false;
    return caption == wanted || caption.endsWith(QStringLiteral(" - ") + wanted);
}

bool frmMain::IsAppRunning()
{
    for (const platform::TopLevelWindow& w : m_services.windows.windows()) {
        if (isMainProgramWindow(w.title, w.wmClass, kProduct)) return true;
        QCoreApplication::processEvents();
    }
    return false;
}

void frmMain::KillApp(const QString& title)
{
    for (const platform::TopLevelWindow& w : m_services.windows.windows())
        if (isMainProgramWindow(w.title, w.wmClass, title)) m_services.windows.requestClose(w.id);
}

QString frmMain::GetInstallPath()
{
    return modRegistry::GetRegValue(m_services.registry, platform::RegRoot::LocalMachine, modRegistry::ProductKey(),
                                    QStringLiteral("Path"));
}

void frmMain::SetLastUpdated(const QString& date)
{
    modRegistry::SetRegValue(m_services.registry, platform::RegRoot::LocalMachine, modRegistry::ProductKey(),
                             QStringLiteral("LastUpdated"), date);
}

bool frmMain::UnzipPackage(const QString& zipPath, const QString& folder, const QStringList& protectedNames,
                           std::vector<cUnzip::Refusal>* refusals)
{
    cUnzip unzip;
    unzip.OverwriteExisting = true;
    unzip.ZipFile = zipPath;
    unzip.UnzipFolder = folder;
    unzip.ProtectedNames = protectedNames;
    const bool ok = unzip.Unzip();
    if (refusals) *refusals = unzip.Refusals;
    return ok;
}

bool frmMain::Form_Load()
{
    Language = modRegistry::GetLanguage(m_services.registry);
    // Its own texts are French or English; the buttons of its message boxes follow them.
    platform::useQtTranslations(Language == 1 ? 1 : 0);
    SetCaptions();
    try {
        setWindowTitle(kProduct + QStringLiteral(" ") + res.frmMain_caption());
        m_installPath = GetInstallPath();
        if (m_installPath.trimmed().isEmpty()) {
            m_services.dialogs.messageBox(res.frmMain_Form_Load_msgbox(), platform::Msg::OKOnly | platform::Msg::Critical,
                                          windowTitle());
            return false;
        }
        // Every destination is confined to this folder: "/", a relative path or a system folder would
        // confine nothing, and a folder without the program is not its installation.
        if (!basCommon::IsUsableInstallFolder(m_installPath.trimmed()) ||
            !QFileInfo(QDir(m_installPath.trimmed()).filePath(kProgramFile)).isFile()) {
            m_services.dialogs.messageBox(res.badInstallPath(m_installPath),
                                          platform::Msg::OKOnly | platform::Msg::Critical, windowTitle());
            return false;
        }
        basCommon::GetWindowsDir(m_services.registry);
        basCommon::GetFontsFolder();
        basCommon::AddBackslash(m_installPath);
        m_updatesFolder = m_services.programFolder;
        basCommon::AddBackslash(m_updatesFolder);
        if (m_services.windows.available() && IsAppRunning()) {
            m_services.dialogs.messageBox(kProduct + res.frmMain_Form_Load_msgbox2(),
                                          platform::Msg::OKOnly | platform::Msg::Information);
            KillApp(kProduct);
        }
    } catch (const VbError& e) {
        modRegistry::ReportError(m_services.dialogs, e.Number, e.Description, QStringLiteral("2001"));
        return false;
    } catch (const std::exception& e) {
        modRegistry::ReportError(m_services.dialogs, 51, QString::fromLocal8Bit(e.what()), QStringLiteral("2001"));
        return false;
    }
    return true;
}

void frmMain::Form_Activate()
{
    Language = modRegistry::GetLanguage(m_services.registry);
    waitSeconds(1);
    if (m_closing) return;
    cmdUpdate_Click();
}

void frmMain::cmdUpdate_Click()
{
    m_lastRunComplete = false;
    // Without the display nothing can tell whether the main program still runs: install nothing.
    if (!m_services.windows.available()) {
        modRegistry::ReportError(m_services.dialogs, kErrNoDisplay, res.noDisplay(), QStringLiteral("2002"));
        return;
    }
    if (IsAppRunning()) {
        m_services.dialogs.messageBox(kProduct + res.frmMain_cmdUpdate_Click_msgbox_running() + kProduct +
                                          res.frmMain_cmdUpdate_Click_msgbox_running2(),
                                      platform::Msg::OKOnly | platform::Msg::Information, windowTitle());
        return;
    }
    lstMessages->clear();

    bool failed = false;
    QDir updates(m_updatesFolder);
    // A member may deliver a file of the list, never replace one that arrived on its own, nor the list.
    QStringList listed;
    for (const handoff::Entry& e : handoff::ReadList(m_updatesFolder + handoff::kListName).entries)
        listed << e.fileName;
    const QStringList zips = updates.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : zips) {
        addLine(res.frmMain_cmdUpdate_Click_Decompressing() + name);
        std::vector<cUnzip::Refusal> refusals;
        const bool unpacked = UnzipPackage(m_updatesFolder + name, m_updatesFolder, listed, &refusals);
        for (const cUnzip::Refusal& r : refusals) AddToMessageList(res.memberRefused(name, r.member, r.replaces));
        if (unpacked) {
            QFile::remove(m_updatesFolder + name);
        } else {
            // Kept for another try; installing the list now would install a package's files only in part.
            AddToMessageList(res.packageFailed(name));
            failed = true;
        }
    }

    cmdUpdate->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!failed) {
        modUpdate::UpdateContext ctx{m_services.registry,
                                     m_services.dialogs,
                                     m_services.fonts,
                                     m_services.registrar,
                                     res,
                                     [this](const QString& l) { addLine(l); },
                                     [this](const QString& l) { AddToMessageList(l); },
                                     {},
                                     0,
                                     writeFault};
        const bool read = modUpdate::updateFilesFromList(ctx, m_updatesFolder, m_installPath);
        if (read && ctx.notInstalled == 0) {
            AddToMessageList(QStringLiteral("--------------"));
            AddToMessageList(res.frmMain_cmdUpdate_updateComplete());
            AddToMessageList(QStringLiteral(" "));
            if (!ctx.fontFolderToOpen.trimmed().isEmpty()) m_services.launcher.openFolder(ctx.fontFolderToOpen);
        } else {
            if (read) AddToMessageList(res.notInstalled(ctx.notInstalled));
            failed = true;
        }
    }
    if (failed) cmdUpdate->setEnabled(true);
    // An ISO date reads back the same under every locale the main program may run in.
    if (!failed) SetLastUpdated(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QApplication::restoreOverrideCursor();
    m_lastRunComplete = !failed;
    if (!failed)
        m_services.dialogs.messageBox(res.frmMain_cmdUpdate_updateComplete(),
                                      platform::Msg::OKOnly | platform::Msg::Information, res.frmMain_caption());
}

void frmMain::cmdExit_Click() { close(); }

void frmMain::closeEvent(QCloseEvent* event)
{
    m_closing = true;
    QMainWindow::closeEvent(event);
}

void frmMain::mnuAbout_Click()
{
    frmAbout about(this);
    about.exec();
    // Closing the box activates the window again, and each activation repeats the run.
    Form_Activate();
}

} // namespace updater
