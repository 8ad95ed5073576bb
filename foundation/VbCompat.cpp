#include "foundation/VbCompat.h"

#include "foundation/Errors.h"
#include "platform/Locale.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vb {

namespace {
// The C library's strtod and printf follow the process's numeric locale, which the toolkit takes from
// the environment at start-up: on a German desktop they would read "1.5" as 1 and write "1,5". The
// digits handled here are always in the "." form, so they go through the locale-free conversions.
std::optional<double> plainNumber(const QByteArray& digits)
{
    const char* first = digits.constData();
    const char* last = first + digits.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (end != last) return std::nullopt;
    // An exponent beyond the range gives the infinity or zero that the C library would.
    if (ec == std::errc::result_out_of_range) {
        const QByteArray rest(first, int(last - first));
        const int e = rest.toLower().indexOf('e');
        v = (e >= 0 && rest.mid(e + 1).startsWith('-')) ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}
} // namespace

double Val(const QString& text)
{
    QByteArray digits;
    int i = 0;
    const int n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    };
    skipBlanks();
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        digits += char(text[i].unicode());
        ++i;
    }
    bool any = false, point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            digits += char(c.unicode());
            any = true;
        } else if (c == '.' && !point) {
            digits += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!any) return 0.0;
    // An exponent counts only when digits follow it.
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        int j = i + 1;
        QByteArray exp = "e";
        if (j < n && (text[j] == '-' || text[j] == '+')) exp += char(text[j++].unicode());
        bool expDigits = false;
        while (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9') {
            exp += char(text[j++].unicode());
            expDigits = true;
        }
        if (expDigits) digits += exp;
    }
    return plainNumber(digits).value_or(0.0);
}

double RoundHalfEven(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double x = value * scale;
    double r = std::nearbyint(x); // default rounding mode is to nearest, ties to even
    // Guard against representation noise: 2.675 * 100 is 267.49999..., which rounds as the user expects.
    if (std::fabs(x - std::trunc(x)) != 0.5 && std::fabs(std::fabs(x - std::trunc(x)) - 0.5) < 1e-9)
        r = std::nearbyint(std::trunc(x) + (x > 0 ? 0.5 : -0.5));
    return r / scale;
}

qint16 CInt(double value)
{
    const double r = std::nearbyint(value);
    if (std::isnan(r) || r < -32768.0 || r > 32767.0) throw VbError(VbErr::Overflow, "Overflow");
    return static_cast<qint16>(r);
}

qint32 CLng(double value)
{
    const double r = std::nearbyint(value);
    if (std::isnan(r) || r < -2147483648.0 || r > 2147483647.0) throw VbError(VbErr::Overflow, "Overflow");
    return static_cast<qint32>(r);
}

std::optional<double> ToNumber(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const QChar dec = platform::Locale::decimalSeparator();
    const QChar group = dec == ',' ? '.' : ',';
    bool negative = false;
    if (t.startsWith('(') && t.endsWith(')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.startsWith('-') || t.startsWith('+')) {
        negative = negative != (t[0] == '-');
        t = t.mid(1).trimmed();
    } else if (t.endsWith('-')) {
        negative = true;
        t.chop(1);
    }
    QByteArray c;
    bool digits = false, point = false, exp = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch.isDigit() && ch.unicode() < 128) {
            c += char(ch.unicode());
            digits = true;
        } else if (ch == dec && !point && !exp) {
            c += '.';
            point = true;
        } else if (ch == group && !point && !exp && digits) {
            continue; // thousands separators are accepted anywhere in the whole part
        } else if ((ch == 'E' || ch == 'e') && digits && !exp) {
            c += 'e';
            exp = true;
            if (i + 1 < t.size() && (t[i + 1] == '-' || t[i + 1] == '+')) c += char(t[++i].unicode());
            if (i + 1 >= t.size()) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    const auto v = plainNumber(c);
    if (!v) return std::nullopt;
    return negative ? -*v : *v;
}

bool IsNumeric(const QString& text) { return ToNumber(text).has_value(); }

double CDblText(const QString& text)
{
    const auto v = ToNumber(text);
    if (!v) throw VbError(VbErr::TypeMismatch, "Type mismatch");
    return *v;
}

qint16 CIntText(const QString& text) { return CInt(CDblText(text)); }
qint32 CLngText(const QString& text) { return CLng(CDblText(text)); }

namespace {
QString formatG(double value, int precision)
{
    if (value == 0) return QStringLiteral("0");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf)).toUpper();
    // "%G" writes at least two exponent digits, as the original did ("1E+15", "1.5E-05").
    const int e = s.indexOf('E');
    QString mant = e >= 0 ? s.left(e) : s;
    const QString expo = e >= 0 ? s.mid(e) : QString();
    if (mant.contains('.')) {
        while (mant.endsWith('0')) mant.chop(1);
        if (mant.endsWith('.')) mant.chop(1);
    }
    s = mant + expo;
    s.replace('.', platform::Locale::decimalSeparator());
    return s;
}
} // namespace

