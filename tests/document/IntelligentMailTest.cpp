/*
 * Checks the Intelligent Mail encoder and the step that turns barcode text into glyphs for a font.
 * The encoder is held to one fixed example and then to Zint, which encodes the same inputs in one
 * batch whose results are matched by position. Refused input must come back as an empty string.
 * The glyph tests take their expected bars from the encoder itself, so they judge only how the
 * text is split, passed through or refused.
 */
#include "document/IntelligentMail.h"

#include "ZintSupport.h"

#include <gtest/gtest.h>
#include <random>

namespace {

const QString kTracking = QStringLiteral("01234567094987654321");
const QString kExampleBars = QStringLiteral("AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA");

// Zint wants a hyphen between tracking and routing, and none when there is no routing.
QString zintInput(const QString& tracking, const QString& routing)
{
    return routing.isEmpty() ? tracking : tracking + QLatin1Char('-') + routing;
}

TEST(IntelligentMail, StandardExample)
{
    EXPECT_EQ(EncodeIntelligentMail(kTracking, QStringLiteral("01234567891")), kExampleBars);
}

TEST(IntelligentMail, EdgeValuesAgreeWithZint)
{
    REQUIRE_ZINT();
    const QString zeros(20, QLatin1Char('0'));
    // The second tracking digit may not exceed 4, so 94 followed by eighteen nines is the largest
    // tracking number that is accepted.
    const QString nines = QStringLiteral("94") + QString(18, QLatin1Char('9'));
    const std::vector<std::pair<QString, QString>> cases = {
        {zeros, {}},
        {zeros, QString(11, QLatin1Char('0'))},
        {nines, QString(5, QLatin1Char('9'))},
        {nines, QString(9, QLatin1Char('9'))},
        {nines, QString(11, QLatin1Char('9'))},
        {kTracking, QStringLiteral("01234567891")},
    };
    QStringList inputs;
    for (const auto& [t, r] : cases) inputs << zintInput(t, r);
    const QStringList expected = zint::encode(zint::IntelligentMail, inputs);
    // Stops before the loop when a result is missing, because the loop indexes both lists by the
    // same position.
    ASSERT_EQ(expected.size(), int(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(EncodeIntelligentMail(cases[i].first, cases[i].second), expected[int(i)])
            << inputs[int(i)].toStdString();
    // The last case is the fixed example, so this also proves that Zint was given its input in the
    // right form.
    EXPECT_EQ(expected.last(), kExampleBars);
}

TEST(IntelligentMail, RandomInputsAgreeWithZint)
{
    REQUIRE_ZINT();
    // The fixed seed repeats the same inputs on each run, so a reported mismatch can be
    // reproduced.
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> digit(0, 9), second(0, 4);
    const int routingLengths[] = {0, 5, 9, 11};
    std::vector<std::pair<QString, QString>> cases;
    QStringList inputs;
    // The remainder n % 4 walks through the four routing lengths, giving 500 inputs for each.
    for (int n = 0; n < 2000; ++n) {
        QString tracking, routing;
        // Only the digit at index 1 is drawn from 0 to 4; a larger one would be refused and would
        // not test the encoding.
        for (int i = 0; i < 20; ++i) tracking += QChar('0' + (i == 1 ? second(rng) : digit(rng)));
        for (int i = 0; i < routingLengths[n % 4]; ++i) routing += QChar('0' + digit(rng));
        cases.emplace_back(tracking, routing);
        inputs << zintInput(tracking, routing);
    }
    const QStringList expected = zint::encode(zint::IntelligentMail, inputs);
    ASSERT_EQ(expected.size(), 2000);
    int mismatches = 0;
    for (int i = 0; i < 2000; ++i) {
        const QString ours = EncodeIntelligentMail(cases[i].first, cases[i].second);
        // The counter rises only when the strings differ. The first five differences are printed
        // in full and the rest are merely counted, so a broken encoder does not flood the log.
        if (ours != expected[i] && ++mismatches <= 5)
            ADD_FAILURE() << inputs[i].toStdString() << ": " << ours.toStdString() << " != " << expected[i].toStdString();
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(IntelligentMail, RefusedInputsGiveNothing)
{
    // Each row breaks one rule and keeps the others: exactly 20 tracking digits, the second at
    // most 4, routing of 0, 5, 9 or 11 digits, and digits only.
    const struct {
        const char* tracking;
        const char* routing;
    } cases[] = {
        {"0123456709498765432", ""},        // 19 digits
        {"012345670949876543210", ""},      // 21 digits
        {"05234567094987654321", ""},       // second digit 5
        {"01234567094987654321", "0123"},   // routing of 4
        {"01234567094987654321", "012345"}, // 6
        {"01234567094987654321", "0123456789"}, // 10
        {"0123456709498765432A", ""},       // a letter
        {"01234567094987654321", "0123A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeIntelligentMail(QString::fromLatin1(c.tracking), QString::fromLatin1(c.routing)), QString())
            << c.tracking << " / " << c.routing;
}

TEST(IntelligentMail, GlyphTextForEachFont)
{
    const QString imb = QStringLiteral("USPSIMBStandard");
    const QString bars5 = EncodeIntelligentMail(kTracking, QStringLiteral("01234"));
    const QString bars9 = EncodeIntelligentMail(kTracking, QStringLiteral("012345678"));
    const QString bars0 = EncodeIntelligentMail(kTracking, {});
    ASSERT_EQ(bars0.size(), 65);
    // For the Intelligent Mail font, spaces and hyphens are dropped, the first 20 digits are the
    // tracking number and the rest is routing, so 24 digits leave a routing of 4 and give nothing.
    // A finished string of 65 bar letters and the template blank pass unchanged; 64 letters, or an
    // X among them, do not. Other fonts get their text back as it is, and the lower-case name
    // counts as another font.
    const struct {
        QString font, text, expected;
    } cases[] = {
        {imb, QStringLiteral(" "), QStringLiteral(" ")},
        {imb, kExampleBars, kExampleBars},
        {imb, kTracking + QStringLiteral("01234567891"), kExampleBars},
        {imb, QStringLiteral("01 234 567094 987654321-01234-5678-91"), kExampleBars},
        {imb, kTracking, bars0},
        {imb, kTracking + QStringLiteral("-01234"), bars5},
        {imb, kTracking + QStringLiteral(" 01234-5678"), bars9},
        {imb, kTracking + QStringLiteral("0123"), QString()},       // 24 digits
        {imb, QStringLiteral("05234567094987654321"), QString()},  // second digit 5
        {imb, kExampleBars.left(64), QString()},
        {imb, kExampleBars.left(64) + QLatin1Char('X'), QString()},
        {imb, QString(), QString()},
        {imb, QStringLiteral("!5555512372|"), QString()},
        {QStringLiteral("StrovixUSPSsm"), QStringLiteral("!5555512372|"), QStringLiteral("!5555512372|")},
        {QStringLiteral("uspsimbstandard"), kTracking, kTracking},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BarcodeGlyphText(c.font, c.text), c.expected) << c.font.toStdString() << ": " << c.text.toStdString();
}

} // namespace
