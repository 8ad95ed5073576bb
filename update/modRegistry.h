#pragma once
// Registry helpers, the language setting and the error report shared by Update and Ardentil.
#include "platform/Registry.h"

#include <QString>

namespace platform {
class UserDialogs;
}

namespace modRegistry {

QString ProductKey();      // "SOFTWARE\Quorvane\Morvelant"
QString RegistrationKey(); // ProductKey() & "\Registration"

// REG_SZ only, cut at the first NUL; "" for a missing key or value or another type.
QString GetRegValue(const platform::Registry& registry, platform::RegRoot root, const QString& subKey,
                    const QString& valueName);
bool SetRegValue(platform::Registry& registry, platform::RegRoot root, const QString& subKey,
                 const QString& valueName, const QString& text);

// "Current Language" as a number: missing or empty writes "0" and gives 0; a text that is no number
// reads as English (0).
qint16 GetLanguage(platform::Registry& registry);
void SetLanguage(platform::Registry& registry, const QString& text);

// "Error: " number CR LF description CR LF code, critical icon.
void ReportError(platform::UserDialogs& dialogs, int number, const QString& description, const QString& code = {},
                 const QString& title = QStringLiteral("Error"));

} // namespace modRegistry
