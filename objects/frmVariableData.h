#pragma once
// "Variable Data": picks one column of the merge source as a field marker "<<name>>". The window stays
// loaded (hidden) after its first use and rebuilds its list on every call.
#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;
struct AppContext;
namespace engine {
class Recordset;
}

class frmVariableData : public QDialog {
    Q_OBJECT
public:
    explicit frmVariableData(AppContext& ctx, QWidget* parent = nullptr);

    QListWidget* lstColNames = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Form_Load();
    // The steps before the modal show: the value empties, the recordset moves to its first record and
    // the list gets its column names. False when there is nothing to choose from (no recordset, or no
    // records): the dialog is then not shown and the result stays empty.
    bool prepare(engine::Recordset* recordset);
    void cmdSelect_Click();
    void lstColNames_DblClick();
    void cmdCancel_Click();
    // "<<" column ">>", "<<>>" for Select without a column, empty after Cancel.
    QString value() const { return m_value; }
    // prepare, the modal show, and the value it leaves.
    QString variableData(engine::Recordset* recordset);

private:
    void choose();
    AppContext& m_ctx;
    QString m_value;
};
