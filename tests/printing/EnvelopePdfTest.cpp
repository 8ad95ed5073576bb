// One envelope on the PDF printer, read back as a person checks a print-out: a #10 design with a return
// address, a four-line address with left, right and centred units, a picture with its graphic text and a
// barcode, merged with the second record of a CSV file.
#include "PrintingTestSupport.h"
#include "platform/PrinterCatalog.h"
#include "render/PrinterTarget.h"
#include "render/RenderUnits.h"
#include "render/PdfReadBack.h"
#include "printing/modPrinterDefs.h"
#include "datasources/modSchema.h"
#include "common/TestSupport.h"
#include "common/BarImage.h"
#include "common/ZintSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

using doctest::field;
using doctest::newLine;
using doctest::unit;

namespace {

constexpr double Pt = 72; // points per inch

// Prints the design of `w` once as a #10 envelope lying landscape on the PDF printer, into
// OUT/BASE-1.pdf; `measure` then reads the printer's own font measures. False without a printer.
bool printNo10Envelope(printtest::PrintWorld& w, const QString& out, const QString& base,
                       const std::function<void(PrinterTarget&)>& measure = {})
{
    platform::PrinterCatalog catalog(platform::PrinterSystemList{}, out);
    platform::PrinterDevice* device = catalog.current();
    if (!device) return false;
    device->setPdfBaseName(base);
    device->setPaperSize(20);
    device->setOrientation(2);
    PrinterTarget target(*device);
    w.printer.setTarget(&target);
    w.printer.SortByTop();
    qint16 mode = 201;
    w.printer.DoPrint(mode);
    target.EndDoc();
    w.printer.setTarget(nullptr);
    if (measure) measure(target);
    return true;
}

TEST(EnvelopePdf, RecordTwoLandsAtItsDesignPlaces)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    REQUIRE_ZINT();
    printtest::loadBarcodeFonts();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The merge source: a three-record CSV read through the engine.
    QFile csv(dir.filePath("mailing.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Name,Street,City,Zip\r\n"
              "Ann Smith,1 Oak Lane,Springfield,12345\r\n"
              "Bob Jones,22 Elm Street,Rivertown,543219876\r\n"
              "Cy Young,3 Pine Road,Lakeside,67890\r\n");
    csv.close();
    printtest::PrintWorld w;
    auto db = engine::OpenDatabase(dir.path(), false, true, "Text;HDR=yes;");
    w.state.MergeRecordset = db->OpenRecordset("mailing#csv");
    w.state.MergeRecordset->MoveNext(); // record 2

    // The design, in inches on a #10 envelope.
    auto box = [&](int n, double left, double top, double width, std::vector<TextUnit> units) {
        w.place(ControlKind::rtBox, n, left, top, width, 1);
        w.state.TextBoxes[n].Units = std::move(units);
    };
    auto sized = [](TextUnit u, int size) {
        u.FONTNAME = "Liberation Sans";
        u.FONTSIZE = size;
        return u;
    };
    const TextUnit nl8 = sized(newLine(), 8), nl12 = sized(newLine(), 12);
    box(0, 0.25, 0.25, 3,
        {sized(unit("Quorvane Mail Room"), 8), nl8, sized(unit("1 Dock Road"), 8), nl8, sized(unit("Harbourtown"), 8), nl8});
    box(1, 3.5, 1.75, 4,
        {sized(field("Name"), 12), nl12, sized(field("Street", 1), 12), nl12, sized(field("City", 2), 12), nl12,
         sized(field("Zip"), 12), nl12});
    w.place(ControlKind::pbGraphic, 0, 6.5, 0.25, 2.5, 1.0);
    w.design.pictures[0] = "logo.png";
    QImage red(50, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    w.design.pictureImages[0] = red;
    w.place(ControlKind::rtGraphic, 0, 0.1, 0.1, 2.0, 0.4);
    w.design.graphicTexts[0] = GraphicTextProps{"AcmePost", {"Liberation Sans", 10}};
    w.place(ControlKind::pBarcode, 0, 3.5, 3.25, 4, 0.3);
    w.state.Barcodes[0].TEXT = "<<Zip>>";
    w.state.Barcodes[0].CALCHECKDIGIT = true;
    w.state.Barcodes[0].FONTNAME = "StrovixUSPSmed";
    w.design.barcodeFonts[0] = {"StrovixUSPSmed", 12};

    // Line heights as the printer measures them.
    double line8 = 0, line12 = 0;
    ASSERT_TRUE(printNo10Envelope(w, dir.filePath("out"), "envelope", [&](PrinterTarget& target) {
        target.setScaleMode(5);
        target.setFontName("Liberation Sans");
        target.setFontSize(8);
        line8 = target.TextHeight("I") * Pt;
        target.setFontSize(12);
        line12 = target.TextHeight("I") * Pt;
    }));

    const QString pdf = dir.filePath("out/envelope-1.pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << QDir(dir.filePath("out")).entryList().join(",").toStdString();
    const auto sizes = pdfread::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].width(), 684, 0.5);
    EXPECT_NEAR(sizes[0].height(), 297, 0.5);

    const auto words = pdfread::words(pdf);
    auto find = [&](const QString& text) -> const pdfread::Word* {
        for (const auto& word : words)
            if (word.text == text) return &word;
        return nullptr;
    };
    struct Place {
        QString first, last; // first and last word of the line
        enum { Left, Right, Centre } align;
        double x; // left edge, right edge or centre, inches
        double top; // points
    };
    const double addrTop = 1.75 * Pt;
    const Place places[] = {
        {"Quorvane", "Room", Place::Left, 0.25, 0.25 * Pt},
        {"1", "Road", Place::Left, 0.25, 0.25 * Pt + line8},
        {"Harbourtown", "Harbourtown", Place::Left, 0.25, 0.25 * Pt + 2 * line8},
        {"Bob", "Jones", Place::Left, 3.5, addrTop},
        {"22", "Street", Place::Right, 7.5, addrTop + line12},
        {"Rivertown", "Rivertown", Place::Centre, 5.5, addrTop + 2 * line12},
        {"543219876", "543219876", Place::Left, 3.5, addrTop + 3 * line12},
        {"AcmePost", "AcmePost", Place::Left, 6.6, 0.35 * Pt},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.first.toStdString());
        const pdfread::Word* a = find(p.first);
        const pdfread::Word* b = find(p.last);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->page, 1);
        EXPECT_NEAR(a->yMin, p.top, 1.0);
        if (p.align == Place::Left) EXPECT_NEAR(a->xMin, p.x * Pt, 1.0);
        if (p.align == Place::Right) EXPECT_NEAR(b->xMax, p.x * Pt, 1.0);
        if (p.align == Place::Centre) EXPECT_NEAR((a->xMin + b->xMax) / 2, p.x * Pt, 1.0);
    }
    EXPECT_EQ(find("Ann"), nullptr);

    // Every font the page uses travels inside the file.
    const QString fonts = pdfread::run("pdffonts", {pdf});
    const QStringList rows = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
    for (const QString& row : rows) EXPECT_TRUE(row.contains(" yes ")) << row.toStdString();
    EXPECT_TRUE(fonts.contains("StrovixUSPSmed")) << fonts.toStdString();

    // The barcode is bars, not digits: the band below the address at 600 dpi reads as zint's POSTNET
    // for the record's ZIP+4, the tallest bars' tops at the barcode's Top.
    const QString band = dir.filePath("band");
    pdfread::run("pdftoppm", {"-r", "600", "-gray", "-f", "1", "-l", "1", "-x", QString::number(3.4 * 600), "-y",
                              QString::number(3.15 * 600), "-W", "2400", "-H", "300", "-singlefile", pdf, band});
    const QImage bars(band + ".pgm");
    ASSERT_FALSE(bars.isNull());
    const barimage::Decoded decoded = barimage::decode(bars);
    EXPECT_EQ(decoded.letters, zint::encodeOne(zint::Postnet, "543219876"));
    EXPECT_NEAR(decoded.top, 0.1 * 600, 2);
    EXPECT_NEAR(decoded.bars.empty() ? 0 : decoded.bars.front().left, 0.1 * 600, 2);

    // The picture's ink stays inside its rectangle.
    const QImage page = pdfread::firstPage(pdf, dir);
    ASSERT_FALSE(page.isNull());
    int minX = page.width(), minY = page.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    ASSERT_GE(maxX, 0) << "no picture on the page";
    EXPECT_NEAR(minX, 6.5 * Pt, 1.5);
    EXPECT_NEAR(maxX + 1, 9.0 * Pt, 1.5);
    EXPECT_NEAR(minY, 0.25 * Pt, 1.5);
    EXPECT_NEAR(maxY + 1, 1.25 * Pt, 1.5);
}

} // namespace

