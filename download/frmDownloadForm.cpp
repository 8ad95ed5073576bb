/*
 * Runs an update from a window: it fetches a list from a server, compares the listed files with
 * the installed ones, downloads what is new into the updates folder and starts the updater there.
 * runDownload makes one transfer at a time through requestFile, which waits in a nested event loop
 * while the client's signals reach statusTest or transferError. Those leave the outcome in shared
 * fields that requestFile resets and runDownload reads. A body lands in a temporary file that is
 * renamed into place or removed. Form_Load must succeed first, and because the window can close
 * during a wait, m_exiting is tested afterwards.
 */
#include "download/frmDownloadForm.h"

#include "download/frmDownloadSettings.h"
#include "download/modDownload.h"
#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "platform/HttpClient.h"
#include "platform/Launcher.h"
#include "platform/QtTranslations.h"
#include "platform/Registry.h"
#include "platform/UserDialogs.h"
#include "update/basCommon.h"
#include "update/frmAbout.h"
#include "update/modRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>

namespace ardentil {
namespace {

// Form_Load removes a leftover of this name, and runDownload writes a new one as its last step.
const QString kHandOffList = QStringLiteral("update.lst");
// The updater's name both in the server list and in the updates folder. It is downloaded like any
// other row but kept out of the hand-off list, because RunUpdater starts it where it lies.
const QString kUpdater = QStringLiteral("update");

// The server's 403, on the list or on a file.
QString noAttemptsLeftMessage()
{
    return QStringLiteral("You have no more download attempts remaining\r\n"
                          "Please contact Quorvane Software Technical Support");
}

// Error numbers of the run's own refusals.
constexpr int ErrHandOff = 75;

// Callers append file names directly to the result. An empty folder stays empty, since a lone
// slash would make it the root directory: "/opt/app" becomes "/opt/app/", while "" stays "".
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

} // namespace

// Builds the widgets and wires the signals but reads no settings. The captions, folders, login and
// client limits come from Form_Load, so the window is not ready for a download before that has
// returned true.
frmDownloadForm::frmDownloadForm(const DownloadServices& services, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_client(std::make_unique<platform::HttpClient>())
{
    auto* central = new QWidget(this);
    chkUpdates = new QCheckBox(central);
    cmdDownload = new QPushButton(central);
    CancelButton = new QPushButton(QStringLiteral("Exit"), central);
    WindowOutput = new QListWidget(central);
    WindowOutput->setMinimumSize(520, 240);
    lstState = new QListWidget(central);
    lstState->hide(); // the transfer states are kept, not shown
    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    lblRead = new QLabel(central);
    lblTotal = new QLabel(central);
    lblPercent = new QLabel(central);
    lblThroughput = new QLabel(central);
    lblET = new QLabel(central);

    auto* top = new QHBoxLayout;
    top->addWidget(chkUpdates);
    top->addStretch();
    top->addWidget(cmdDownload);
    top->addWidget(CancelButton);
    auto* figures = new QHBoxLayout;
    figures->addWidget(lblRead);
    figures->addWidget(new QLabel(QStringLiteral("/"), central));
    figures->addWidget(lblTotal);
    figures->addStretch();
    figures->addWidget(lblPercent);
    figures->addSpacing(16);
    figures->addWidget(lblThroughput);
    figures->addSpacing(16);
    figures->addWidget(lblET);
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addWidget(WindowOutput, 1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(figures);
    setCentralWidget(central);

    mnuAbout = menuBar()->addAction(QStringLiteral("About"));
    QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
    mnuSettings = options->addAction(QStringLiteral("Settings"));

    connect(cmdDownload, &QPushButton::clicked, this, &frmDownloadForm::cmdDownload_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmDownloadForm::CancelButton_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmDownloadForm::mnuAbout_Click);
    connect(mnuSettings, &QAction::triggered, this, &frmDownloadForm::mnuSettings_Click);
    // Both signals are handled while WaitForTransfer processes events, so their slots run inside
    // the call to requestFile that started the transfer.
    connect(m_client.get(), &platform::HttpClient::stateChanged, this, &frmDownloadForm::onStateChanged);
    connect(m_client.get(), &platform::HttpClient::progress, this, &frmDownloadForm::onProgress);
}

frmDownloadForm::~frmDownloadForm()
{
    // The transfer is stopped before its file is removed.
    m_client->cancel();
    discardTemporary();
}

// Returns false, after reporting the reason, when the updates folder cannot be made or an old
// hand-off list cannot be removed. The caller should not go on with the window then, because the
// folders and limits below may be unset.
bool frmDownloadForm::Form_Load()
{
    Language = GetLanguage(m_services.registry);
    platform::useQtTranslations(Language); // the buttons of its message boxes speak the same language
    SetCaptions();
    try {
        ApplyDownloadDefaults();
        folders.windows = basCommon::GetWindowsDir(m_services.registry);
        folders.system = basCommon::GetSystemDir(m_services.registry);
        folders.fonts = basCommon::GetFontsFolder();
        // A run starts with the second server; runDownload turns to the first one when the list
        // cannot be had here. The change lasts for later runs of the same window.
        BaseURL = m_services.secondServer;
        folders.appPath = withSlash(m_services.appFolder);
        const QString updates = withSlash(m_services.dataFolder) + QStringLiteral("updates");
        // mkpath also creates missing parent folders, so the data folder need not exist yet.
        if (!QFileInfo(updates).isDir() && !QDir().mkpath(updates))
            throw VbError(VbErr::PathNotFound, QStringLiteral("Could not create the updates folder %1").arg(updates));
        UpdatesFolder = withSlash(updates);
        // A hand-off list of an earlier start is never reused.
        if (QFileInfo::exists(UpdatesFolder + kHandOffList) && !QFile::remove(UpdatesFolder + kHandOffList))
            throw VbError(
                VbErr::PermissionDenied,
                QStringLiteral("Could not remove the old hand-off list %1").arg(UpdatesFolder + kHandOffList));
        if (!QFileInfo::exists(UpdatesFolder + QStringLiteral("schema.ini"))) {
            QString why;
            // A failure is reported but does not stop the start, since runDownload writes this
            // file again once the list has arrived.
            if (!WriteSchemaIni(QStringLiteral("updates.tab"), UpdatesFolder, true, &why))
                reportError(VbErr::PermissionDenied,
                            QStringLiteral("Could not write %1: %2").arg(UpdatesFolder + "schema.ini", why),
                            QStringLiteral("TNSV:2010"));
        }
        m_client->setRequestTimeout(m_services.requestTimeout);
        // The limit for files. runDownload sets the smaller job of fetching the list under its own
        // limit and then puts this one back.
        m_client->setMaxBodySize(m_services.maxFileBytes);
        // What is kept here is installed over working files: a body is taken only when its end was seen
        // and it came as it was asked for. A reset in the middle of a body that runs to the close looks
        // like its end, and a compressed or twice-chunked body would be installed as it came.
        m_client->setWholeBodyOnly(true);
        TransferFailed = false;
    } catch (const VbError& e) {
        reportError(e.Number, e.Description, QStringLiteral("1000"));
        return false;
    }
    return true;
}

void frmDownloadForm::SetCaptions()
{
    setWindowTitle(res.frmDownloadForm_DownloadUpdates_caption() + QStringLiteral(" - ") + QStringLiteral("Morvelant"));
    cmdDownload->setText(res.frmAvailDataFiles_cmdDownload());
    chkUpdates->setText(res.frmDownloadForm_chkUpdates());
}

void frmDownloadForm::ApplyDownloadDefaults()
{
    // Ticked and then disabled, so the user cannot clear it and cmdDownload_Click takes its update
    // branch.
    chkUpdates->setChecked(true);
    chkUpdates->setEnabled(false);
    // Either value may be empty, in which case runDownload opens the login window before its first
    // request.
    login.user = GetSavedUserName(m_services.registry);
    login.password = GetSavedPassword(m_services.registry);
}

void frmDownloadForm::AddOutputLine(const QString& text)
{
    WindowOutput->addItem(text);
    // Selecting the last row also scrolls to it, which keeps the newest line in view during a long
    // run.
    WindowOutput->setCurrentRow(WindowOutput->count() - 1);
}

QStringList frmDownloadForm::outputLines() const
{
    QStringList lines;
    for (int i = 0; i < WindowOutput->count(); ++i) lines << WindowOutput->item(i)->text();
    return lines;
}

// Gives the transfer states gathered by onStateChanged in the hidden list, oldest first.
QStringList frmDownloadForm::stateLines() const
{
    QStringList lines;
    for (int i = 0; i < lstState->count(); ++i) lines << lstState->item(i)->text();
    return lines;
}

void frmDownloadForm::reportError(int number, const QString& description, const QString& site)
{
    modRegistry::ReportError(m_services.dialogs, number, description, site, res.ERROR());
}

QString frmDownloadForm::BuildDownloadURL(const QString& name) const
{
    // The namespace is needed: the member of the same name hides the free function, and an
    // unqualified call with four arguments would not compile. The result is built from the login,
    // so it must not be put into a message or an output line.
    return ardentil::BuildDownloadURL(BaseURL, login.user, login.password, name);
}

// A failed run enables the button again for another try. A run that fetched something ends by
// starting the updater, which closes this program.
void frmDownloadForm::cmdDownload_Click()
{
    // Events are still handled during the transfers, so a second click would otherwise start a run
    // inside the running one.
    cmdDownload->setEnabled(false);
    setCursor(Qt::WaitCursor);
    if (chkUpdates->isChecked()) {
        const bool ok = DownloadUpdates(QStringLiteral("updates.tab"));
        // The window was closed during the run. endProgram has already cleaned up and asked the
        // application to quit, so nothing more may be shown or started.
        if (m_exiting) return;
        if (!ok) {
            cmdDownload->setEnabled(true);
            unsetCursor();
            return;
        }
    }
    AddOutputLine(QStringLiteral("Finished"));
    unsetCursor();
    if (FilesDownloaded < 1) {
        AddOutputLine(res.frmDownloadForm_cmdDownload_Click_NoUpdates());
        return;
    }
    m_services.dialogs.messageBox(res.frmDownloadForm_cmdDownload_Click_DownLoadCompleted(),
                                  platform::Msg::OKOnly | platform::Msg::Information, QStringLiteral("Update"));
    // The message box runs its own event loop, so the program may have been ended while it was
    // open.
    if (m_exiting) return;
    RunUpdater();
}

// Starts the downloaded updater and then ends this program. If the updater is absent, cannot be
// made executable or does not start, the reason is shown and this window stays open.
void frmDownloadForm::RunUpdater()
{
    const QString path = UpdatesFolder + kUpdater;
    if (!QFileInfo(path).isFile()) {
        m_services.dialogs.messageBox(res.frmDownloadForm_RunUpdater_msgbox(), platform::Msg::OKOnly,
                                      QStringLiteral("Ardentil"));
        return;
    }
    QFile program(path);
    // commitTemporary saves files without any execute permission, so the owner's is added here.
    // The permissions already set are kept.
    if (!program.setPermissions(program.permissions() | QFileDevice::ExeOwner)) {
        reportError(VbErr::PermissionDenied,
                    QStringLiteral("Could not make %1 executable: %2").arg(path, program.errorString()),
                    QStringLiteral("1003"));
        return;
    }
    if (!m_services.launcher.open(path, QString(), UpdatesFolder)) {
        reportError(VbErr::FileNotFound, QStringLiteral("Could not start %1").arg(path), QStringLiteral("1003"));
        return;
    }
    // Reached only after a successful start, so a failed launch does not take the window away.
    endProgram();
}

void frmDownloadForm::endProgram()
{
    // Set before anything else so that WaitForTransfer leaves its loop and the callers further up
    // the stack stop at their next test of it.
    m_exiting = true;
    m_client->cancel();
    discardTemporary();
    hide();
    // A caller may supply its own way to end; without one the application's event loop is told to
    // quit.
    if (quit)
        quit();
    else
        QCoreApplication::quit();
}

void frmDownloadForm::CancelButton_Click() { endProgram(); }

void frmDownloadForm::closeEvent(QCloseEvent* event)
{
    // Quitting can close the window again, and this test keeps the shutdown from running twice.
    if (!m_exiting) endProgram();
    event->accept();
}

void frmDownloadForm::mnuAbout_Click()
{
    updater::frmAbout about(this);
    about.exec();
}

void frmDownloadForm::mnuSettings_Click()
{
    frmDownloadSettings settings(BaseURL, res, m_services.dialogs, this);
    settings.exec();
}

// Returns false when the user cancelled. The callback hands a typed login to the client while the
// window is still in use.
bool frmDownloadForm::askLogin()
{
    frmUserPass window(
        login, res, m_services.dialogs, [this](const Login& typed) { applyTypedLogin(typed); }, this);
    // With a script set, the window is driven by it and not shown modally here, so a run can go
    // through the login step without a user.
    if (loginScript)
        loginScript(window);
    else
        window.exec();
    return !window.cancelled;
}

void frmDownloadForm::applyTypedLogin(const Login& typed)
{
    // The server's own challenge is answered with a typed login only; a saved one
    // goes in the query.
    m_client->setUserName(typed.user);
    m_client->setPassword(typed.password);
}

bool frmDownloadForm::DownloadUpdates(const QString& listName)
{
    // A non-empty "debug" environment variable lets a VbError leave this method, so a debugger
    // sees it where it was thrown. Unset or empty, the error is reported below and the run counts
    // as failed.
    if (!qEnvironmentVariableIsEmpty("debug")) return runDownload(listName);
    try {
        return runDownload(listName);
    } catch (const VbError& e) {
        // The throw may have come between a transfer and its commit, so the temporary file is
        // removed and the progress display reset.
        discardTemporary();
        clearFigures();
        reportError(e.Number, e.Description, QStringLiteral("1001"));
        return false;
    }
}

// Returns true once the hand-off list is written, even if no file was needed. Cancelling, a
// refusal by the server or a failed transfer gives false; a bad row or a file that cannot be
// written throws VbError. Files committed before a failure stay in the updates folder, but no
// hand-off list names them.
bool frmDownloadForm::runDownload(const QString& listName)
{
    FilesDownloaded = 0;
    m_typedLogin = false;
    // While this is false, a body cut short counts as an ordinary transfer error, which lets the
    // list be tried on the other server. Once true, it is reported as an incomplete file.
    m_fetchingFiles = false;
    const auto cancelledLine = [this] { AddOutputLine(QStringLiteral("Cancelled")); };
    // Both parts are needed; a saved user name without a password still opens the window.
    if (login.user.isEmpty() || login.password.isEmpty()) {
        if (!askLogin()) {
            cancelledLine();
            return false;
        }
        m_typedLogin = true;
    }

    const QString caption = windowTitle();
    // The list (requestFile removes the copy of an earlier run).
    m_client->setMaxBodySize(m_services.maxListBytes);
    // Each turn requests the list once. A new login or a change of server starts another turn, a
    // committed list leaves the loop, and everything else ends the run.
    for (;;) {
        // False means only that the program is ending. A failed transfer still returns true and is
        // told by the fields tested below.
        if (!requestFile(listName)) return false;
        if (TransferStatus == QLatin1String(" 404 ")) {
            m_services.dialogs.messageBox(QStringLiteral("Update list could not be found on server, aborting download"),
                                          platform::Msg::OKOnly | platform::Msg::Critical, caption);
            AddOutputLine(QStringLiteral("ERROR: Could not find update list on server"));
            return false;
        }
        if (TransferStatus == QLatin1String(" 407 ") || TransferStatus == QLatin1String(" 401 ")) {
            m_services.dialogs.messageBox(QStringLiteral("Invalid password or user name"),
                                          platform::Msg::OKOnly | platform::Msg::Exclamation, caption);
            // Tested before the next dialog, since the program may have been ended while the
            // message was open.
            if (m_exiting) return false;
            if (!askLogin()) {
                cancelledLine();
                return false;
            }
            m_typedLogin = true;
            continue;
        }
        if (TransferStatus == QLatin1String(" 403 ")) {
            m_services.dialogs.messageBox(noAttemptsLeftMessage(), platform::Msg::OKOnly | platform::Msg::Critical,
                                          caption);
            return false;
        }
        if (TransferStatus == QLatin1String("NO_US_ACCESS")) {
            m_services.dialogs.messageBox(res.frmDownloadForm_DownloadUpdates_msgbox2(),
                                          platform::Msg::OKOnly | platform::Msg::Critical, caption);
            AddOutputLine(res.frmDownloadForm_DownloadUpdates_Error2());
            return false;
        }
        if (!TransferFailed) {
            // A negative ContentLength means that no length was announced, so there is nothing to
            // compare. With 5000 bytes announced and 4200 saved, the list is dropped and the other
            // server is tried.
            if (ContentLength < 0 || savedBytes == ContentLength) {
                QString why;
                if (!commitTemporary(&why))
                    throw VbError(VbErr::PermissionDenied,
                                  QStringLiteral("Could not save %1: %2").arg(TargetFile, why));
                break;
            }
            // A list shorter than announced is a failed transfer like a dropped
            // connection.
            discardTemporary();
            clearFigures();
        }
        TransferFailed = false;
        const QString fallback = firstServerBase();
        // This ends the retries: the first failure moves BaseURL to the fallback, the second finds
        // the two equal and returns false. It also holds for an https address, because
        // firstServerBase gives the same result when asked again from its own result.
        if (BaseURL != fallback) {
            BaseURL = fallback;
            continue;
        }
        return false;
    }
    AddOutputLine(QStringLiteral("Got updates list"));
    // Stored only now, after the server has sent the list for it, so a mistyped login does not
    // replace the saved one.
    if (m_typedLogin) {
        SetSavedUserName(m_services.registry, login.user);
        SetSavedPassword(m_services.registry, login.password);
    }

    // The rows.
    QString why;
    if (!WriteSchemaIni(listName, UpdatesFolder, true, &why))
        reportError(VbErr::PermissionDenied,
                    QStringLiteral("Could not write %1: %2").arg(UpdatesFolder + "schema.ini", why),
                    QStringLiteral("TNSV:2010"));
    int recordCount = 0;
    const std::vector<ServerListRow> rows = ReadServerList(UpdatesFolder, listName, &recordCount);
    // A list without records is told to the user and ends the run as false, so cmdDownload_Click
    // does not go on to its "Finished" line.
    if (recordCount == 0) {
        m_services.dialogs.messageBox(res.frmDownloadForm_DownloadUpdates_msgbox(),
                                      platform::Msg::OKOnly | platform::Msg::Information, caption);
        return false;
    }
    // The whole list goes through this check before the first file is requested. The loop below
    // dereferences destPath and dateStamp without testing them, so rows that pass must have both.
    CheckServerList(rows, listName, folders);
    m_client->setMaxBodySize(m_services.maxFileBytes);
    // From here on, transferError marks a body cut short as an incomplete file.
    m_fetchingFiles = true;
    std::vector<handoff::Entry> downloaded;
    for (const ServerListRow& row : rows) {
        const QString& fileName = row.fileName;
        const QString& mark = row.dllregister;
        const QString dest = *row.destPath;
        // Writes its own output line either way. The file is skipped before any request, so a file
        // that is up to date costs no download.
        if (!DoesNeedUpdate(fileName, dest, *row.dateStamp, row.version)) continue;

        const QString name = row.downloadName();
        const int icon = platform::Msg::OKOnly | platform::Msg::Critical;
        // Repeats only after a new login. Unlike the list, a file is not tried on the other
        // server.
        for (;;) {
            AddOutputLine(QStringLiteral("Downloading ") + name + QStringLiteral("..."));
            if (!requestFile(name)) return false;
            if (TransferStatus == QLatin1String(" 404 ")) {
                m_services.dialogs.messageBox(res.frmDownloadForm_DownloadUpdates_msgbox_FileNotFound(), icon, caption);
                AddOutputLine(res.frmDownloadForm_DownloadUpdates_Error());
                return false;
            }
            if (TransferStatus == QLatin1String(" 401 ") || TransferStatus == QLatin1String(" 407 ")) {
                if (askLogin()) continue; // used for the rest of this run, not saved
                m_services.dialogs.messageBox(res.frmDownloadForm_DownloadUpdates_msgbox2(), icon, caption);
                AddOutputLine(res.frmDownloadForm_DownloadUpdates_Error2());
                return false;
            }
            if (TransferStatus == QLatin1String(" 403 ")) {
                m_services.dialogs.messageBox(noAttemptsLeftMessage(), icon, caption);
                return false;
            }
            if (TransferStatus == QLatin1String("NO_US_ACCESS")) {
                m_services.dialogs.messageBox(res.frmDownloadForm_DownloadUpdates_msgbox2(), icon, caption);
                AddOutputLine(res.frmDownloadForm_DownloadUpdates_Error2());
                return false;
            }
            // transferError or statusTest has already told the user why, so the run just ends. A
            // body cut short is let through to the test below, which has its own message.
            if (TransferFailed && !m_fileCutShort) {
                TransferFailed = false;
                discardTemporary();
                return false;
            }
            TransferFailed = false;
            // The whole body and nothing else: an announced length must match, and an
            // empty file is never an update.
            if (m_fileCutShort || (ContentLength >= 0 && savedBytes != ContentLength) || savedBytes == 0) {
                discardTemporary();
                clearFigures();
                m_services.dialogs.messageBox(res.frmDownloadForm_DownloadUpdates_msgbox_FileNotComplete(), icon,
                                              caption);
                AddOutputLine(res.frmDownloadForm_DownloadUpdates_Error3());
                cmdDownload->setEnabled(true);
                unsetCursor();
                return false;
            }
            QString why;
            if (!commitTemporary(&why))
                throw VbError(VbErr::PermissionDenied, QStringLiteral("Could not save %1: %2").arg(TargetFile, why));
            break;
        }
        AddOutputLine(QStringLiteral("Received ") + fileName);
        // Counts the updater as well, so a run that fetched nothing else still leads to
        // RunUpdater.
        ++FilesDownloaded;
        downloaded.push_back({fileName, dest, mark});
    }

    std::vector<handoff::Entry> list;
    // With three files received, one of them the updater, FilesDownloaded is 3 and the list holds
    // two entries. The comparison ignores case.
    for (const handoff::Entry& e : downloaded)
        if (e.fileName.compare(kUpdater, Qt::CaseInsensitive) != 0) list.push_back(e);
    QString listError;
    // Called even for an empty list, after the last file is in place, so a hand-off list exists
    // only for a run that got through all its rows.
    if (!handoff::WriteList(UpdatesFolder + kHandOffList, list, &listError))
        throw VbError(ErrHandOff, QStringLiteral("Could not write the hand-off list %1").arg(UpdatesFolder + kHandOffList) +
                                      (listError.isEmpty() ? QString() : QStringLiteral(": ") + listError));
    lblThroughput->clear();
    lblPercent->clear();
    AddOutputLine(QStringLiteral("--------------------"));
    AddOutputLine(QString::number(FilesDownloaded) + res.frmDownloadForm_DownloadUpdates_FilesUpdated());
    AddOutputLine(QStringLiteral(" "));
    return true;
}

// Decides by the file found at the resolved destination: absent means needed, otherwise
// IsSourceNewer compares date and version. A date that cannot be read or a destination that cannot
// be resolved throws and so ends the whole run, not just this row.
bool frmDownloadForm::DoesNeedUpdate(const QString& fileName, const QString& destination, const QString& dateText,
                                     const QString& versionText)
{
    const std::optional<QDateTime> date = ParseDateStamp(dateText);
    if (!date)
        throw VbError(VbErr::TypeMismatch,
                      QStringLiteral("The date \"%1\" of %2 in the server list is not a date").arg(dateText, fileName));
    basCommon::VersionRecord version;
    // An empty version text is marked as such in the major number, which keeps it apart from a
    // real version such as 0.0.
    if (versionText.isEmpty())
        version.major = basCommon::NoVersion;
    else
        basCommon::ParseVersionText(versionText, version);
    const handoff::Resolved resolved = handoff::ResolveDestination(destination, folders);
    if (!resolved.ok())
        throw VbError(ErrRefusedRow, QStringLiteral("The destination \"%1\" of %2 in the server "
                                                    "list cannot be accepted")
                                         .arg(destination, fileName));
    // The name is appended directly, so the resolved folder must end in a slash.
    const QFileInfo installed(resolved.folder + fileName);
    if (!installed.isFile()) {
        AddOutputLine(fileName + res.frmDownloadForm_DoesNeedUpdate_newFile());
        return true;
    }
    QString installedVersion;
    // The value 2 is the only answer taken as newer; any other leaves the installed file alone.
    if (IsSourceNewer(*date, version, fileName, resolved.folder, installedVersion) == 2) {
        AddOutputLine(fileName + res.frmDownloadForm_DoesNeedUpdate_newerVersion());
        return true;
    }
    AddOutputLine(fileName + res.frmDownloadForm_DoesNeedUpdate_uptoDate());
    return false;
}

// Fetches one file into a temporary beside its final name and waits for the end. Returns false
// only when the program is ending, so callers must look at TransferStatus and TransferFailed, then
// commit or discard the temporary themselves.
bool frmDownloadForm::requestFile(const QString& name)
{
    TargetFile = UpdatesFolder + name;
    // Cleared for every request, because the handlers set only the fields that apply to their
    // outcome and a value left from the previous file would be taken for this one's.
    TransferStatus.clear();
    TransferFailed = false;
    ContentLength = -1;
    savedBytes = 0;
    m_fileCutShort = false;
    discardTemporary();
    // Removed before the transfer, so after a failure no older copy stands under this name as if
    // it had just arrived.
    if (QFileInfo::exists(TargetFile) && !QFile::remove(TargetFile))
        throw VbError(VbErr::PermissionDenied, QStringLiteral("Could not remove the old file %1").arg(TargetFile));
    // A hidden name that ends in neither ".zip" nor "update": Update never takes
    // it for a package.
    QTemporaryFile reserve(UpdatesFolder + QStringLiteral(".download-XXXXXX.part"));
    // The object only reserves a unique name. With automatic removal on, its destructor would
    // delete the file on return, before the caller could commit it.
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw VbError(VbErr::PermissionDenied,
                      QStringLiteral("Could not create a file in %1: %2").arg(UpdatesFolder, reserve.errorString()));
    m_temporary = reserve.fileName();
    // Closed so that the client can open the path and write to it itself.
    reserve.close();
    clearFigures();
    m_rateClock.start();
    m_transferClock.start();
    // An invalid clock makes onProgress draw its first report at once instead of waiting out the
    // interval.
    m_labelClock.invalidate();
    m_rateBytes = 0;
    const QUrl url(BuildDownloadURL(name), QUrl::TolerantMode);
    if (!m_client->get(url, m_temporary)) {
        // Refused before anything was sent: an address of another scheme, or the
        // file.
        AddOutputLine(QStringLiteral("Error: 0\r\nDescription: The address is not "
                                     "an http or https address"));
        TransferFailed = true;
        AddOutputLine(QStringLiteral("An error occurred"));
        // Still true although nothing was sent: the caller learns of the failure from
        // TransferFailed and treats it like any other failed transfer.
        return !m_exiting;
    }
    WaitForTransfer();
    return !m_exiting;
}

// Keeps the window alive during a transfer. Waiting for more events lets the thread sleep between
// them, and closing the window sets m_exiting, which ends the loop.
void frmDownloadForm::WaitForTransfer()
{
    while (m_client->stillExecuting() && !m_exiting) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void frmDownloadForm::onStateChanged(int state)
{
    // Qt does not support exceptions thrown out of a slot into its event loop. A VbError is
    // therefore reported here and turned into a failed transfer, which runDownload finds after the
    // wait.
    try {
        switch (state) {
        case platform::HttpClient::Connecting: lstState->addItem(QStringLiteral("icConnecting")); break;
        case platform::HttpClient::Connected: lstState->addItem(QStringLiteral("icConnected")); break;
        case platform::HttpClient::Error:
            lstState->addItem(QStringLiteral("icError"));
            transferError();
            break;
        case platform::HttpClient::Completed:
            lstState->addItem(QStringLiteral("icResponseCompleted"));
            statusTest();
            break;
        default: break;
        }
    } catch (const VbError& e) {
        reportError(e.Number, e.Description, QStringLiteral("1004"));
        TransferFailed = true;
    }
}

// Turns the client's error code into a line or a message, then marks the transfer failed and
// removes the partial file. What happens next, another server or the end of the run, is decided in
// runDownload.
void frmDownloadForm::transferError()
{
    const int code = m_client->responseCode();
    const QString file = QFileInfo(TargetFile).fileName();
    // Tested before the codes, so an incomplete file gets one message from the run instead of a
    // general error line here as well.
    if (m_fetchingFiles && m_client->bodyCutShort()) {
        // The run names the file as incomplete, as it does one whose size falls short of its length.
        m_fileCutShort = true;
        TransferFailed = true;
        discardTemporary();
        clearFigures();
        return;
    }
    if (code == platform::HttpClient::TimedOut)
        AddOutputLine(QStringLiteral("The request timed out after %1 seconds.  Please try again")
                          .arg(m_client->requestTimeout()));
    else if (code == platform::HttpClient::NameNotResolved)
        AddOutputLine(QStringLiteral("The domain name could not be resolved."));
    else if (code == platform::HttpClient::WriteFailed)
        // The user must make room, so it is said in a message, naming the file rather than its
        // temporary name.
        reportError(VbErr::DiskFull, QStringLiteral("Could not write %1: %2").arg(TargetFile, m_client->writeError()),
                    QStringLiteral("1004"));
    else if (code == platform::HttpClient::TooManyRedirects)
        AddOutputLine(res.frmDownloadForm_INet_StateChanged_TooManyRedirects());
    else if (code == platform::HttpClient::LengthInDoubt)
        AddOutputLine(res.frmDownloadForm_INet_StateChanged_LengthInDoubt().arg(file));
    else if (code == platform::HttpClient::EndNotSaid)
        AddOutputLine(res.frmDownloadForm_INet_StateChanged_EndNotSaid().arg(file));
    else if (code == platform::HttpClient::BodyEncoded)
        AddOutputLine(res.frmDownloadForm_INet_StateChanged_Encoded().arg(file, m_client->refusedCoding()));
    else if (code == platform::HttpClient::PartialContent)
        AddOutputLine(res.frmDownloadForm_INet_StateChanged_Partial().arg(file));
    else if (code == platform::HttpClient::NotTheBody)
        AddOutputLine(res.frmDownloadForm_INet_StateChanged_NotTheFile().arg(file, QString::number(m_client->statusCode())));
    else if (code == platform::HttpClient::BodyTooLarge)
        AddOutputLine(QStringLiteral("The file %1 is larger than announced or than %2 bytes")
                          .arg(file)
                          .arg(m_client->maxBodySize()));
    else // the client's description names no address, so the login in the query
         // is never shown
        AddOutputLine(QStringLiteral("Error: %1\r\nDescription: %2").arg(code).arg(m_client->responseInfo()));
    // For the list this sends runDownload to the first server, if that was not the one in use; for
    // a file it ends the run.
    TransferFailed = true;
    AddOutputLine(QStringLiteral("An error occurred"));
    discardTemporary();
    clearFigures();
}

// Sorts a completed answer. Statuses that call for a decision go into TransferStatus without
// TransferFailed, a server error sets both, and a good body leaves TransferStatus empty with its
// sizes recorded for runDownload.
void frmDownloadForm::statusTest()
{
    const QString header = m_client->headerText();
    const int status = m_client->statusCode();
    TransferStatus.clear();
    // The spaces are part of the text searched for, so " 404 " is not found inside a longer number
    // such as 14045. runDownload compares with the same spaced strings, so both places must change
    // together.
    for (const char* s : {" 404 ", " 401 ", " 407 ", " 403 "})
        if (header.contains(QLatin1String(s))) {
            TransferStatus = QLatin1String(s);
            discardTemporary();
            clearFigures();
            return;
        }
    // A server error, and any other answer that is not a 2xx (a redirect or an
    // error page), is never saved: it is a failed transfer.
    if (header.contains(QLatin1String(" 500 ")) ||
        (!header.contains(QLatin1String("NO_US_ACCESS")) && (status < 200 || status > 299))) {
        TransferStatus = QStringLiteral(" 500 ");
        clearFigures();
        m_services.dialogs.messageBox(QStringLiteral("An error occurred on the server"),
                                      platform::Msg::OKOnly | platform::Msg::Critical, QStringLiteral("Ardentil"));
        TransferFailed = true;
        discardTemporary();
        return;
    }
    // The test above lets this mark through whatever the status is, so that runDownload can give
    // it a message of its own.
    if (header.contains(QLatin1String("NO_US_ACCESS"))) {
        TransferStatus = QStringLiteral("NO_US_ACCESS");
        discardTemporary();
        clearFigures();
        return;
    }
    // The length the client read the body by, not the header's text: beside Transfer-Encoding a
    // Content-Length frames nothing, and the same value given twice is one length.
    ContentLength = m_client->bytesTotal();
    AddOutputLine(QStringLiteral("File size: ") + (ContentLength >= 0 ? QString::number(ContentLength) : QString()) +
                  QStringLiteral(" bytes"));
    savedBytes = QFileInfo(m_temporary).size();
    // Compares the size on disk with the bytes the client counted. A difference means that part of
    // the body was not stored; the throw is caught in onStateChanged and fails the transfer.
    if (savedBytes != m_client->bytesReceived())
        throw VbError(VbErr::PermissionDenied, QStringLiteral("Could not write all of %1").arg(TargetFile));
    lblRead->setText(QString::number(savedBytes));
    lblTotal->setText(QString::number(ContentLength >= 0 ? ContentLength : savedBytes));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(100);
    lblPercent->setText(QStringLiteral("100%"));
    lblET->clear();
    // A transfer shorter than the one-second step still shows its rate.
    if (m_rateBytes == 0) {
        // At least one millisecond is assumed, which avoids dividing by zero. 51200 bytes in 250
        // ms are 204800 bytes a second, or 200 k/s.
        const qint64 ms = std::max<qint64>(1, m_transferClock.elapsed());
        lblThroughput->setText(FormatRate(double(savedBytes) / (double(ms) / 1000.0) / 1024.0) + QStringLiteral("k/s"));
    }
}

void frmDownloadForm::onProgress(qint64 received, qint64 total)
{
    // The labels follow a few times a second; redrawing them for every network
    // read would slow a fast transfer down.
    if (m_labelClock.isValid() && m_labelClock.elapsed() < 100 && received != total) return;
    // Restarted only when the labels are drawn, so the 100 ms count from the last drawing and not
    // from the last report. The final report, where received equals total, is drawn in any case.
    m_labelClock.start();
    lblRead->setText(QString::number(received));
    if (total < 0) {
        // No length announced: the bytes so far are all there is to tell, and the bar only shows that
        // something is arriving.
        lblTotal->setText(QStringLiteral("?"));
        ProgressBar1->setRange(0, 0);
    } else {
        lblTotal->setText(QString::number(total));
    }
    if (total > 0) {
        const double percent = double(received) / double(total) * 100.0;
        ProgressBar1->setValue(int(std::min(100.0, percent)));
        // Read back from the bar, so the label and the bar show the same whole number.
        lblPercent->setText(FormatRate(ProgressBar1->value()) + QStringLiteral("%"));
    }
    // Once per elapsed second at most, on a clock that never runs backwards.
    const qint64 ms = m_rateClock.elapsed();
    if (ms < 1000) return;
    // The rate covers only the bytes since the last step. 307200 bytes in 1500 ms are 204800 bytes
    // a second, shown as 200 k/s, and with 1024000 bytes left the remaining time is 5 seconds.
    const double rate = double(received - m_rateBytes) / (double(ms) / 1000.0);
    m_rateClock.restart();
    m_rateBytes = received;
    lblThroughput->setText(FormatRate(rate / 1024.0) + QStringLiteral("k/s"));
    if (total > 0 && rate > 0)
        lblET->setText(QString::number(qint64(std::llround(double(total - received) / rate))) +
                       QStringLiteral("s remaining"));
}

// Setting the range again matters: a transfer without an announced length leaves it at 0 to 0,
// which shows as a busy bar, and the value alone would not end that.
void frmDownloadForm::clearFigures()
{
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    for (QLabel* label : {lblRead, lblTotal, lblPercent, lblThroughput, lblET}) label->clear();
}

// Gives the address runDownload falls back on. It is the configured first server as it stands,
// unless the address in use is https and the first server's is not.
QString frmDownloadForm::firstServerBase() const
{
    // A login that the user sent over https never travels in clear: after an https address the first
    // server is asked over https too, on that scheme's own port (a port given in the address in use
    // belongs to that server, and one in the first server's http address to http).
    const QUrl inUse(BaseURL.trimmed(), QUrl::TolerantMode);
    const QUrl first(m_services.firstServer);
    if (inUse.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        first.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return m_services.firstServer;
    QUrl secure;
    secure.setScheme(QStringLiteral("https"));
    secure.setHost(first.host());
    secure.setPath(QStringLiteral("/"));
    return secure.toString();
}

void frmDownloadForm::discardTemporary()
{
    // An empty name means that no temporary is held, which makes repeated calls harmless. The
    // error paths rely on this, as a file is often discarded by a handler and again by the next
    // request.
    if (m_temporary.isEmpty()) return;
    QFile::remove(m_temporary);
    m_temporary.clear();
}

// Moves the finished temporary to TargetFile. On failure the temporary is removed, the system's
// reason goes to error if one was given, and false is returned.
bool frmDownloadForm::commitTemporary(QString* error)
{
    std::error_code ec;
    // Both names lie in the updates folder, so this is a rename and not a copy, and a half-written
    // file does not appear under the final name. The error code overload is used so that a failure
    // does not throw a standard exception, which the VbError handlers would miss.
    std::filesystem::rename(QFile::encodeName(m_temporary).toStdString(), QFile::encodeName(TargetFile).toStdString(),
                            ec);
    if (ec) {
        if (error) *error = QString::fromLocal8Bit(ec.message().c_str());
        discardTemporary();
        return false;
    }
    // QTemporaryFile creates its file for the owner alone, and the rename keeps that. Others are
    // given read access here; execute permission is left to RunUpdater.
    QFile(TargetFile)
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    // Forgetting the name releases the file from discardTemporary, which now has nothing to
    // remove.
    m_temporary.clear();
    return true;
}

} // namespace ardentil
