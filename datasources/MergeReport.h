#pragma once
// The two error reports of the merge-source windows and writers, in the program's standard wording,
// shown through the context's dialogs so tests can read them back.
#include "foundation/AppContext.h"
#include "foundation/Errors.h"

#include <QString>

namespace mergereport {

// "Error :" number CR LF description CR LF tag; OK only, no icon, the default title.
QString standardErrorText(int number, const QString& description, const QString& tag);
void standardError(AppContext& ctx, int number, const QString& description, const QString& tag);
inline void standardError(AppContext& ctx, const VbError& e, const QString& tag)
{
    standardError(ctx, e.Number, e.Description, tag);
}

// A message box through the context's dialogs; answers OK when no dialogs are attached.
int message(AppContext& ctx, const QString& text, int buttonsAndIcon = 0, const QString& title = {});

// The hourglass over a long step: the application's cursor and the main window's pointer (11), both
// back to default (0) when it goes out of scope, whichever way the step ends.
class WaitCursor {
public:
    explicit WaitCursor(AppContext& ctx);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    AppContext& m_ctx;
    bool m_override = false;
};

} // namespace mergereport
