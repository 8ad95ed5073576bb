#include "datasources/modFieldNames.h"

#include "datasources/MergeReport.h"
#include "foundation/Errors.h"

namespace modFieldNames {

bool PassHandler(DataContext& ctx, const std::function<bool(const QString& connect)>& open)
{
    auto& r = ctx.res();
    std::optional<QString> password;
    if (ctx.dialogs)
        password = ctx.dialogs->inputBox(r.FIELDNAMES_PASSHANDLER_INPUTBOX(), r.FIELDNAMES_PASSHANDLER_INPUTBOX_PROTECTED(), {});
    if (!password || password->isEmpty()) {
        mergereport::message(ctx, r.FIELDNAMES_PASSHANDLER_MSGBOX(), platform::Msg::OKOnly, QStringLiteral("Canceled"));
        return false;
    }
    try {
        return open(QStringLiteral(";pwd=") + *password);
    } catch (const VbError& e) {
        if (e.Number != VbErr::InvalidPassword) throw;
        mergereport::message(ctx, r.modFieldNames_doPasswords_msgbox(), platform::Msg::OKOnly | platform::Msg::Critical, r.ERROR());
        return false;
    }
}

} // namespace modFieldNames
