/*
 * Shows the merge recordset as a read-only grid and moves the recordset to the row the user picks.
 * Form_Load wraps the recordset's table in a model, hands it to the grid and selects the current
 * record. A double-click or Enter then leads to grdDataGrid_Pick, which sets the new position and
 * closes the dialog as accepted. Grid rows and recordset positions are the same 0-based numbers,
 * so no mapping lies between them.
 */
#include "datasources/frmViewDatabase.h"

#include "foundation/modUtils.h"
#include "datasources/MergeReport.h"
#include "foundation/modCustom.h"
#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

// Sharing ownership of the table keeps its rows alive for as long as the model exists.
RecordsetModel::RecordsetModel(std::shared_ptr<const engine::TableData> data, QObject* parent)
    : QAbstractTableModel(parent), m_data(std::move(data))
{
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no child rows.
    return parent.isValid() || !m_data ? 0 : static_cast<int>(m_data->rows.size());
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_data ? 0 : m_data->fields.size();
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!m_data || !index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const engine::RowStore::Row row = m_data->rows[static_cast<size_t>(index.row())];
    // A row may hold fewer values than the table has fields; the cells past its end stay empty.
    if (index.column() >= row.size()) return {};
    const QVariant text = engine::MergeText(row[index.column()], m_data->fields[index.column()].Type);
    return text.isValid() ? text.toString() : QString();
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_data) return {};
    if (orientation == Qt::Horizontal)
        return section < m_data->fields.size() ? QVariant(m_data->fields[section].Name) : QVariant();
    // Row labels count from 1, so the record at position 0 is labelled 1.
    return section + 1;
}

frmViewDatabase::frmViewDatabase(DataContext& ctx, bool& TemplateMode, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_templateMode(TemplateMode)
{
    setModal(true);
    setWindowTitle(ctx.res().FRMVIEWDATABASE_CAPTION());
    applyProgramIcon(this);
    grdDataGrid = new QTableView(this);
    grdDataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    grdDataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDataGrid->verticalHeader()->setDefaultSectionSize(grdDataGrid->fontMetrics().height() + 6);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grdDataGrid);
    resize(720, 420);
    // Double-click or Enter on a row picks it (a single click only selects, whatever the desktop's
    // activation setting); Escape closes the dialog without a change.
    connect(grdDataGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { grdDataGrid_Pick(i.row()); });
    // The filter sees key presses before the grid handles them.
    grdDataGrid->installEventFilter(this);
}

bool frmViewDatabase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grdDataGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex current = grdDataGrid->currentIndex();
            if (current.isValid()) grdDataGrid_Pick(current.row());
            // Enter is consumed even when no row is current, so neither the grid nor the dialog
            // acts on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmViewDatabase::Form_Load()
{
    try {
        QCoreApplication::processEvents();
        if (m_ctx.MergeRecordset) {
            const int pos = m_ctx.MergeRecordset->AbsolutePosition();
            // A repeated load replaces the earlier model; the view does not own its model, and
            // deleting null on the first load does nothing.
            delete m_model;
            m_model = new RecordsetModel(m_ctx.MergeRecordset->data(), this);
            grdDataGrid->setModel(m_model);
            // A position outside the rows leaves the grid without a current row.
            if (pos >= 0 && pos < m_model->rowCount()) {
                const QModelIndex current = m_model->index(pos, 0);
                grdDataGrid->setCurrentIndex(current);
                grdDataGrid->scrollTo(current, QAbstractItemView::PositionAtCenter);
            }
        }
        return true;
    } catch (const std::exception& e) {
        // Every failure while the window opens closes it, the engine's own exceptions included.
        mergereport::standardError(m_ctx, asVbError(e), QStringLiteral("XMRV:2005"));
    }
    reject();
    return false;
}

void frmViewDatabase::grdDataGrid_Pick(int row)
{
    if (!m_ctx.MergeRecordset) return;
    // With 5 records, rows 0 to 4 pass; anything else leaves the dialog open and the position
    // unchanged.
    if (row < 0 || row >= m_ctx.MergeRecordset->RecordCount()) return;
    // This is a reference, so the caller's own flag is cleared.
    if (m_templateMode) m_templateMode = false;
    if (m_ctx.designWindow) m_ctx.designWindow->setTxtRecNum(QString());
    m_ctx.MergeRecordset->setAbsolutePosition(row);
    accept();
}
