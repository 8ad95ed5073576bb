// The object commands on a recording design window: free slots and limits, where new objects land in
// either unit, the picture file dialog with its cancel and failure paths, the graphic text font, the
// deletes, and the properties commands reaching the object editors.
#include "designer/ObjectCommands.h"

#include "common/FakeWindows.h"
#include "common/FontDialogAnswer.h"
#include "common/TestSupport.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"

#include <gtest/gtest.h>

namespace oc = ObjectCommands;

namespace {

// Each override appends its own name, with the slot number where there is one, to the calls list,
// so a test can check which editor a command opened and on which slot. Because hasEditor answers
// true for whatever is asked, a command that checks first is not turned away.
class RecordingEditors : public fakes::FakeObjectEditors {
public:
    bool hasEditor(Editor) const override { return true; }
    void barcodePopUp(int i) override { calls << QStringLiteral("barcodePopUp(%1)").arg(i); }
    void showPermit() override { calls << QStringLiteral("showPermit()"); }
    void showIndicia() override { calls << QStringLiteral("showIndicia()"); }
};

// Runs the commands against fakes. AppState carries the window, dialogs and editors, while the
// host carries pointers to the fixture's index variables. A test sets an index to choose the
// object a command acts on, or reads it back to learn which slot an insert took. gtest builds a
// new fixture for each test, so slots and recorded calls do not carry over.
class ObjectCommandsTest : public ::testing::Test {
protected:
    // Must stay above the state: members are built in declaration order, and the state's store
    // reads the registry folder.
    testsupport::ScopedRegistry registry;
    AppState state;
    fakes::FakeDesignWindow window;
    testsupport::FontRequestDialogs dialogs;
    RecordingEditors editors;
    qint16 graphicIndex = 0, rotateIndex = 0, barcodeIndex = 0;
    float selectedKind = 0;
    QList<FontAttributes> currentFonts;
    QList<int> rotateShown;
    oc::Host host;

