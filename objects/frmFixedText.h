#pragma once
// "Add Fixed Text": edits the text of a fixed-text unit. Update returns the edited text; Cancel (or
// closing the window) returns the text that was passed in.
#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;
struct AppContext;

class frmFixedText : public QDialog {
    Q_OBJECT
public:
    explicit frmFixedText(AppContext& ctx, QWidget* parent = nullptr);

    QTextEdit* rtBox = nullptr;
    QPushButton* cmdClose = nullptr; // "Update"
    QPushButton* cmdCancel = nullptr;

    void Form_Load();
    // The value being edited becomes `current` and the box shows it.
    void start(const QString& current);
    void cmdClose_Click();
    void cmdCancel_Click();
    // The text in the box, line breaks as CR LF like every text of the design model.
    QString text() const;
    bool cancelled() const { return m_cancelled; }
    // start, the modal show, and the text it leaves.
    QString run(const QString& current);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showValue(const QString& value);
    AppContext& m_ctx;
    QString m_value;
    bool m_cancelled = true;
};

// Shows the dialog modally on `current`; returns the edited text, or `current` on Cancel. `cancelled`,
// when given, tells an emptied text from a cancelled dialog.
QString fixedText(AppContext& ctx, const QString& current, QWidget* parent = nullptr, bool* cancelled = nullptr);
