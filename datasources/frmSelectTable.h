#pragma once
// The merge source's table choice: opens the database named by the merge globals, lists its tables
// when the connect string says so (opening a lone table at once), and opens the chosen table as
// MergeRecordset.
#include "datasources/DataContext.h"

#include <QDialog>
#include <optional>

class QListWidget;
class QPushButton;

class frmSelectTable : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectTable(DataContext& ctx, QWidget* parent = nullptr);

    // Opens ctx.MergeDatabaseName with connect and the given table (or the table the user picks).
    // Returns whether a recordset is open afterwards; on any failure or a Cancel the database is
    // closed again, so no half-open source is left behind. Failures are reported here, but for an
    // Access file that wants another password: its ErrInvalidPassword is raised to the caller, which
    // asks for the password (modFieldNames::PassHandler).
    bool openfile(const QString& databaseName, const QString& tableName, const QString& connect);
    void openTable(const QString& tableName);
    void lstTableNames_DblClick();
    bool checkTableNameExistsAlready(const QString& name);

    QListWidget* lstTableNames = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* Command2 = nullptr;

public slots:
    void cmdOK_Click();
    void Command2_Click();

    // Escape or the window's close button: the same as Cancel.
    void reject() override;

protected:
    // Shows the dialog modally; tests override it to act as the user.
    virtual void showModal() { exec(); }

private:
    void pickAndOpen(const QString& name);
    void generalFailure(const QString& description);
    void closeSource();

    DataContext& m_ctx;
    std::optional<QString> m_pickError; // a failure while opening the table picked in the dialog
};