    void SetUp() override
    {
        state.designWindow = &window;
        state.dialogs = &dialogs;
        state.objectEditors = &editors;
        host.GraphicIndex = &graphicIndex;
        host.RotateTextIndex = &rotateIndex;
        host.BarcodeIndex = &barcodeIndex;
        host.SelectedKind = &selectedKind;
        host.setCurrentFont = [this](const FontAttributes& f) { currentFonts << f; };
        host.rotateText = [this](int i, bool) { rotateShown << i; };
        // The current address band sits 1.25 in down.
        window.clusterIndex = 2;
        // The band's top, 1.25, is where new objects are expected to land, and its width, 9.5, is
        // what the right-aligned permit and indicia are measured from.
        window.geometries[fakes::FakeDesignWindow::key(ControlKind::picCluster, 2)] = ObjectRect{0, 1.25, 9.5, 1};
    }
    // Switches the fake window to the same layout in millimetres: 9.5 in is 241.3 and 1.25 in is
    // 31.75. Convert gives design units per twip, so it becomes 25.4 / 1440. Nothing switches
    // back, so a test that covers both units has to run inches first.
    void useMillimetres()
    {
        window.scaleMode = 6;
        window.convert = 25.4f / 1440.0f;
        window.picture1Width = 241.3;
        window.geometries[fakes::FakeDesignWindow::key(ControlKind::picCluster, 2)] = ObjectRect{0, 31.75, 241.3, 25};
    }
    // Writes straight into the fake's visibility map instead of going through a window method, so
    // preparing slots leaves no entry in window.calls.
    void show(ControlKind kind, int i) { window.visibility[fakes::FakeDesignWindow::key(kind, i)] = true; }
    bool shown(ControlKind kind, int i) const { return window.isObjectVisible(kind, i); }
    ObjectRect rect(ControlKind kind, int i) const { return window.geometry(kind, i); }
    // Answers are queued ahead of the command that opens the dialog; a std::nullopt pushed in
    // place of a choice stands for Cancel.
    void choose(const QString& path) { dialogs.fileAnswers.push_back(platform::FileChoice{path, 1}); }
};

// The tolerance is in design units. Callers pass the looser 1e-3 where sizes have gone through the
// float twip factor.
void expectRect(const ObjectRect& r, double left, double top, double width, double height, double tol = 1e-4)
{
    EXPECT_NEAR(r.Left, left, tol);
    EXPECT_NEAR(r.Top, top, tol);
    EXPECT_NEAR(r.Width, width, tol);
    EXPECT_NEAR(r.Height, height, tol);
}

TEST_F(ObjectCommandsTest, PictureInsertTakesTheFirstHiddenSlotAndAsksForItsFile)
{
    Settings(state.registry).SavePathSetting(QStringLiteral("ImagePath"), QStringLiteral("/srv/logos"));
    // Slots 0 and 2 are taken, so the search has to fill the gap at 1 and not go on after the
    // highest one in use.
    show(ControlKind::pbGraphic, 0);
    show(ControlKind::pbGraphic, 2);
    // A position and size unlike the expected result: the insert must move the box from 3, 3 to 0,
    // 1.25 and yet keep its 0.5 by 0.4.
    window.geometries[fakes::FakeDesignWindow::key(ControlKind::pbGraphic, 1)] = ObjectRect{3, 3, 0.5, 0.4};
    choose(QStringLiteral("/srv/logos/PHOTO.JPG"));
    oc::mnuGraphic_Click(state, host);

    EXPECT_EQ(graphicIndex, 1);
    EXPECT_EQ(selectedKind, 13.0f);
    EXPECT_TRUE(shown(ControlKind::pbGraphic, 1));
    expectRect(rect(ControlKind::pbGraphic, 1), 0, 1.25, 0.5, 0.4); // size unchanged
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const platform::FileDialogRequest& req = dialogs.fileRequests[0];
    EXPECT_EQ(req.title, QStringLiteral("Select Picture"));
    EXPECT_TRUE(req.initialFolder.startsWith(QStringLiteral("/srv/logos")));
    EXPECT_EQ(req.filter, QStringLiteral("All Graphic Files|*.bmp;*.jpg;*.ico;*.wmf|Bitmaps (*.bmp)|*.bmp|Jpegs (*.jpg)|"
                                         "*.jpg|Icons (*.ico)|*.ico|Metafiles (*.wmf)|*.wmf|All Files (*.*)|*.*|"));
    EXPECT_EQ(state.GraphicFiles[1], QStringLiteral("/srv/logos/PHOTO.JPG"));
    EXPECT_EQ(window.pictures[1], QStringLiteral("/srv/logos/PHOTO.JPG"));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("DrawResizeHandles(pbGraphic,1)")));
}

TEST_F(ObjectCommandsTest, EachLimitShowsOnlyItsMessage)
{
    struct Case {
        void (*command)(AppState&, oc::Host&);
        ControlKind kind;
        QString text;
        int icon;
        QString title;
    };
    // The first two messages carry no icon and no title; only the rotated text limit has both, so
    // the three cannot share one expectation.
    const Case cases[] = {
        {oc::mnuGraphic_Click, ControlKind::pbGraphic, "You have reached the limit of graphics on an envelope.", 0, ""},
        {oc::mnuBarcodes_Click, ControlKind::pBarcode, "You have reached the limit of barcodes on an envelope.", 0, ""},
        {oc::mnuRotateText_Click, ControlKind::pbRotateText, "You have reached the maximum number of Rotated Texts",
         platform::Msg::Exclamation, "Insert Rotated Text"},
    };
    for (const Case& c : cases) {
        // Fills each slot the kind has, taking the count from controlSlots so that the test
        // follows a changed limit.
        for (int i = 0; i < controlSlots(c.kind); ++i) show(c.kind, i);
        window.calls.clear();
        dialogs.messages.clear();
        c.command(state, host);
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.text.toStdString();
        EXPECT_EQ(dialogs.messages[0].text, c.text);
        EXPECT_EQ(dialogs.messages[0].buttonsAndIcon, c.icon);
        EXPECT_EQ(dialogs.messages[0].title, c.title);
        // An empty call list shows that the refusal comes before the design window is touched.
        EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(' ').toStdString();
    }
    // Checked after the loop for all cases together: a refused picture asks for no file, and a
    // refused rotated text opens no dialog.
    EXPECT_TRUE(dialogs.fileRequests.empty());
    EXPECT_TRUE(rotateShown.isEmpty());
}

