/*
 * Opens a merge source and leaves it in the shared DataContext as MergeDatabase, MergeRecordset
 * and RecordsetOpen. The connect string decides the route in openfile: Excel and Access sources go
 * through the table list, the others open the table the caller named. Both routes end in
 * openTable, which swaps the recordset. A failure on a table picked in the list is parked in
 * m_pickError and raised again by openfile once the dialog is closed, so that one place reports it
 * and closes the source.
 */
#include "datasources/frmSelectTable.h"

#include "foundation/modUtils.h"
#include "datasources/MergeReport.h"
#include "datasources/engine/Drivers.h"
#include "foundation/VbCompat.h"
#include "foundation/modCustom.h"
#include "platform/AppInfo.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmSelectTable::frmSelectTable(DataContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setModal(true);
    setWindowTitle(ctx.res().FRMSELECTTABLE_CAPTION());
    applyProgramIcon(this);

    lstTableNames = new QListWidget(this);
    cmdOK = new QPushButton(ctx.res().cmdOK(), this);
    Command2 = new QPushButton(ctx.res().cmdCancel(), this);
    cmdOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstTableNames);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmSelectTable::cmdOK_Click);
    connect(Command2, &QPushButton::clicked, this, &frmSelectTable::Command2_Click);
    connect(lstTableNames, &QListWidget::itemDoubleClicked, this, [this] { lstTableNames_DblClick(); });
}

// Treats a name with and without a trailing $ as one table and keeps the $ form. With "Sheet1"
// listed, "Sheet1$" renames that entry and returns true; with "Sheet1$" listed, "Sheet1" returns
// true and changes nothing. The caller adds the name only on false.
bool frmSelectTable::checkTableNameExistsAlready(const QString& name)
{
    bool found = false;
    for (int i = 0; i < lstTableNames->count(); ++i) {
        QListWidgetItem* item = lstTableNames->item(i);
        const QString e = item->text();
        if (e == name + u'$') found = true;
        if (name == e + u'$') {
            item->setText(name);
            found = true;
        }
    }
    return found;
}

