/*
 * Shows the base address in a read-only field and lets the user change it after a warning. The
 * constructor builds the widgets, connects the buttons and then runs Form_Load, which fills them.
 * Edits stay in the text field until OK copies them to the caller's string, so Cancel has nothing
 * to undo.
 */
#include "download/frmDownloadSettings.h"

#include "platform/UserDialogs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ardentil {

frmDownloadSettings::frmDownloadSettings(QString& baseURL, const clsLanguage& res, platform::UserDialogs& dialogs,
                                         QWidget* parent)
    : QDialog(parent), m_baseURL(baseURL), m_res(res), m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("Settings"));
    txtURL = new QLineEdit(this);
    txtURL->setReadOnly(true);
    cmdEditURL = new QPushButton(this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(txtURL, 1);
    row->addWidget(cmdEditURL);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    connect(cmdEditURL, &QPushButton::clicked, this, &frmDownloadSettings::cmdEditURL_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmDownloadSettings::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDownloadSettings::cmdCancel_Click);
    Form_Load();
}

void frmDownloadSettings::Form_Load()
{
    cmdEditURL->setText(m_res.frmDownloadSettings_cmdEdit());
    txtURL->setText(m_baseURL);
}

void frmDownloadSettings::cmdEditURL_Click()
{
    const int answer =
        m_dialogs.messageBox(m_res.frmDownloadSettings_cmdEdit_msgbox(),
                             platform::Msg::YesNo | platform::Msg::Exclamation, QStringLiteral("WARNING"));
    // Only No unlocks the field; after another answer it stays as it was. Nothing here locks it
    // again, so a later click that gets Yes does not take back an earlier No.
    if (answer == platform::Msg::No) txtURL->setReadOnly(false);
}

void frmDownloadSettings::cmdOK_Click()
{
    // m_baseURL is a reference, so this changes the caller's own string, which must outlive the
    // window.
    m_baseURL = txtURL->text();
    accept();
}

void frmDownloadSettings::cmdCancel_Click() { reject(); }

} // namespace ardentil