namespace {

TEST(EnvelopePdf, GraphicTextWithoutRoomPrintsNothingAndTheRunGoesOn)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    QTemporaryDir dir;
    printtest::PrintWorld w;
    w.place(ControlKind::rtBox, 0, 1, 2, 3, 1);
    w.state.TextBoxes[0].Units = {unit("Addressee"), newLine()};
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    // No width, no height, neither: each box has no room for its text.
    const QRectF boxes[] = {{0.1, 0.1, 0, 0.25}, {0.1, 0.1, 1.5, 0}, {0.1, 0.1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        w.place(ControlKind::pbGraphic, i, 0.5 + 2.5 * i, 0.25, 2, 1);
        w.design.pictures[i] = "logo.png";
        w.design.pictureImages[i] = red;
        w.place(ControlKind::rtGraphic, i, boxes[i].left(), boxes[i].top(), boxes[i].width(), boxes[i].height());
        w.design.graphicTexts[i] = GraphicTextProps{"Unroomed", {"Liberation Sans", 10}};
    }
    platform::PrinterCatalog catalog(platform::PrinterSystemList{}, dir.filePath("out"));
    platform::PrinterDevice* device = catalog.current();
    ASSERT_NE(device, nullptr);
    device->setPdfBaseName("run");
    PrinterTarget target(*device);
    w.printer.setTarget(&target);
    for (int envelope = 0; envelope < 2; ++envelope) {
        if (envelope) target.NewPage();
        qint16 mode = 201;
        w.printer.DoPrint(mode);
    }
    target.EndDoc();

    EXPECT_TRUE(w.dialogs.messages.empty()) << w.dialogs.messages.front().text.toStdString();
    int addressees = 0;
    for (const auto& word : pdfread::words(dir.filePath("out/run-1.pdf"))) {
        EXPECT_NE(word.text, "Unroomed");
        addressees += word.text == "Addressee";
    }
    EXPECT_EQ(addressees, 2);
}

TEST(EnvelopePdf, PurgePageHasFiveBars)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    struct Case {
        QByteArray def;
        double height; // inches
    };
    const Case cases[] = {
        {"CLUSTER=0,0,0.125,0\r\nCLUSTER=0,1,0.5,1\r\n", 0.5},
        {"CLUSTER=0,0,0.5,1\r\nCLUSTER=0,1,0.5,1\r\n", 2 * (0.5 - 0.00333334)},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        printtest::PrintWorld w;
        testsupport::writeAll(dir.filePath("p.def"), c.def);
        modPrinterDefs::ReadDefFile(w.state, dir.filePath("p.def"));
        platform::PrinterCatalog catalog(platform::PrinterSystemList{}, dir.filePath("out"));
        platform::PrinterDevice* device = catalog.current();
        ASSERT_NE(device, nullptr);
        device->setPdfBaseName("purge");
        device->setPaperSize(20);
        device->setOrientation(2);
        PrinterTarget target(*device);
        w.printer.setTarget(&target);
        w.printer.DoPrintPurge();
        target.EndDoc();
        const QString pdf = dir.filePath("out/purge-1.pdf");
        ASSERT_EQ(pdfread::pageSizes(pdf).size(), 1u); // the new page after the bars stays empty
        const QImage page = pdfread::firstPage(pdf, dir);
        ASSERT_FALSE(page.isNull());
        auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
        // Columns of ink along a row in the middle of the bars.
        const int row = int(c.height * Pt / 2);
        int columns = 0;
        for (int x = 0; x < page.width(); ++x)
            if (dark(x, row) && (x == 0 || !dark(x - 1, row))) ++columns;
        EXPECT_EQ(columns, 5);
        // Their height.
        int bottom = 0;
        for (int y = 0; y < page.height(); ++y)
            if (dark(int(0.25 * Pt), y)) bottom = y + 1;
        EXPECT_NEAR(bottom, c.height * Pt, 1.5);
        EXPECT_FALSE(dark(int(0.625 * Pt), row)); // the gap between the first two bars
    }
}

} // namespace

