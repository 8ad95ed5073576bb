#pragma once
// The login window: user name and masked password, both required. OK hands the
// login over untrimmed; Cancel, Escape and the close box leave it unchanged and
// set `cancelled`.
#include "download/clsLanguage.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class UserDialogs;
}

namespace ardentil {

struct Login {
    QString user;
    QString password;
};

class frmUserPass : public QDialog {
    Q_OBJECT
public:
    // `accepted` is called with the login on OK (the caller also gives it to the
    // HTTP client).
    frmUserPass(Login& login, const clsLanguage& res, platform::UserDialogs& dialogs,
                std::function<void(const Login&)> accepted, QWidget* parent = nullptr);

    QLabel* lblUserName = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    bool cancelled = false;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

    void reject() override; // Escape and the close box: the same as Cancel

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Login& m_login;
    const clsLanguage& m_res;
    platform::UserDialogs& m_dialogs;
    std::function<void(const Login&)> m_accepted;
};

} // namespace ardentil
