#pragma once
// Go To: jumps to a typed record number of the merge table.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class frmDocument;
struct AppState;

class frmGoto : public QDialog {
    Q_OBJECT
public:
    frmGoto(AppState& ctx, frmDocument& document, QWidget* parent = nullptr);

    void Form_Load();
    void doGoto();

    QLabel* lblRecNum = nullptr;
    QLineEdit* txtRecNumber = nullptr;
    QPushButton* cmdGoto = nullptr;

private:
    AppState& m_ctx;
    frmDocument& m_document;
};
