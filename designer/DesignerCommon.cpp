/*
 * Routes error reports to the message box of the context's dialogs object and looks up the texts
 * they use. Each box function returns silently when the context has no dialogs, so the error is
 * then dropped. GuardEventDispatch registers a handler that passes an exception, converted to a
 * VbError, on to ShowError.
 */
#include "designer/DesignerCommon.h"

#include "foundation/AppContext.h"
#include "platform/GuardedApplication.h"

namespace designer {

void StandardError(AppContext& ctx, const VbError& error, const QString& tag)
{
    if (!ctx.dialogs) return;
    ctx.dialogs->messageBox(QStringLiteral("Error :") + QString::number(error.Number) + QStringLiteral("\n")
                                + error.Description + QStringLiteral("\n") + tag,
                            platform::Msg::OKOnly, {});
}

void ShowError(AppContext& ctx, const VbError& error, const QString& tag)
{
    if (!ctx.dialogs) return;
    ctx.dialogs->messageBox(tag + QStringLiteral("\nError number: ") + QString::number(error.Number)
                                + QStringLiteral("\nError description: ") + error.Description,
                            platform::Msg::OKOnly | platform::Msg::Critical, QStringLiteral("Error"));
}

void GuardEventDispatch(AppContext& ctx)
{
    // The handler keeps this pointer after the function returns, so the context must outlive every
    // later use of the handler.
    AppContext* c = &ctx;
    platform::GuardedApplication::setErrorReport([c](const std::exception& e) {
        ShowError(*c, asVbError(e), QStringLiteral("XMRV:2990"));
    });
}

void CommandErrorBox(AppContext& ctx, const QString& description)
{
    if (!ctx.dialogs) return;
    ctx.dialogs->messageBox(resText(ctx, "errorOccured", QStringLiteral("Error occured!")) + QStringLiteral("\n")
                                + ctx.res().DescriptionMessage() + description,
                            platform::Msg::OKOnly, {});
}

QString resText(AppContext& ctx, const char* key, const QString& fallback)
{
    const auto k = clsResources::keyFromName(QString::fromLatin1(key));
    // A name without a key yields the fallback, so a missing entry still leaves readable text.
    if (!k) return fallback;
    return ctx.res().text(*k);
}

} // namespace designer
