// Resetting the design model and the questions asked of it.
#include "DocumentTestSupport.h"
#include "document/modDocument.h"
#include "document/TextUnits.h"
#include "platform/UserDialogs.h"

#include <gtest/gtest.h>

using namespace doctest;

// A box that never had units is left without a list, and the window is not called at all.
// BLANKLINE survives the clearing, so the option set for the box still holds for the text entered
// next.
TEST(ModelClearTextBox, WithoutUnitListResetsTypeAndCaseOnly)
{
    World w;
    w.state.TextBoxes[3].TYPE = 100;
    w.state.TextBoxes[3].UPPERCASE = 1;
    w.state.TextBoxes[3].BLANKLINE = 2;
    ClearTextBox(w.state, 3);
    EXPECT_EQ(w.state.TextBoxes[3].TYPE, 0);
    EXPECT_EQ(w.state.TextBoxes[3].UPPERCASE, 0);
    EXPECT_EQ(w.state.TextBoxes[3].BLANKLINE, 2);
    EXPECT_FALSE(w.state.TextBoxes[3].Units.has_value());
    EXPECT_TRUE(w.design.calls.isEmpty());
}

// A box that had units ends with a single default unit, not an empty list. The selection starts at
// 2 with length 1, so both zeros afterwards show that the caret was really moved.
TEST(ModelClearTextBox, ThreeUnitsLeaveOneBlankUnitAndCaretAtStart)
{
    World w;
    w.state.TextBoxes[0].Units = std::vector<TextUnit>{unit("A"), unit("B"), unit("C")};
    w.design.setRtBoxSelection(0, 2, 1);
    ClearTextBox(w.state, 0);
    // The list must exist and hold one unit before front() is read, so these two checks stop the
    // test when they fail.
    ASSERT_TRUE(w.state.TextBoxes[0].Units.has_value());
    ASSERT_EQ(w.state.TextBoxes[0].Units->size(), 1u);
    EXPECT_EQ(w.state.TextBoxes[0].Units->front(), TextUnit{});
    EXPECT_EQ(w.design.rtBoxSelStart(0), 0);
    EXPECT_EQ(w.design.rtBoxSelLength(0), 0);
}

TEST(ModelClear, BarcodeKeepsPlacementAndSize)
{
    World w;
    // A reference into the state, so the checks below see what ClearBarcode changed.
    BarcodeRecord& b = w.state.Barcodes[1];
    // Each member gets a value different from its cleared one, so what is reset and what is kept
    // can both be seen. Clearing a single barcode leaves size 16, position 2 and box 7, whereas
    // ClearDocument puts these back to 12, 0 and 0.
    b = BarcodeRecord{"<<ZIP>>", "USPSIMBStandard", true, 16, 2, 7};
    w.design.setObjectVisible(ControlKind::pBarcode, 1, true);
    ClearBarcode(w.state, 1);
    EXPECT_TRUE(b.TEXT.isEmpty());
    EXPECT_TRUE(b.FONTNAME.isEmpty());
    EXPECT_FALSE(b.CALCHECKDIGIT);
    EXPECT_EQ(b.FONTSIZE, 16);
    EXPECT_EQ(b.POSITION, 2);
    EXPECT_EQ(b.TEXTBOXINDEX, 7);
    EXPECT_FALSE(w.design.isObjectVisible(ControlKind::pBarcode, 1));
    // Hiding is not enough: the picture is also erased once, so the old bars do not come back when
    // the slot is shown again.
    EXPECT_EQ(w.design.eraseCount(ControlKind::pBarcode, 1), 1);
    EXPECT_EQ(w.design.hideHandlesCount, 1);
}

