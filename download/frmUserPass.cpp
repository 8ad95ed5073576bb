/*
 * Asks for a user name and password and hands them on only when both hold more than blanks. The
 * constructor fills the fields from the login it was given; OK checks them, stores them, calls the
 * accepted callback and closes. The other ways out set cancelled, which tells the caller that no
 * new login was taken.
 */
#include "download/frmUserPass.h"

#include "platform/UserDialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ardentil {

frmUserPass::frmUserPass(Login& login, const clsLanguage& res, platform::UserDialogs& dialogs,
                         std::function<void(const Login&)> accepted, QWidget* parent)
    : QDialog(parent), m_login(login), m_res(res), m_dialogs(dialogs), m_accepted(std::move(accepted))
{
    lblUserName = new QLabel(QStringLiteral("User Name:"), this);
    txtUserName = new QLineEdit(this);
    lblPassword = new QLabel(QStringLiteral("Password:"), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblUserName, 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setMinimumWidth(320);
    connect(cmdOK, &QPushButton::clicked, this, &frmUserPass::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUserPass::cmdCancel_Click);
    // Runs last because it writes to the widgets created above.
    Form_Load();
}

void frmUserPass::Form_Load()
{
    setWindowTitle(m_res.frmUserPass_Caption());
    cmdCancel->setText(m_res.cmdCancel());
    cancelled = false;
    if (!m_login.user.isEmpty()) txtUserName->setText(m_login.user);
    if (!m_login.password.isEmpty()) txtPassword->setText(m_login.password);
}

void frmUserPass::cmdOK_Click()
{
    const int icon = platform::Msg::OKOnly | platform::Msg::Exclamation;
    // Trimming serves only the test: "   " is refused, but " bob " is stored with its spaces. A
    // refusal returns before m_login changes and leaves the window open.
    if (txtUserName->text().trimmed().isEmpty()) {
        m_dialogs.messageBox(m_res.frmUserPass_cmdOk_msgbox1(), icon, windowTitle());
        return;
    }
    if (txtPassword->text().trimmed().isEmpty()) {
        m_dialogs.messageBox(m_res.frmUserPass_cmdOk_msgbox2(), icon, windowTitle());
        return;
    }
    m_login.user = txtUserName->text();
    m_login.password = txtPassword->text();
    // Runs after m_login is filled, so the callback sees the new values, and before accept()
    // closes the window. An empty callback is skipped.
    if (m_accepted) m_accepted(m_login);
    cancelled = false;
    accept();
}

void frmUserPass::cmdCancel_Click()
{
    cancelled = true;
    // The qualified call is needed: plain reject() would come back here through the override below
    // and never end.
    QDialog::reject();
}

// Qt calls reject() for the Escape key, so that way out sets cancelled too.
void frmUserPass::reject() { cmdCancel_Click(); }

void frmUserPass::closeEvent(QCloseEvent* event)
{
    cancelled = true;
    QDialog::closeEvent(event);
}

} // namespace ardentil
