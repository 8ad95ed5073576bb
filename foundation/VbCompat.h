#pragma once
// The conversions of the original's language runtime that stored files and callers rely on, in one
// place: number parsing and rounding, text of numbers in the user's locale, Booleans from text, the
// Like operator, DateSerial roll-over, and the Windows-1252 codec of every file the program writes.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace vb {

// Leading number of a text, "." as the only decimal point; blanks inside are skipped; 0 when none.
double Val(const QString& text);

// Round half to even, then range-check (error 6, Overflow, when out of range).
qint16 CInt(double value);
qint32 CLng(double value);
double RoundHalfEven(double value, int decimals = 0);

// A text as a number in the user's locale (decimal separator, optional sign, blanks around);
// nullopt when it is not one. IsNumeric is its Boolean form.
std::optional<double> ToNumber(const QString& text);
bool IsNumeric(const QString& text);
// CInt/CLng/CSng/CDbl of a text: error 13 (Type mismatch) when the text is not a number.
qint16 CIntText(const QString& text);
qint32 CLngText(const QString& text);
double CDblText(const QString& text);

// Text of a number in the user's locale: up to 15 significant digits for a Double, 7 for a Single,
// no trailing zeros, exponent form outside the plain range ("1E+16", "1E-05").
QString CStr(double value);
QString CStrSingle(float value);
// An integer as text (no separators).
inline QString CStr(qint64 value) { return QString::number(value); }

// "True"/"False" in any case, or a number (non-zero is True); nullopt for anything else.
std::optional<bool> CBool(const QString& text);
inline QString BoolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// The Like operator, case-sensitive: * ? # [list] [!list] with ranges a-z.
bool Like(const QString& text, const QString& pattern);

// Builds a date with roll-over of months and days (month 13 is January of the next year, day 0 the
// last day of the month before); years 0 to 99 are 2000 to 2029 and 1930 to 1999. Invalid when the
// result lies outside the years 100 to 9999.
QDate DateSerial(int year, int month, int day);

// Windows-1252.
QString fromCp1252(const QByteArray& bytes);
QByteArray toCp1252(const QString& text, bool* allEncoded = nullptr); // unmappable characters become "?"
bool isCp1252(const QString& text);

} // namespace vb
