#include "datasources/MergeReport.h"

#include "foundation/modUtils.h"
#include "platform/UserDialogs.h"

#include <QCursor>
#include <QGuiApplication>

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

WaitCursor::WaitCursor(AppContext& ctx) : m_ctx(ctx)
{
    // Without a GUI application (command-line tools) there is no cursor to change.
    m_override = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (m_override) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (m_ctx.mainWindow) m_ctx.mainWindow->setMousePointer(11);
}

WaitCursor::~WaitCursor()
{
    if (m_override) QGuiApplication::restoreOverrideCursor();
    if (m_ctx.mainWindow) m_ctx.mainWindow->setMousePointer(0);
}

} // namespace mergereport
