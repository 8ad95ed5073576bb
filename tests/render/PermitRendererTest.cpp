// The permit imprint's lines, their centring on the permit box and their line step, drawn on the
// recording printer (a character 10 twips wide and a line 25 twips high per point).
#include "render/PermitRenderer.h"
#include "render/RecordingTarget.h"
#include "render/RenderUnits.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

using Kind = RecordingTarget::Item::Kind;

// A permit box measuring with its own metrics: its line is 333.4 twips high, so a step of 333 shows
// that the box measured it and one of 250 that the printer did.
class PermitBox : public RecordingTarget {
public:
    explicit PermitBox(int scaleMode, double widthTwips = 3000)
    {
        setUserSizes(true);
        setWidth(widthTwips);
        setScaleMode(scaleMode);
        setFontName(QStringLiteral("Arial"));
        setFontSize(10);
    }

protected:
    double lineHeightTwips() const override { return 333.4; }
};

PermitRecord permit(std::initializer_list<std::pair<const char*, const char*>> fields)
{
    PermitRecord p;
    for (const auto& [name, value] : fields) {
        const QString v = QString::fromUtf8(value);
        const QByteArray n(name);
        if (n == "MAILTYPE") p.MAILTYPE = v;
        else if (n == "PAID") p.PAID = v;
        else if (n == "MAILFROMZIP") p.MAILFROMZIP = v;
        else if (n == "CITYSTATE") p.CITYSTATE = v;
        else if (n == "PERMITNUMBER") p.PERMITNUMBER = v;
        else if (n == "PERMITTOP") p.PERMITTOP = v;
        else if (n == "PERMITBOTTOM") p.PERMITBOTTOM = v;
    }
    return p;
}

struct LinesCase {
    const char* name;
    PermitRecord permit;
    QStringList lines;
};

TEST(PermitRenderer, LinesInTheirOrderUnderTheirConditions)
{
    const LinesCase cases[] = {
        {"all empty", {}, {"U.S. POSTAGE PAID"}},
        {"a paid text", permit({{"PAID", "MAIL"}}), {"U.S. POSTAGE", "PAID MAIL"}},
        {"ZIP and city", permit({{"MAILFROMZIP", "10001"}, {"CITYSTATE", "NEW YORK, NY"}}),
         {"U.S. POSTAGE PAID", "MAILED FROM ZIP CODE 10001"}},
        {"city alone", permit({{"CITYSTATE", "NEW YORK, NY"}}), {"U.S. POSTAGE PAID", "NEW YORK, NY"}},
        {"every field",
         permit({{"PERMITTOP", "PRSRT STD"}, {"MAILTYPE", "FIRST-CLASS MAIL"}, {"PAID", "USA"},
                 {"MAILFROMZIP", "10001"}, {"CITYSTATE", "NY"}, {"PERMITNUMBER", "42"}, {"PERMITBOTTOM", "ECRWSS"}}),
         {"PRSRT STD", "FIRST-CLASS MAIL", "U.S. POSTAGE", "PAID USA", "MAILED FROM ZIP CODE 10001", "PERMIT NO. 42",
          "ECRWSS"}},
        {"top with two breaks", permit({{"PERMITTOP", "A\r\nBB\r\nCCC"}}), {"A", "BB", "CCC", "U.S. POSTAGE PAID"}},
        {"lone LF, lone CR and an empty line", permit({{"PERMITBOTTOM", "A\nB\r\r\nC"}}),
         {"U.S. POSTAGE PAID", "A", "B", "", "C"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render::PermitLines(c.permit), c.lines);
    }
}

struct UnitCase {
    int scaleMode;
    bool printer;
    double step; // twips
};

TEST(PermitRenderer, EachLineCentredOnTheBoxWithThePrintersStep)
{
    const UnitCase cases[] = {
        {render::Inches, true, 250},       {render::Millimeters, true, 250}, {render::Centimeters, true, 250},
        {render::Inches, false, 333},      {render::Millimeters, false, 333}, {render::Centimeters, false, 333},
        {render::Twips, true, 250},
    };
    const PermitRecord p = permit({{"PERMITTOP", "A\r\nBBBB\r\nCC"}, {"PERMITNUMBER", "7"}});
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale mode " << c.scaleMode << (c.printer ? " with" : " without")
                                        << " a printer");
        PermitBox box(c.scaleMode);
        RecordingTarget printer;
        printer.setFontSize(30); // the permit's font replaces it
        render::DrawPermit(box, p, c.printer ? &printer : nullptr);
        if (c.printer) EXPECT_EQ(printer.FontSize(), 10);

        const auto texts = box.itemsOf(Kind::Text);
        const QStringList expected = render::PermitLines(p);
        ASSERT_EQ(int(texts.size()), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].toStdString());
            EXPECT_EQ(texts[i].text, expected[i]);
            // centred on the 3000-twip box: each character is 100 twips wide at 10 points
            EXPECT_NEAR(texts[i].x1, (3000 - 100.0 * expected[i].size()) / 2, 0.01);
            EXPECT_NEAR(texts[i].y1, 90 + i * c.step, 0.01);
        }
    }
}

TEST(PermitRenderer, OnPaperTheLeftOffsetMovesEveryLineAndTheBoxStillMeasures)
{
    // The page takes the design unit, as the print run sets it; the page's own font is smaller than
    // the box's, and the widths still come from the box.
    const double mm = render::twipsPerUnit(render::Millimeters);
    PermitBox box(render::Millimeters, 2880);
    RecordingTarget page;
    page.setScaleMode(render::Millimeters);
    page.setFontSize(4);
    page.setCurrentY(1440 / mm);
    const float left = 50.0f; // the box's left edge on the page
    render::RenderPermit(page, left, permit({{"PAID", "X"}}), box, nullptr);

    const auto texts = page.itemsOf(Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NEAR(texts[0].x1, (2880 - 12 * 100) / 2 + left * mm, 0.01); // "U.S. POSTAGE"
    EXPECT_NEAR(texts[1].x1, (2880 - 6 * 100) / 2 + left * mm, 0.01);  // "PAID X"
    EXPECT_NEAR(texts[0].y1, 1440, 0.01);
    EXPECT_NEAR(texts[1].y1, 1440 + 333, 0.01);
}

} // namespace
