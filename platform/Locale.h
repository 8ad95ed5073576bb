#pragma once
// The user's number and date conventions, as the original read them from the Windows locale.
#include <QDate>
#include <QString>

namespace platform {

class Locale {
public:
    static QChar decimalSeparator();
    // ";" where the decimal separator is ",", else ",".
    static QString listSeparator();
    static QString shortDate(const QDate& date);
    // The pattern shortDate writes with (Qt's notation, e.g. "M/d/yyyy").
    static QString shortDateFormat();
    // Tests pin the conventions; an empty override returns to the system's.
    static void setOverride(QChar decimalSeparator, const QString& shortDateFormat = "M/d/yyyy");
    static void clearOverride();
};

} // namespace platform
