// Barcodes drawn through the one renderer, read back from a 600-dpi image and compared bar by bar with
// zint for the same data; the fonts' pitch, bar width and bar heights measured against the sizes they
// were made to and the USPS limits.
#include "document/BarcodeText.h"
#include "document/IntelligentMail.h"
#include "foundation/Errors.h"
#include "objects/modInstallFont.h"
#include "render/BarcodeRenderer.h"

#include "BarImage.h"
#include "ZintSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr double kDpi = 600;
const QString kTracking = QStringLiteral("01234567094987654321");

void loadBarcodeFonts() { modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR)); }

// The text GetBarcodeText hands to a POSTNET or PLANET font for these digits, check digit on.
QString framed(const QString& digits) { return QLatin1Char('!') + digits + CalcCheckDigit(digits) + QLatin1Char('|'); }

barimage::Decoded draw(const QString& font, int size, const QString& text)
{
    barimage::ImageTarget target(5 * 1440, 720, kDpi);
    target.setCurrentX(144);
    target.setCurrentY(144);
    RenderBarcode(target, font, size, text);
    barimage::Decoded d = barimage::decode(target.image());
    // The tallest bars start at the position the text was printed at.
    if (!d.bars.empty()) EXPECT_NEAR(d.top, 144 / 1440.0 * kDpi, 1.0) << font.toStdString();
    return d;
}

TEST(BarcodeRender, BarsAgreeWithZint)
{
    REQUIRE_ZINT();
    loadBarcodeFonts();
    const QString zip4 = QStringLiteral("555551237"), dpc = QStringLiteral("12345678901");
    struct Case {
        QString font;
        int size;
        QString text;
        int symbology;
        QString zintInput;
    };
    std::vector<Case> cases;
    for (const char* size : {"sm", "med", "lg"}) {
        const QString postnet = QStringLiteral("StrovixUSPS") + QLatin1String(size);
        const QString planet = QStringLiteral("StrovixPlanet") + QLatin1String(size);
        cases.push_back({postnet, 12, framed(zip4), zint::Postnet, zip4});
        cases.push_back({postnet, 12, framed(dpc), zint::Postnet, dpc});
        cases.push_back({planet, 12, framed(dpc), zint::Planet, dpc});
    }
    const QString imb = QStringLiteral("USPSIMBStandard");
    const QString example = EncodeIntelligentMail(kTracking, QStringLiteral("01234567891"));
    cases.push_back({imb, 16, kTracking + QStringLiteral("01234567891"), zint::IntelligentMail, kTracking + "-01234567891"});
    cases.push_back({imb, 16, example, zint::IntelligentMail, kTracking + "-01234567891"});
    cases.push_back({imb, 16, kTracking, zint::IntelligentMail, kTracking});
    cases.push_back({imb, 16, kTracking + "-12345", zint::IntelligentMail, kTracking + "-12345"});
    cases.push_back({imb, 16, kTracking + " 12345-6789", zint::IntelligentMail, kTracking + "-123456789"});
    for (const Case& c : cases) {
        const QString expected = zint::encodeOne(c.symbology, c.zintInput);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(draw(c.font, c.size, c.text).letters, expected) << c.font.toStdString() << " " << c.text.toStdString();
    }
}

// Within one 600-dpi pixel of what the font was made to, and inside the USPS limits (inches).
void expectSize(const char* what, double measuredPixels, double made, double low, double high)
{
    const double inches = measuredPixels / kDpi;
    EXPECT_NEAR(measuredPixels, made * kDpi, 1.0) << what;
    EXPECT_GE(inches, low) << what;
    EXPECT_LE(inches, high) << what;
}

TEST(BarcodeRender, PostnetAndPlanetSizes)
{
    loadBarcodeFonts();
    const struct {
        const char* size;
        double perInch, width, full, half;
    } sizes[] = {{"sm", 23, 0.020, 0.120, 0.047}, {"med", 22, 0.020, 0.125, 0.050}, {"lg", 21, 0.020, 0.130, 0.053}};
    for (const auto& s : sizes)
        for (const char* kind : {"StrovixUSPS", "StrovixPlanet"}) {
            const QString font = QLatin1String(kind) + QLatin1String(s.size);
            const auto d = draw(font, 12, framed(QStringLiteral("12345678901")));
            ASSERT_EQ(d.bars.size(), 62u) << font.toStdString();
            const std::string name = font.toStdString();
            expectSize((name + " pitch").c_str(), barimage::pitchOf(d), 1.0 / s.perInch, 1.0 / 24, 1.0 / 20);
            expectSize((name + " bar width").c_str(), barimage::meanOf(d, 0, [](auto& b) { return b.width(); }), s.width,
                       0.015, 0.025);
            expectSize((name + " full bar").c_str(), barimage::meanOf(d, 'F', [](auto& b) { return b.height(); }), s.full,
                       0.115, 0.135);
            expectSize((name + " half bar").c_str(), barimage::meanOf(d, 'D', [](auto& b) { return b.height(); }), s.half,
                       0.040, 0.060);
        }
}

