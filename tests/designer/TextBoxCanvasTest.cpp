// Text boxes on the real design window: the commands entered in the main window's menus build a box's
// content, the box shows it with a caret and a selection counted as the commands count (a line break is
// two characters), and typing into the box changes nothing.
#include "designer/AppWiring.h"
#include "designer/TextBoxCommands.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "document/DocumentTestSupport.h"
#include "document/TextUnits.h"
#include "document/modJobs.h"
#include "objects/modInstallFont.h"
#include "objects/TextBoxTestSupport.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "printing/RecordPrinter.h"
#include "render/RecordingTarget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

class CanvasTest : public ::testing::Test {
protected:
    AppState state;
    platform::FakeUserDialogs dialogs;
    std::unique_ptr<frmMorvelant> main;
    std::unique_ptr<AppWiring> wiring; // the program's own wiring of the commands and the merge
    frmDocument* doc = nullptr;
    TextBoxCommands::Host* host = nullptr;

    void SetUp() override
    {
        state.dialogs = &dialogs;
        main = std::make_unique<frmMorvelant>(state);
        wiring = std::make_unique<AppWiring>(state, *main);
        doc = main->document();
        host = &wiring->textBoxHost();
    }
    // A visible menu item is triggered; the hidden ones (the unit commands, which the formatter window
    // calls) run from the main window's command table.
    void run(const char* command)
    {
        const QString name = QString::fromLatin1(command);
        QAction* action = main->action(name);
        ASSERT_NE(action, nullptr) << command;
        if (action->isVisible()) {
            ASSERT_TRUE(action->isEnabled()) << command;
            action->trigger();
        } else {
            ASSERT_TRUE(main->services.commands.contains(name)) << command;
            main->services.commands.value(name)();
        }
    }
    QTextCursor qtCursor() const { return doc->rtBox(0)->textCursor(); }
};

TEST_F(CanvasTest, MenuCommandsBuildTheBoxAndTheCaretCountsLineBreaksAsTwo)
{
    for (const char* name : {"mnuAddRichTextBox", "mnuTextAddFixedText", "mnuTextAddVariableData", "mnuTextAddComma",
                             "mnuTextAddPeriod", "mnuTextAddSpace", "mnuTextAddNewLine", "mnuTextCase",
                             "mnuTextAlignment", "mnuTextFont", "mnuTextDelete", "mnuTextDeleteUnit",
                             "mnuTextDesignView", "mnuTextDesignView2", "mnuTextTemplate", "mnuTextFormatter"}) {
        const QAction* action = main->action(QString::fromLatin1(name));
        EXPECT_TRUE(action->isEnabled() || !action->isVisible()) << name;
        EXPECT_TRUE(main->services.commands.contains(QString::fromLatin1(name))) << name;
    }

    run("mnuAddRichTextBox");
    ASSERT_TRUE(doc->isObjectVisible(ControlKind::rtBox, 0));
    EXPECT_EQ(doc->TextBoxIndex, 0);
    EXPECT_EQ(doc->SelectedKind, 11.0f);

    run("mnuTextAddComma");
    run("mnuTextAddNewLine");
    // The empty line after a final line break holds the caret.
    EXPECT_EQ(doc->rtBoxPlainText(0), QStringLiteral(",\r\n"));
    EXPECT_EQ(doc->rtBoxSelStart(0), 3);
    run("mnuTextAddPeriod");
    EXPECT_EQ(doc->rtBoxPlainText(0), QStringLiteral(",\r\n."));
    EXPECT_EQ(doc->rtBoxSelStart(0), 4);
    EXPECT_EQ(qtCursor().position(), 3); // the widget itself counts the break as one

    // The caret at the start of the second line is position 3 (after CR LF); inserting there puts the unit
    // in front of the period.
    doc->setRtBoxSelection(0, 3, 0);
    EXPECT_EQ(qtCursor().position(), 2);
    run("mnuTextAddSpace");
    EXPECT_EQ(doc->rtBoxPlainText(0), QStringLiteral(",\r\n ."));
    EXPECT_EQ(doc->rtBoxSelStart(0), 4);

    // A selection from the line break to the end: SelLength counts the break as two.
    doc->setRtBoxSelection(0, 1, 4);
    EXPECT_EQ(doc->rtBoxSelStart(0), 1);
    EXPECT_EQ(doc->rtBoxSelLength(0), 4);
    EXPECT_EQ(qtCursor().selectedText().size(), 3);
    run("mnuTextDeleteUnit");
    EXPECT_EQ(doc->rtBoxPlainText(0), QStringLiteral(","));
    ASSERT_EQ(state.TextBoxes[0].Units->size(), 1u);

    run("mnuTextDelete");
    EXPECT_FALSE(doc->isObjectVisible(ControlKind::rtBox, 0));
    EXPECT_TRUE(doc->rtBoxPlainText(0).isEmpty());
}

