#pragma once
// The fixed-length dialog: proposes where the fields of a fixed-length text file begin, lets the user
// correct it on a ruler, in a field grid and in edit boxes, and writes the layout as the file's
// schema.ini section and as the column widths of the schema record.
#include "datasources/DataContext.h"
#include "datasources/FixedLengthLayout.h"
#include "datasources/modSchema.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;

class frmFixedLength : public QDialog {
    Q_OBJECT
public:
    explicit frmFixedLength(DataContext& ctx, QWidget* parent = nullptr);

    // Lays out ctx.MergeFileName; the section is written for fileName into folder. The header choice
    // is not used (a fixed-length file has no header row) and is set False. widths receives the
    // column widths on Create Job. Returns when the dialog has closed; read Cancelled then.
    void DoFixedLength(const QString& fileName, const QString& folder, bool& header, modSchema::WidthList& widths);
    bool Cancelled = false;

    FixedLengthLayout layout;

    // Controls.
    QLabel* Label5 = nullptr;
    QTextEdit* txtData = nullptr;
    QTableWidget* fgFieldList = nullptr;
    QLabel* lblField = nullptr;
    QLineEdit* txtSeparatorValue = nullptr;
    QLineEdit* txtEnd = nullptr;
    QLineEdit* txtLength = nullptr;
    QLineEdit* txtCreate = nullptr;
    QPushButton* cmdCreate = nullptr;
    QPushButton* cmdLoadTemplate = nullptr;
    QPushButton* cmdSaveTemplate = nullptr;
    QPushButton* cmdNewFile = nullptr;
    QPushButton* cmdCancel = nullptr;

    bool Initialise(); // captions, detection, preview, grid; false when the file could not be laid out
    void BuildPreview();
    void FillFieldGrid();
    void txtData_Click(int caretOffset);
    void fgFieldList_Click(int row);
    void txtSeparatorValue_Commit();
    void txtEnd_Commit();
    void txtLength_Commit();

public slots:
    void cmdCreate_Click();
    void cmdNewFile_Click();
    void cmdLoadTemplate_Click();
    void cmdSaveTemplate_Click();
    void cmdCancel_Click();

protected:
    virtual void showModal() { exec(); }
    void reject() override; // the window's close button and Escape count as Cancel
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setEditingEnabled(bool on);
    void apply(const FixedLengthLayout::Outcome& o, QLineEdit* box);
    // The Start, End and Length boxes as the program writes them, and whether the user has changed one
    // since: Enter in a box, or leaving it, applies the box only then.
    void showInBox(QLineEdit* box, const QString& text);
    bool boxEdited(const QLineEdit* box) const;
    void showCurrentField();
    // "Error number:" report of a failure while laying out or reading and writing templates.
    void reportError(const VbError& e);

    DataContext& m_ctx;
    QString m_fileName, m_folder;
    bool m_header = false;
    modSchema::WidthList* m_widths = nullptr;
    QHash<const QLineEdit*, QString> m_shown; // what the program last wrote into each edit box
};
