// Rotated text on paper through the program as it is put together: inserted and edited in the real
// dialog, printed by the print run on the PDF printer, and read back with the poppler tools.
#include "ModalAnswer.h"
#include "TestSupport.h"
#include "designer/AppWiring.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "document/DocumentTestSupport.h"
#include "objects/frmRotateText.h"
#include "platform/PrinterCatalog.h"
#include "platform/UserDialogs.h"
#include "render/PdfReadBack.h"
#include "render/RenderUnits.h"
#include "render/RotatedText.h"

#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using testsupport::answerModal;

constexpr int Dpi = 150;
const QString MonoFont = QStringLiteral("DejaVu Sans Mono");

// Counts the messages shown while a run prints, apart from those of the design window's redraws.
struct RunAwareDialogs : platform::FakeUserDialogs {
    const AppState* state = nullptr;
    int duringRun = 0;
    int messageBox(const QString& text, int buttonsAndIcon, const QString& title) override
    {
        if (state && state->PrintInProgress) ++duringRun;
        return FakeUserDialogs::messageBox(text, buttonsAndIcon, title);
    }
};

struct PaperRig {
    testsupport::ScopedRegistry registry;
    QTemporaryDir dir;
    platform::PrinterCatalog catalog{platform::PrinterSystemList{}, dir.filePath(QStringLiteral("out"))};
    RunAwareDialogs dialogs;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;

    PaperRig()
    {
        state.dialogs = &dialogs;
        dialogs.state = &state;
        window = std::make_unique<frmMorvelant>(state);
        wiring = std::make_unique<AppWiring>(state, *window, &catalog);
        window->MDIForm_Load();
        window->resize(1000, 750);
        window->show();
    }
    ~PaperRig()
    {
        wiring.reset();
        window.reset();
    }
    frmDocument* doc() { return window->document(); }
    double inchesPerUnit() { return render::twipsPerUnit(doc()->ScaleMode()) / 1440.0; }

    // The rotated text dialog answered as a user would: the text, the angle typed, a font picked.
    void answerRotateDialog(const QString& text, const QString& angle, int points)
    {
        platform::FontChoice font;
        font.name = MonoFont;
        font.size = points;
        dialogs.fontAnswers.push_back(font);
        answerModal<frmRotateText>([text, angle](frmRotateText* d) {
            d->txtText->setText(text);
            d->txtAngle->setText(angle);
            d->txtAngle_LostFocus();
            d->cmdFont->click();
            d->cmdOK->click();
        });
    }
    void insertRotatedText(const QString& text, const QString& angle, int points = 20)
    {
        answerRotateDialog(text, angle, points);
        window->services.commands.value(QStringLiteral("mnuRotateText"))();
    }
    void editRotatedText(const QString& text, const QString& angle, int points = 20)
    {
        answerRotateDialog(text, angle, points);
        window->services.commands.value(QStringLiteral("mnuRotateTextProperties"))();
    }
    // Puts rotated text i with its top-left corner at (left, top) inches; the box keeps the size the
    // screen gave it.
    ObjectRect placeRotatedText(int i, double left, double top)
    {
        ObjectRect box = doc()->geometry(ControlKind::pbRotateText, i);
        box.Left = left / inchesPerUnit();
        box.Top = top / inchesPerUnit();
        doc()->setGeometry(ControlKind::pbRotateText, i, box);
        doc()->displayDocument();
        box = doc()->geometry(ControlKind::pbRotateText, i);
        return ObjectRect{box.Left * inchesPerUnit(), box.Top * inchesPerUnit(), box.Width * inchesPerUnit(),
                          box.Height * inchesPerUnit()};
    }
    // Two records and a text box holding their NAME, so that each page of a run is its record's.
    void openTwoRecordsWithANameBox()
    {
        state.MergeRecordset = doctest::makeRecordset({"NAME"}, {{"Alice"}, {"Bob"}});
        state.RecordsetOpen = true;
        state.DocumentState.TemplateMode = true; // opened data show the template first
        window->services.commands.value(QStringLiteral("mnuAddRichTextBox"))();
        wiring->textBoxHost().dialogs.variableData = [](engine::Recordset*) { return QStringLiteral("<<NAME>>"); };
        window->services.commands.value(QStringLiteral("mnuTextAddVariableData"))();
    }
    // The run the Print command ends in, over both records; the PDF it wrote.
    QString printBothRecords()
    {
        PrintRunRequest r;
        r.FirstRecord = 1;
        r.LastRecord = 2;
        r.PrintMode = 201;
        state.printing->setPrinterOptions(r);
        return takePdf(QStringLiteral("run.pdf"));
    }
    QStringList pdfFiles() const
    {
        return QDir(dir.filePath(QStringLiteral("out"))).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    // The one PDF a run wrote; the folder is emptied for the next run.
    QString takePdf(const QString& keepAs)
    {
        const QStringList files = pdfFiles();
        if (files.size() != 1) return {};
        const QString kept = dir.filePath(keepAs);
        QFile::remove(kept);
        if (!QFile::rename(dir.filePath(QStringLiteral("out/")) + files.front(), kept)) return {};
        return kept;
    }
};

struct Ink {
    std::vector<QPointF> points; // pixel centres at Dpi
};

Ink inkOf(const QImage& page)
{
    Ink ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 160) ink.points.emplace_back(x + 0.5, y + 0.5);
    return ink;
}

