/*
 * Finds the next merge record whose chosen column matches a wildcard pattern and shows it in the
 * design window. Form_Load copies the column names of the open recordset into the list, so it has
 * to run again after another source is opened. cmdSearch_Click hands the selected name and the
 * typed text to SearchNext, which moves the shared recordset itself: the cursor position is the
 * result. The window is modeless, so the source can change between two clicks, and the click
 * handler copes with a missing recordset and a vanished column.
 */
#include "datasources/frmSearch.h"

#include "foundation/modUtils.h"
#include "datasources/MergeReport.h"
#include "foundation/VbCompat.h"
#include "foundation/modCustom.h"
#include "platform/AppInfo.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace mergesearch {

bool SearchNext(engine::Recordset& rs, const QString& column, const QString& text, bool fromFirst)
{
    const int index = rs.FieldIndex(column);
    if (index < 0)
        throw engine::DbError(engine::ErrItemNotFound, QStringLiteral("Item not found in this collection: %1").arg(column));
    const engine::FieldType type = rs.Fields()[index].Type;
    // With record 3 of 5 current, a plain search tests 4 and 5, while fromFirst tests 1 to 5. At
    // the end nothing moves, the loop below is skipped and the answer is false.
    if (fromFirst) {
        if (rs.RecordCount() > 0) rs.MoveFirst();
    } else if (!rs.EOF()) {
        rs.MoveNext();
    }
    // Only the pattern is trimmed, and it must cover the whole value: "smi*" finds "Smith", "smi"
    // does not.
    const QString pattern = text.trimmed().toUpper();
    while (!rs.EOF()) {
        const QVariant value = engine::MergeText(rs.Value(index), type);
        if (value.isValid() && vb::Like(value.toString().toUpper(), pattern)) return true;
        rs.MoveNext();
    }
    return false;
}

} // namespace mergesearch

frmSearch::frmSearch(DataContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setModal(false);
    setWindowTitle(ctx.res().FRMSEARCH_CAPTION());
    applyProgramIcon(this);

    Label2 = new QLabel(ctx.res().FRMSEARCH_LABEL2(), this);
    Label3 = new QLabel(ctx.res().FRMSEARCH_LABEL3(), this);
    lstColNames = new QListWidget(this);
    txtValue = new QLineEdit(this);
    cmdSearch = new QPushButton(ctx.res().frmSearch_cmdSearch_caption(), this);
    cmdClose = new QPushButton(ctx.res().frmSearch_cmdClose(), this);
    Label2->setBuddy(lstColNames);
    Label3->setBuddy(txtValue);
    cmdSearch->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(lstColNames, 1, 0);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(txtValue, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 4, 0);

    connect(cmdSearch, &QPushButton::clicked, this, &frmSearch::cmdSearch_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSearch::cmdClose_Click);
}

void frmSearch::Form_Load()
{
    lstColNames->clear();
    if (m_ctx.MergeRecordset)
        for (const engine::Field& f : m_ctx.MergeRecordset->Fields()) lstColNames->addItem(f.Name);
    // Without a selection the first click asks for a column instead of quietly searching the first
    // one.
    lstColNames->setCurrentRow(-1);
    lstColNames->clearSelection();
}

void frmSearch::cmdSearch_Click()
{
    const QList<QListWidgetItem*> chosen = lstColNames->selectedItems();
    if (chosen.isEmpty()) {
        mergereport::message(m_ctx, m_ctx.res().FRMSEARCH_CMDSEARCH_CLICK(), platform::Msg::OKOnly,
                             m_ctx.res().frmSearch_cmdSearch_caption());
        return;
    }
    if (!m_ctx.MergeRecordset) return;
    engine::Recordset& rs = *m_ctx.MergeRecordset;
    try {
        const bool fromTemplate = TemplateMode && *TemplateMode;
        if (mergesearch::SearchNext(rs, chosen.first()->text(), txtValue->text(), fromTemplate)) {
            // The hit is shown, not the template in front of it.
            if (TemplateMode) *TemplateMode = false;
            if (m_ctx.designWindow) m_ctx.designWindow->displayDocument();
            hide();
            if (m_ctx.designWindow) m_ctx.designWindow->setFocus();
            return;
        }
    } catch (const VbError& e) {
        // The merge source changed since the list was filled: say so instead of failing.
        mergereport::message(m_ctx, e.Description, int(platform::Msg::OKOnly) | int(platform::Msg::Exclamation),
                             m_ctx.res().frmSearch_cmdSearch_caption());
        return;
    }
    mergereport::message(m_ctx, m_ctx.res().frmSearch_cmdSearch_msgbox(), platform::Msg::OKOnly);
    // A miss leaves the cursor past the last record. Going back to the first gives the design a
    // record to show, and a following plain search starts at record 2.
    if (rs.RecordCount() > 0) rs.MoveFirst();
    if (m_ctx.designWindow) m_ctx.designWindow->displayDocument();
}

void frmSearch::cmdClose_Click() { close(); }
