#include "datasources/MergeReport.h"

#include "foundation/modUtils.h"
#include "platform/UserDialogs.h"

namespace mergereport {

QString standardErrorText(int number, const QString& description, const QString& tag)
{
    return QStringLiteral("Error :") + QString::number(number) + QStringLiteral("\r\n") + description +
           QStringLiteral("\r\n") + tag;
}

void standardError(AppContext& ctx, int number, const QString& description, const QString& tag)
{
    if (ctx.dialogs) StandardError(VbError(number, description), tag, *ctx.dialogs);
}

int message(AppContext& ctx, const QString& text, int buttonsAndIcon, const QString& title)
{
    if (!ctx.dialogs) return platform::Msg::OK;
    return ctx.dialogs->messageBox(text, buttonsAndIcon, title);
}

} // namespace mergereport
