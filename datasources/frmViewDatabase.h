#pragma once
// The browse window: every row of the merge recordset in a grid; picking a row makes it the current
// record and leaves the template view.
#include "datasources/DataContext.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <memory>

class QTableView;

// The rows of a recordset's table for a view; cells are read only when the view asks for them, so a
// table of any size opens at once. Null shows as an empty cell.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(std::shared_ptr<const engine::TableData> data, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const engine::TableData> m_data;
};

class frmViewDatabase : public QDialog {
    Q_OBJECT
public:
    // TemplateMode: the design's template-view flag, cleared when the user picks a row.
    frmViewDatabase(DataContext& ctx, bool& TemplateMode, QWidget* parent = nullptr);

    // Binds the grid to the merge recordset and shows its current record. On failure the standard
    // error report ("XMRV:2005") is shown and the window closed; returns whether it loaded.
    bool Form_Load();
    // The user picked row (0-based) of the grid.
    void grdDataGrid_Pick(int row);

    QTableView* grdDataGrid = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataContext& m_ctx;
    bool& m_templateMode;
    RecordsetModel* m_model = nullptr;
};