// The old recordset is closed before the new one is opened, so after an exception MergeRecordset
// is empty. An empty name just closes it and clears RecordsetOpen.
void frmSelectTable::openTable(const QString& tableName)
{
    {
        // The inner block limits the wait cursor to the opening; the warnings below wait for the
        // user and come after it.
        mergereport::WaitCursor wait(m_ctx);
        QCoreApplication::processEvents();
        if (m_ctx.MergeRecordset) {
            m_ctx.MergeRecordset->Close();
            m_ctx.MergeRecordset.reset();
        }
        if (tableName.isEmpty()) {
            m_ctx.RecordsetOpen = false;
        } else {
            if (!m_ctx.MergeDatabase)
                throw VbError(VbErr::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
            m_ctx.MergeRecordset = m_ctx.MergeDatabase->OpenRecordset(tableName);
            m_ctx.RecordsetOpen = true;
            // An empty table has no last record to walk to; it opens with its fields and no rows.
            if (m_ctx.MergeRecordset->RecordCount() > 0) {
                m_ctx.MergeRecordset->MoveLast();
                m_ctx.MergeRecordset->MoveFirst();
            }
        }
    }
    // What the reader could not read as written is said, not merged silently.
    if (m_ctx.MergeDatabase)
        for (const QString& w : m_ctx.MergeDatabase->TakeWarnings())
            mergereport::message(m_ctx, w, int(platform::Msg::OKOnly) | int(platform::Msg::Exclamation));
    // Hiding also ends a running exec(), which lets openfile continue after showModal.
    hide();
}

// Runs inside a slot, and exceptions must not travel through Qt's event loop. The error text is
// therefore stored, and hiding the dialog returns control to openfile, which throws it.
void frmSelectTable::pickAndOpen(const QString& name)
{
    m_ctx.MergeTableName = name;
    try {
        openTable(name);
    } catch (const VbError& e) {
        m_pickError = e.Description;
        hide();
    }
}

void frmSelectTable::lstTableNames_DblClick()
{
    QListWidgetItem* item = lstTableNames->currentItem();
    pickAndOpen(item ? item->text() : QString());
}

void frmSelectTable::cmdOK_Click()
{
    QListWidgetItem* item = lstTableNames->currentItem();
    const QString name = item ? item->text() : QString();
    // Unlike a double click, OK without a chosen table keeps the dialog open for another try.
    if (name.isEmpty()) {
        m_ctx.MergeTableName.clear();
        mergereport::message(m_ctx, m_ctx.res().FRMSELECTTABLE_CMDOK_CLICK_MSGBOX(), platform::Msg::OKOnly);
        return;
    }
    pickAndOpen(name);
}

// Only the name is cleared here; openfile's check after the dialog closes the database when no
// recordset is open.
void frmSelectTable::Command2_Click()
{
    m_ctx.MergeTableName.clear();
    hide();
}

void frmSelectTable::reject()
{
    m_ctx.MergeTableName.clear();
    QDialog::reject();
}

// The recordset goes before the database it came from. Both pointers are reset, so a second call
// finds nothing to close.
void frmSelectTable::closeSource()
{
    if (m_ctx.MergeRecordset) {
        m_ctx.MergeRecordset->Close();
        m_ctx.MergeRecordset.reset();
    }
    m_ctx.RecordsetOpen = false;
    if (m_ctx.MergeDatabase) {
        m_ctx.MergeDatabase->Close();
        m_ctx.MergeDatabase.reset();
    }
}

// The mouse pointer and the source are dealt with before the message, because the message waits
// for the user.
void frmSelectTable::generalFailure(const QString& description)
{
    if (m_ctx.mainWindow) m_ctx.mainWindow->setMousePointer(0);
    closeSource();
    mergereport::message(m_ctx,
                         m_ctx.res().frmSelectTable_openfile_msgbox2() + QStringLiteral("\r\n") + m_ctx.res().ERROR() +
                             description,
                         platform::Msg::OKOnly);
    hide();
}

bool frmSelectTable::openfile(const QString& databaseName, const QString& tableName, const QString& connect)
{
    Q_UNUSED(databaseName); // only the copy-to-work-folder retry used it, which our dBase reader needs not
    // The form can serve several files; a failure left from an earlier one would otherwise be
    // raised for this one.
    m_pickError.reset();
    const bool dbase = connect == QLatin1String("Dbase III;") || connect == QLatin1String("Dbase IV;") ||
                       connect == QLatin1String("Dbase 5.0;");
    // An Access file, with or without the password that opens it (";pwd=...").
    const bool access = engine::parseConnect(connect).kind.isEmpty();
    try {
        if (connect == QLatin1String("Excel 5.0;IMEX=1;") || access) {
            m_ctx.MergeDatabase = engine::OpenDatabase(m_ctx.MergeDatabaseName, false, true, connect);
            lstTableNames->clear();
            // Counts the rows really added, without system tables and $ twins. A workbook that
            // reports "Sheet1" and "Sheet1$" gives 1 and opens without the dialog; 0 or several
            // tables show it.
            int count = 0;
            for (const QString& name : m_ctx.MergeDatabase->TableDefs()) {
                if (vb::Like(name, QStringLiteral("MSys*"))) continue;
                if (checkTableNameExistsAlready(name)) continue;
                lstTableNames->addItem(name);
                ++count;
            }
            if (count == 1) {
                lstTableNames->setCurrentRow(0);
                lstTableNames_DblClick();
            } else {
                lstTableNames->setCurrentRow(-1);
                showModal();
            }
            // Thrown inside the try so that the handler below reports it and closes the source.
            // The original error number is replaced by CannotOpenFile.
            if (m_pickError) throw VbError(VbErr::CannotOpenFile, *m_pickError);
        } else if (dbase) {
            try {
                m_ctx.MergeDatabase = engine::OpenDatabase(m_ctx.MergeDatabaseName, false, true, connect);
                openTable(tableName);
            } catch (const VbError&) {
                // The dBase hint comes first; the rethrow then reaches generalFailure, which adds
                // the error text and cleans up.
                mergereport::message(m_ctx, m_ctx.res().frmSelectTable_openfile_msgbox1(), platform::Msg::OKOnly);
                throw;
            }
        } else {
            m_ctx.MergeDatabase = engine::OpenDatabase(m_ctx.MergeDatabaseName, false, true, connect);
            openTable(tableName);
        }
    } catch (const VbError& e) {
        // A database password is the caller's to ask for; nothing is shown here.
        if (access && e.Number == engine::ErrInvalidPassword) {
            // The source is closed before the error leaves, so the caller can call openfile again
            // with another connect string.
            if (m_ctx.mainWindow) m_ctx.mainWindow->setMousePointer(0);
            closeSource();
            hide();
            throw;
        }
        generalFailure(e.Description);
        return false;
    } catch (const std::exception& e) {
        generalFailure(QString::fromLocal8Bit(e.what()));
        return false;
    }
    // Also false when a directly opened source was given an empty table name, since openTable then
    // opens nothing.
    const bool open = m_ctx.MergeRecordset && m_ctx.RecordsetOpen;
    if (!open) closeSource(); // Cancel in the dialog: no half-open source
    return open;
}