TEST_F(ObjectCommandsTest, NewObjectsLandOnTheClusterBandInEitherUnit)
{
    for (const bool mm : {false, true}) {
        SCOPED_TRACE(mm ? "millimetres" : "inches");
        if (mm) useMillimetres();
        const double unit = mm ? 25.4 : 1.0; // design units in an inch
        const double top = 1.25 * unit;
        // Frees the slots filled by the inch pass so that the inserts find slot 0 again. The inch
        // geometry stays behind, so the millimetre pass succeeds only if each insert sets the size
        // anew.
        for (ControlKind k : {ControlKind::pBarcode, ControlKind::pbPermit, ControlKind::pbIndicia})
            for (int i = 0; i < controlSlots(k); ++i) window.visibility.erase(fakes::FakeDesignWindow::key(k, i));

        oc::mnuBarcodes_Click(state, host);
        expectRect(rect(ControlKind::pBarcode, 0), 0, top, 1.5 * unit, 0.2 * unit, 1e-3);
        EXPECT_EQ(selectedKind, 10.0f);

        oc::mnuInsertPermit_Click(state, host);
        // The size is given in twips: 2295 / 1440 is 1.59375 in. With a half-inch margin at the
        // right, the left edge is 9.5 - 0.5 - 1.59375 = 7.40625 in, or about 188.12 mm.
        const double permitWidth = 2295.0 / 1440 * unit;
        expectRect(rect(ControlKind::pbPermit, 0), 9.5 * unit - 0.5 * unit - permitWidth, top, permitWidth,
                   1095.0 / 1440 * unit, 1e-3);

        oc::mnuInsertIndicia_Click(state, host);
        // Same half-inch margin: 9.5 - 0.5 - 1.75 puts the left edge at 7.25 in, or 184.15 mm.
        expectRect(rect(ControlKind::pbIndicia, 0), 9.5 * unit - 0.5 * unit - 1.75 * unit, top, 1.75 * unit, 1.0 * unit,
                   1e-3);
        EXPECT_TRUE(shown(ControlKind::pbPermit, 0));
        EXPECT_TRUE(shown(ControlKind::pbIndicia, 0));
    }
}

TEST_F(ObjectCommandsTest, ASecondPermitOrIndiciaInsertMovesNothing)
{
    show(ControlKind::pbPermit, 0);
    show(ControlKind::pbIndicia, 0);
    // Well away from where a first insert would put either object, so any repositioning would
    // show.
    const ObjectRect where{2, 0.3, 1.6, 0.76};
    window.geometries[fakes::FakeDesignWindow::key(ControlKind::pbPermit, 0)] = where;
    window.geometries[fakes::FakeDesignWindow::key(ControlKind::pbIndicia, 0)] = where;
    oc::mnuInsertPermit_Click(state, host);
    oc::mnuInsertIndicia_Click(state, host);
    expectRect(rect(ControlKind::pbPermit, 0), 2, 0.3, 1.6, 0.76);
    expectRect(rect(ControlKind::pbIndicia, 0), 2, 0.3, 1.6, 0.76);
    // One redraw for each of the two commands, even though nothing moved.
    EXPECT_EQ(window.displayCount, 2);
    // Comparing the whole list also proves that the permit command opened no editor; only the
    // indicia command goes on to its own.
    EXPECT_EQ(editors.calls, QStringList{QStringLiteral("showIndicia()")});
}

