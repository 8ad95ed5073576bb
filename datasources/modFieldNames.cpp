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
    // The answer goes into the connection text, where ";" starts the next option: cut there, a
    // password holding one would open a database whose password is only its first part.
    if (password->contains(QLatin1Char(';'))) {
        mergereport::message(ctx, r.modFieldNames_doPasswords_msgbox(), platform::Msg::OKOnly | platform::Msg::Critical, r.ERROR());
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
