/*
 * Pins down how the vb functions convert and round numbers, read and write them as text, match
 * patterns, roll dates over and translate Windows-1252 bytes. Tables pair inputs with exact
 * results, and errorOf turns a thrown VbError into a number that can be compared. Where the
 * decimal separator matters, a LocaleGuard must be alive before the conversion is called, because
 * the functions take no separator argument.
 */
#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "platform/Locale.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Pins the decimal separator for one test.
class LocaleGuard {
public:
    explicit LocaleGuard(QChar decimal) { platform::Locale::setOverride(decimal); }
    // Clears the override and does not bring back an earlier one, so two guards should not be
    // alive at the same time.
    ~LocaleGuard() { platform::Locale::clearOverride(); }
};

// Returns the number of the VbError that f throws, or 0 when f returns normally, so an error that
// fails to appear shows up as 0. Other exceptions pass through to the test framework.
int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const VbError& e) {
        return e.Number;
    }
    return 0;
}

TEST(VbCompat, Val)
{
    // Reading stops at the first character that cannot continue the number, and blanks are skipped
    // even between digits, so " 1 2 3" is 123. An exponent counts only when it has digits:
    // "-1.5e2x" is -150, but "1e" is 1. Text without a number gives 0, not an error.
    const std::pair<QString, double> rows[] = {
        {"123abc", 123},  {" 1 2 3", 123},   {"-1.5e2x", -150}, {"1,5", 1},      {"abc", 0},
        {".5", 0.5},      {"", 0},           {"  -3", -3},      {"1.2.3", 1.2},  {"1e", 1},
        {"+7", 7},        {"2.5E-1", 0.25},  {"\t42\r\n", 42},  {"-", 0},        {"0012", 12},
    };
    for (const auto& [text, value] : rows) EXPECT_DOUBLE_EQ(vb::Val(text), value) << text.toStdString();
    // The locale does not matter: "." is the only decimal point.
    LocaleGuard comma(',');
    // Stops at the comma and gives 2, although the guard has made the comma the decimal separator.
    EXPECT_DOUBLE_EQ(vb::Val("2,5"), 2);
    EXPECT_DOUBLE_EQ(vb::Val("2.5"), 2.5);
}

TEST(VbCompat, CIntAndCLngRoundHalfToEvenAndOverflow)
{
    // A half goes to the even neighbour: 2.5 to 2, 3.5 to 4. The range is checked after rounding,
    // so -32768.5 becomes -32768 and still fits.
    const std::pair<double, int> ints[] = {{2.5, 2},     {3.5, 4},          {-2.5, -2},       {0.5, 0},
                                           {1.5, 2},     {-1.5, -2},        {2.4999, 2},      {2.5001, 3},
                                           {32767.4, 32767}, {-32768.5, -32768}, {-32767.6, -32768}};
    for (auto [in, out] : ints) EXPECT_EQ(vb::CInt(in), out) << in;
    // 32767.5 rounds to the even 32768, one above the 16-bit maximum. NaN counts as an overflow
    // too.
    for (double bad : {32767.5, 32768.0, -32768.6, -40000.0, double(NAN)})
        EXPECT_EQ(errorOf([&] { vb::CInt(bad); }), VbErr::Overflow) << bad;

    EXPECT_EQ(vb::CLng(2147483646.5), 2147483646);
    // Written as a subtraction because 2147483648 does not fit an int, so a plain minus sign
    // before it would give a wider type.
    EXPECT_EQ(vb::CLng(-2147483648.5), -2147483647 - 1);
    EXPECT_EQ(vb::CLng(70000.5), 70000);
    for (double bad : {2147483647.5, 3e9, -2147483649.0})
        EXPECT_EQ(errorOf([&] { vb::CLng(bad); }), VbErr::Overflow) << bad;

    // Text becomes a number first and is then rounded, 7.5 to the even 8. Text that is no number,
    // including empty text, is a type mismatch; a number out of range is an overflow.
    EXPECT_EQ(vb::CIntText(" 7.5 "), 8);
    EXPECT_EQ(errorOf([] { vb::CIntText("abc"); }), VbErr::TypeMismatch);
    EXPECT_EQ(errorOf([] { vb::CLngText(""); }), VbErr::TypeMismatch);
    EXPECT_EQ(errorOf([] { vb::CIntText("40000"); }), VbErr::Overflow);
}