QString CStr(double value) { return formatG(value, 15); }
QString CStrSingle(float value) { return formatG(static_cast<double>(value), 7); }

std::optional<bool> CBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
    if (t.compare("False", Qt::CaseInsensitive) == 0) return false;
    if (const auto v = ToNumber(t)) return *v != 0;
    return std::nullopt;
}

namespace {
// Matches one bracket class at pattern[p] (p at '['); sets p past it. Returns nullopt for a malformed class.
std::optional<bool> matchClass(const QString& pattern, int& p, QChar c)
{
    int i = p + 1;
    bool negate = false;
    if (i < pattern.size() && pattern[i] == '!') {
        negate = true;
        ++i;
    }
    bool hit = false;
    bool first = true;
    while (i < pattern.size() && (pattern[i] != ']' || first)) {
        first = false;
        const QChar lo = pattern[i];
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            const QChar hi = pattern[i + 2];
            if (c >= lo && c <= hi) hit = true;
            i += 3;
        } else {
            if (c == lo) hit = true;
            ++i;
        }
    }
    if (i >= pattern.size()) return std::nullopt;
    p = i + 1;
    return hit != negate;
}

bool likeAt(const QString& s, int si, const QString& pat, int pi)
{
    while (pi < pat.size()) {
        const QChar pc = pat[pi];
        if (pc == '*') {
            while (pi < pat.size() && pat[pi] == '*') ++pi;
            if (pi == pat.size()) return true;
            for (int k = si; k <= s.size(); ++k)
                if (likeAt(s, k, pat, pi)) return true;
            return false;
        }
        if (si >= s.size()) return false;
        const QChar c = s[si];
        if (pc == '?') {
            ++pi;
        } else if (pc == '#') {
            if (!(c.unicode() >= '0' && c.unicode() <= '9')) return false;
            ++pi;
        } else if (pc == '[') {
            int p = pi;
            const auto m = matchClass(pat, p, c);
            if (!m) {
                // An unclosed bracket stands for itself.
                if (c != '[') return false;
                ++pi;
            } else {
                if (!*m) return false;
                pi = p;
            }
        } else {
            if (c != pc) return false;
            ++pi;
        }
        ++si;
    }
    return si == s.size();
}
} // namespace

bool Like(const QString& text, const QString& pattern) { return likeAt(text, 0, pattern, 0); }

QDate DateSerial(int year, int month, int day)
{
    // A two-digit year is one of 1930 to 2029, as the system's default two-digit-year window has it.
    if (year >= 0 && year <= 29) year += 2000;
    else if (year >= 30 && year <= 99) year += 1900;
    // Month overflow first (13 is January of the next year), then days counted from the first.
    int m0 = month - 1;
    int y = year + (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
    int m = ((m0 % 12) + 12) % 12 + 1;
    const QDate first(y, m, 1);
    if (!first.isValid()) return {};
    // Dates exist from the year 100 to the year 9999 only.
    const QDate date = first.addDays(day - 1);
    if (date.year() < 100 || date.year() > 9999) return {};
    return date;
}

namespace {
// Windows-1252 positions 0x80..0x9F; 0 marks the five unassigned ones.
const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int encodeOne(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == u) return 0x80 + i;
    // The unassigned bytes come back as the C1 controls of the same value, so they survive a round trip.
    if (u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] == 0) return u;
    return -1;
}
} // namespace

QString fromCp1252(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (int i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80]) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray toCp1252(const QString& text, bool* allEncoded)
{
    QByteArray out;
    out.resize(text.size());
    bool ok = true;
    for (int i = 0; i < text.size(); ++i) {
        const int b = encodeOne(text[i].unicode());
        if (b < 0) {
            ok = false;
            out[i] = '?';
        } else {
            out[i] = static_cast<char>(b);
        }
    }
    if (allEncoded) *allEncoded = ok;
    return out;
}

bool isCp1252(const QString& text)
{
    for (QChar c : text)
        if (encodeOne(c.unicode()) < 0) return false;
    return true;
}

} // namespace vb
