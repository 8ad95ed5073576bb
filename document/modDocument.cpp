/*
 * Returns a design to its empty state and answers two questions about it. The records in AppState
 * are reset first and then, when a design window exists, the controls that show them, so the same
 * calls work on a model without windows. Clearing the whole document builds on the resets for
 * single objects and then restores default sizes and home positions, which must follow the wiping
 * of the records. Starting a new document adds the status panels, and opening a job or putting
 * back a held design goes through that same path.
 */
#include "document/modDocument.h"

#include "document/FieldText.h"
#include "document/TextUnits.h"
#include "foundation/modUtils.h"

namespace design {

void CheckIndex(int index, int count)
{
    if (index < 0 || index >= count) throw VbError(VbErr::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

} // namespace design

namespace {

// Reports through the program's error box when one is available; a model used without windows (tests,
// batch code) has nobody to show it to.
void reportStandard(AppState& state, const VbError& e, const char* tag)
{
    if (state.dialogs) StandardError(e, QString::fromLatin1(tag), *state.dialogs);
}

// Differs from reportStandard in going through ShowError, which takes the tag before the error.
void reportShow(AppState& state, const VbError& e, const char* tag)
{
    if (state.dialogs) ShowError(QString::fromLatin1(tag), e, *state.dialogs);
}

// The caller works in twips and twip is the window's factor for one of them: with a factor of 0.5,
// a left of 1200 becomes 600.
ObjectRect twipsRect(float twip, double left, double top, double width, double height)
{
    return ObjectRect{left * twip, top * twip, width * twip, height * twip};
}

// Sets only font name, size and angle. Text and the four styles stay, so a caller that wants them
// gone clears them itself.
void resetRotateDefaults(RotateTextRecord& r)
{
    r.FONTNAME = QString::fromLatin1(design::DefaultRotateFont);
    r.FONTSIZE = design::DefaultRotateSize;
    r.ANGLE = design::DefaultRotateAngle;
}

} // namespace

// Errors, a bad index included, are reported here and do not reach the caller, so the loop in
// ClearDocument goes on to the next box.
void ClearTextBox(AppState& state, int n)
{
    try {
        design::CheckIndex(n, design::TextBoxCount);
        TextBoxRecord& box = state.TextBoxes[n];
        box.TYPE = 0;
        box.UPPERCASE = 0;
        if (!box.Units) return; // never filled since the last reset: nothing to remove
        // Remove from the highest index down, passing the index as the unit number; the call made with
        // 0 removes the first unit, and the list ends as one blank unit.
        for (;;) {
            // The size is read again on each pass because the deletion shortens the list. Three
            // units give calls with 2, 1 and 0, and the test after the call ends the loop.
            const int k = box.Units ? static_cast<int>(box.Units->size()) - 1 : -1;
            DeleteTextUnit(state, k, n);
            if (k < 1) break;
        }
    } catch (const VbError& e) {
        reportStandard(state, e, "XMRV:2007");
    }
}

// Forgets only the stored name; the picture and its control are cleared in ClearDocument. A bad
// index throws to the caller.
void ClearGraphicFile(AppState& state, int i)
{
    design::CheckIndex(i, design::GraphicCount);
    state.GraphicFiles[i].clear();
}

// FONTSIZE, POSITION and TEXTBOXINDEX keep their values here. ClearDocument gets them reset by
// replacing the records beforehand, and sets the default size afterwards.
void ClearBarcode(AppState& state, int i)
{
    design::CheckIndex(i, design::BarcodeCount);
    if (IDesignWindow* w = state.designWindow) {
        w->eraseObject(ControlKind::pBarcode, i);
        w->setObjectVisible(ControlKind::pBarcode, i, false);
        w->HideHandles();
    }
    BarcodeRecord& b = state.Barcodes[i];
    b.CALCHECKDIGIT = false;
    b.FONTNAME.clear();
    b.TEXT.clear();
}

void ClearRotatedText(AppState& state, int i)
{
    design::CheckIndex(i, design::RotateTextCount);
    if (IDesignWindow* w = state.designWindow) {
        w->eraseObject(ControlKind::pbRotateText, i);
        w->setObjectVisible(ControlKind::pbRotateText, i, false);
    }
    RotateTextRecord& r = state.RotateTexts[i];
    resetRotateDefaults(r);
    r.FONTBOLD = false;
    r.FONTITALIC = false;
    r.FONTSTRIKETHRU = false;
    r.FONTUNDERLINE = false;
    r.TEXT.clear();
}

void ClearPermit(AppState& state)
{
    if (IDesignWindow* w = state.designWindow) {
        w->eraseObject(ControlKind::pbPermit, 0);
        w->setObjectVisible(ControlKind::pbPermit, 0, false);
        w->HideHandles();
    }
    // The leading :: names the type, which shares its name with the member. Replacing the whole
    // record also covers fields added to it later.
    state.PermitRecord = ::PermitRecord{};
    if (IDesignWindow* w = state.designWindow) {
        FontAttributes font = w->permitFont(); // the styles stay as they were
        font.FontName = QStringLiteral("Arial");
        font.FontSize = 8;
        w->setPermitFont(font);
    }
}

// LANGUAGE is left as it is. LoadIndicia fills in EN only when that field is blank, so a language
// already set outlives the reset.
void ClearIndicia(AppState& state)
{
    state.IndiciaRecord.CPCNUMBER.clear();
    state.IndiciaRecord.MAILTYPE.clear();
    if (IDesignWindow* w = state.designWindow) {
        w->eraseObject(ControlKind::pbIndicia, 0);
        w->setObjectVisible(ControlKind::pbIndicia, 0, false);
        w->HideHandles();
    }
}

void EraseDesignArrays(AppState& state)
{
    for (TextBoxRecord& box : state.TextBoxes) box = TextBoxRecord{};
    for (QString& file : state.GraphicFiles) file.clear();
    for (BarcodeRecord& b : state.Barcodes) b = BarcodeRecord{};
    for (RotateTextRecord& r : state.RotateTexts) r = RotateTextRecord{};
}

// An error ends the remaining steps and is reported here, not thrown. A caller that wants to keep
// the merge source must move it out of state first, as HeldDesign does, because it is closed here.
void ClearDocument(AppState& state)
{
    try {
        // Has to run before the default sizes are set further down, or it would wipe them again.
        EraseDesignArrays(state);
        ClearPermit(state);
        ClearIndicia(state);
        state.MergeFileName.clear();
        // The recordset goes before its database. A pointer that was moved out is null and is
        // skipped.
        if (state.MergeRecordset) {
            state.MergeRecordset->Close();
            state.MergeRecordset.reset();
        }
        if (state.MergeDatabase) {
            state.MergeDatabase->Close();
            state.MergeDatabase.reset();
        }
        // With the recordset gone, nothing may still believe a table is open (the record step buttons
        // would use a recordset that no longer exists).
        state.RecordsetOpen = false;

        for (int n = 0; n < design::TextBoxCount; ++n) ClearTextBox(state, n);
        for (int i = 0; i < design::GraphicCount; ++i) ClearGraphicFile(state, i);
        for (int i = 0; i < design::BarcodeCount; ++i) ClearBarcode(state, i);

        IDesignWindow* w = state.designWindow;
        if (w) {
            for (int n = 0; n < design::TextBoxCount; ++n) {
                w->setObjectVisible(ControlKind::rtBox, n, false);
                w->clearRtBox(n);
            }
        }
        // The 0 used without a window never reaches a control, since each placement below needs
        // the window.
        const float twip = w ? w->Convert() : 0.0f;
        for (int i = 0; i < design::GraphicCount; ++i) {
            if (!w) break;
            w->setObjectVisible(ControlKind::pbGraphic, i, false);
            // Home places lie in a row: slot 0 at 480 twips, slot 1 at 840, slot 2 at 1200, each
            // 225 wide, which leaves a gap of 135.
            w->setGeometry(ControlKind::pbGraphic, i, twipsRect(twip, 480 + 360 * i, 360, 225, 210));
            w->eraseObject(ControlKind::pbGraphic, i);
            w->clearPicture(i);
        }
        for (int i = 0; i < design::BarcodeCount; ++i) {
            if (w) {
                w->setObjectVisible(ControlKind::pBarcode, i, false);
                w->setGeometry(ControlKind::pBarcode, i, twipsRect(twip, 360 * (i + 1), 1680, 255, 255));
            }
            // Stands outside the window test so that a model without windows gets the default too.
            state.Barcodes[i].FONTSIZE = design::DefaultBarcodeSize;
        }
        for (int i = 0; i < design::RotateTextCount; ++i) {
            resetRotateDefaults(state.RotateTexts[i]);
            if (w) {
                w->setObjectVisible(ControlKind::pbRotateText, i, false);
                w->setGeometry(ControlKind::pbRotateText, i, twipsRect(twip, 5640 + 480 * i, 1680, 375, 375));
            }
        }
        if (w) {
            w->setObjectVisible(ControlKind::pbPermit, 0, false);
            // Aligned to the right, ending 720 twips before the canvas edge. With a factor of 0.1
            // and a canvas 1000 wide, the width is 229.5 and the left 1000 - 72 - 229.5 = 698.5.
            const double permitWidth = 2295 * twip;
            w->setGeometry(ControlKind::pbPermit, 0,
                           ObjectRect{w->Picture1Width() - 720 * twip - permitWidth, 0, permitWidth, 1095 * twip});

            w->eraseObject(ControlKind::pbIndicia, 0);
            w->setObjectVisible(ControlKind::pbIndicia, 0, false);
            const double indiciaWidth = 2520 * twip;
            // Comes from the window already in its own units, so it is not multiplied by the
            // factor.
            const double clusterTop = w->geometry(ControlKind::picCluster, w->ClusterIndex()).Top;
            w->setGeometry(ControlKind::pbIndicia, 0,
                           ObjectRect{w->Picture1Width() - 720 * twip - indiciaWidth, clusterTop, indiciaWidth,
                                      1440 * twip});

            // Graphic texts have no record of their own; emptying them here keeps New and Open from
            // carrying the previous job's texts into the next one.
            for (int i = 0; i < 5; ++i) {
                w->setObjectVisible(ControlKind::rtGraphic, i, false);
                w->setGraphicText(i, GraphicTextProps{});
            }
        }

        // With type 0 a save writes no SCHEMA rows.
        state.SchemaRecord.DELIMITTYPE = 0;
        state.SchemaRecord.COLWIDTH = std::vector<int16_t>{};

        if (w) {
            w->HideHandles();
            // The fields would otherwise go on acting on whatever takes the old object's slot next.
            w->ClearPosition();
        }
        // Reached only when no step above threw; after an error the document still counts as it
        // did before.
        state.DocumentState.DocumentOpen = false;
        state.DocumentState.JobFileName.clear();
    } catch (const VbError& e) {
        reportShow(state, e, "MRV:2030");
    }
}

// ClearDocument traps its own VbError, so the status panels are reset even when the clearing
// stopped halfway.
void NewDocument(AppState& state)
{
    try {
        ClearDocument(state);
        if (IMainWindow* m = state.mainWindow) {
            m->setStatusPanel(QStringLiteral("dbstatus"), state.res().frmMorvelant_statusBar_Panel4());
            m->setStatusPanel(QStringLiteral("dbname"), QString());
        }
    } catch (const VbError& e) {
        reportShow(state, e, "MRV:2020");
    }
}

// Fills in defaults without clearing texts or touching the window.
void InitDesignDefaults(AppState& state)
{
    try {
        for (BarcodeRecord& b : state.Barcodes) b.FONTSIZE = design::DefaultBarcodeSize;
        for (RotateTextRecord& r : state.RotateTexts) resetRotateDefaults(r);
    } catch (const VbError& e) {
        reportShow(state, e, "MRV:2040");
    }
}

bool DocumentHasObjects(const AppState& state)
{
    const IDesignWindow* w = state.designWindow;
    if (!w) return false;
    // A graphic counts only when it is visible and holds a picture; for the other kinds visibility
    // is enough.
    for (int i = 0; i < design::GraphicCount; ++i)
        if (w->isObjectVisible(ControlKind::pbGraphic, i) && w->hasPicture(i)) return true;
    if (w->isObjectVisible(ControlKind::pbPermit, 0)) return true;
    for (int i = 0; i < design::RotateTextCount; ++i)
        if (w->isObjectVisible(ControlKind::pbRotateText, i)) return true;
    for (int n = 0; n < design::TextBoxCount; ++n)
        if (w->isObjectVisible(ControlKind::rtBox, n)) return true;
    for (int i = 0; i < design::BarcodeCount; ++i)
        if (w->isObjectVisible(ControlKind::pBarcode, i)) return true;
    // An indicia or a graphic text alone is a design too: closing it must not skip the save question.
    if (w->isObjectVisible(ControlKind::pbIndicia, 0)) return true;
    for (int i = 0; i < 5; ++i)
        if (w->isObjectVisible(ControlKind::rtGraphic, i)) return true;
    return false;
}

// The match ignores case and may lie anywhere in the field: "stop" matches "Full STOP here". An
// empty PauseText matches every record whose field is not Null.
bool RecordMatches(const AppState& state)
{
    const engine::Recordset* rs = state.MergeRecordset.get();
    if (!design::HasCurrentRecord(rs)) return false;
    QString text;
    if (!design::FieldText(*rs, state.DocumentState.PauseColumn, text)) return false; // Null
    return text.toUpper().contains(state.DocumentState.PauseText.toUpper());
}
