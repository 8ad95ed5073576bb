/*
 * Reads and writes the program's registry settings as text and turns the stored language into a
 * number. Reads and writes pass through GetRegValue and SetRegValue, and the language sits in a
 * subkey of the product key.
 */
#include "update/modRegistry.h"

#include "foundation/VbCompat.h"
#include "platform/UserDialogs.h"
#include "update/basCommon.h"

namespace modRegistry {

QString ProductKey() { return QStringLiteral("SOFTWARE\\Quorvane\\Morvelant"); }
QString RegistrationKey() { return ProductKey() + QStringLiteral("\\Registration"); }

QString GetRegValue(const platform::Registry& registry, platform::RegRoot root, const QString& subKey,
                    const QString& valueName)
{
    const auto v = registry.value(root, subKey, valueName);
    // A missing value and one of another type both read as empty text, so callers cannot tell them
    // apart.
    if (!v || v->type != platform::RegType::Sz) return {};
    return basCommon::TrimAtNull(v->text);
}

bool SetRegValue(platform::Registry& registry, platform::RegRoot root, const QString& subKey,
                 const QString& valueName, const QString& text)
{
    return registry.setString(root, subKey, valueName, text);
}

qint16 GetLanguage(platform::Registry& registry)
{
    const QString text = GetRegValue(registry, platform::RegRoot::LocalMachine, RegistrationKey(),
                                      QStringLiteral("Current Language"));
    // Reading also writes here: an absent or empty setting is stored as "0".
    if (text.isEmpty()) {
        SetLanguage(registry, QStringLiteral("0"));
        return 0;
    }
    const auto number = vb::ToNumber(text);
    if (!number || *number < -32768.5 || *number > 32767.5) return 0;
    // Halves go to the even neighbour: "0.5" gives 0 and "1.5" gives 2.
    return static_cast<qint16>(vb::RoundHalfEven(*number));
}

void SetLanguage(platform::Registry& registry, const QString& text)
{
    SetRegValue(registry, platform::RegRoot::LocalMachine, RegistrationKey(), QStringLiteral("Current Language"), text);
}

void ReportError(platform::UserDialogs& dialogs, int number, const QString& description, const QString& code,
                 const QString& title)
{
    // Shows three lines, such as "Error: 48", the description and "2002".
    dialogs.messageBox(QStringLiteral("Error: ") + QString::number(number) + QStringLiteral("\r\n") + description +
                           QStringLiteral("\r\n") + code,
                       platform::Msg::OKOnly | platform::Msg::Critical, title);
}

} // namespace modRegistry