TEST(VbCompat, RoundHalfEven)
{
    EXPECT_DOUBLE_EQ(vb::RoundHalfEven(2.5), 2);
    // 0.125 is exact in binary and so a true tie: 12.5 hundredths go to the even 12. FormatMeasure
    // gives 0.13 for the same value, so the two cannot be exchanged.
    EXPECT_DOUBLE_EQ(vb::RoundHalfEven(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(vb::RoundHalfEven(0.135, 2), 0.14);
    EXPECT_DOUBLE_EQ(vb::RoundHalfEven(1.23456, 3), 1.235);
}

TEST(VbCompat, CStrInBothDecimalSeparators)
{
    struct Row {
        double value;
        // Selects CStrSingle, which writes up to 7 significant digits where CStr writes up to 15.
        bool single;
        const char* point;
        const char* comma;
    };
    // Large whole numbers switch to exponent form when they need more digits than the type shows.
    // 123456789012345 has 15 digits and stays plain, while 1e15 needs 16 and becomes "1E+15"; for
    // a single the switch lies between 1234567 and 1e7. The exponent has at least two digits, as
    // in "1.5E-05".
    const Row rows[] = {
        {0.1, false, "0.1", "0,1"},
        {-2.5, false, "-2.5", "-2,5"},
        {100, false, "100", "100"},
        {0, false, "0", "0"},
        {1.0 / 3.0, false, "0.333333333333333", "0,333333333333333"},
        {123456789012345.0, false, "123456789012345", "123456789012345"},
        {1e15, false, "1E+15", "1E+15"},
        {1e16, false, "1E+16", "1E+16"},
        {1.5e-5, false, "1.5E-05", "1,5E-05"},
        {123456789012345678.0, false, "1.23456789012346E+17", "1,23456789012346E+17"},
        {0.1, true, "0.1", "0,1"},
        {1.0 / 3.0, true, "0.3333333", "0,3333333"},
        {2.5, true, "2.5", "2,5"},
        {1e7, true, "1E+07", "1E+07"},
        {1234567, true, "1234567", "1234567"},
        {56.7, true, "56.7", "56,7"},
    };
    for (QChar sep : {QChar('.'), QChar(',')}) {
        LocaleGuard guard(sep);
        for (const Row& r : rows) {
            // The cast comes first because a single holds 56.7 only approximately; the limit of
            // seven digits is what brings "56.7" back.
            const QString got = r.single ? vb::CStrSingle(static_cast<float>(r.value)) : vb::CStr(r.value);
            EXPECT_EQ(got, sep == '.' ? r.point : r.comma) << r.value << " single=" << r.single;
        }
    }
}

TEST(VbCompat, CBool)
{
    // An empty optional means the text is neither a truth word nor a number. Case and outer blanks
    // do not matter, and a number is true unless it is zero, so "-1" and "2.5" are both true.
    const std::pair<QString, std::optional<bool>> rows[] = {
        {"True", true},  {"false", false}, {" TRUE ", true}, {"1", true},  {"0", false},
        {"-1", true},    {"2.5", true},    {"yes", {}},      {"", {}},     {"Tru", {}},
    };
    LocaleGuard point('.');
    for (const auto& [text, value] : rows) EXPECT_EQ(vb::CBool(text), value) << text.toStdString();
}

TEST(VbCompat, IsNumericFollowsTheLocale)
{
    struct Row {
        QString text;
        std::optional<double> point, comma; // value in a "." locale and in a "," locale
    };
    // Groups need not have three digits, so "1.5.2" is 152 in a comma locale. A group separator
    // after the decimal mark is rejected, as in "1,234.5" there, and so is a leading one, as in
    // ",5" in a point locale. A minus sign may trail, and brackets also mean negative.
    const Row rows[] = {
        {"1.5", 1.5, 15},       // "." groups thousands where "," is the decimal point
        {"1,5", 15, 1.5},
        {"-3", -3, -3},
        {"3-", -3, -3},
        {"(3)", -3, -3},
        {" 12 ", 12, 12},
        {"1e5", 1e5, 1e5},
        {"1,234.5", 1234.5, {}},
        {"1.5.2", {}, 152},
        {"", {}, {}},
        {"abc", {}, {}},
        {"1e", {}, {}},
        {"12a", {}, {}},
        {"-", {}, {}},
        {",5", {}, 0.5},
    };
    for (QChar sep : {QChar('.'), QChar(',')}) {
        LocaleGuard guard(sep);
        for (const Row& r : rows) {
            const auto expected = sep == '.' ? r.point : r.comma;
            SCOPED_TRACE(r.text.toStdString() + " with " + QString(sep).toStdString());
            EXPECT_EQ(vb::IsNumeric(r.text), expected.has_value());
            const auto got = vb::ToNumber(r.text);
            // Compared only when both sides hold a value, since reading an empty optional is
            // undefined behaviour.
            if (expected && got) EXPECT_DOUBLE_EQ(*got, *expected);
        }
    }
}

TEST(VbCompat, Like)
{
    struct Row {
        const char* text;
        const char* pattern;
        bool match;
    };
    // The pattern has to cover the whole text, so "abc" does not match "ab", and case counts.
    // Inside brackets the wildcards stand for themselves: "x[*]" matches "x*" but not "xy". A dash
    // at the end of a list is an ordinary character, and so is a "[" that is never closed.
    const Row rows[] = {
        {"Smith", "Sm*", true},       {"Smith", "*ith", true},      {"Smith", "*m*t*", true},
        {"Smith", "S*x", false},      {"", "*", true},              {"", "?", false},
        {"Smith", "Sm?th", true},     {"Smth", "Sm?th", false},     {"smith", "Sm*", false},
        {"A1", "A#", true},           {"AB", "A#", false},          {"12345", "#####", true},
        {"b", "[abc]", true},         {"d", "[abc]", false},        {"d", "[!abc]", true},
        {"a", "[!abc]", false},       {"m", "[a-z]", true},         {"M", "[a-z]", false},
        {"5", "[0-9]", true},         {"-", "[a-]", true},          {"*", "[*]", true},
        {"x*", "x[*]", true},         {"xy", "x[*]", false},        {"?", "[?]", true},
        {"a", "[!a-c]", false},       {"q", "[!a-c]", true},        {"K9", "[A-Z]#", true},
        {"abc", "abc", true},         {"abc", "ab", false},         {"ab", "abc", false},
        {"[", "[", true},             {"a]", "a]", true},           {"H7Z 2X1", "[A-Z]#[A-Z] #[A-Z]#", true},
    };
    for (const Row& r : rows) EXPECT_EQ(vb::Like(r.text, r.pattern), r.match) << r.text << " Like " << r.pattern;
}

TEST(VbCompat, ConversionsDoNotDependOnTheProcessLocale)
{
    // Under a process locale with a decimal comma, C functions such as strtod stop at the point in
    // "1.5" and give 1. The conversions must follow the guard's separator instead.
    testsupport::CommaNumericLocale german;
    // Skipped and not passed, because without such a locale the test would prove nothing.
    if (!german.active()) GTEST_SKIP() << "no locale with a decimal comma can be set up on this system";
    struct Row {
        QChar separator;
        QString text;
        double value;      // ToNumber in the user's format
        QString written;   // CStr of that value
    };
    const Row rows[] = {
        {'.', "1.5", 1.5, "1.5"},     {',', "1,5", 1.5, "1,5"},         {'.', "0.25", 0.25, "0.25"},
        {',', "-2,75", -2.75, "-2,75"}, {'.', "1.5E-05", 1.5e-5, "1.5E-05"}, {',', "1,5E-05", 1.5e-5, "1,5E-05"},
    };
    for (const Row& r : rows) {
        LocaleGuard guard(r.separator);
        SCOPED_TRACE(r.text.toStdString());
        // An optional is compared with a plain value here, so an empty result fails as well.
        EXPECT_EQ(vb::ToNumber(r.text), r.value);
        EXPECT_EQ(vb::CStr(r.value), r.written);
        EXPECT_EQ(vb::CStrSingle(float(r.value)), r.written);
    }
    EXPECT_DOUBLE_EQ(vb::Val("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(vb::Val("-2.5e1"), -25);
}

TEST(VbCompat, DateSerialRollsOver)
{
    struct Row {
        int y, m, d;
        // An invalid QDate where the result leaves the years 100 to 9999. This is judged after
        // rolling over: day 0 of January 100 falls in year 99 and fails.
        QDate expected;
    };
    // Months roll over first, then days are counted from the first of the month reached. Day 0 is
    // the last day of the month before, so day -1 of January 2005 is 30 December 2004. Short years
    // are expanded before that: 99 with month 13 is 1999 and then January 2000.
    const Row rows[] = {
        {2005, 4, 1, QDate(2005, 4, 1)},    {2005, 13, 1, QDate(2006, 1, 1)},  {2005, 25, 1, QDate(2007, 1, 1)},
        {2005, 4, 0, QDate(2005, 3, 31)},   {2005, 3, 0, QDate(2005, 2, 28)},  {2004, 3, 0, QDate(2004, 2, 29)},
        {2005, 0, 1, QDate(2004, 12, 1)},   {2005, -1, 1, QDate(2004, 11, 1)}, {2005, -11, 1, QDate(2004, 1, 1)},
        {2005, -12, 1, QDate(2003, 12, 1)}, {2004, 2, 30, QDate(2004, 3, 1)},  {2005, 1, -1, QDate(2004, 12, 30)},
        {2005, 12, 32, QDate(2006, 1, 1)},  {2005, 1, 365, QDate(2005, 12, 31)},
        // Two-digit years, and the ends of the calendar.
        {5, 4, 1, QDate(2005, 4, 1)},       {0, 1, 1, QDate(2000, 1, 1)},      {29, 12, 31, QDate(2029, 12, 31)},
        {30, 1, 1, QDate(1930, 1, 1)},      {99, 13, 1, QDate(2000, 1, 1)},    {100, 1, 1, QDate(100, 1, 1)},
        {9999, 12, 31, QDate(9999, 12, 31)}, {9999, 13, 1, QDate()},            {100, 1, 0, QDate()},
        {-1, 1, 1, QDate()},
    };
    for (const Row& r : rows) EXPECT_EQ(vb::DateSerial(r.y, r.m, r.d), r.expected) << r.y << "-" << r.m << "-" << r.d;
}

TEST(VbCompat, Cp1252HighBlockRoundTrips)
{
    QByteArray all;
    // Each byte is stored at the index of its own value, so text[byte] below gives the character
    // for that byte.
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = vb::fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    // Starts as false, so the check for true holds only if toCp1252 sets it.
    bool ok = false;
    EXPECT_EQ(vb::toCp1252(text, &ok), all);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(vb::isCp1252(text));

    // From 0x80 to 0x9F the code page differs from Latin-1: byte 0x80 is the euro sign, U+20AC.
    // For 0x41, 0xA0 and 0xE9 byte and code point are equal.
    const std::pair<int, char16_t> high[] = {{0x80, 0x20AC}, {0x82, 0x201A}, {0x85, 0x2026}, {0x8A, 0x0160},
                                             {0x8C, 0x0152}, {0x91, 0x2018}, {0x93, 0x201C}, {0x96, 0x2013},
                                             {0x99, 0x2122}, {0x9C, 0x0153}, {0x9F, 0x0178}, {0xA0, 0x00A0},
                                             {0xE9, 0x00E9}, {0x41, 0x0041}};
    for (auto [byte, unicode] : high) EXPECT_EQ(text[byte].unicode(), unicode) << std::hex << byte;
    // The five unassigned bytes pass through unchanged.
    for (int byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(text[byte].unicode(), byte) << std::hex << byte;

    EXPECT_EQ(vb::toCp1252(QString::fromUtf8("Zoë € 12\xe2\x80\x9d")), QByteArray("Zo\xeb \x80 12\x94"));
    // The literal is split before the B because a hex escape takes in every hex digit that
    // follows, and B is one.
    const QString foreign = QString::fromUtf8("A\xe4\xb8\xad" "B\xc5\x81"); // a CJK ideograph and L with stroke
    // Each character without a byte in the code page becomes one "?", so the text keeps its length
    // and only ok tells of the loss.
    EXPECT_EQ(vb::toCp1252(foreign, &ok), QByteArray("A?B?"));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(vb::isCp1252(foreign));
}

} // namespace
