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
    // The toolkit's default locale, which is the system's unless a test sets another: the dialogs that
    // write their numbers through it then agree with the boxes that read them.
    const QString d = QLocale().decimalPoint();
    return d.isEmpty() ? QChar('.') : d.at(0);
}

QString Locale::listSeparator() { return decimalSeparator() == ',' ? ";" : ","; }

QString Locale::shortDateFormat(const QLocale& locale)
{
    // A mailing list holds dates of birth and of the last century: a two-digit year is ambiguous on
    // an envelope, so the desktop's short format gets a four-digit year, as the classic desktop shows it.
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (!quoted && c == u'y') {
            qsizetype n = 0;
            while (i + n < f.size() && f[i + n] == u'y') ++n;
            out += n < 4 ? QStringLiteral("yyyy") : QString(n, u'y');
            i += n;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString Locale::shortDate(const QDate& date)
{
    if (!g_dateFormat.isEmpty()) return date.toString(g_dateFormat);
    const QLocale system = QLocale::system();
    return system.toString(date, shortDateFormat(system));
}

QString Locale::shortDateFormat()
{
    if (!g_dateFormat.isEmpty()) return g_dateFormat;
    return shortDateFormat(QLocale::system());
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
