/*
 * Lets the user edit a block of plain text modally, turning CR LF breaks into LF for the box and
 * back on the way out. The text passed in is kept aside during the edit, so a cancelled run gives
 * it back untouched. Whether a run was cancelled rests on a flag, not on the dialog's result code:
 * start sets it before the show, and the Update button alone clears it.
 */
#include "objects/frmFixedText.h"

#include "foundation/AppContext.h"
#include "foundation/modUtils.h"
#include "objects/frmJustification.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

frmFixedText::frmFixedText(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setModal(true);
    rtBox = new QTextEdit(this);
    rtBox->setAcceptRichText(false);
    rtBox->setTabChangesFocus(true);
    cmdClose = new QPushButton(this);
    cmdCancel = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rtBox);
    layout->addLayout(buttons);
    connect(cmdClose, &QPushButton::clicked, this, &frmFixedText::cmdClose_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFixedText::cmdCancel_Click);
    Form_Load();
}

void frmFixedText::Form_Load()
{
    clsResources& res = m_ctx.res();
    setWindowTitle(res.FRMFIXEDTEXT_CAPTION());
    cmdClose->setText(res.FRMFIXEDTEXT_UPDATE());
    cmdCancel->setText(res.cmdCancel());
    applyProgramIcon(this);
}

void frmFixedText::showValue(const QString& value)
{
    QString plain = value;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    rtBox->setPlainText(plain);
}

// Cancelled is the starting state, so leaving by Escape, which reaches neither button's handler,
// still counts as a Cancel.
void frmFixedText::start(const QString& current)
{
    m_value = current;
    m_cancelled = true;
    showValue(current);
}

void frmFixedText::cmdClose_Click()
{
    m_cancelled = false;
    // Hiding ends the modal loop in exec; run then reads the box, which still holds the edited
    // text.
    hide();
}

void frmFixedText::cmdCancel_Click()
{
    showValue(m_value);
    m_cancelled = true;
    hide();
}

void frmFixedText::closeEvent(QCloseEvent* event)
{
    // Closing the window is a Cancel: the text passed in comes back.
    showValue(m_value);
    m_cancelled = true;
    QDialog::closeEvent(event);
}

QString frmFixedText::text() const
{
    QString plain = rtBox->toPlainText();
    plain.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return plain;
}

QString frmFixedText::run(const QString& current)
{
    start(current);
    exec();
    // A Cancel returns the kept text, not text(), which would turn a lone LF into CR LF: "a\nb"
    // would come back as "a\r\nb".
    return m_cancelled ? m_value : text();
}

QString fixedText(AppContext& ctx, const QString& current, QWidget* parent, bool* cancelled)
{
    frmFixedText dialog(ctx, parent);
    const QString result = dialog.run(current);
    if (cancelled) *cancelled = dialog.cancelled();
    return result;
}