// The line as a 20-point mono font measures it, in inches: the advance width and ascent plus descent.
QSizeF lineExtent(const QString& text, int points)
{
    RotateTextRecord r;
    r.FONTNAME = MonoFont;
    r.FONTSIZE = static_cast<qint16>(points);
    const QFontMetricsF m(render::rotatedTextFont(r, 1.0)); // one pixel a twip
    return {m.horizontalAdvance(text) / 1440.0, (m.ascent() + m.descent()) / 1440.0};
}

TEST(RotatedTextOnPaper, EachAngleLandsInItsDesignBoxRunningFromItsStartCorner)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    PaperRig rig;
    // A heavy head and a light tail show which way the line runs.
    const QString text = QString(2, QChar(0x2588)) + QStringLiteral("......");
    rig.insertRotatedText(text, QStringLiteral("0"));
    ASSERT_TRUE(rig.doc()->isObjectVisible(ControlKind::pbRotateText, 0));
    ASSERT_EQ(rig.state.RotateTexts[0].TEXT, text);
    ASSERT_EQ(rig.state.RotateTexts[0].FONTNAME, MonoFont);
    const QSizeF extent = lineExtent(text, 20);

    // The angles the dialog takes, one per quadrant edge and between, the scroll bar's ends included.
    for (const QString& angle : {"0", "30", "90", "135", "180", "225", "270", "300", "360", "30.5"}) {
        SCOPED_TRACE(angle.toStdString());
        rig.editRotatedText(text, angle);
        ASSERT_EQ(rig.state.RotateTexts[0].ANGLE, angle.toFloat());
        const ObjectRect box = rig.placeRotatedText(0, 2.0, 0.6);
        rig.doc()->printCurrentRecord->click();
        const QString pdf = rig.takePdf(QStringLiteral("angle.pdf"));
        ASSERT_FALSE(pdf.isEmpty()) << rig.dialogs.lastMessage().toStdString();
        EXPECT_TRUE(rig.dialogs.messages.empty()) << rig.dialogs.lastMessage().toStdString();

        QTemporaryDir pix;
        const QImage page = pdfread::firstPage(pdf, pix, Dpi);
        ASSERT_FALSE(page.isNull());
        const Ink ink = inkOf(page);
        ASSERT_GT(ink.points.size(), 200u);

        // All the ink inside the design box.
        const QRectF inBox(box.Left * Dpi - 1, box.Top * Dpi - 1, box.Width * Dpi + 2, box.Height * Dpi + 2);
        int outside = 0;
        for (const QPointF& p : ink.points)
            if (!inBox.contains(p)) ++outside;
        EXPECT_EQ(outside, 0) << "box " << box.Left << "," << box.Top << " " << box.Width << "x" << box.Height;

        // Along the line from the start corner the design's layout gives, across it below its top edge,
        // and heavy at the start.
        const render::RotatedLayout l = render::rotatedLayout(angle.toDouble(), extent.width(), extent.height());
        const QPointF start((box.Left + l.x) * Dpi, (box.Top + l.y) * Dpi);
        const double rad = l.escapement / 10.0 * M_PI / 180.0;
        const QPointF along(std::cos(rad), -std::sin(rad)), across(std::sin(rad), std::cos(rad));
        const double w = extent.width() * Dpi, h = extent.height() * Dpi;
        int stray = 0, head = 0, tail = 0;
        for (const QPointF& p : ink.points) {
            const QPointF d = p - start;
            const double t = d.x() * along.x() + d.y() * along.y();
            const double n = d.x() * across.x() + d.y() * across.y();
            // Three pixels (0.02 in) for the glyphs' overhang and the rounding to device pixels.
            if (t < -3 || t > w + 3 || n < -3 || n > h + 3) ++stray;
            if (t < w / 4) ++head;
            if (t > 3 * w / 4) ++tail;
        }
        EXPECT_EQ(stray, 0);
        EXPECT_GT(head, 4 * tail);

        const QString words = pdfread::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(words.contains(QChar(0x2588))) << words.toStdString();
        // The font goes into the file: its row says "yes" under emb (the fifth column from the end).
        bool embedded = false;
        for (const QString& row : pdfread::run(QStringLiteral("pdffonts"), {pdf}).split('\n')) {
            const QStringList cols = row.simplified().split(' ');
            if (row.contains(QStringLiteral("DejaVuSansMono")) && cols.size() >= 6)
                embedded = cols[cols.size() - 5] == QStringLiteral("yes");
        }
        EXPECT_TRUE(embedded);
    }
}

