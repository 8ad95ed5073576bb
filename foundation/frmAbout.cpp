/*
 * Shows the product panel for a limited time and then passes control to the main window exactly
 * once. The constructor builds the labels, lets Form_Load fill them and starts the timer; the
 * timeout, a mouse release on the panel and reject all end in handOver, where m_handedOver lets
 * only the first through. Form_Load also prepares state shared through the context, namely the
 * language, its resources and the cleared print flag.
 */
#include "foundation/frmAbout.h"

#include "foundation/modUtils.h"
#include "foundation/AppContext.h"
#include "foundation/VbCompat.h"
#include "foundation/modCustom.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/AppInfo.h"

#include <QDateTime>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

QString CompileDateText(const QString& programFilePath, int revision)
{
    const QFileInfo fi(programFilePath);
    if (!fi.exists()) return QStringLiteral("01/04/2005");
    const QDate d = fi.lastModified().date();
    // Month and day carry no leading zero: a file changed on 7 March 2024 with revision 12 gives
    // "3/7/2024  Rev. 12". The fixed text above has no revision.
    return QString("%1/%2/%3  Rev. %4").arg(d.month()).arg(d.day()).arg(d.year()).arg(revision);
}

frmAbout::frmAbout(AppContext& ctx, std::function<void()> showMainWindow, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::WindowStaysOnTopHint), m_ctx(ctx),
      m_showMainWindow(std::move(showMainWindow))
{
    setObjectName("frmAbout");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setLineWidth(2);
    Frame1->setStyleSheet("#Frame1 { background: #f4f1e8; }");
    outer->addWidget(Frame1);

    auto* lay = new QVBoxLayout(Frame1);
    lay->setContentsMargins(36, 28, 36, 24);
    auto* art = new QLabel(Frame1);
    art->setPixmap(QIcon(platform::AppInfo::programFolder() + AppIconFile()).pixmap(64, 64));
    art->setAlignment(Qt::AlignCenter);
    lay->addWidget(art);
    lblProductName = new QLabel(Frame1);
    QFont big = lblProductName->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    lblProductName->setFont(big);
    lblProductName->setAlignment(Qt::AlignCenter);
    lay->addWidget(lblProductName);
    lblVersion = new QLabel(Frame1);
    lblVersion->setAlignment(Qt::AlignCenter);
    lay->addWidget(lblVersion);
    auto* dateRow = new QHBoxLayout;
    Label2 = new QLabel(Frame1);
    lblCompileDate = new QLabel(Frame1);
    dateRow->addStretch();
    dateRow->addWidget(Label2);
    dateRow->addWidget(lblCompileDate);
    dateRow->addStretch();
    lay->addLayout(dateRow);
    Label1 = new QLabel(Frame1);
    Label1->setVisible(false);
    lay->addWidget(Label1);
    auto* notice = new QLabel(QStringLiteral("Envelope design and address printing"), Frame1);
    notice->setAlignment(Qt::AlignCenter);
    lay->addWidget(notice);

    // The whole panel is the click target, labels included.
    for (QWidget* w : Frame1->findChildren<QWidget*>()) w->installEventFilter(this);
    // findChildren returns descendants only, so the frame needs the filter installed separately.
    Frame1->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(4500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmAbout::Timer1_Timer);

    Form_Load();
    // The interval counts from here, after the labels are filled, and the timeout can arrive only
    // once an event loop runs.
    Timer1->start();
}

void frmAbout::Form_Load()
{
    Settings settings(m_ctx.registry);
    m_ctx.Language = settings.GetLanguageNumber();
    // The resources are built from the language number, so it has to be read first; the label text
    // further down comes from them.
    m_ctx.objResources = std::make_unique<clsResources>(m_ctx.Language);

    applyProgramIcon(this);
    Label1->setVisible(platform::AppInfo::programBaseName() != QLatin1String("MORVEL~1"));
    lblProductName->setText(AppName());
    const platform::AppVersion v = platform::AppInfo::version();
    lblVersion->setText(QString("Version %1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
    m_ctx.PrintInProgress = false;
    // Called for its side effect: when no install path is stored yet, it stores the program
    // folder. The result is not needed.
    settings.GetInstallPath();
    lblCompileDate->setText(CompileDateText(platform::AppInfo::programFilePath(), v.Revision));
    Label2->setText(m_ctx.res().frmAbout_Label2());
    setWindowTitle(AppName());
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        Frame1_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::Timer1_Timer() { handOver(); }
void frmAbout::Frame1_Click() { handOver(); }

// The base class's reject is not called, so the dialog finishes as accepted, through handOver.
void frmAbout::reject() { handOver(); }

void frmAbout::handOver()
{
    if (m_handedOver) return;
    // Set before the callback, because loading the main window may process events, and a second
    // trigger must then find the work already claimed.
    m_handedOver = true;
    Timer1->stop();
    // The splash is kept on top: it goes before the main window is made, or it would cover whatever the
    // main window's load asks (the update check's question) until that is answered. Hidden is not yet
    // finished: the modal wait ends only once the main window has loaded and shown.
    hide();
    if (m_showMainWindow) m_showMainWindow();
    accept();
}

void frmAbout::runModal()
{
    // A separate loop is used because QDialog::exec would return at the hide in handOver, before
    // the main window has loaded. This one ends at the finished signal, which hide does not send
    // but accept does.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    // Modality has to be set before show; on a visible window it takes effect only after hiding
    // and showing again.
    setWindowModality(Qt::ApplicationModal);
    show();
    if (!m_handedOver) loop.exec();
}
