/*
 * Asks for one column in a modal list and hands it back as a field marker. variableData drives a
 * round: prepare empties the last answer and refills the list, exec waits, and choose or Cancel
 * hides the dialog, which ends exec. The answer travels in m_value alone and the dialog's result
 * code is ignored, so closing the window counts as Cancel.
 */
#include "objects/frmVariableData.h"

#include "datasources/engine/Engine.h"
#include "foundation/AppContext.h"
#include "foundation/modUtils.h"
#include "objects/frmJustification.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmVariableData::frmVariableData(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setModal(true);
    lstColNames = new QListWidget(this);
    cmdSelect = new QPushButton(this);
    cmdCancel = new QPushButton(this);
    cmdSelect->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstColNames);
    layout->addLayout(buttons);
    connect(cmdSelect, &QPushButton::clicked, this, &frmVariableData::cmdSelect_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmVariableData::cmdCancel_Click);
    connect(lstColNames, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // choose looks at the selection, and making the row current also selects it.
        lstColNames->setCurrentItem(item);
        lstColNames_DblClick();
    });
    Form_Load();
}

// Runs from the constructor, so a dialog that is reused keeps the captions it got then.
void frmVariableData::Form_Load()
{
    setWindowTitle(m_ctx.res().FRMVARIABLEDATA_CAPTION());
    cmdSelect->setText(QStringLiteral("Select"));
    cmdCancel->setText(m_ctx.res().cmdCancel());
    applyProgramIcon(this);
}

bool frmVariableData::prepare(engine::Recordset* recordset)
{
    // Cleared before the first early return, so a refused or cancelled round cannot hand back the
    // marker of the round before.
    m_value.clear();
    if (!recordset) return false;
    lstColNames->clear();
    // The engine refuses MoveFirst on an empty or closed recordset; either leaves nothing to choose.
    if (recordset->IsClosed() || recordset->RecordCount() == 0) return false;
    try {
        recordset->MoveFirst();
    } catch (const VbError&) {
        return false;
    }
    if (recordset->EOF()) return false;
    for (const engine::Field& field : recordset->Fields()) lstColNames->addItem(field.Name);
    return true;
}

// With "City" selected the value is "<<City>>"; with nothing selected it is "<<>>", which a caller
// can tell from the empty string of a cancelled round.
void frmVariableData::choose()
{
    // Only a selected row counts: a list that merely has the focus names no column.
    const QList<QListWidgetItem*> selected = lstColNames->selectedItems();
    const QString name = selected.isEmpty() ? QString() : selected.first()->text();
    m_value = QStringLiteral("<<") + name + QStringLiteral(">>");
    hide();
}

void frmVariableData::cmdSelect_Click()
{
    choose();
}

void frmVariableData::lstColNames_DblClick()
{
    choose();
}

void frmVariableData::cmdCancel_Click()
{
    hide();
}

QString frmVariableData::variableData(engine::Recordset* recordset)
{
    if (!prepare(recordset)) return m_value;
    exec();
    return m_value;
}
