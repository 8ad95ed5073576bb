#pragma once
// The search window: finds the next record whose value in a chosen column matches a pattern
// (* any run, ? one character, # one digit, [list] one of a list), starting after the current record.
#include "datasources/DataContext.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace mergesearch {
// Moves on from the current record to the next whose upper-cased text of column matches the
// trimmed, upper-cased text; Null never matches. True: the hit is current. False: the recordset is at
// its end. Raises 3265 when the recordset has no such column (before moving). fromFirst: the search
// begins with the first record itself.
bool SearchNext(engine::Recordset& rs, const QString& column, const QString& text, bool fromFirst = false);
} // namespace mergesearch

class frmSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmSearch(DataContext& ctx, QWidget* parent = nullptr);
    void Form_Load(); // the column names of the merge recordset, none selected

    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* lstColNames = nullptr;
    QLineEdit* txtValue = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdClose = nullptr;
    // The design's template-view flag, when the window searches for a design: the template shows no
    // record, so the search then begins with the first one, and a hit leaves the template view.
    bool* TemplateMode = nullptr;

public slots:
    void cmdSearch_Click();
    void cmdClose_Click();

private:
    DataContext& m_ctx;
};
