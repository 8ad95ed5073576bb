/*
 * Resizes one graphic of the design by a percentage for each direction, in a modal dialog. The key
 * filter restricts what can be typed, and cmdOK_Click reads both boxes, checks them and the
 * resulting sides, and then changes the graphic through the design window. A failed check leaves
 * the dialog open with the graphic unchanged.
 */
#include "objects/frmScaleGraphic.h"

#include "foundation/AppContext.h"
#include "foundation/modUtils.h"
#include "objects/frmJustification.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The largest side a control takes, in twips.
constexpr double MaxSideTwips = 32767;
// The dialog's messages carry this title in every language, unlike its caption.
const QString kScaleTitle = QStringLiteral("Scale");
} // namespace

frmScaleGraphic::frmScaleGraphic(AppContext& ctx, int graphicIndex, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_index(graphicIndex)
{
    setObjectName(QStringLiteral("frmScaleGraphic"));
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(QStringLiteral("%"), this);
    Label4 = new QLabel(QStringLiteral("%"), this);
    txtScaleX = new QLineEdit(this);
    txtScaleY = new QLineEdit(this);
    txtScaleX->setObjectName(QStringLiteral("txtScaleX"));
    txtScaleY->setObjectName(QStringLiteral("txtScaleY"));
    cmdOK = new QPushButton(this);
    cmdCancel = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtScaleX, 0, 1);
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtScaleY, 1, 1);
    grid->addWidget(Label4, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    txtScaleX->installEventFilter(this);
    txtScaleY->installEventFilter(this);
    GuardDecimalBox(txtScaleX);
    GuardDecimalBox(txtScaleY);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    Form_Load();
}

void frmScaleGraphic::Form_Load()
{
    clsResources& r = m_ctx.res();
    setWindowTitle(r.FRMSCALEGRAPHIC_CAPTION());
    Label1->setText(r.FRMSCALEGRAPHIC_LABEL1());
    Label2->setText(r.FRMSCALEGRAPHIC_LABEL2());
    cmdCancel->setText(r.cmdCancel());
    cmdOK->setText(r.cmdOK());
    applyProgramIcon(this);
    // The percentages apply to the present size and start at 100 whenever the dialog opens, so
    // entering 50 in two successive dialogs leaves a quarter of the side: 4000 becomes 2000, then
    // 1000.
    txtScaleX->setText(QStringLiteral("100"));
    txtScaleY->setText(QStringLiteral("100"));
}

bool frmScaleGraphic::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == txtScaleX || watched == txtScaleY) && event->type() == QEvent::KeyPress) {
        if (!NumberBoxTakes(static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event))) return true; // dropped
    }
    return QDialog::eventFilter(watched, event);
}

void frmScaleGraphic::cmdOK_Click()
{
    clsResources& r = m_ctx.res();
    const double x = TypedNumber(txtScaleX->text());
    const double y = TypedNumber(txtScaleY->text());
    // A box without a number reads as 0 and is refused here together with a typed 0.
    if (x <= 0 || y <= 0) {
        if (m_ctx.dialogs)
            m_ctx.dialogs->messageBox(r.FRMSCALEGRAPHIC_CMDOK_CLICK(), platform::Msg::OKOnly, kScaleTitle);
        return;
    }
    IDesignWindow* w = m_ctx.designWindow;
    // Without a design window OK has no effect and the dialog stays open.
    if (!w) return;
    ObjectRect rect = w->geometry(ControlKind::pbGraphic, m_index);
    // With 150 in the box, a side of 2000 becomes 3000.
    const double width = x / 100 * rect.Width;
    const double height = y / 100 * rect.Height;
    // Convert brings the limit from twips to the unit that geometry uses, so that the comparison
    // is like with like. At a factor of 1, a side of 20000 passes at 150 percent (30000) and is
    // refused at 200 percent (40000).
    const double maxSide = MaxSideTwips * w->Convert();
    // Any percentage above 0 is taken, however small the picture gets; a side beyond what a control
    // holds in twips is refused before anything moves.
    if (width > maxSide || height > maxSide) {
        if (m_ctx.dialogs) m_ctx.dialogs->messageBox(r.FRMSCALEGRAPHIC_LIMITS(), platform::Msg::OKOnly, kScaleTitle);
        return;
    }
    rect.Width = width;
    rect.Height = height;
    // The new geometry is set first, so that the picture and the resize handles are drawn for the
    // new size. A graphic without a picture skips the repaint but still gets its handles.
    w->setGeometry(ControlKind::pbGraphic, m_index, rect);
    if (w->hasPicture(m_index)) w->repaintPicture(m_index);
    w->DrawResizeHandles(ControlKind::pbGraphic, m_index);
    accept();
}

void frmScaleGraphic::cmdCancel_Click()
{
    reject();
}

void scaleGraphic(AppContext& ctx, int graphicIndex, QWidget* parent)
{
    frmScaleGraphic dialog(ctx, graphicIndex, parent);
    dialog.exec();
}
