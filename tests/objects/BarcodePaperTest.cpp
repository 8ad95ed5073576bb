// Barcodes on paper: one page through the printer target on the PDF printer, the fonts embedded in
// the file, and the page rasterised at 600 dpi read back bar by bar against zint.
#include "document/BarcodeText.h"
#include "objects/modInstallFont.h"
#include "platform/PrinterCatalog.h"
#include "render/BarcodeRenderer.h"
#include "render/PrinterTarget.h"

#include "BarImage.h"
#include "ZintSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tool's standard output; false when it did not run to a good end.
bool runTool(const QString& tool, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    if (output) *output = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

TEST(BarcodePaper, PrintedBarsAgreeWithZintAndTheFontsAreEmbedded)
{
    REQUIRE_ZINT();
    for (const char* tool : {"pdffonts", "pdftoppm"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            FAIL() << tool << " is not installed: install the Debian package poppler-utils";
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::PrinterCatalog catalog(platform::PrinterSystemList{}, dir.filePath(QStringLiteral("out")));
    platform::PrinterDevice* device = catalog.current();
    ASSERT_NE(device, nullptr);
    device->setPdfBaseName(QStringLiteral("barcodes"));

    const QString zip4 = QStringLiteral("555551237"), dpc = QStringLiteral("12345678901");
    const QString tracking = QStringLiteral("01234567094987654321");
    struct Line {
        QString font;
        int size;
        QString text;
        int symbology;
        QString zintInput;
        double y; // inches
    } lines[] = {
        {"StrovixUSPSmed", 12, "!" + zip4 + CalcCheckDigit(zip4) + "|", zint::Postnet, zip4, 1.0},
        {"StrovixPlanetlg", 12, "!" + dpc + CalcCheckDigit(dpc) + "|", zint::Planet, dpc, 2.5},
        {"USPSIMBStandard", 16, tracking + "01234567891", zint::IntelligentMail, tracking + "-01234567891", 4.0},
    };
    {
        PrinterTarget printer(*device);
        printer.setScaleMode(5);
        for (const Line& l : lines) {
            printer.setCurrentX(1.0);
            printer.setCurrentY(l.y);
            RenderBarcode(printer, l.font, l.size, l.text);
        }
        printer.EndDoc();
    }
    const QString pdf = QDir(dir.filePath(QStringLiteral("out"))).filePath(QStringLiteral("barcodes-1.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << QDir(dir.filePath("out")).entryList().join(' ').toStdString();

    // Each face listed once, embedded ("yes" in the emb column).
    QString listing;
    ASSERT_TRUE(runTool("pdffonts", {pdf}, &listing));
    const QStringList fonts = listing.split('\n');
    for (const Line& l : lines) {
        bool embedded = false;
        for (const QString& row : fonts)
            if (row.contains(l.font)) embedded = row.split(' ', Qt::SkipEmptyParts).contains(QStringLiteral("yes"));
        EXPECT_TRUE(embedded) << l.font.toStdString() << "\n" << fonts.join('\n').toStdString();
    }

    // The top-left 5.5 by 5 inches of the page hold the three lines (a whole page would be larger than
    // the toolkit reads at once).
    ASSERT_TRUE(runTool("pdftoppm", {"-r", "600", "-gray", "-f", "1", "-l", "1", "-x", "0", "-y", "0", "-W", "3300",
                                     "-H", "3000", pdf, dir.filePath("page")}));
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.pgm")});
    ASSERT_EQ(pages.size(), 1);
    const QImage page(dir.filePath(pages.first()));
    ASSERT_FALSE(page.isNull());
    for (const Line& l : lines) {
        // The band around the line, whatever margin the printable area starts at.
        const QRect band(0, int((l.y - 0.3) * 600), page.width(), int(0.9 * 600));
        const auto bars = barimage::decode(page, band);
        EXPECT_EQ(bars.letters, zint::encodeOne(l.symbology, l.zintInput)) << l.font.toStdString();
    }
}

} // namespace
