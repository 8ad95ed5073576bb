// Rotated text: the box and start point as a table, the ink of lines drawn at several angles into an
// image, the font built from the record, and the 16-bit size limit.
#include "render/RotatedText.h"

#include "BarImage.h"
#include "foundation/Errors.h"
#include "render/RecordingTarget.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A white square image at 96 dpi, in inches.
struct ImageTarget : barimage::ImageTarget {
    // 1440 twips at 96 dpi make 15 twips a pixel, so 300 pixels are 4500 twips or 3.125 inches.
    explicit ImageTarget(int pixels) : barimage::ImageTarget(pixels * 15.0, pixels * 15.0, 96) { setScaleMode(5); }
};

TEST(RotatedTextLayout, BoxAndStartPointFollowTheWholeDegree)
{
    const double w = 1.0, h = 0.25;
    struct Case {
        double angle;
        // theta is the whole degree that the box is worked out from; escapement is the angle in
        // tenths of a degree.
        int theta, escapement;
    };
    // Halves go to the even degree: 30.5 gives 30 and 31.5 gives 32, while the escapement keeps
    // the half as 305 and 315. Angles outside the circle are brought back into it, -30 to 330 and
    // 390 to 30, but 360 stays 360.
    const Case cases[] = {{0, 0, 0},       {30, 30, 300},   {90, 90, 900},   {135, 135, 1350}, {180, 180, 1800},
                          {225, 225, 2250}, {270, 270, 2700}, {300, 300, 3000}, {360, 360, 3600}, {30.5, 30, 305},
                          {31.5, 32, 315},  {-30, 330, 3300}, {390, 30, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const render::RotatedLayout l = render::rotatedLayout(c.angle, w, h);
        EXPECT_EQ(l.theta, c.theta);
        EXPECT_EQ(l.escapement, c.escapement);
        const double rad = c.theta * M_PI / 180;
        const double s = std::abs(std::sin(rad)), co = std::abs(std::cos(rad));
        // The upright box around the turned text. At 30 degrees W is 0.866 * 1 + 0.5 * 0.25 =
        // 0.991 and H is 0.5 * 1 + 0.866 * 0.25 = 0.7165.
        const double W = c.theta == 0 ? w : co * w + s * h;
        const double H = c.theta == 0 ? h : s * w + co * h;
        EXPECT_NEAR(l.W, W, 1e-12);
        EXPECT_NEAR(l.H, H, 1e-12);
        double x, y;
        // The start point is the text's own top-left corner after turning, with y growing
        // downwards; which side of the box it touches changes with each quarter. At 30 degrees it
        // is x 0 and y 0.7165 - 0.2165 = 0.5.
        if (c.theta <= 90) x = 0, y = H - co * h;
        else if (c.theta <= 180) x = W - s * h, y = H;
        else if (c.theta <= 270) x = W, y = co * h;
        else x = s * h, y = 0;
        EXPECT_NEAR(l.x, x, 1e-12);
        EXPECT_NEAR(l.y, y, 1e-12);
    }
    // The hand-worked corners: 0 and 360 start top-left, 90 bottom-left, 180 bottom-right, 270 top-right.
    const auto at = [](double a) { return render::rotatedLayout(a, 1.0, 0.25); };
    EXPECT_NEAR(at(0).y, 0, 1e-12);
    EXPECT_NEAR(at(360).x, 0, 1e-12);
    EXPECT_NEAR(at(360).y, 0, 1e-12);
    EXPECT_NEAR(at(90).W, 0.25, 1e-12);
    EXPECT_NEAR(at(90).H, 1.0, 1e-12);
    EXPECT_NEAR(at(90).y, 1.0, 1e-12);
    EXPECT_NEAR(at(180).x, 1.0, 1e-12);
    EXPECT_NEAR(at(180).y, 0.25, 1e-12);
    EXPECT_NEAR(at(270).x, 0.25, 1e-12);
    EXPECT_NEAR(at(270).y, 0, 1e-12);
}

// The text is one solid block followed by light dots, so nearly all of its ink lies at the start
// of the line. That lets the ink test tell the direction of the text from its centre of ink.
RotateTextRecord record(double angle)
{
    RotateTextRecord r;
    r.FONTNAME = QStringLiteral("DejaVu Sans Mono");
    r.FONTSIZE = 20;
    r.TEXT = QString(QChar(0x2588)) + QStringLiteral("......");
    r.ANGLE = static_cast<float>(angle);
    return r;
}

TEST(RotatedTextInk, InkStaysInTheBoxWithItsHeavyEndAtTheStartCorner)
{
    for (const double angle : {0.0, 30.0, 90.0, 180.0, 270.0}) {
        SCOPED_TRACE(angle);
        ImageTarget target(300);
        double W = 0, H = 0;
        // The callback reports the size of the box, in inches because that is the target's unit.
        render::DrawRotatedText(record(angle), target, [&](double width, double height) {
            W = width;
            H = height;
        });
        const double px = 96.0; // pixels per inch
        const QImage& img = target.image();
        double sx = 0, sy = 0, n = 0;
        int outside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // Anything lighter than mid-grey counts as paper, which leaves out the faint rims
                // of smoothed characters.
                if (qGray(img.pixel(x, y)) > 128) continue;
                // One pixel of slack for rounding. Only the right and bottom edges need a check,
                // as the box starts at the image's top-left corner.
                if (x > W * px + 1 || y > H * px + 1) ++outside;
                sx += x, sy += y, n += 1;
            }
        // Shows that something was drawn, and keeps the division by n below from being one by
        // zero.
        ASSERT_GT(n, 50);
        EXPECT_EQ(outside, 0);
        // Used only for the failure message; the box size given here has no bearing on theta.
        const render::RotatedLayout l = render::rotatedLayout(angle, 1, 1);
        const double rad = angle * M_PI / 180;
        // The line runs from the start point at the angle; its heavy first character lies nearer the start.
        const QPointF start(target.CurrentX() * px, target.CurrentY() * px);
        const double length = std::max(W, H) * px;
        // The sine is negated because angles turn counter-clockwise while y grows downwards.
        const QPointF end = start + QPointF(std::cos(rad) * length, -std::sin(rad) * length);
        const QPointF ink(sx / n, sy / n);
        const auto dist = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
        EXPECT_LT(dist(ink, start), dist(ink, end)) << "theta " << l.theta;
    }
}

