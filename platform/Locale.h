#pragma once
// The user's number and date conventions, as the original read them from the Windows locale.
#include <QDate>
#include <QLocale>
#include <QString>

namespace platform {

class Locale {
public:
    static QChar decimalSeparator();
    // ";" where the decimal separator is ",", else ",".
    static QString listSeparator();
    // The desktop's short date with a four-digit year ("M/d/yyyy" under en_US, "dd.MM.yyyy" under de_DE).
    static QString shortDate(const QDate& date);
    static QString shortDateFormat(const QLocale& locale);
    // The pattern shortDate writes with (Qt's notation, e.g. "M/d/yyyy").
    static QString shortDateFormat();
    // Tests pin the conventions; an empty override returns to the system's.
    static void setOverride(QChar decimalSeparator, const QString& shortDateFormat = "M/d/yyyy");
    static void clearOverride();
};

} // namespace platform