TEST(RotatedTextOnPaper, ARunPrintsTheStoredTextOnEveryRecordsPage)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    PaperRig rig;
    rig.openTwoRecordsWithANameBox();
    // Rotated text is printed as stored: a field marker in it is not merged.
    rig.insertRotatedText(QStringLiteral("Route <<NAME>>"), QStringLiteral("90"));
    const ObjectRect box = rig.placeRotatedText(0, 6.0, 0.3);
    ASSERT_TRUE(rig.dialogs.messages.empty()) << rig.dialogs.lastMessage().toStdString();

    const QString pdf = rig.printBothRecords();
    ASSERT_FALSE(pdf.isEmpty()) << rig.dialogs.lastMessage().toStdString();
    EXPECT_TRUE(rig.dialogs.messages.empty()) << rig.dialogs.lastMessage().toStdString();

    const auto words = pdfread::words(pdf);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const QString name = page == 1 ? QStringLiteral("Alice") : QStringLiteral("Bob");
        const pdfread::Word *merged = nullptr, *first = nullptr, *marker = nullptr;
        for (const auto& w : words) {
            if (w.page != page) continue;
            if (w.text == name) merged = &w;
            if (w.text == QStringLiteral("Route")) first = &w;
            if (w.text == QStringLiteral("&lt;&lt;NAME&gt;&gt;")) marker = &w;
        }
        ASSERT_NE(merged, nullptr);
        ASSERT_NE(marker, nullptr);
        ASSERT_NE(first, nullptr);
        // Upwards at 90 degrees: tall narrow words inside the rotated text's box, the first one lowest.
        EXPECT_GT(first->yMin, marker->yMax);
        EXPECT_LE(first->yMax, (box.Top + box.Height) * 72 + 1);
        EXPECT_GT(marker->yMax - marker->yMin, 2 * (marker->xMax - marker->xMin));
        EXPECT_GE(marker->xMin, box.Left * 72 - 1);
        EXPECT_LE(marker->xMax, (box.Left + box.Width) * 72 + 1);
        EXPECT_GE(marker->yMin, box.Top * 72 - 1);
        EXPECT_LE(marker->yMax, (box.Top + box.Height) * 72 + 1);
    }
    EXPECT_EQ(pdfread::pageSizes(pdf).size(), 2u);
}

TEST(RotatedTextOnPaper, ATextTooLargeToDrawIsReportedAndTheRunGoesOn)
{
    if (!pdfread::toolsPresent()) GTEST_SKIP() << "SKIPPED: the poppler tools are not installed";
    PaperRig rig;
    rig.openTwoRecordsWithANameBox();
    rig.insertRotatedText(QStringLiteral("Fragile"), QStringLiteral("0"));
    rig.placeRotatedText(0, 5.0, 0.3);
    // Only a job file can hold such a size; the design window already says so on every redraw.
    rig.state.RotateTexts[0].FONTSIZE = 1639;
    rig.dialogs.messages.clear();

    const QString pdf = rig.printBothRecords();
    ASSERT_FALSE(pdf.isEmpty());
    // Once for each page it was left off.
    EXPECT_EQ(rig.dialogs.duringRun, 2);
    for (const auto& m : rig.dialogs.messages) {
        EXPECT_TRUE(m.text.contains(QStringLiteral("MRV: 2430"))) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("Error :6"))) << m.text.toStdString();
    }
    const QStringList pages = pdfread::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split('\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pages[0].trimmed(), QStringLiteral("Alice"));
    EXPECT_EQ(pages[1].trimmed(), QStringLiteral("Bob"));
}

} // namespace