// The three kinds are cleared differently. The indicia loses its mail type and number but keeps
// its language, the permit's font is reset in the window and not in a record, and the rotated text
// goes back to a complete set of defaults.
TEST(ModelClear, IndiciaKeepsLanguagePermitGetsArial8RotatedTextDefaults)
{
    World w;
    w.state.IndiciaRecord = IndiciaRecord{"Lettermail", "12345", "FR"};
    w.state.PermitRecord.MAILTYPE = "FIRST-CLASS MAIL";
    w.state.PermitRecord.PERMITNUMBER = "42";
    w.design.permit = FontAttributes{"Courier", 14, true, false, false, false};
    w.state.RotateTexts[4] = RotateTextRecord{"Courier", 9, "Hello", 45.0f, true, true, true, true};

    ClearIndicia(w.state);
    ClearPermit(w.state);
    ClearRotatedText(w.state, 4);

    EXPECT_EQ(w.state.IndiciaRecord.LANGUAGE, "FR");
    EXPECT_TRUE(w.state.IndiciaRecord.MAILTYPE.isEmpty());
    EXPECT_TRUE(w.state.IndiciaRecord.CPCNUMBER.isEmpty());
    EXPECT_TRUE(w.state.PermitRecord.MAILTYPE.isEmpty());
    EXPECT_TRUE(w.state.PermitRecord.PERMITNUMBER.isEmpty());
    EXPECT_EQ(w.design.permit.FontName, "Arial");
    EXPECT_EQ(w.design.permit.FontSize, 8);
    const RotateTextRecord& r = w.state.RotateTexts[4];
    EXPECT_EQ(r.FONTNAME, "Times New Roman");
    EXPECT_EQ(r.FONTSIZE, 20);
    EXPECT_FLOAT_EQ(r.ANGLE, 30.0f);
    EXPECT_TRUE(r.TEXT.isEmpty());
    EXPECT_FALSE(r.FONTBOLD || r.FONTITALIC || r.FONTSTRIKETHRU || r.FONTUNDERLINE);
    EXPECT_EQ(w.design.hideHandlesCount, 2); // permit and indicia, not the rotated text
}

// Starts from a design with something set in nearly every part, then checks three things: what is
// emptied, what is deliberately kept (the pause text and the delimiter character), and where the
// hidden objects are parked.
TEST(ModelClearDocument, LeavesAnEmptyDesignWithDefaultsAndNoMergeSource)
{
    World w;
    AppState& s = w.state;
    s.TextBoxes[2].Units = std::vector<TextUnit>{unit("x")};
    s.GraphicFiles[1] = "/tmp/a.bmp";
    s.Barcodes[0].TEXT = "<<ZIP>>";
    s.Barcodes[0].FONTSIZE = 16;
    s.Barcodes[0].POSITION = 2;
    s.Barcodes[0].TEXTBOXINDEX = 5;
    s.RotateTexts[0].FONTNAME = "Courier";
    s.MergeRecordset = makeRecordset({"NAME"}, {{QVariant("a")}});
    s.RecordsetOpen = true;
    s.MergeFileName = "/data/a.txt";
    s.DocumentState.DocumentOpen = true;
    s.DocumentState.JobFileName = "/jobs/a.mvl";
    s.DocumentState.PauseText = "kept";
    s.SchemaRecord.DELIMITTYPE = 2;
    s.SchemaRecord.COLWIDTH = std::vector<int16_t>{5, 10, 0};
    s.SchemaRecord.DELIMITER = ";";
    w.design.setObjectVisible(ControlKind::rtBox, 2, true);
    w.design.setObjectVisible(ControlKind::pbIndicia, 0, true);
    w.design.setObjectVisible(ControlKind::rtGraphic, 3, true);
    w.design.setGraphicText(3, GraphicTextProps{"old job", {}});
    w.design.pictures[1] = "/tmp/a.bmp";
    // The envelope width and the top of the current cluster decide where permit and indicia are
    // parked, so both get values that can be recognised in the results.
    w.design.picture1Width = 9.5;
    w.design.clusterIndex = 2;
    w.design.setGeometry(ControlKind::picCluster, 2, ObjectRect{0, 1.75, 3, 1});

    ClearDocument(s);

    EXPECT_FALSE(s.MergeRecordset);
    EXPECT_FALSE(s.MergeDatabase);
    EXPECT_FALSE(s.RecordsetOpen);
    EXPECT_TRUE(s.MergeFileName.isEmpty());
    EXPECT_TRUE(s.DocumentState.JobFileName.isEmpty());
    EXPECT_FALSE(s.DocumentState.DocumentOpen);
    EXPECT_EQ(s.DocumentState.PauseText, "kept");
    for (const TextBoxRecord& b : s.TextBoxes) EXPECT_FALSE(b.Units.has_value());
    for (const QString& g : s.GraphicFiles) EXPECT_TRUE(g.isEmpty());
    for (const BarcodeRecord& b : s.Barcodes) {
        EXPECT_EQ(b.FONTSIZE, 12);
        EXPECT_TRUE(b.TEXT.isEmpty());
        EXPECT_EQ(b.POSITION, 0);
        EXPECT_EQ(b.TEXTBOXINDEX, 0); // a cleared barcode refers to no chosen box by 0, not -1
    }
    for (const RotateTextRecord& r : s.RotateTexts) {
        EXPECT_EQ(r.FONTNAME, "Times New Roman");
        EXPECT_EQ(r.FONTSIZE, 20);
        EXPECT_FLOAT_EQ(r.ANGLE, 30.0f);
    }
    EXPECT_EQ(s.SchemaRecord.DELIMITTYPE, 0);
    // The column widths become an empty list, not a missing one, so code that reads the list after
    // a reset still finds it set.
    ASSERT_TRUE(s.SchemaRecord.COLWIDTH.has_value());
    EXPECT_TRUE(s.SchemaRecord.COLWIDTH->empty());
    EXPECT_EQ(s.SchemaRecord.DELIMITER, ";");
    EXPECT_FALSE(w.design.isObjectVisible(ControlKind::rtBox, 2));
    EXPECT_FALSE(w.design.isObjectVisible(ControlKind::pbIndicia, 0));
    EXPECT_FALSE(w.design.isObjectVisible(ControlKind::rtGraphic, 3));
    EXPECT_TRUE(w.design.graphicText(3).Text.isEmpty());
    EXPECT_FALSE(w.design.hasPicture(1));
    EXPECT_FALSE(DocumentHasObjects(s));

    // Parking places, in inches (one twip = 1/1440 inch).
    struct Park { ControlKind kind; int index; double left, top, width, height; };
    // Written in twips. Slots of one kind stand side by side at a fixed step: pictures 360 apart,
    // 480 + 4*360 = 1920, and rotated texts 480 apart, 5640 + 4*480 = 7560. The permit is placed
    // from the right edge: 13680 - 720 - 2295 = 10665.
    const Park parks[] = {
        {ControlKind::pbGraphic, 0, 480, 360, 225, 210},   {ControlKind::pbGraphic, 4, 1920, 360, 225, 210},
        {ControlKind::pBarcode, 0, 360, 1680, 255, 255},   {ControlKind::pBarcode, 2, 1080, 1680, 255, 255},
        {ControlKind::pbRotateText, 0, 5640, 1680, 375, 375}, {ControlKind::pbRotateText, 4, 7560, 1680, 375, 375},
        {ControlKind::pbPermit, 0, 9.5 * 1440 - 720 - 2295, 0, 2295, 1095},
        {ControlKind::pbIndicia, 0, 9.5 * 1440 - 720 - 2520, 1.75 * 1440, 2520, 1440},
    };
    for (const Park& p : parks) {
        SCOPED_TRACE((fakes::kindName(p.kind) + QString::number(p.index)).toStdString());
        const ObjectRect r = w.design.geometry(p.kind, p.index);
        // The window keeps inches, so the values are turned back into twips, and the tolerance
        // absorbs the rounding of the division by 1440.
        EXPECT_NEAR(r.Left * 1440, p.left, 0.01);
        EXPECT_NEAR(r.Top * 1440, p.top, 0.01);
        EXPECT_NEAR(r.Width * 1440, p.width, 0.01);
        EXPECT_NEAR(r.Height * 1440, p.height, 0.01);
    }
}