namespace {

// An address box on a #10 envelope, printed to the PDF printer and read back.
struct AddressPdf {
    QTemporaryDir dir;
    printtest::PrintWorld w;
    double line8 = 0, line12 = 0, line16 = 0; // line heights as the printer measures them, points

    static TextUnit sized(TextUnit u, int size)
    {
        u.FONTNAME = "Liberation Sans";
        u.FONTSIZE = size;
        return u;
    }
    // Prints box 0 at (1, 1) inches with the units; the file's name, or empty when none came out.
    QString print(std::vector<TextUnit> units)
    {
        w.place(ControlKind::rtBox, 0, 1, 1, 6, 1.5);
        w.state.TextBoxes[0].Units = std::move(units);
        const bool printed = printNo10Envelope(w, dir.filePath("out"), "address", [this](PrinterTarget& target) {
            target.setScaleMode(5);
            target.setFontName("Liberation Sans");
            for (auto [size, line] : {std::pair{8, &line8}, {12, &line12}, {16, &line16}}) {
                target.setFontSize(size);
                *line = target.TextHeight("I") * Pt;
            }
        });
        if (!printed) return {};
        const QString pdf = dir.filePath("out/address-1.pdf");
        return QFile::exists(pdf) ? pdf : QString();
    }
};

struct QuotedBreakCase {
    const char* name;
    const char* file;
    const char* format; // the schema.ini line the text-format choice writes
    const char* text;   // "|" stands for the break inside the quoted field
};

class QuotedLineBreak : public ::testing::TestWithParam<std::tuple<QuotedBreakCase, const char*>> {};

// A spreadsheet's cell of two lines, saved in quotes, prints as two lines whatever the delimiter, and a
// CR LF inside the quotes is one break as a line feed is.
TEST_P(QuotedLineBreak, PrintsAsTwoLinesOfTheAddress)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    const auto& [c, lineBreak] = GetParam();
    AddressPdf a;
    ASSERT_TRUE(a.dir.isValid());
    testsupport::writeAll(a.dir.filePath(c.file), QByteArray(c.text).replace('|', lineBreak));
    modSchema::WriteSection(a.dir.path(), c.file, modSchema::SectionText(c.file, c.format, true));
    auto db = engine::OpenDatabase(a.dir.path(), false, true, "Text;HDR=yes;");
    QString table = c.file;
    table.replace('.', '#');
    a.w.state.MergeRecordset = db->OpenRecordset(table);

