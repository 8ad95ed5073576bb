#pragma once
// The server settings window: the base address of every request, locked until
// the user answers No to the warning; OK takes the text exactly as typed for
// the rest of the program's run.
#include "download/clsLanguage.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace platform {
class UserDialogs;
}

namespace ardentil {

class frmDownloadSettings : public QDialog {
    Q_OBJECT
public:
    frmDownloadSettings(QString& baseURL, const clsLanguage& res, platform::UserDialogs& dialogs,
                        QWidget* parent = nullptr);

    QLineEdit* txtURL = nullptr;
    QPushButton* cmdEditURL = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Form_Load();
    void cmdEditURL_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    QString& m_baseURL;
    const clsLanguage& m_res;
    platform::UserDialogs& m_dialogs;
};

} // namespace ardentil