TEST(BarcodeRender, IntelligentMailSizes)
{
    loadBarcodeFonts();
    const auto d = draw(QStringLiteral("USPSIMBStandard"), 16, kTracking + QStringLiteral("01234567891"));
    ASSERT_EQ(d.bars.size(), 65u);
    auto height = [](auto& b) { return b.height(); };
    expectSize("pitch", barimage::pitchOf(d), 1.0 / 22, 1.0 / 24, 1.0 / 20);
    expectSize("bar width", barimage::meanOf(d, 0, [](auto& b) { return b.width(); }), 0.020, 0.015, 0.025);
    expectSize("full bar", barimage::meanOf(d, 'F', height), 0.145, 0.125, 0.165);
    expectSize("tracker", barimage::meanOf(d, 'T', height), 0.048, 0.039, 0.057);
    expectSize("ascender", barimage::meanOf(d, 'A', height), 0.0965, 0.0965 - 0.01, 0.0965 + 0.01);
    expectSize("descender", barimage::meanOf(d, 'D', height), 0.0965, 0.0965 - 0.01, 0.0965 + 0.01);
    const double span = (d.bars.back().right - d.bars.front().left + 1) / kDpi;
    EXPECT_NEAR(span, 2.93, 0.01);
    EXPECT_GE(span, 2.667);
    EXPECT_LE(span, 3.225);
}

TEST(BarcodeRender, AFontThatIsNotLoadedDrawsNothingAndSaysSo)
{
    barimage::ImageTarget target(5 * 1440, 720, 150);
    // The message names the font that is missing, when there is a name to give.
    const std::pair<const char*, QString> cases[] = {
        {"StrovixUSPSxl", QStringLiteral("Les polices du code à barres n'existent pas: StrovixUSPSxl")},
        {"", QStringLiteral("Les polices du code à barres n'existent pas")},
    };
    for (const auto& [font, message] : cases) {
        try {
            RenderBarcode(target, QLatin1String(font), 12, QStringLiteral("!5555512372|"), 1);
            ADD_FAILURE() << "no error for " << font;
        } catch (const VbError& e) {
            EXPECT_EQ(e.Description, message);
        }
    }
    EXPECT_TRUE(barimage::decode(target.image()).bars.empty());
}

TEST(BarcodeRender, TextsWithoutBarsDrawNothing)
{
    loadBarcodeFonts();
    // The template's blank, and Intelligent Mail digits of a length the code does not take.
    EXPECT_TRUE(draw(QStringLiteral("StrovixUSPSsm"), 12, QStringLiteral(" ")).bars.empty());
    EXPECT_TRUE(draw(QStringLiteral("USPSIMBStandard"), 16, QStringLiteral(" ")).bars.empty());
    EXPECT_TRUE(draw(QStringLiteral("USPSIMBStandard"), 16, kTracking + QStringLiteral("1234")).bars.empty());
}

TEST(BarcodeRender, TargetsDrawBarcodeFacesFromTheFaceAlone)
{
    loadBarcodeFonts();
    // Letters a barcode face lacks stay blank on every target instead of coming from another font;
    // the same target draws them again once it is back on a text face.
    barimage::ImageTarget target(5 * 1440, 720, kDpi);
    for (const char* face : {"StrovixUSPSsm", "StrovixPlanetlg", "USPSIMBStandard"}) {
        target.Cls();
        target.setFontName(QLatin1String(face));
        target.setFontSize(12);
        target.Print(QStringLiteral("Xyz?"));
        EXPECT_TRUE(barimage::decode(target.image()).bars.empty()) << face;
    }
    target.Cls();
    target.setFontName(QStringLiteral("Liberation Sans"));
    target.Print(QStringLiteral("Xyz?"));
    EXPECT_FALSE(barimage::decode(target.image()).bars.empty());
}

} // namespace