TEST_F(ObjectCommandsTest, ACancelledPictureInsertIsTakenBackAndItsSlotReused)
{
    for (const bool mm : {false, true}) {
        SCOPED_TRACE(mm ? "millimetres" : "inches");
        if (mm) useMillimetres();
        // The expected rectangle of a withdrawn slot is fixed in twips and scaled to the design
        // unit: in millimetres, 1200 twips become 21.17 and 360 become 6.35.
        const double perTwip = window.Convert();
        show(ControlKind::pbGraphic, 0);
        show(ControlKind::pbGraphic, 1);
        dialogs.fileAnswers.push_back(std::nullopt);
        oc::mnuGraphic_Click(state, host);
        // The index stays on the withdrawn slot although that slot is hidden again.
        EXPECT_EQ(graphicIndex, 2);
        EXPECT_FALSE(shown(ControlKind::pbGraphic, 2));
        expectRect(rect(ControlKind::pbGraphic, 2), 1200 * perTwip, 360 * perTwip, 225 * perTwip, 210 * perTwip, 1e-3);
        EXPECT_TRUE(state.GraphicFiles[2].isEmpty());

        choose(QStringLiteral("/tmp/again.png"));
        oc::mnuGraphic_Click(state, host);
        EXPECT_EQ(graphicIndex, 2);
        EXPECT_TRUE(shown(ControlKind::pbGraphic, 2));
        // Acts on graphicIndex, still 2, and so frees the slot for the millimetre pass. Without it
        // that pass would find slot 2 taken and its expectations would fail.
        oc::mnuDelete_Click(state, host);
    }
}

TEST_F(ObjectCommandsTest, AnUnreadablePictureIsNamedAndLeavesTheSlotAsItWas)
{
    // Makes the fake window refuse this one path, with the reason that the message is later
    // expected to quote.
    window.unloadablePictures << QStringLiteral("/tmp/broken.wmf");
    choose(QStringLiteral("/tmp/broken.wmf"));
    oc::mnuGraphic_Click(state, host);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("481\nError number: 481")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("/tmp/broken.wmf: unreadable in the test")));
    // A fresh insert stays on the design, where the insert put it, without a picture or a file.
    EXPECT_TRUE(shown(ControlKind::pbGraphic, 0));
    EXPECT_EQ(graphicIndex, 0);
    EXPECT_EQ(rect(ControlKind::pbGraphic, 0).Top, 1.25);
    EXPECT_EQ(rect(ControlKind::pbGraphic, 0).Left, 0);
    EXPECT_TRUE(window.pictures[0].isEmpty());
    EXPECT_TRUE(state.GraphicFiles[0].isEmpty());

    // New Picture then gives that slot a file; a later unreadable choice keeps the picture and its file.
    choose(QStringLiteral("/tmp/logo.png"));
    // Works on graphicIndex, which the failed insert left at 0, so no slot has to be picked first.
    oc::mnuNewPicture_Click(state, host);
    ASSERT_EQ(state.GraphicFiles[0], QStringLiteral("/tmp/logo.png"));
    choose(QStringLiteral("/tmp/broken.wmf"));
    oc::mnuNewPicture_Click(state, host);
    // The count includes the message from the first failure; the successful choice in between
    // added none.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(shown(ControlKind::pbGraphic, 0));
    EXPECT_EQ(state.GraphicFiles[0], QStringLiteral("/tmp/logo.png"));
    EXPECT_EQ(window.pictures[0], QStringLiteral("/tmp/logo.png"));
    // Cancel on a picture with a file changes nothing either.
    dialogs.fileAnswers.push_back(std::nullopt);
    oc::mnuNewPicture_Click(state, host);
    EXPECT_TRUE(shown(ControlKind::pbGraphic, 0));
    EXPECT_EQ(state.GraphicFiles[0], QStringLiteral("/tmp/logo.png"));
}

