/*
 * Offers a few exclusive options in a modal dialog and hands back the index of the chosen one. The
 * base class does all the choosing; a derived dialog supplies the number of options and then their
 * captions, since the buttons are created blank. A run goes through start, exec and then confirm
 * or cancel. After start only confirm changes the value, so every other way out returns what was
 * passed in.
 */
#include "objects/frmJustification.h"

#include "foundation/AppContext.h"
#include "foundation/modUtils.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

OptionValueDialog::OptionValueDialog(QWidget* parent, int options) : QDialog(parent)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < options; ++i) {
        auto* opt = new QRadioButton(this);
        m_options.push_back(opt);
        layout->addWidget(opt);
    }
    m_confirm = new QPushButton(this);
    m_cancel = new QPushButton(this);
    m_confirm->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
}

// Stops at the shorter of the two lists: surplus captions are ignored, and an option without one
// keeps its text.
void OptionValueDialog::setCaptions(const QString& title, const QStringList& options, const QString& confirmText,
                                    const QString& cancelText)
{
    setWindowTitle(title);
    for (int i = 0; i < optionCount() && i < options.size(); ++i) m_options[i]->setText(options[i]);
    m_confirm->setText(confirmText);
    m_cancel->setText(cancelText);
}

void OptionValueDialog::start(int current)
{
    m_value = current;
    m_cancelled = true;
    for (int i = 0; i < optionCount(); ++i) {
        // Exclusive buttons refuse to be unchecked; a value outside the options selects none.
        m_options[i]->setAutoExclusive(false);
        m_options[i]->setChecked(i == current);
        m_options[i]->setAutoExclusive(true);
    }
}

int OptionValueDialog::run(int current)
{
    start(current);
    exec();
    return m_value;
}

void OptionValueDialog::confirm()
{
    // With nothing checked the loop leaves m_value alone: started at 5 with three options and
    // confirmed untouched, the dialog returns 5.
    for (int i = 0; i < optionCount(); ++i)
        if (m_options[i]->isChecked()) m_value = i;
    m_cancelled = false;
    hide();
}

void OptionValueDialog::cancel()
{
    // m_value still holds what start stored, so there is nothing to restore.
    m_cancelled = true;
    hide();
}

frmJustification::frmJustification(AppContext& ctx, QWidget* parent) : OptionValueDialog(parent, 3), m_ctx(ctx)
{
    Form_Load();
}

void frmJustification::Form_Load()
{
    clsResources& res = m_ctx.res();
    setCaptions(res.FRMJUSTIFICATION_CAPTION(),
                {res.FRMJUSTIFICATION_OPTJUSTIFICATION0(), res.FRMJUSTIFICATION_OPTJUSTIFICATION1(),
                 res.FRMJUSTIFICATION_OPTJUSTIFICATION2()},
                res.cmdOK(), res.cmdCancel());
    applyProgramIcon(this);
}

// The result alone cannot tell a Cancel from confirming the same option, hence the optional flag.
int setJustification(AppContext& ctx, int current, QWidget* parent, bool* cancelled)
{
    frmJustification dialog(ctx, parent);
    const int result = dialog.run(current);
    if (cancelled) *cancelled = dialog.cancelled();
    return result;
}