TEST_F(CanvasTest, TypingIntoABoxChangesNothingButTheCaretMoves)
{
    run("mnuAddRichTextBox");
    run("mnuTextAddComma");
    run("mnuTextAddNewLine");
    run("mnuTextAddPeriod");
    RichTextBox* box = doc->rtBox(0);
    const QString shown = doc->rtBoxPlainText(0);

    doc->setRtBoxSelection(0, 0, 0);
    QTest::keyClicks(box, QStringLiteral("Ann"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Delete);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    doc->setRtBoxSelection(0, 0, 4);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(doc->rtBoxPlainText(0), shown);
    ASSERT_EQ(state.TextBoxes[0].Units->size(), 3u);

    // The arrows still move the caret, over the line break in one step.
    doc->setRtBoxSelection(0, 1, 0);
    QTest::keyClick(box, Qt::Key_Right);
    EXPECT_EQ(doc->rtBoxSelStart(0), 3);
    EXPECT_EQ(doc->rtBoxSelLength(0), 0);
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_TRUE(box->isReadOnly());
}

TEST_F(CanvasTest, AlignmentEndsOnTheFirstRecordOrInTheTemplateView)
{
    textboxtest::openTable(state, {QStringLiteral("Name"), QStringLiteral("City")}, 9);
    state.DocumentState.TemplateMode = true; // opened data show the template first
    host->dialogs.setJustification = [](int) { return std::optional<int>(2); };
    run("mnuAddRichTextBox");
    host->dialogs.variableData = [](engine::Recordset*) { return QStringLiteral("<<City>>"); };
    run("mnuTextAddVariableData");

    // Record view on the fifth record: the box shows that record's value.
    state.DocumentState.TemplateMode = false;
    doc->setTxtRecNum(QStringLiteral(" 5 Of 9"));
    state.MergeRecordset->Move(4);
    doc->displayDocument();
    EXPECT_EQ(doc->rtBoxPlainText(0).trimmed(), QStringLiteral("r4c1"));
    run("mnuTextAlignment");
    EXPECT_EQ(state.MergeRecordset->AbsolutePosition(), 0);
    EXPECT_EQ(doc->txtRecNum(), QStringLiteral(" 1 Of 9"));
    EXPECT_EQ(doc->rtBoxPlainText(0).trimmed(), QStringLiteral("r0c1"));

    // From the template view it stays there.
    run("mnuTextDesignView");
    EXPECT_EQ(doc->txtRecNum(), QStringLiteral("Template"));
    doc->setRtBoxSelection(0, 0, 0);
    run("mnuTextAlignment");
    EXPECT_EQ(doc->txtRecNum(), QStringLiteral("Template"));
    EXPECT_EQ(state.TextBoxes[0].Units->front().JUSTIFICATION, 2);
}

TEST_F(CanvasTest, AddressBlockSurvivesTheJobFile)
{
    host->dialogs.fixedText = [](const QString&) { return std::optional<QString>(QStringLiteral("Attn:")); };
    host->dialogs.variableData = [](engine::Recordset*) { return QStringLiteral("<<Name>>"); };
    host->dialogs.setCase = [](int) { return std::optional<int>(1); };
    run("mnuAddRichTextBox");
    for (const char* name : {"mnuTextAddFixedText", "mnuTextAddSpace", "mnuTextAddVariableData", "mnuTextAddNewLine",
                             "mnuTextAddVariableData", "mnuTextAddComma", "mnuTextCase"})
        run(name);
    const TextBoxRecord designed = state.TextBoxes[0];
    ASSERT_EQ(designed.Units->size(), 8u);

    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("block.mvl"));
    ASSERT_TRUE(modJobs::SaveJob(state, job));
    state.TextBoxes[0] = TextBoxRecord{};
    ASSERT_TRUE(modJobs::loadJob(state, job));
    ASSERT_TRUE(state.TextBoxes[0].Units.has_value());
    QStringList texts;
    for (const TextUnit& u : *state.TextBoxes[0].Units) texts << u.TEXT;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Attn:"), QStringLiteral(" "), QStringLiteral("<<Name>>"),
                                  QStringLiteral(" "), QStringLiteral("\r\n"), QStringLiteral("<<Name>>"),
                                  QStringLiteral(" "), QStringLiteral(",")}));
    EXPECT_EQ(*state.TextBoxes[0].Units, *designed.Units); // fonts and alignment too
    EXPECT_EQ(state.TextBoxes[0].UPPERCASE, 1);
    EXPECT_TRUE(doc->isObjectVisible(ControlKind::rtBox, 0));
}

