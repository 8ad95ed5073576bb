// The printer target on the PDF printer, read back from the files it writes.
#include "PdfReadBack.h"

#include "foundation/Errors.h"
#include "platform/PrinterCatalog.h"
#include "render/PrinterTarget.h"
#include "render/RenderUnits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::PrinterCatalog;
using platform::PrinterDescription;
using platform::PrinterDevice;

// Each test gets a fresh temporary directory and a catalogue built from an empty system list,
// whose current printer is therefore the PDF one. The members are destroyed in reverse order, so
// the catalogue goes before the directory its printer writes into.
class PdfPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp and gtest then leaves out the test body, so no test runs
        // with device still null. The same holds for the fatal assertions below.
        if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
        ASSERT_TRUE(dir.isValid());
        catalog = std::make_unique<PrinterCatalog>(platform::PrinterSystemList{}, folder());
        device = catalog->current();
        ASSERT_NE(device, nullptr);
        // Gives the files the names that pdf(n) expects: doc-1.pdf, doc-2.pdf and so on.
        device->setPdfBaseName(QStringLiteral("doc"));
    }
    // A subfolder that SetUp does not create, so a test can see whether the printer has made it.
    QString folder() const { return dir.filePath(QStringLiteral("out")); }
    // Sorted by name; a folder that does not exist gives an empty list, so this may be called
    // before anything was printed.
    QStringList pdfs() const
    {
        return QDir(folder()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    // Hidden files are included, so a leftover whose name starts with a dot is seen as well.
    QStringList allFiles() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }
    QString pdf(int n) const { return QDir(folder()).filePath(QStringLiteral("doc-%1.pdf").arg(n)); }

    QTemporaryDir dir;
    std::unique_ptr<PrinterCatalog> catalog;
    PrinterDevice* device = nullptr;
};

// Gives the number of the VbError that f throws, or 0 when it returns normally. An exception of
// another type passes through and fails the test.
int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const VbError& e) {
        return e.Number;
    }
    return 0;
}

TEST_F(PdfPrinter, IsListedLastAndWritesIntoItsFolder)
{
    EXPECT_EQ(device->DeviceName(), QStringLiteral("Morvelant PDF"));
    EXPECT_EQ(device->DriverName(), QStringLiteral("PDF"));
    EXPECT_EQ(device->Port(), folder());
    // Asking for the names and the port must not create the folder.
    EXPECT_FALSE(QFileInfo::exists(folder())); // made on first use only
}

TEST_F(PdfPrinter, TextsLandWhereTheyWerePlacedInEachUnit)
{
    struct Case {
        int mode;
        double x, y; // in the mode's unit
        const char* word;
    };
    // Each place is 1 inch across and a different height down, given in the four units.
    const Case cases[] = {
        {render::Twips, 1440, 1440, "Twips"},
        {render::Inches, 1, 2, "Inches"},
        {render::Millimeters, 25.4, 76.2, "Millimetres"},
        {render::Centimeters, 2.54, 10.16, "Centimetres"},
    };
    PrinterTarget t(*device);
    t.setFontName(QStringLiteral("Liberation Sans"));
    t.setFontSize(12);
    for (const Case& c : cases) {
        // The mode comes before the position, because CurrentX and CurrentY are read in the unit
        // in force when they are set.
        t.setScaleMode(c.mode);
        t.setCurrentX(c.x);
        t.setCurrentY(c.y);
        t.Print(QString::fromLatin1(c.word));
    }
    // The file is read back only after EndDoc, which completes it. All four words were printed
    // without a NewPage, so they share one page of one file.
    t.EndDoc();
    ASSERT_EQ(pdfs(), QStringList{QStringLiteral("doc-1.pdf")});
    const auto words = pdfread::words(pdf(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Words are found by their text, so the order in which they come out of the PDF does not
        // matter.
        auto w = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.text == c.word; });
        ASSERT_NE(w, words.end());
        // A PDF point is 20 twips, so 1 inch is 1440 / 20 = 72 points. A millimetre counts as 56.7
        // twips, which puts 25.4 mm at 1440.18 twips or 72.009 points, well within the tolerance
        // of 1 point.
        const double twipsX = c.x * render::twipsPerUnit(c.mode), twipsY = c.y * render::twipsPerUnit(c.mode);
        EXPECT_NEAR(w->xMin, twipsX / 20.0, 1.0);
        EXPECT_NEAR(w->yMin, twipsY / 20.0, 1.0); // the text's top at CurrentY
    }
}

