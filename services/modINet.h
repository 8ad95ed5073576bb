#pragma once
// The settings of the daily update check, as the texts they are stored as.
#include "platform/Registry.h"

#include <QDate>
#include <QString>

namespace modINet {

QString GetLastUpdated(platform::Registry& registry);     // "LastUpdated", empty when missing
QString GetLastUpdateCheck(platform::Registry& registry); // "LastUpdateCheck", empty when missing
void SetLastUpdateCheck(platform::Registry& registry, const QString& text);
// "1" when the value is missing or empty (nothing is written); otherwise the stored text.
QString GetAutoCheckUpdates(platform::Registry& registry);
void SetAutoCheckUpdates(platform::Registry& registry, const QString& text);

// The date of the last installed update: "yyyy-mm-dd" as the updater writes it, or the user's short date
// format that older installations left. Empty text is "never": 1 January 1900. Text that reads as
// neither gives an invalid date: nothing is known, so nothing may be offered.
QDate readLastUpdated(const QString& text);
// The server's answer: at its start (after blanks and line breaks), a date of four digits, "-", one or
// two digits, "-", one or two digits; whatever follows the date is ignored. A month or day out of range
// rolls over. Anything else gives an invalid date (no answer).
QDate readServerDate(const QByteArray& body);

} // namespace modINet