TEST_F(CanvasTest, FixedTextOfTwoLinesCountsItsBreakAsTwo)
{
    host->dialogs.fixedText = [](const QString&) { return std::optional<QString>(QStringLiteral("Ann\r\nSmith")); };
    run("mnuAddRichTextBox");
    run("mnuTextAddFixedText");
    run("mnuTextAddPeriod");
    EXPECT_EQ(doc->rtBoxPlainText(0), QStringLiteral("Ann\r\nSmith."));
    EXPECT_EQ(doc->rtBoxSelStart(0), 11);
    doc->setRtBoxSelection(0, 5, 0); // inside the fixed text, after its line break
    int unitEnd = 0;
    EXPECT_EQ(GetCaretUnit(state, 0, unitEnd), 0);
    EXPECT_EQ(unitEnd, 10);
}

} // namespace

namespace {

// Rows of the image holding ink, gathered into bands of adjacent rows: one band per line of text.
std::vector<std::pair<int, int>> inkBands(const QImage& image)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
        if (!ink) continue;
        if (!bands.empty() && bands.back().second == y - 1) bands.back().second = y;
        else bands.push_back({y, y});
    }
    return bands;
}

} // namespace

// A 900-character street in an address box: on paper it is one line running off the box and City/ZIP
// stays on the next line; the design window shows the same lines, not a street wrapped over the box.
TEST_F(CanvasTest, ALongMergedValueLaysOutOnScreenAsOnPaper)
{
    QString street;
    while (street.size() < 900) street += QStringLiteral("Long Street ");
    street.truncate(900);
    auto data = std::make_shared<engine::TableData>();
    data->name = QStringLiteral("Addresses");
    for (const char* c : {"Street", "City", "ZIP"})
        data->fields.push_back(engine::Field{QString::fromLatin1(c), engine::FieldType::Text, 1000});
    data->rows.push_back({street, QStringLiteral("Springfield"), QStringLiteral("62701")});
    state.MergeRecordset = std::make_unique<engine::Recordset>(data);
    state.RecordsetOpen = true;

    using doctest::field;
    state.TextBoxes[0].Units = std::vector<TextUnit>{field("Street"), doctest::newLine(), field("City"),
                                                     doctest::unit(QStringLiteral(" "), 3), field("ZIP"),
                                                     doctest::newLine()};
    doc->setGeometry(ControlKind::rtBox, 0, {1, 1, 3, 0.75});
    doc->setObjectVisible(ControlKind::rtBox, 0, true);
    state.DocumentState.TemplateMode = false;
    doc->displayDocument();
    ASSERT_TRUE(doc->rtBox(0)->showsFace());

    // The box as the window draws it and the box as the printer lays it out, on the same kind of target.
    RecordingTarget screen, paper;
    doc->drawRtBoxFace(0, screen);
    platform::SystemClock clock;
    printing::RecordPrinter printer(state, clock);
    paper.setScaleMode(1);
    printer.setTarget(&paper);
    float left = 0, width = 3 * 1440;
    double top = 0;
    qint16 n = 0;
    bool templateMode = false, success = false;
    printer.newPrintRTBox(left, top, width, n, templateMode, success);
    const auto shown = screen.itemsOf(RecordingTarget::Item::Text);
    const auto printed = paper.itemsOf(RecordingTarget::Item::Text);
    ASSERT_EQ(shown.size(), printed.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(printed[i].text.left(20).toStdString());
        EXPECT_EQ(shown[i].text, printed[i].text);
        EXPECT_DOUBLE_EQ(shown[i].x1, printed[i].x1);
        EXPECT_DOUBLE_EQ(shown[i].y1, printed[i].y1);
    }
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed.front().text, street); // one line, not cut
    EXPECT_EQ(printed[1].text, QStringLiteral("Springfield"));
    EXPECT_GT(printed[1].y1, printed.front().y1);

    // On the screen: two lines of ink, the street running through the box's right edge, City/ZIP on
    // the second line inside the box.
    const QImage box = doc->rtBox(0)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto bands = inkBands(box);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_LT(bands[1].second, box.height());
    bool reachesEdge = false;
    for (int y = bands[0].first; y <= bands[0].second && !reachesEdge; ++y)
        for (int x = box.width() - 12; x < box.width() && !reachesEdge; ++x) reachesEdge = qGray(box.pixel(x, y)) < 128;
    EXPECT_TRUE(reachesEdge);
    // The second line starts one line of the street's font below the first, as on paper.
    ImageSurface face(3 * 1440, 0.75 * 1440, doc->dpi());
    face.setScaleMode(1);
    face.setFontName(QStringLiteral("DejaVu Sans"));
    face.setFontSize(10);
    const double linePixels = face.TextHeight(QString()) * doc->dpi() / 1440.0;
    EXPECT_NEAR(bands[1].first - bands[0].first, linePixels, 3.0);

    // The template view shows the box's own text again, with its markers, to edit.
    doc->templateSelected();
    EXPECT_FALSE(doc->rtBox(0)->showsFace());
}

