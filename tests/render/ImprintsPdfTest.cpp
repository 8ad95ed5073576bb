// A #10 envelope with a permit and an indicia printed on the PDF printer and read back with the poppler
// tools: the permit's lines centred on its box, the customer number where the formulas put it, and the
// indicia picture stored once for a run of pages.
#include "common/IndiciaFormsFixture.h"
#include "common/TestSupport.h"
#include "platform/PrinterCatalog.h"
#include "render/IndiciaRenderer.h"
#include "render/PdfReadBack.h"
#include "render/PermitRenderer.h"
#include "render/PrinterTarget.h"
#include "render/RenderUnits.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

constexpr double Pt = 72;

// An object box of the design in inches whose text is measured on the printer, so the centring the
// renderer computes can be checked on paper to the point.
class DesignBox : public DrawingTargetBase {
public:
    DesignBox(IDrawingTarget& printer, double widthInches, double heightInches)
        : m_printer(printer), m_size(widthInches * 1440, heightInches * 1440)
    {
        setScaleMode(render::Inches);
        setFontName("Liberation Sans");
        setFontSize(10);
    }
    void Cls() override {}
    QPainter* beginPainting() override { return nullptr; }
    void endPainting() override {}
    double pixelsPerTwip() const override { return 1; }
    QSizeF sizeTwips() const override { return m_size; }

protected:
    double fontDpi() const override { return 1440; }
    double lineWidthTwips(const QString& line) const override
    {
        const int mode = m_printer.ScaleMode();
        m_printer.setScaleMode(render::Twips);
        CopyFontAttributesTo(m_printer);
        const double w = m_printer.TextWidth(line);
        m_printer.setScaleMode(mode);
        return w;
    }

private:
    void CopyFontAttributesTo(IDrawingTarget& t) const
    {
        t.setFontName(FontName());
        t.setFontSize(FontSize());
        t.setFontBold(FontBold());
    }
    IDrawingTarget& m_printer;
    QSizeF m_size;
};

TEST(ImprintsPdf, PermitCentredAndCustomerNumberPlacedAndOnePictureForTheRun)
{
    if (!pdfread::toolsPresent() || QStandardPaths::findExecutable("pdfimages").isEmpty())
        GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    QTemporaryDir dir;
    formstest::FormsFolder folder({{1, "Lettermail", "lettermail.png", "EN", 0.42, 0.36}});
    indicia::IndiciaForms forms = folder.forms();

    platform::PrinterCatalog catalog(platform::PrinterSystemList{}, dir.filePath("out"));
    platform::PrinterDevice* device = catalog.current();
    ASSERT_NE(device, nullptr);
    device->setPdfBaseName("imprints");
    device->setPaperSize(20);
    device->setOrientation(2);
    PrinterTarget page(*device);
    page.setScaleMode(render::Inches);

    DesignBox permitBox(page, 1.6, 0.76);
    const double permitLeft = 7.5, permitTop = 0.25;
    PermitRecord permit;
    permit.MAILTYPE = "FIRST-CLASS MAIL";
    permit.CITYSTATE = "SPRINGFIELD IL";
    permit.PERMITNUMBER = "1234";

    DesignBox indiciaBox(page, 1.75, 0.9);
    const double indiciaLeft = 5.0, indiciaTop = 0.25;
    render::IndiciaDrawing d;
    d.forms = &forms;
    d.indiciaBox = &indiciaBox;
    d.language = "EN";
    d.record.MAILTYPE = "Lettermail";
    d.record.CPCNUMBER = "7654321";
    d.onPaper = true;

    const int pages = 20;
    for (int p = 0; p < pages; ++p) {
        if (p > 0) page.NewPage();
        page.setFontName("Liberation Sans");
        page.setFontSize(10);
        page.setCurrentY(permitTop + 90.0 / 1440);
        render::RenderPermit(page, float(permitLeft), permit, permitBox, &page);
        page.setCurrentY(indiciaTop);
        render::RenderIndicia(page, float(indiciaLeft), d);
    }
    page.EndDoc();
    EXPECT_EQ(forms.pictureDecodes(), 1);

    const QString pdf = dir.filePath("out/imprints-1.pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << QDir(dir.filePath("out")).entryList().join(",").toStdString();
    const auto words = pdfread::words(pdf);
    // Each permit line's words on page 1, grouped by their top.
    const double centre = (permitLeft + 1.6 / 2) * Pt;
    for (const QString& line : render::PermitLines(permit)) {
        SCOPED_TRACE(line.toStdString());
        const pdfread::LineSpan span = pdfread::findLine(words, 1, line);
        ASSERT_TRUE(span);
        EXPECT_NEAR(span.centre(), centre, 1.0);
    }

    const pdfread::Word* number = nullptr;
    for (const auto& w : words)
        if (w.page == 1 && w.text == "7654321") number = &w;
    ASSERT_NE(number, nullptr);
    page.setScaleMode(render::Inches);
    indiciaBox.setFontName("Arial");
    const double W = 1.75, H = 0.9;
    const double xWidth = indiciaBox.TextWidth("X");
    const double expectedLeft = indiciaLeft + W * (1 - 0.42) / 2 + W * 0.42 - 7 * xWidth / 2;
    EXPECT_NEAR(number->xMin, expectedLeft * Pt, 1.5);
    const double top = indiciaTop - 0.03 + H - H * 0.36;
    EXPECT_GT(number->yMin, top * Pt - 1);
    EXPECT_LT(number->yMin, top * Pt + 10 * 0.3); // the glyphs start a little under the line's top

    // pdfimages lists one row per placement; the object number names the stored image.
    const pdfread::ImageList images = pdfread::images(pdf);
    EXPECT_EQ(images.placements, pages);
    EXPECT_EQ(images.objects.size(), 1) << images.objects.join(",").toStdString();
}

} // namespace