namespace {
// A canvas that fails when asked for the envelope width, half-way through the reset.
struct FailingCanvas : fakes::FakeDesignWindow {
    // The reset asks for this width when it parks the objects at the right edge. By then the merge
    // source is closed and the boxes are hidden, but the job file name has not been cleared.
    double Picture1Width() const override { throw VbError(VbErr::SubscriptOutOfRange, "Subscript out of range"); }
};
} // namespace

// A failing reset reports itself in one message and does not roll back. The merge source is gone
// and the box is hidden, while the job name is still there.
TEST(ModelClearDocument, FailureIsReportedAndTheStepsDoneStayDone)
{
    World w;
    FailingCanvas canvas;
    platform::FakeUserDialogs dialogs;
    // Only the canvas and the dialogs are replaced. The main window stays the one from World,
    // which is why its status panel can be checked at the end.
    w.state.designWindow = &canvas;
    w.state.dialogs = &dialogs;
    w.state.MergeRecordset = makeRecordset({"NAME"}, {{QVariant("a")}});
    w.state.MergeFileName = "/data/a.txt";
    w.state.DocumentState.JobFileName = "/jobs/a.mvl";
    canvas.setObjectVisible(ControlKind::rtBox, 0, true);

    NewDocument(w.state);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("MRV:2030")) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].title, "Error");
    EXPECT_FALSE(w.state.MergeRecordset);
    EXPECT_TRUE(w.state.MergeFileName.isEmpty());
    EXPECT_FALSE(canvas.isObjectVisible(ControlKind::rtBox, 0));
    EXPECT_EQ(w.state.DocumentState.JobFileName, "/jobs/a.mvl"); // the last step was not reached
    // NewDocument goes on after the reset reported its own failure.
    EXPECT_EQ(w.main.statusPanel("dbstatus"), "No Database");
}

