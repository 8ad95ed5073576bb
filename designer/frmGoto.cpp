#include "designer/frmGoto.h"

#include "designer/DesignMath.h"
#include "designer/DesignerCommon.h"
#include "designer/frmDocument.h"
#include "document/AppState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmGoto::frmGoto(AppState& ctx, frmDocument& document, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_document(document)
{
    setObjectName(QStringLiteral("frmGoto"));
    lblRecNum = new QLabel(this);
    txtRecNumber = new QLineEdit(this);
    txtRecNumber->setObjectName(QStringLiteral("txtRecNumber"));
    cmdGoto = new QPushButton(this);
    cmdGoto->setObjectName(QStringLiteral("cmdGoto"));
    cmdGoto->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(lblRecNum);
    row->addWidget(txtRecNumber);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(cmdGoto, 0, Qt::AlignRight);
    // Enter in the number field reaches the dialog, which clicks its default button: one run per press.
    connect(cmdGoto, &QPushButton::clicked, this, [this] { doGoto(); });
    Form_Load();
}

void frmGoto::Form_Load()
{
    auto& r = m_ctx.res();
    setWindowTitle(r.FrmGoto_Title());
    lblRecNum->setText(r.FrmGoto_Caption_RecordNumber());
    cmdGoto->setText(r.frmSearch_cmdSearch_caption());
}

void frmGoto::doGoto()
{
    auto* rs = m_ctx.MergeRecordset.get();
    // Without a table, or with an empty one, there is no record to go to.
    if (!rs || rs->RecordCount() == 0) {
        accept();
        return;
    }
    const int count = rs->RecordCount();
    const auto check = designmath::checkGoto(txtRecNumber->text(), count);
    auto& r = m_ctx.res();
    if (check.check == designmath::GotoCheck::NotNumeric) {
        if (m_ctx.dialogs) m_ctx.dialogs->messageBox(r.FRMFIXEDLENGTH_CHECKVALIDENTRY_MSGBOX2(), platform::Msg::OKOnly, {});
        return;
    }
    if (check.check == designmath::GotoCheck::OutOfRange) {
        // The count follows the text after a blank.
        QString text = r.FRMFIXEDLENGTH_CHECKVALIDENTRY_MSGBOX1();
        if (!text.endsWith(QLatin1Char(' '))) text += QLatin1Char(' ');
        if (m_ctx.dialogs) m_ctx.dialogs->messageBox(text + QString::number(count), platform::Msg::OKOnly, {});
        return;
    }
    rs->setAbsolutePosition(check.position);
    accept();
    m_ctx.DocumentState.TemplateMode = false;
    try {
        m_document.displayDocument();
    } catch (const VbError& e) {
        // The record was reached; only its drawing failed (a field the table lacks).
        designer::StandardError(m_ctx, e);
    }
}