namespace {

// The lowest row of ink in the columns [from, to) of the rows [top, bottom].
int inkBottom(const QImage& image, int from, int to, int top, int bottom)
{
    int found = -1;
    for (int y = top; y <= bottom; ++y)
        for (int x = std::max(0, from); x < std::min(to, image.width()); ++x)
            if (qGray(image.pixel(x, y)) < 128) found = y;
    return found;
}

} // namespace

// A record on the canvas as on paper: a value's line break (a spreadsheet cell's line feed) starts a new
// line, and a small title before a large name stands on the name's baseline.
TEST_F(CanvasTest, ARecordShowsItsValuesLineBreaksAndOneBaselinePerLine)
{
    auto data = std::make_shared<engine::TableData>();
    data->name = QStringLiteral("Addresses");
    data->fields.push_back(engine::Field{QStringLiteral("Address"), engine::FieldType::Text, 255});
    data->rows.push_back({QStringLiteral("Suite 100\n1 Main St")});
    state.MergeRecordset = std::make_unique<engine::Recordset>(data);
    state.RecordsetOpen = true;

    using doctest::unit;
    state.TextBoxes[0].Units = std::vector<TextUnit>{
        unit(QStringLiteral("Dr."), 0, 0, QStringLiteral("DejaVu Sans"), 8),
        unit(QStringLiteral(" "), 3, 0, QStringLiteral("DejaVu Sans"), 8),
        unit(QStringLiteral("Smith"), 0, 0, QStringLiteral("DejaVu Sans"), 16), doctest::newLine(),
        doctest::field(QStringLiteral("Address")), doctest::newLine()};
    doc->setGeometry(ControlKind::rtBox, 0, {1, 1, 3, 1.5});
    doc->setObjectVisible(ControlKind::rtBox, 0, true);
    state.DocumentState.TemplateMode = false;
    doc->displayDocument();
    ASSERT_TRUE(doc->rtBox(0)->showsFace());

    const QImage box = doc->rtBox(0)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto bands = inkBands(box);
    ASSERT_FALSE(bands.empty());

    ImageSurface face(3 * 1440, 1.5 * 1440, doc->dpi());
    face.setScaleMode(1);
    face.setFontName(QStringLiteral("DejaVu Sans"));
    face.setFontSize(8);
    const double perTwip = doc->dpi() / 1440.0;
    const int drEnd = int(std::ceil(face.TextWidth(QStringLiteral("Dr.")) * perTwip));
    const int smithStart = int(std::floor(face.TextWidth(QStringLiteral("Dr. ")) * perTwip)) + 1;
    const int dr = inkBottom(box, 0, drEnd, bands[0].first, bands[0].second);
    const int smith = inkBottom(box, smithStart, box.width(), bands[0].first, bands[0].second);
    ASSERT_GT(dr, 0);
    EXPECT_NEAR(dr, smith, 1);
    EXPECT_EQ(bands.size(), 3u); // Dr. Smith / Suite 100 / 1 Main St
}

namespace {

// Pixels drawn in the red the page marks text outside its box with, inside `area` of the page image.
int outsideInk(const QImage& page, const QRect& area)
{
    int count = 0;
    const QRect r = area.intersected(page.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > c.green() + 60 && c.red() > c.blue() + 60) ++count;
        }
    return count;
}

} // namespace

