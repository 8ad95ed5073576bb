#pragma once
// The letter-case dialog of a text box: 0 leave case as entered, 1 upper case data.
#include "objects/frmJustification.h"

class frmCasing : public OptionValueDialog {
    Q_OBJECT
public:
    explicit frmCasing(AppContext& ctx, QWidget* parent = nullptr);
    QRadioButton* optCase(int index) const { return option(index); }
    QPushButton* cmdSave() const { return m_confirm; }
    QPushButton* cmdCancel() const { return m_cancel; }

    void Form_Load();
    void cmdSave_Click() { confirm(); }
    void cmdCancel_Click() { cancel(); }

private:
    AppContext& m_ctx;
};

// Shows the dialog modally on the current case; returns the chosen one, or `current` on Cancel.
int setCase(AppContext& ctx, int current, QWidget* parent = nullptr, bool* cancelled = nullptr);
