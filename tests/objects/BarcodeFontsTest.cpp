// The barcode font files the build makes, and loading them as the program's fonts.
#include "objects/modInstallFont.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFonts = QStringLiteral(MORVELANT_FONTS_DIR);

QStringList allFaces() { return modInstallFont::BarcodeFaces() << modInstallFont::IMBFace(); }

// Ink of `text` drawn in `face` at 12 pt on a 300-dpi image; 0 when nothing was drawn.
int inkOf(const QString& face, const QString& text)
{
    QImage image(1200, 200, QImage::Format_Grayscale8);
    // Paper is white and the pen black, so any pixel darker than 128 can be counted as ink.
    image.fill(255);
    // 11811 dots per metre is 300 dpi (11811 × 0.0254 = 299.9994), so 12 pt comes to 12 / 72 × 300
    // = 50 pixels. The resolution is set before the painter opens on the image.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    QFont font(face);
    font.setPointSizeF(12);
    // Without this Qt may take a character the face lacks from another font, and the checks that
    // expect 0 ink would fail.
    font.setStyleStrategy(QFont::NoFontMerging);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(10, 150), text);
    p.end();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += image.pixelColor(x, y).value() < 128;
    return ink;
}

TEST(BarcodeFonts, EachFileCarriesItsFace)
{
    for (const QString& face : allFaces()) {
        const QString path = QDir(kFonts).filePath(face + QStringLiteral(".TTF"));
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        // The raw font is opened from the file itself, so the name compared is the one the file
        // carries and not what the font database would match.
        QRawFont raw(path, 12);
        ASSERT_TRUE(raw.isValid()) << path.toStdString();
        EXPECT_EQ(raw.familyName(), face);
    }
}

TEST(BarcodeFontInstall, OnlyTheFilePresentIsLoaded)
{
    // The font database is shared by the whole process. A face that an earlier test loaded is
    // still listed, so only faces absent from this list can show what the install did.
    const QStringList before = QFontDatabase::families();
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QDir(kFonts).filePath("StrovixPlanetlg.TTF"), dir.filePath("StrovixPlanetlg.TTF")));
    modInstallFont::InstallBarcodeFonts(dir.path());
    const QStringList after = QFontDatabase::families();
    EXPECT_TRUE(after.contains(QStringLiteral("StrovixPlanetlg")));
    for (const QString& face : modInstallFont::BarcodeFaces())
        if (face != QLatin1String("StrovixPlanetlg") && !before.contains(face))
            EXPECT_FALSE(after.contains(face)) << face.toStdString();
    EXPECT_GT(inkOf(QStringLiteral("StrovixPlanetlg"), QStringLiteral("!1|")), 0);
}

TEST(BarcodeFontInstall, AFileOfAnotherFaceIsNotKept)
{
    const QStringList before = QFontDatabase::families();
    if (before.contains(QStringLiteral("StrovixUSPSsm")) || before.contains(QStringLiteral("StrovixUSPSmed")))
        GTEST_SKIP() << "SKIPPED: the POSTNET fonts are already loaded in this process (run it alone)";
    QTemporaryDir dir;
    // The copy has the requested file name but holds another face. Both names must be missing
    // afterwards: the one asked for and the one the file would have brought in.
    ASSERT_TRUE(QFile::copy(QDir(kFonts).filePath("StrovixUSPSsm.TTF"), dir.filePath("StrovixUSPSmed.TTF")));
    modInstallFont::InstallFont(QStringLiteral("StrovixUSPSmed"), QStringLiteral("StrovixUSPSmed.TTF"), dir.path());
    const QStringList after = QFontDatabase::families();
    EXPECT_FALSE(after.contains(QStringLiteral("StrovixUSPSmed")));
    EXPECT_FALSE(after.contains(QStringLiteral("StrovixUSPSsm")));
}

TEST(BarcodeFontInstall, InstallingTwiceKeepsTheFontsUsable)
{
    // The same folder is installed three times through two entry points; afterwards each face must
    // still be listed once and still match by name.
    modInstallFont::InstallProgramFonts(kFonts);
    modInstallFont::InstallBarcodeFonts(kFonts);
    modInstallFont::InstallProgramFonts(kFonts);
    const QStringList families = QFontDatabase::families();
    for (const QString& face : allFaces()) {
        EXPECT_EQ(families.count(face), 1) << face.toStdString();
        QFont font(face);
        // QFontInfo tells which font was really matched, so a substitute would show here.
        EXPECT_EQ(QFontInfo(font).family(), face);
    }
    EXPECT_GT(inkOf(QStringLiteral("StrovixUSPSsm"), QStringLiteral("!12|")), 0);
    EXPECT_GT(inkOf(QStringLiteral("USPSIMBStandard"), QStringLiteral("AFDT")), 0);
    // Characters the fonts do not have draw nothing, not a box.
    EXPECT_EQ(inkOf(QStringLiteral("StrovixUSPSsm"), QStringLiteral("abc XYZ")), 0);
    EXPECT_EQ(inkOf(QStringLiteral("USPSIMBStandard"), QStringLiteral("0123 xyz")), 0);
}

} // namespace