    const TextUnit nl = AddressPdf::sized(newLine(), 12);
    const QString pdf = a.print({AddressPdf::sized(field("Name"), 12), nl, AddressPdf::sized(field("Address"), 12), nl,
                                 AddressPdf::sized(field("City"), 12), nl});
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(a.w.dialogs.messages.empty()) << a.w.dialogs.lastMessage().toStdString();

    const auto words = pdfread::words(pdf);
    QStringList texts;
    for (const auto& word : words) texts << word.text;
    EXPECT_EQ(texts, QStringList({"Ann", "Smith", "Suite", "100", "1", "Main", "St", "Springfield"}));
    const pdfread::LineSpan name = pdfread::findLine(words, 1, "Ann Smith");
    const pdfread::LineSpan suite = pdfread::findLine(words, 1, "Suite 100");
    const pdfread::LineSpan street = pdfread::findLine(words, 1, "1 Main St");
    const pdfread::LineSpan city = pdfread::findLine(words, 1, "Springfield");
    ASSERT_TRUE(name && suite && street && city);
    for (const auto* line : {&suite, &street, &city}) EXPECT_NEAR(line->first->xMin, 1 * Pt, 1.0);
    EXPECT_NEAR(suite.first->yMin - name.first->yMin, a.line12, 1.0);
    EXPECT_NEAR(street.first->yMin - suite.first->yMin, a.line12, 1.0);
    EXPECT_NEAR(city.first->yMin - street.first->yMin, a.line12, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Delimiters, QuotedLineBreak,
    ::testing::Combine(
        ::testing::Values(
            QuotedBreakCase{"Comma", "mailing.csv", "Format=CSVDelimited",
                            "Name,Address,City\r\n\"Ann Smith\",\"Suite 100|1 Main St\",Springfield\r\n"},
            QuotedBreakCase{"Tab", "mailing.txt", "Format=TabDelimited",
                            "Name\tAddress\tCity\r\nAnn Smith\t\"Suite 100|1 Main St\"\tSpringfield\r\n"},
            QuotedBreakCase{"Semicolon", "mailing.txt", "Format=Delimited(;)",
                            "Name;Address;City\r\nAnn Smith;\"Suite 100|1 Main St\";Springfield\r\n"}),
        ::testing::Values("\n", "\r\n")),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::string(std::get<1>(info.param)) == "\n" ? "Lf" : "CrLf");
    });

