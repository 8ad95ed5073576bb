#pragma once
// The "Scale" dialog: resizes the current picture of the design by a percentage in each direction,
// relative to the size it has now.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
struct AppContext;

class frmScaleGraphic : public QDialog {
    Q_OBJECT
public:
    frmScaleGraphic(AppContext& ctx, int graphicIndex, QWidget* parent = nullptr);

    QLineEdit* txtScaleX = nullptr;
    QLineEdit* txtScaleY = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_ctx;
    int m_index;
};

// Shows the dialog modally for picture graphicIndex of the design window.
void scaleGraphic(AppContext& ctx, int graphicIndex, QWidget* parent = nullptr);
