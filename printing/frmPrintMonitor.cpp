#include "printing/frmPrintMonitor.h"

#include "platform/PrinterCatalog.h"
#include "render/PrinterTarget.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int PagePaintMs = 40; // 25 paints a second
} // namespace

frmPrintMonitor::frmPrintMonitor(AppState& state, platform::Clock& clock, QWidget* parent)
    : QDialog(parent), m_state(state), m_printer(state, clock, this)
{
    setObjectName(QStringLiteral("frmPrintMonitor"));
    setModal(false);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblPageNumber = new QLabel(this);
    lblPageNumber->setObjectName(QStringLiteral("lblPageNumber"));
    lblWaitTime = new QLabel(this);
    lblWaitTime->setObjectName(QStringLiteral("lblWaitTime"));
    lblWaitTime->setMinimumWidth(280);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Only a click presses Cancel: Space or Enter during a pause must resume, not cancel the run.
    cmdCancel->setAutoDefault(false);
    cmdCancel->setDefault(false);
    cmdCancel->setFocusPolicy(Qt::NoFocus);
    txtFocus = new QLineEdit(this);
    txtFocus->setObjectName(QStringLiteral("txtFocus"));
    txtFocus->setReadOnly(true);
    txtFocus->setFixedSize(1, 1);
    txtFocus->setFrame(false);
    txtFocus->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lblPageNumber);
    layout->addWidget(lblWaitTime);
    auto* row = new QHBoxLayout;
    row->addWidget(txtFocus);
    row->addStretch();
    row->addWidget(cmdCancel);
    layout->addLayout(row);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    m_pageHeldBack.setSingleShot(true);
    connect(&m_pageHeldBack, &QTimer::timeout, this, [this] { showPageText(); });
    Form_Load();
}

frmPrintMonitor::~frmPrintMonitor() = default;

void frmPrintMonitor::setPrinterTarget(IPrinterTarget* target)
{
    m_givenTarget = target;
    m_printer.setTarget(target);
}

IPrinterTarget* frmPrintMonitor::printerTarget()
{
    if (m_givenTarget) return m_givenTarget;
    platform::PrinterCatalog& catalog = platform::PrinterCatalog::program();
    platform::PrinterDevice* device = catalog.current();
    if (device != m_currentDevice || catalog.generation() != m_generation) {
        std::unique_ptr<PrinterTarget> next = device ? std::make_unique<PrinterTarget>(*device) : nullptr;
        // A printer chosen after the run set its unit draws in that unit too.
        if (next && m_currentTarget) next->setScaleMode(m_currentTarget->ScaleMode());
        m_currentTarget = std::move(next);
        m_currentDevice = device;
        m_generation = catalog.generation();
    }
    m_printer.setTarget(m_currentTarget.get());
    return m_currentTarget.get();
}

void frmPrintMonitor::Form_Load() { set_language(); }

void frmPrintMonitor::set_language()
{
    auto& r = m_state.res();
    setWindowTitle(r.frmPrintMonitor_Caption());
    Label1->setText(r.FRMPRINTMONITOR_LABEL1());
    lblPageNumber->setText(r.FRMPRINTMONITOR_LBLPAGENUMBER());
    lblWaitTime->setText(r.FRMPRINTMONITOR_PRINTWAIT_LBLWAITTIME_CAPTION());
    cmdCancel->setText(r.cmdCancel());
}

void frmPrintMonitor::Form_KeyPress() { m_printer.Form_KeyPress(); }

void frmPrintMonitor::cmdCancel_Click() { m_printer.cmdCancel_Click(); }

void frmPrintMonitor::setWaitText(const QString& text) { lblWaitTime->setText(text); }

void frmPrintMonitor::setPageText(const QString& text)
{
    const qint64 since = m_pagePainted.isValid() ? m_pagePainted.elapsed() : PagePaintMs;
    if (since >= PagePaintMs) {
        lblPageNumber->setText(text);
        showPageText();
        return;
    }
    // With updates off the text changes without asking for a paint; the screen keeps the page last
    // painted until the timer or a pause paints this one.
    lblPageNumber->setUpdatesEnabled(false);
    lblPageNumber->setText(text);
    if (!m_pageHeldBack.isActive()) m_pageHeldBack.start(int(PagePaintMs - since));
}

void frmPrintMonitor::showPageText()
{
    m_pageHeldBack.stop();
    lblPageNumber->setUpdatesEnabled(true);
    lblPageNumber->repaint();
    m_pagePainted.restart();
}

void frmPrintMonitor::takeFocus()
{
    activateWindow();
    raise();
    txtFocus->setFocus(Qt::OtherFocusReason);
}

bool frmPrintMonitor::handleKey(QKeyEvent* event)
{
    // Modifier keys alone are no key press of the original window.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false;
    default:
        break;
    }
    Form_KeyPress();
    return true;
}

bool frmPrintMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFocus && event->type() == QEvent::KeyPress) {
        handleKey(static_cast<QKeyEvent*>(event));
        return true; // the text box never takes text
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrintMonitor::keyPressEvent(QKeyEvent* event)
{
    // Every key, Escape and Enter included, is a key press of the window and nothing else.
    handleKey(event);
    event->accept();
}

void frmPrintMonitor::closeEvent(QCloseEvent* event)
{
    // The frame's close button is Cancel: the run sees the flag and ends.
    cmdCancel_Click();
    QDialog::closeEvent(event);
}
