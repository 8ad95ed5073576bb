#include "services/modINet.h"

#include "foundation/Errors.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"
#include "platform/Locale.h"

#include <QRegularExpression>

namespace modINet {

QString GetLastUpdated(platform::Registry& registry) { return Settings(registry).GetLastUpdated(); }

QString GetLastUpdateCheck(platform::Registry& registry) { return Settings(registry).GetLastUpdateCheck(); }

void SetLastUpdateCheck(platform::Registry& registry, const QString& text) { Settings(registry).SetLastUpdateCheck(text); }

QString GetAutoCheckUpdates(platform::Registry& registry)
{
    const QString text = Settings(registry).GetRegValue(platform::RegRoot::LocalMachine, Settings::PreferencesKey(),
                                                        QStringLiteral("AutoCheckUpdates"));
    return text.isEmpty() ? QStringLiteral("1") : text;
}

void SetAutoCheckUpdates(platform::Registry& registry, const QString& text)
{
    Settings(registry).SetRegValue(platform::RegRoot::LocalMachine, Settings::PreferencesKey(), QStringLiteral("AutoCheckUpdates"), text);
}

QDate readLastUpdated(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QDate(1900, 1, 1);
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    if (const auto m = iso.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The short date format, with one or two digits for day and month alike.
    QString format = platform::Locale::shortDateFormat();
    format.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
    QDate d = QDate::fromString(t, format);
    if (!d.isValid() || format.contains(QStringLiteral("yyyy"))) return d;
    // A two-digit year: 00-29 in this century, 30-99 in the last, as the rest of the program reads them.
    if (d.year() < 1930) d = d.addYears(100);
    return d;
}

QDate readServerDate(const QByteArray& body)
{
    // The day's digits end the date: "2005-3-150" is no date, not the 15th.
    static const QRegularExpression form(QStringLiteral("^\\s*\\d{4}-\\d{1,2}-\\d{1,2}(?!\\d)"));
    const auto m = form.match(QString::fromLatin1(body));
    if (!m.hasMatch()) return {};
    try {
        return ParseDate(m.captured(0).trimmed());
    } catch (const VbError&) {
        return {};
    }
}

} // namespace modINet