TEST_F(PdfPrinter, PageSizesByPaperCode)
{
    // The expected width and height are in points, as the PDF reports them.
    struct Case {
        const char* name;
        std::function<void(PrinterDevice&)> set;
        double w, h;
    };
    // Paper 20 is 297 x 684 points upright, and orientation 2 swaps the sides. A user size is
    // given in twips: 9.5 * 1440 = 13680, and 13680 / 20 = 684 points. setUserSize takes the sides
    // as they lie, so its orientation argument does not swap them.
    const Case cases[] = {
        {"Letter", [](PrinterDevice& d) { d.setPaperSize(1); }, 612, 792},
        {"A4", [](PrinterDevice& d) { d.setPaperSize(9); }, 595.28, 841.89},
        {"#10 envelope", [](PrinterDevice& d) { d.setPaperSize(20); }, 297, 684},
        {"#10 landscape", [](PrinterDevice& d) { d.setPaperSize(20); d.setOrientation(2); }, 684, 297},
        {"user size 9.5 x 4.125 in",
         [](PrinterDevice& d) {
             d.setPaperSize(256);
             d.setWidth(9.5 * 1440);
             d.setHeight(4.125 * 1440);
         },
         684, 297},
        // A user size as it lies, whichever way the printer lay before.
        {"user size as it lies in landscape", [](PrinterDevice& d) { d.setUserSize(9.5 * 1440, 4.125 * 1440, 2); }, 684, 297},
        {"user size as it lies in portrait",
         [](PrinterDevice& d) {
             // Starts from landscape to show that the earlier orientation does not turn the new
             // size.
             d.setOrientation(2);
             d.setUserSize(4.125 * 1440, 9.5 * 1440, 1);
         },
         297, 684},
    };
    // The device is shared by all rows and each row prints one document, so the file number runs
    // on from row to row.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some rows leave the device in landscape, which would swap the sides of the paper in the
        // next row.
        device->setOrientation(1);
        c.set(*device);
        PrinterTarget t(*device);
        t.Print(QStringLiteral("page"));
        t.EndDoc();
        const auto sizes = pdfread::pageSizes(pdf(++n));
        // Fatal, because sizes[0] is read next.
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_NEAR(sizes[0].width(), c.w, 0.5);
        EXPECT_NEAR(sizes[0].height(), c.h, 0.5);
        // The device must report the same page in twips as the file has in points.
        EXPECT_NEAR(device->Width() / 20.0, c.w, 0.5);
        EXPECT_NEAR(device->Height() / 20.0, c.h, 0.5);
    }
}

TEST_F(PdfPrinter, FontsAreEmbeddedAndPicturesAndBoxesDrawn)
{
    // 297 x 684 points is 4.125 x 9.5 inches, so every shape below, which reaches at most 3.5
    // across and 6 down, fits on the page.
    device->setPaperSize(20);
    PrinterTarget t(*device);
    t.setScaleMode(render::Inches);
    t.setFontName(QStringLiteral("Liberation Serif"));
    t.Print(QStringLiteral("Embedded"));
    // A 20 x 10 picture, left half red and right half blue, stretched over 2 x 1 inches.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x) picture.setPixel(x, y, qRgb(0, 0, 255));
    // The last two numbers are a width and a height: the picture covers 0.5 to 2.5 across and 1 to
    // 2 down. The colours meet at 1.5, so the samples at 1.0 and 2.0 lie in the middle of each
    // half.
    t.PaintPicture(picture, 0.5, 1, 2, 1);
    // Here the last two numbers are the opposite corner, not a size.
    t.FilledBox(0.5, 3, 1.5, 4, Qt::black);
    t.setDrawWidth(8);
    // The final true asks for a box between the two corners instead of a diagonal. The diagonal
    // would pass through (2.0, 5.5), which is why that point is checked to be light below.
    t.Line(0.5, 5, 3.5, 6, Qt::black, true);
    t.EndDoc();

    const QString fonts = pdfread::run("pdffonts", {pdf(1)});
    ASSERT_TRUE(fonts.contains(QStringLiteral("LiberationSerif"))) << fonts.toStdString();
    // The first two lines of the pdffonts output are the column titles and a rule; each line after
    // them is one font.
    for (const QString& line : fonts.split('\n').mid(2))
        if (!line.trimmed().isEmpty()) EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();

    QTemporaryDir pix;
    const QImage page = pdfread::firstPage(pdf(1), pix);
    // Fatal, since the samples below read pixels of this image.
    ASSERT_FALSE(page.isNull());
    // Inches to pixels at 72 per inch: (1.0, 1.5) is pixel (72, 108). The limits below are loose,
    // so smoothing and colour conversion do not upset them.
    auto at = [&](double xIn, double yIn) { return QColor(page.pixel(int(xIn * 72), int(yIn * 72))); };
    EXPECT_GT(at(1.0, 1.5).red(), 200);   // left half of the picture
    EXPECT_LT(at(1.0, 1.5).blue(), 60);
    EXPECT_GT(at(2.0, 1.5).blue(), 200);  // right half
    EXPECT_LT(at(2.0, 1.5).red(), 60);
    EXPECT_LT(at(1.0, 3.5).lightness(), 40); // inside the filled box
    EXPECT_GT(at(1.0, 4.5).lightness(), 200); // below it
    EXPECT_LT(at(2.0, 5.0).lightness(), 100); // the box outline's edge (8 dots wide)
    EXPECT_GT(at(2.0, 5.5).lightness(), 200); // an unfilled box
}

