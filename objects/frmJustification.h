#pragma once
// The alignment dialog of text units, and the option-dialog pattern it shares with the casing dialog:
// the caller passes the current value, the dialog opens on that option, OK takes the selected option
// and Cancel keeps the value that was passed in.
#include <QDialog>
#include <QStringList>
#include <vector>

class QPushButton;
class QRadioButton;
struct AppContext;

class OptionValueDialog : public QDialog {
    Q_OBJECT
public:
    // The value being edited; the option index is the value.
    int value() const { return m_value; }
    // True unless the last show ended with the confirming button (closing the window counts as Cancel).
    bool cancelled() const { return m_cancelled; }
    // First step of the public function: remember the value and select its option (none for a value
    // outside the options).
    void start(int current);
    // start, the modal show, and the value it leaves.
    int run(int current);
    QRadioButton* option(int index) const { return m_options.at(index); }
    int optionCount() const { return static_cast<int>(m_options.size()); }

protected:
    OptionValueDialog(QWidget* parent, int options);
    void setCaptions(const QString& title, const QStringList& options, const QString& confirm, const QString& cancel);
    void confirm(); // the value becomes the selected option's index; the dialog hides
    void cancel();  // the dialog hides; the value stays

    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    std::vector<QRadioButton*> m_options;
    int m_value = 0;
    bool m_cancelled = true;
};

// "Set Justification": 0 Justify Left, 1 Justify Right, 2 Center.
class frmJustification : public OptionValueDialog {
    Q_OBJECT
public:
    explicit frmJustification(AppContext& ctx, QWidget* parent = nullptr);
    QRadioButton* optJustification(int index) const { return option(index); }
    QPushButton* cmdOK() const { return m_confirm; }
    QPushButton* cmdCancel() const { return m_cancel; }

    void Form_Load();
    void cmdOK_Click() { confirm(); }
    void cmdCancel_Click() { cancel(); }

private:
    AppContext& m_ctx;
};

// Shows the dialog modally on the current alignment; returns the chosen one, or `current` on Cancel.
// `cancelled`, when given, tells the two apart.
int setJustification(AppContext& ctx, int current, QWidget* parent = nullptr, bool* cancelled = nullptr);

