/*
 * Runs the insert, edit and delete commands for pictures, rotated texts, barcodes, permit and
 * indicia. Each kind has a fixed set of controls in the design window, and a hidden control counts
 * as a free slot, so visibility alone decides what an insert may reuse. An insert takes a slot,
 * places it at the top of the current address-cluster band and shows it; for the first three kinds
 * it also stores the slot number through Host, where later property and delete commands read it.
 * Commands that place or redraw need state.designWindow set, while dialogs, object editors and
 * Host callbacks may be absent.
 */
#include "designer/ObjectCommands.h"

#include "designer/DesignerCommon.h"
#include "document/AppState.h"
#include "document/modDocument.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"
#include "render/PictureLoader.h"

namespace ObjectCommands {

namespace {

// Written through Host::SelectedKind, which points to a float, hence the type.
constexpr float KindBarcode = 10;
constexpr float KindPicture = 13;

// The first hidden slot of a kind, or -1 when all are shown.
int freeSlot(const IDesignWindow& w, ControlKind kind)
{
    for (int i = 0; i < controlSlots(kind); ++i)
        if (!w.isObjectVisible(kind, i)) return i;
    return -1;
}

// Read afresh on each insert, so a new object lands on the band that is current at that moment.
// The value is in the design window's own unit, like other geometry here, and needs no twip
// factor.
double clusterTop(const IDesignWindow& w)
{
    return w.geometry(ControlKind::picCluster, w.ClusterIndex()).Top;
}

// Without an index variable in Host these three fall back to slot 0, so a command then acts on the
// first object of its kind.
int graphicIndex(const Host& h) { return h.GraphicIndex ? *h.GraphicIndex : 0; }
int rotateIndex(const Host& h) { return h.RotateTextIndex ? *h.RotateTextIndex : 0; }
int barcodeIndex(const Host& h) { return h.BarcodeIndex ? *h.BarcodeIndex : 0; }

// A picture inserted but never given a file goes back to its resting place, hidden and empty.
void takeBackPicture(AppState& state, int i)
{
    IDesignWindow& w = *state.designWindow;
    const double t = w.Convert();
    w.setObjectVisible(ControlKind::pbGraphic, i, false);
    // The literals are twips and t turns them into the window's unit. Resting places step by 360
    // twips: slot 0 has its left edge at 480, slot 1 at 840, slot 2 at 1200.
    w.setGeometry(ControlKind::pbGraphic, i, ObjectRect{(480.0 + 360.0 * i) * t, 360.0 * t, 225.0 * t, 210.0 * t});
    w.eraseObject(ControlKind::pbGraphic, i);
    w.clearPicture(i);
}

// A single object (permit, indicia) of the given size in twips, its right edge half an inch inside the
// envelope's, on the current address-cluster band; left where it is when already shown.
void placeSingle(AppState& state, ControlKind kind, double widthTwips, double heightTwips)
{
    IDesignWindow& w = *state.designWindow;
    if (w.isObjectVisible(kind, 0)) return;
    const double t = w.Convert();
    const double width = widthTwips * t;
    // 720 twips is the half inch. On a surface 13680 twips wide, a permit of 2295 gets its left
    // edge at 13680 - 720 - 2295 = 10665 twips.
    w.setGeometry(kind, 0, ObjectRect{w.Picture1Width() - 720.0 * t - width, clusterTop(w), width, heightTwips * t});
    w.setObjectVisible(kind, 0, true);
}

} // namespace

QString pictureFilter()
{
    // Labels and patterns alternate, separated by bars, and the string ends with a bar; a new file
    // type needs both parts, and its pattern in the first group too if it should show by default.
    return QStringLiteral("All Graphic Files|*.bmp;*.jpg;*.ico;*.wmf|Bitmaps (*.bmp)|*.bmp|Jpegs (*.jpg)|*.jpg|"
                          "Icons (*.ico)|*.ico|Metafiles (*.wmf)|*.wmf|All Files (*.*)|*.*|");
}

// ---- pictures ----------------------------------------------------------------------------------------

void mnuGraphic_Click(AppState& state, Host& host)
{
    IDesignWindow& w = *state.designWindow;
    const int i = freeSlot(w, ControlKind::pbGraphic);
    if (i < 0) {
        if (state.dialogs)
            state.dialogs->messageBox(state.res().FRMMORVELANT_MNUGRAPHIC_CLICK_MSGBOX(), platform::Msg::OKOnly);
        return;
    }
    try {
        // Only Top and Left change here; the slot keeps the size it had, whether from its resting
        // place or from an earlier delete.
        ObjectRect r = w.geometry(ControlKind::pbGraphic, i);
        r.Top = clusterTop(w);
        r.Left = 0;
        w.setGeometry(ControlKind::pbGraphic, i, r);
        w.eraseObject(ControlKind::pbGraphic, i);
        w.setObjectVisible(ControlKind::pbGraphic, i, true);
        // Must be set before mnuNewPicture_Click runs, because that command finds its slot through
        // this index and not through a parameter.
        if (host.GraphicIndex) *host.GraphicIndex = static_cast<qint16>(i);
        if (host.SelectedKind) *host.SelectedKind = KindPicture;
    } catch (const VbError&) {
        return; // the insert ends quietly
    }
    mnuNewPicture_Click(state, host);
}

void mnuNewPicture_Click(AppState& state, Host& host)
{
    IDesignWindow& w = *state.designWindow;
    const int i = graphicIndex(host);
    if (!state.dialogs) return;
    Settings settings(state.registry);
    platform::FileDialogRequest request;
    request.title = state.res().SELECT_PICTURE();
    request.initialFolder = settings.GetPathSetting(QStringLiteral("ImagePath"));
    request.defaultName.clear();
    request.filter = pictureFilter();
    const std::optional<platform::FileChoice> choice = state.dialogs->openFile(request);
    if (!choice) {
        // An empty path marks a slot that never got a file, so cancelling undoes the insert. When
        // the command is used to replace an existing picture, the path is set and cancelling
        // leaves everything in place.
        if (state.GraphicFiles[i].isEmpty()) takeBackPicture(state, i);
        return;
    }
    if (choice->path.isEmpty()) return;
    if (!w.loadPicture(i, choice->path)) {
        const QString reason = w.pictureError().isEmpty() ? QStringLiteral("the picture cannot be read") : w.pictureError();
        // The slot stays as it is: a fresh insert stays on the design without a picture (another
        // file can be chosen for it), and a picture that already had a file keeps it.
        designer::ShowError(state, VbError(render::InvalidPictureError, choice->path + QStringLiteral(": ") + reason),
                            QString::number(render::InvalidPictureError));
        return;
    }
    // Recorded only after the load succeeded, so GraphicFiles never takes a path from here that
    // could not be read.
    state.GraphicFiles[i] = choice->path;
    w.DrawResizeHandles(ControlKind::pbGraphic, i);
}

void mnuScale_Click(AppState& state, Host& host)
{
    if (host.scaleGraphic) host.scaleGraphic(graphicIndex(host));
}

void mnuGraphicTextFont_Click(AppState& state, Host& host)
{
    IDesignWindow& w = *state.designWindow;
    const int i = graphicIndex(host);
    if (!state.dialogs) return;
    try {
        // Opened on the graphic text's own font, so that OK alone leaves it as it is.
        const std::optional<platform::FontChoice> font = state.dialogs->chooseFont(toFontChoice(w.graphicText(i).Font));
        if (!font) return;
        // Cancel has already returned, so neither the main window's font nor the graphic text
        // changes without OK. The properties are read again and only Font is replaced, which keeps
        // the text's other attributes.
        const FontAttributes chosen = toFontAttributes(*font);
        if (host.setCurrentFont) host.setCurrentFont(chosen);
        GraphicTextProps props = w.graphicText(i);
        props.Font = chosen;
        w.setGraphicText(i, props);
        w.displayDocument();
    } catch (const VbError& e) {
        designer::StandardError(state, e, QStringLiteral("XMRV:2106"));
    }
}

void mnuDelete_Click(AppState& state, Host& host)
{
    IDesignWindow& w = *state.designWindow;
    const int i = graphicIndex(host);
    w.eraseObject(ControlKind::pbGraphic, i);
    w.setObjectVisible(ControlKind::pbGraphic, i, false);
    w.clearPicture(i);
    ObjectRect r = w.geometry(ControlKind::pbGraphic, i);
    r.Height = 1;
    r.Width = 1;
    w.setGeometry(ControlKind::pbGraphic, i, r);
    // Frees the slot completely: with an old path left here, cancelling the file dialog on the
    // next insert would take the slot for a picture that has a file and leave an empty box shown.
    state.GraphicFiles[i].clear();
    w.HideHandles();
}

// ---- rotated texts -------------------------------------------------------------------------------------

void mnuRotateText_Click(AppState& state, Host& host)
{
    IDesignWindow& w = *state.designWindow;
    const int i = freeSlot(w, ControlKind::pbRotateText);
    if (i < 0) {
        if (state.dialogs)
            state.dialogs->messageBox(state.res().FRMMORVELANT_MNUROTATETEXT_CLICK_MSGBOX(), platform::Msg::Exclamation,
                                      state.res().InsertRotateText());
        return;
    }
    // Left, width and height stay as the slot has them; only the top moves to the current band.
    ObjectRect r = w.geometry(ControlKind::pbRotateText, i);
    r.Top = clusterTop(w);
    w.setGeometry(ControlKind::pbRotateText, i, r);
    w.setObjectVisible(ControlKind::pbRotateText, i, true);
    if (host.RotateTextIndex) *host.RotateTextIndex = static_cast<qint16>(i);
    // True tells the dialog callback that the text was just inserted; the properties command
    // passes false for an existing one.
    if (host.rotateText) host.rotateText(i, true);
}

void mnuRotateTextProperties_Click(AppState& state, Host& host)
{
    if (host.rotateText) host.rotateText(rotateIndex(host), false);
}

void mnuRotateDelete_Click(AppState& state, Host& host)
{
    ClearRotatedText(state, rotateIndex(host));
}

// ---- barcodes --------------------------------------------------------------------------------------------

void mnuBarcodes_Click(AppState& state, Host& host)
{
    IDesignWindow& w = *state.designWindow;
    const int i = freeSlot(w, ControlKind::pBarcode);
    if (i < 0) {
        if (state.dialogs)
            state.dialogs->messageBox(state.res().FRMMORVELANT_MNUBARCODES_CLICK_MSGBOX(), platform::Msg::OKOnly);
        return;
    }
    try {
        const double t = w.Convert();
        // 2160 by 288 twips is 1.5 by 0.2 inches, placed at the left edge of the band.
        w.setGeometry(ControlKind::pBarcode, i, ObjectRect{0, clusterTop(w), 2160.0 * t, 288.0 * t});
        w.setObjectVisible(ControlKind::pBarcode, i, true);
        w.eraseObject(ControlKind::pBarcode, i);
        if (host.SelectedKind) *host.SelectedKind = KindBarcode;
        // The new barcode becomes the current one, so Delete or Properties right after act on it.
        if (host.BarcodeIndex) *host.BarcodeIndex = static_cast<qint16>(i);
    } catch (const VbError&) {
    }
}

void mnuBarcodeProperties_Click(AppState& state, Host& host)
{
    if (state.objectEditors) state.objectEditors->barcodePopUp(barcodeIndex(host));
    // Redraws whatever the outcome of the dialog, even when there are no object editors.
    state.designWindow->displayDocument();
}

void mnuBarcodeDelete_Click(AppState& state, Host& host)
{
    ClearBarcode(state, barcodeIndex(host));
}

// ---- permit and indicia ----------------------------------------------------------------------------------

void mnuInsertPermit_Click(AppState& state, Host&)
{
    // There is one permit only, so no slot is searched and no index stored. If it is already
    // shown, its position stays and the command merely redraws.
    placeSingle(state, ControlKind::pbPermit, 2295, 1095);
    state.designWindow->displayDocument();
}

void mnuPermitProperties_Click(AppState& state, Host&)
{
    if (state.objectEditors) state.objectEditors->showPermit();
}

void mnuPermitDelete_Click(AppState& state, Host&)
{
    ClearPermit(state);
}

void mnuInsertIndicia_Click(AppState& state, Host&)
{
    placeSingle(state, ControlKind::pbIndicia, 2520, 1440);
    state.designWindow->displayDocument();
    // Unlike the permit, inserting opens the editor at once; with an indicia already shown, the
    // command therefore acts like its properties command.
    if (state.objectEditors) state.objectEditors->showIndicia();
}

void mnuIndiciaProperties_Click(AppState& state, Host&)
{
    if (state.objectEditors) state.objectEditors->showIndicia();
}

void mnuIndiciaDelete_Click(AppState& state, Host&)
{
    ClearIndicia(state);
}

} // namespace ObjectCommands
