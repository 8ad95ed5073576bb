#pragma once
// The About box of Update and Ardentil: the same box in both programs, always reading "Update".
#include <QDialog>

class QLabel;
class QPushButton;

namespace updater {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLabel* lblVersion = nullptr;
    QPushButton* cmdOK = nullptr;
};

} // namespace updater