TEST(RotatedTextFont, RecordStylesAndSizeAtTheTargetsResolution)
{
    RotateTextRecord r = record(0);
    r.FONTSIZE = 12;
    r.FONTBOLD = true;
    r.FONTITALIC = true;
    r.FONTUNDERLINE = true;
    r.FONTSTRIKETHRU = true;
    // The second argument is pixels per twip. 12 points are 240 twips, and 240 * 600 / 1440 = 100;
    // at 96 dpi the same size gives 16.
    const QFont f = render::rotatedTextFont(r, RecordingTarget::Dpi / 1440.0);
    EXPECT_EQ(f.pixelSize(), 100); // 12 pt at 600 dpi
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_TRUE(f.strikeOut());
    // Cleared on the same record, to show that each style follows its flag.
    r.FONTBOLD = r.FONTITALIC = r.FONTUNDERLINE = r.FONTSTRIKETHRU = false;
    const QFont plain = render::rotatedTextFont(r, 96.0 / 1440.0);
    EXPECT_EQ(plain.pixelSize(), 16);
    EXPECT_EQ(plain.weight(), QFont::Normal);
    EXPECT_FALSE(plain.italic() || plain.underline() || plain.strikeOut());
}

TEST(RotatedTextFont, SizesFrom1639PointsOverflowAndDrawNothing)
{
    RotateTextRecord r = record(0);
    // The size in twips has to fit a signed 16-bit number, which ends at 32767: 1638 * 20 = 32760
    // does, 1639 * 20 = 32780 does not.
    r.FONTSIZE = 1638;
    EXPECT_NO_THROW(render::rotatedTextFont(r, 96.0 / 1440.0));
    r.FONTSIZE = 1639;
    ImageTarget target(50);
    bool resized = false;
    try {
        // The size is checked before the callback is called and before anything is painted, so
        // resized stays false and the middle of the image stays white.
        render::DrawRotatedText(r, target, [&](double, double) { resized = true; });
        ADD_FAILURE() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number, 6);
    }
    EXPECT_FALSE(resized);
    EXPECT_EQ(target.image().pixel(25, 25), QColor(Qt::white).rgba());
}

} // namespace