TEST_F(ObjectCommandsTest, PictureDeleteLeavesAOneUnitHiddenBoxWithoutFile)
{
    choose(QStringLiteral("/tmp/logo.png"));
    oc::mnuGraphic_Click(state, host);
    // Deletes the slot named by graphicIndex, which the insert has just set.
    oc::mnuDelete_Click(state, host);
    EXPECT_FALSE(shown(ControlKind::pbGraphic, 0));
    EXPECT_TRUE(window.pictures[0].isEmpty());
    // One design unit, not one twip.
    EXPECT_EQ(rect(ControlKind::pbGraphic, 0).Width, 1.0);
    EXPECT_EQ(rect(ControlKind::pbGraphic, 0).Height, 1.0);
    EXPECT_TRUE(state.GraphicFiles[0].isEmpty());
    EXPECT_EQ(window.hideHandlesCount, 1);
}

TEST_F(ObjectCommandsTest, GraphicTextFontOpensOnItsFontAndCancelIsSilent)
{
    graphicIndex = 3;
    // The flags stand for bold, italic, strikethrough and underline. They are mixed so that, for
    // example, strikethrough and underline swapped on the way to the dialog would be noticed.
    window.graphicTexts[3] = GraphicTextProps{QStringLiteral("Acme"), {QStringLiteral("Times New Roman"), 9, false, true, true, false}};
    dialogs.fontAnswers.push_back(std::nullopt);
    oc::mnuGraphicTextFont_Click(state, host);
    ASSERT_EQ(dialogs.fontRequests.size(), 1u);
    const platform::FontChoice& opened = dialogs.fontRequests[0];
    EXPECT_EQ(opened.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(opened.size, 9);
    EXPECT_FALSE(opened.bold);
    EXPECT_TRUE(opened.italic);
    EXPECT_TRUE(opened.strikethru);
    EXPECT_FALSE(opened.underline);
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window.graphicText(3).Font.FontName, QStringLiteral("Times New Roman"));

    // Italic and strikethrough are left unset: the chosen font must replace the old one whole, so
    // the old italic may not survive.
    platform::FontChoice f;
    f.name = QStringLiteral("Liberation Serif");
    f.size = 13.5;
    f.bold = true;
    f.underline = true;
    dialogs.fontAnswers.push_back(f);
    oc::mnuGraphicTextFont_Click(state, host);
    const FontAttributes got = window.graphicText(3).Font;
    EXPECT_EQ(got.FontName, f.name);
    EXPECT_EQ(got.FontSize, 13.5);
    EXPECT_TRUE(got.FontBold);
    EXPECT_TRUE(got.FontUnderline);
    EXPECT_FALSE(got.FontItalic);
    // One entry after two runs, because the cancelled dialog did not report a font.
    ASSERT_EQ(currentFonts.size(), 1);
    EXPECT_EQ(currentFonts[0].FontName, f.name);
    EXPECT_EQ(window.displayCount, 1);
}

TEST_F(ObjectCommandsTest, ABarcodeInsertedAndDeletedIsTheNewOne)
{
    show(ControlKind::pBarcode, 0);
    state.Barcodes[0].TEXT = QStringLiteral("<<Zip>>");
    // Points at the old barcode on purpose; the insert must move the index to 1, or the properties
    // and delete commands below would hit slot 0.
    barcodeIndex = 0;
    oc::mnuBarcodes_Click(state, host);
    EXPECT_EQ(barcodeIndex, 1);
    // Set by hand, since the recording editor changes nothing, so that the delete has a text to
    // clear.
    state.Barcodes[1].TEXT = QStringLiteral("12345");
    oc::mnuBarcodeProperties_Click(state, host);
    EXPECT_EQ(editors.calls.last(), QStringLiteral("barcodePopUp(1)"));
    oc::mnuBarcodeDelete_Click(state, host);
    EXPECT_TRUE(shown(ControlKind::pBarcode, 0));
    EXPECT_FALSE(shown(ControlKind::pBarcode, 1));
    EXPECT_EQ(state.Barcodes[0].TEXT, QStringLiteral("<<Zip>>"));
    EXPECT_TRUE(state.Barcodes[1].TEXT.isEmpty());
}