// The bottom row of ink within a word's box on the page rendered at dpi dots per inch.
int inkBottom(const QImage& page, const pdfread::Word& word, int dpi)
{
    const double k = dpi / Pt;
    int bottom = -1;
    for (int y = int(word.yMin * k); y <= int(word.yMax * k) + 1 && y < page.height(); ++y)
        for (int x = int(word.xMin * k) + 1; x < int(word.xMax * k) && x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) bottom = y;
    return bottom;
}

// A small title before a large name stands on the name's baseline, not raised to its top; the line is
// as high as its largest unit, so the line after stays where it was.
TEST(EnvelopePdf, UnitsOfDifferentSizesShareTheirBaseline)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    AddressPdf a;
    ASSERT_TRUE(a.dir.isValid());
    const QString pdf = a.print({AddressPdf::sized(unit("Dr."), 8), AddressPdf::sized(unit(" ", 3), 8),
                                 AddressPdf::sized(unit("Smith"), 16), AddressPdf::sized(unit("Jr", 0, 1), 8),
                                 AddressPdf::sized(newLine(), 16), AddressPdf::sized(unit("Elm"), 12),
                                 AddressPdf::sized(newLine(), 12)});
    ASSERT_FALSE(pdf.isEmpty());
    const auto words = pdfread::words(pdf);
    auto find = [&](const QString& text) -> const pdfread::Word* {
        for (const auto& word : words)
            if (word.text == text) return &word;
        return nullptr;
    };
    const pdfread::Word* dr = find("Dr.");
    const pdfread::Word* smith = find("Smith");
    const pdfread::Word* jr = find("Jr");
    const pdfread::Word* elm = find("Elm");
    ASSERT_TRUE(dr && smith && jr && elm);
    EXPECT_NEAR(smith->yMin, 1 * Pt, 1.0);
    EXPECT_NEAR(elm->yMin - smith->yMin, a.line16, 1.0);

    constexpr int dpi = 300;
    const QImage page = pdfread::firstPage(pdf, a.dir, dpi);
    ASSERT_FALSE(page.isNull());
    const int base = inkBottom(page, *smith, dpi);
    ASSERT_GT(base, 0);
    EXPECT_NEAR(inkBottom(page, *dr, dpi), base, 1);
    EXPECT_NEAR(inkBottom(page, *jr, dpi), base, 1);
}

} // namespace
