/*
 * Builds the two-option letter-case dialog on OptionValueDialog, which keeps the value and the
 * Cancel state.
 */
#include "objects/frmCasing.h"

#include "foundation/AppContext.h"
#include "foundation/modUtils.h"

frmCasing::frmCasing(AppContext& ctx, QWidget* parent) : OptionValueDialog(parent, 2), m_ctx(ctx)
{
    Form_Load();
}

void frmCasing::Form_Load()
{
    clsResources& res = m_ctx.res();
    setCaptions(res.frmCasing_Caption(), {res.OPTCASE0(), res.OPTCASE1()}, res.cmdSave(), res.cmdCancel());
    applyProgramIcon(this);
}

// Cancelling and confirming an unchanged case both return `current`; only `cancelled`, which may
// be null, tells them apart.
int setCase(AppContext& ctx, int current, QWidget* parent, bool* cancelled)
{
    frmCasing dialog(ctx, parent);
    const int result = dialog.run(current);
    if (cancelled) *cancelled = dialog.cancelled();
    return result;
}