TEST_F(PdfPrinter, DocumentLife)
{
    struct Case {
        const char* name;
        std::function<void(PrinterTarget&)> run;
        // An empty list means that no file may be written at all.
        std::vector<int> pages; // pages of each file written, in order
    };
    auto draw = [](PrinterTarget& t) { t.Print(QStringLiteral("x")); };
    // A page opened by NewPage counts only once something is drawn on it, so a NewPage just before
    // EndDoc adds none. KillDoc discards the document, and the EndDoc after it has nothing left to
    // write.
    const Case cases[] = {
        {"nothing drawn", [](PrinterTarget& t) { t.NewPage(); t.EndDoc(); }, {}},
        {"page, NewPage, EndDoc", [&](PrinterTarget& t) { draw(t); t.NewPage(); t.EndDoc(); }, {1}},
        {"two pages", [&](PrinterTarget& t) { draw(t); t.NewPage(); draw(t); t.EndDoc(); }, {2}},
        {"two documents", [&](PrinterTarget& t) { draw(t); t.EndDoc(); draw(t); t.EndDoc(); }, {1, 1}},
        {"killed", [&](PrinterTarget& t) { draw(t); t.KillDoc(); t.EndDoc(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row counts its own files and reads them as doc-1, doc-2, so the folder and the base
        // name are put back to the start. The printer then has to make the folder again.
        QDir(folder()).removeRecursively();
        device->setPdfBaseName(QStringLiteral("doc"));
        PrinterTarget t(*device);
        // A position other than 0 lets the check after the run show that it was reset, also in the
        // row that draws nothing.
        t.setCurrentX(100);
        c.run(t);
        EXPECT_EQ(t.CurrentX(), 0);
        const QStringList files = pdfs();
        // Fatal, so that the loop opens only files that exist.
        ASSERT_EQ(files.size(), static_cast<int>(c.pages.size()));
        for (size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_EQ(pdfread::pageSizes(pdf(int(i) + 1)).size(), size_t(c.pages[i]));
        EXPECT_EQ(allFiles(), files); // no temporary file left behind
    }
}

TEST_F(PdfPrinter, AnExistingFileOfTheNameSurvives)
{
    // The printer normally makes the folder itself; here it must be there beforehand to hold the
    // file in the way.
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile existing(pdf(1));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    PrinterTarget t(*device);
    t.Print(QStringLiteral("x"));
    t.EndDoc();
    QFile kept(pdf(1));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    // doc-1.pdf is taken, so the numbering moves on to doc-2.pdf, and only the file really written
    // is listed.
    EXPECT_EQ(device->writtenFiles(), QStringList{pdf(2)});
    EXPECT_EQ(pdfread::pageSizes(pdf(2)).size(), 1u);
}

TEST_F(PdfPrinter, Refusals)
{
    PrinterTarget t(*device);
    // Set on the device after the target was made, yet the target reports it below: it reads the
    // page settings from the device and keeps no copy of its own.
    device->setPaperSize(20);
    EXPECT_EQ(errorOf([&] { t.setPaperSize(9999); }), 380);
    // A refused value leaves the earlier paper in force, with its width of 297 * 20 = 5940 twips.
    EXPECT_EQ(t.PaperSize(), 20);
    EXPECT_NEAR(t.Width(), 297 * 20, 1);
    EXPECT_EQ(errorOf([&] { t.setOrientation(3); }), 380);
    EXPECT_EQ(t.Orientation(), 1);
    // A width that is not a number is error 6, the overflow, and not the 380 of a refused setting.
    EXPECT_EQ(errorOf([&] { t.setWidth(std::nan("")); }), 6);
    EXPECT_EQ(errorOf([&] { t.setPaperBin(12); }), 380);
    // Not a number, finite but far too large either way, and infinite.
    for (double bad : {std::nan(""), 1e30, -1e30, HUGE_VAL}) {
        SCOPED_TRACE(bad);
        // Setting the position raises nothing; the error comes only when Print uses it. The shapes
        // below get the bad value in turn as end point, start corner and width.
        t.setCurrentX(bad);
        EXPECT_EQ(errorOf([&] { t.Print(QStringLiteral("x")); }), 6);
        EXPECT_EQ(errorOf([&] { t.Line(0, 0, bad, 1, Qt::black); }), 6);
        EXPECT_EQ(errorOf([&] { t.FilledBox(bad, 0, 1, 1, Qt::black); }), 6);
        EXPECT_EQ(errorOf([&] { t.PaintPicture(QImage(1, 1, QImage::Format_RGB32), 0, 0, bad, 1); }), 6);
    }
    // Refused calls do not count as drawing, so the document ends without a file.
    t.EndDoc();
    EXPECT_TRUE(pdfs().isEmpty()); // nothing was drawn
}

TEST_F(PdfPrinter, UserSizeOnAPrinterWithoutThem)
{
    PrinterDescription d;
    d.name = QStringLiteral("Label writer");
    d.driver = QStringLiteral("fake");
    // Lets the made-up printer write PDF as well, while the next line takes its user sizes away.
    d.pdf = true;
    d.userSizes = false;
    d.papers = {QPageSize(QPageSize::Letter), QPageSize(QPageSize::Envelope10)};
    // Naming it as the default makes it the current printer, ahead of the catalogue's own PDF
    // printer.
    PrinterCatalog fake(platform::PrinterSystemList{{d}, d.name}, folder());
    PrinterDevice* dev = fake.current();
    ASSERT_EQ(dev->DeviceName(), d.name);
    EXPECT_EQ(errorOf([&] { dev->setPaperSize(256); }), 380);
    EXPECT_EQ(errorOf([&] { dev->setWidth(5000); }), 380);
    // 13680 x 5940 twips is the listed envelope lying on its side, but it is refused all the same
    // because it is asked for as a user size.
    EXPECT_EQ(errorOf([&] { dev->setUserSize(13680, 5940, 2); }), 380);
    // The call asked for orientation 2, so the refusal must come before anything is changed.
    EXPECT_EQ(dev->Orientation(), 1) << "a refused user size leaves the orientation";
    EXPECT_EQ(errorOf([&] { dev->setPaperSize(9); }), 380); // A4 is not among its papers
    dev->setPaperSize(20);
    EXPECT_EQ(dev->PaperSize(), 20);
}

// Needs neither the fixture nor the poppler tools, as no PDF is read back.
TEST(PdfPrinterFolder, AnUnwritableFolderIsNamed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A path below an ordinary file can never become a folder, whatever rights the user has.
    const QString folder = file + QStringLiteral("/pdf");
    PrinterCatalog catalog(platform::PrinterSystemList{}, folder);
    PrinterTarget t(*catalog.current());
    try {
        // Making the target succeeds; the folder is first needed when something is drawn.
        t.Print(QStringLiteral("x"));
        // FAIL returns from the test, so the checks after the handler run only when the error
        // came.
        FAIL() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number, 75);
        EXPECT_TRUE(e.Description.contains(folder)) << e.Description.toStdString();
    }
    // Ending the document after the failed print must neither throw nor leave anything beside the
    // plain file.
    t.EndDoc();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("plain")});
}

TEST_F(PdfPrinter, RichTextIsLaidOutIntoItsRectangle)
{
    PrinterTarget t(*device);
    QTextDocument doc;
    doc.setHtml(QStringLiteral("<p style='font-family:Liberation Sans;font-size:12pt'>Ann Lee</p>"));
    // The rectangle is in twips: 1440 / 20 = 72 and 2880 / 20 = 144 points, the corner expected
    // below.
    EXPECT_TRUE(t.PrintRichText(doc, QRectF(1440, 2880, 4320, 720)));
    t.EndDoc();
    const auto words = pdfread::words(pdf(1));
    auto ann = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == "Ann"; });
    ASSERT_NE(ann, words.end());
    EXPECT_NEAR(ann->xMin, 72, 1.5);
    EXPECT_NEAR(ann->yMin, 144, 3);
}

TEST_F(PdfPrinter, RichTextWithoutRoomDrawsNothingAndIsNoFailure)
{
    PrinterTarget t(*device);
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Unroomed"));
    // No width, no height, and both negative. The result stays true, since having no room is not a
    // failure.
    for (const QRectF& box : {QRectF(1440, 2880, 0, 720), QRectF(1440, 2880, 4320, 0), QRectF(1440, 2880, -10, -10)})
        EXPECT_TRUE(t.PrintRichText(doc, box)) << box.width() << "x" << box.height();
    QTextDocument shown;
    shown.setPlainText(QStringLiteral("Shown"));
    // Gives the document something to write, so there is a file in which the earlier text can be
    // shown to be absent.
    EXPECT_TRUE(t.PrintRichText(shown, QRectF(1440, 1440, 4320, 720)));
    t.EndDoc();
    QStringList texts;
    for (const auto& word : pdfread::words(pdf(1))) texts << word.text;
    EXPECT_EQ(texts, QStringList{QStringLiteral("Shown")});
}

} // namespace
