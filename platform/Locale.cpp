#include "platform/Locale.h"

#include <QLocale>

namespace platform {
namespace {
QChar g_decimal;
QString g_dateFormat;
} // namespace

QChar Locale::decimalSeparator()
{
    if (!g_decimal.isNull()) return g_decimal;
    const QString d = QLocale::system().decimalPoint();
    return d.isEmpty() ? QChar('.') : d.at(0);
}

QString Locale::listSeparator() { return decimalSeparator() == ',' ? ";" : ","; }

QString Locale::shortDate(const QDate& date)
{
    if (!g_dateFormat.isEmpty()) return date.toString(g_dateFormat);
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString Locale::shortDateFormat()
{
    if (!g_dateFormat.isEmpty()) return g_dateFormat;
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

void Locale::setOverride(QChar decimalSeparator, const QString& shortDateFormat)
{
    g_decimal = decimalSeparator;
    g_dateFormat = shortDateFormat;
}

void Locale::clearOverride()
{
    g_decimal = QChar();
    g_dateFormat.clear();
}

} // namespace platform