TEST(ModelClearDocument, NewDocumentShowsNoDatabase)
{
    struct Case { qint16 language; QString text; };
    const Case cases[] = {{0, "No Database"}, {1, QString::fromUtf8("Pas de base de données")}, {2, "Keine Datenbank"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        World w;
        w.state.Language = c.language;
        // A name left over from an earlier merge file must disappear together with the change of
        // status.
        w.main.setStatusPanel("dbname", "/data/a.txt");
        NewDocument(w.state);
        EXPECT_EQ(w.main.statusPanel("dbstatus"), c.text);
        EXPECT_TRUE(w.main.statusPanel("dbname").isEmpty());
    }
}

// A new state must start with the same barcode size and rotated-text defaults that ClearDocument
// restores, so a fresh design and a cleared one behave alike.
TEST(ModelDefaults, InitDesignDefaults)
{
    World w;
    InitDesignDefaults(w.state);
    for (const BarcodeRecord& b : w.state.Barcodes) EXPECT_EQ(b.FONTSIZE, 12);
    for (const RotateTextRecord& r : w.state.RotateTexts) {
        EXPECT_EQ(r.FONTNAME, "Times New Roman");
        EXPECT_EQ(r.FONTSIZE, 20);
        EXPECT_FLOAT_EQ(r.ANGLE, 30.0f);
    }
}

TEST(ModelDocumentHasObjects, CountsWhatTheDesignShows)
{
    struct Case { const char* what; ControlKind kind; int index; bool withPicture; bool expected; };
    // A picture slot counts only when it is visible and holds a picture, whereas the other kinds
    // count as soon as they are shown. The address cluster does not count even when visible, so a
    // design showing nothing else is still empty.
    const Case cases[] = {
        {"visible picture slot without picture", ControlKind::pbGraphic, 2, false, false},
        {"visible picture", ControlKind::pbGraphic, 2, true, true},
        {"permit", ControlKind::pbPermit, 0, false, true},
        {"rotated text", ControlKind::pbRotateText, 4, false, true},
        {"text box", ControlKind::rtBox, 11, false, true},
        {"barcode", ControlKind::pBarcode, 0, false, true},
        {"indicia alone", ControlKind::pbIndicia, 0, false, true},
        {"graphic text alone", ControlKind::rtGraphic, 1, false, true},
        {"address cluster block", ControlKind::picCluster, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // Makes sure the later answer comes from the one object shown below and not from something
        // World starts with.
        EXPECT_FALSE(DocumentHasObjects(w.state));
        w.design.setObjectVisible(c.kind, c.index, true);
        if (c.withPicture) w.design.pictures[c.index] = "/tmp/p.bmp";
        EXPECT_EQ(DocumentHasObjects(w.state), c.expected);
    }
}

TEST(ModelRecordMatches, PauseTest)
{
    struct Case { const char* what; const char* pauseText; int row; bool expected; };
    // The pause text may stand anywhere in the value and case is ignored, so "bag" is found in
    // "NEW BAG 3". A Null field does not match even an empty pause text, although an empty text
    // matches any other value.
    const Case cases[] = {
        {"lower-case pause text inside an upper-case value", "bag", 0, true},
        {"not contained", "bundle", 0, false},
        {"Null field", "bag", 1, false},
        {"empty pause text matches a non-Null value", "", 0, true},
        {"empty pause text, Null field", "", 1, false},
        {"after the last record", "bag", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.state.MergeRecordset = makeRecordset({"NAME", "BREAK"}, {{QVariant("a"), QVariant("NEW BAG 3")},
                                                                   {QVariant("b"), QVariant()}});
        // Row 2 is one past the two records, so that case asks the question where there is no
        // current record.
        for (int i = 0; i < c.row; ++i) w.state.MergeRecordset->MoveNext();
        w.state.DocumentState.PauseColumn = "BREAK";
        w.state.DocumentState.PauseText = c.pauseText;
        EXPECT_EQ(RecordMatches(w.state), c.expected);
    }
    // A recordset without rows and a missing recordset both answer no and raise nothing, so the
    // question may be asked before any data are open.
    World empty;
    empty.state.MergeRecordset = makeRecordset({"BREAK"}, {});
    empty.state.DocumentState.PauseColumn = "BREAK";
    EXPECT_FALSE(RecordMatches(empty.state));
    World none;
    EXPECT_FALSE(RecordMatches(none.state));
}

// A pause column that the data lack is an error here, unlike an unknown field in a text box, which
// merges as empty text.
TEST(ModelRecordMatches, UnknownPauseColumnRaises)
{
    World w;
    w.state.MergeRecordset = makeRecordset({"NAME"}, {{QVariant("a")}});
    w.state.DocumentState.PauseColumn = "NOPE";
    EXPECT_THROW(RecordMatches(w.state), VbError);
}