// The record shown is what prints: a line wider than its box and the lines of a long address are drawn
// where they will print, marked as lying outside the box, and a barcode below the address stands below
// the record's last line. A record that fits, and the template, show the box and the barcode as placed.
TEST_F(CanvasTest, TheRecordShowsTextPastItsBoxAndTheBarcodeBelowItsLastLine)
{
    modInstallFont::InstallProgramFonts(QStringLiteral(MORVELANT_FONTS_DIR));
    auto data = std::make_shared<engine::TableData>();
    data->name = QStringLiteral("Addresses");
    data->fields.push_back(engine::Field{QStringLiteral("Name"), engine::FieldType::Text, 255});
    data->fields.push_back(engine::Field{QStringLiteral("Zip"), engine::FieldType::Text, 255});
    data->rows.push_back({QStringLiteral("Ann"), QStringLiteral("12345-6789")});
    data->rows.push_back({QStringLiteral("Bartholomew Smithson-Whitworth of Lower Boulder\nSuite 100\nBldg 4\nRoom 5"),
                          QStringLiteral("12345-6789")});
    state.MergeRecordset = std::make_unique<engine::Recordset>(data);
    state.RecordsetOpen = true;

    state.TextBoxes[0].Units = std::vector<TextUnit>{doctest::field(QStringLiteral("Name")), doctest::newLine(),
                                                     doctest::field(QStringLiteral("Zip")), doctest::newLine()};
    doc->setGeometry(ControlKind::rtBox, 0, {1, 1, 2, 0.5});
    doc->setObjectVisible(ControlKind::rtBox, 0, true);
    BarcodeRecord& bar = state.Barcodes[0];
    bar.TEXT = QStringLiteral("<<Zip>>");
    bar.CALCHECKDIGIT = true;
    bar.FONTNAME = QStringLiteral("StrovixUSPSsm");
    bar.FONTSIZE = 12;
    bar.POSITION = 2;
    bar.TEXTBOXINDEX = 0;
    doc->setGeometry(ControlKind::pBarcode, 0, {1, 1.5, 2, 0.3});
    doc->setObjectVisible(ControlKind::pBarcode, 0, true);
    state.DocumentState.TemplateMode = false;
    main->show();

    auto show = [&](bool templateView, int record) {
        state.DocumentState.TemplateMode = templateView;
        state.MergeRecordset->MoveFirst();
        if (record > 1) state.MergeRecordset->Move(record - 1);
        doc->displayDocument();
        QApplication::processEvents();
    };
    const QRect boxRect = doc->rtBox(0)->geometry();
    const int pageWidth = doc->Picture1->width();
    const QRect right(boxRect.right() + 2, boxRect.top(), pageWidth, boxRect.height());
    const QRect below(boxRect.left(), boxRect.bottom() + 2, boxRect.width(), boxRect.height() * 3);

    for (const auto& [templateView, record] : {std::pair{false, 1}, std::pair{true, 2}}) {
        SCOPED_TRACE(templateView ? "template" : "a record that fits");
        show(templateView, record);
        const QImage page = doc->Picture1->grab().toImage();
        EXPECT_EQ(outsideInk(page, right), 0);
        EXPECT_EQ(outsideInk(page, below), 0);
        EXPECT_EQ(doc->pBarcode(0)->geometry().top(), boxRect.bottom() + 1);
    }

    show(false, 2);
    const QImage page = doc->Picture1->grab().toImage();
    EXPECT_GT(outsideInk(page, right), 20) << "the first line runs past the box's right edge";
    EXPECT_GT(outsideInk(page, below), 20) << "the last lines run past its bottom";
    // Four lines of the name and the ZIP below the box: the barcode stands below the last one, while
    // its place in the design stays at the box's bottom.
    ImageSurface face(1440, 1440, doc->dpi());
    face.setScaleMode(1);
    face.setFontName(QStringLiteral("DejaVu Sans"));
    face.setFontSize(10);
    const int lastLineBottom =
        boxRect.top() + int(std::floor(5 * face.TextHeight(QString()) * doc->dpi() / 1440.0));
    EXPECT_GE(doc->pBarcode(0)->geometry().top(), lastLineBottom);
    EXPECT_LE(doc->pBarcode(0)->geometry().top(), lastLineBottom + 2);
    EXPECT_NEAR(doc->geometry(ControlKind::pBarcode, 0).Top, 1.5, 1e-6);
    // Picked, it is handled where it is seen.
    doc->DrawResizeHandles(ControlKind::pBarcode, 0);
    const QRect handle = doc->picHandle(0)->geometry();
    EXPECT_NEAR(handle.center().y(), doc->pBarcode(0)->geometry().top(), 2);
    // The page under the overflow still takes the clicks: the barcode can be picked.
    EXPECT_TRUE(doc->overflowView()->testAttribute(Qt::WA_TransparentForMouseEvents));
}