TEST_F(ObjectCommandsTest, RotatedTextInsertOpensTheDialogOnTheNewSlot)
{
    show(ControlKind::pbRotateText, 0);
    oc::mnuRotateText_Click(state, host);
    EXPECT_EQ(rotateIndex, 1);
    EXPECT_TRUE(shown(ControlKind::pbRotateText, 1));
    EXPECT_NEAR(rect(ControlKind::pbRotateText, 1).Top, 1.25, 1e-9);
    EXPECT_EQ(rotateShown, QList<int>{1});
    state.RotateTexts[1].TEXT = QStringLiteral("Fragile");
    // Takes its slot from rotateIndex, which the insert moved to 1.
    oc::mnuRotateDelete_Click(state, host);
    EXPECT_FALSE(shown(ControlKind::pbRotateText, 1));
    EXPECT_TRUE(state.RotateTexts[1].TEXT.isEmpty());
}

} // namespace

// ---- pictures on the real design window -----------------------------------------------------------------

#include "common/MetafileBytes.h"
#include "designer/frmDocument.h"
#include "document/modDocument.h"
#include "document/modJobs.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Saves a job from one state and design window and loads it into a fresh pair, then checks the
// picture by its pixels. Slot 3 is used with 0 to 2 left empty, so the slot number has to survive
// as well.
TEST(PicturesOnTheDesign, AJobNamingAMetafileReopensWithItsPicture)
{
    // The metafile is drawn with the help of this external program, so a machine without it skips
    // the test instead of failing.
    if (QStandardPaths::findExecutable("wmf2svg").isEmpty()) GTEST_SKIP() << "SKIPPED: wmf2svg is not installed";
    testsupport::ScopedRegistry registry;
    platform::FakeUserDialogs dialogs;
    fakes::FakeMainWindow main;
    QTemporaryDir dir;
    const QString wmf = dir.filePath("LOGO.WMF");
    // Metafile colours keep red in the lowest byte, so 0x000000FF is pure red, the colour looked
    // for after reopening.
    ASSERT_TRUE(testsupport::writeAll(wmf, metafilebytes::placeableWmf(0x000000FF)));
    // The block that follows ends the first state and window before the job is reopened, so no
    // picture in memory can be mistaken for a loaded one.
    const QString job = dir.filePath("logo.mvl");
    {
        AppState state;
        state.dialogs = &dialogs;
        state.mainWindow = &main;
        state.UnitScaleMode = 5;
        frmDocument doc(state, nullptr, 96.0);
        state.designWindow = &doc;
        doc.Form_Load();
        doc.setGeometry(ControlKind::pbGraphic, 3, ObjectRect{1, 1, 2, 1});
        doc.setObjectVisible(ControlKind::pbGraphic, 3, true);
        ASSERT_TRUE(doc.loadPicture(3, wmf)) << doc.pictureError().toStdString();
        // loadPicture hands the picture to the window only; the file name is recorded separately
        // here, before the job is saved.
        state.GraphicFiles[3] = wmf;
        ASSERT_TRUE(modJobs::SaveJob(state, job));
    }
    AppState state;
    state.dialogs = &dialogs;
    state.mainWindow = &main;
    // Declared after the state it refers to, and therefore destroyed before it.
    frmDocument doc(state, nullptr, 96.0);
    state.designWindow = &doc;
    doc.Form_Load();
    ASSERT_TRUE(modJobs::loadJob(state, job)) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    ASSERT_TRUE(doc.hasPicture(3));
    const QImage img = doc.picture(3);
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2).rgb(), QColor(Qt::red).rgb());

    // A damaged file in its place keeps the picture that is there and says why.
    const QString damaged = dir.filePath("damaged.wmf");
    // Only the first 30 bytes are written, so the file breaks off early.
    ASSERT_TRUE(testsupport::writeAll(damaged, metafilebytes::plainWmf(0xFF).left(30)));
    EXPECT_FALSE(doc.loadPicture(3, damaged));
    EXPECT_TRUE(doc.pictureError().contains("refused")) << doc.pictureError().toStdString();
    EXPECT_TRUE(doc.hasPicture(3));
}

} // namespace
