#include "designer/TextBoxCommands.h"

#include "designer/DesignMath.h"
#include "designer/DesignerCommon.h"
#include "designer/DrawingSurface.h"
#include "document/AppState.h"
#include "document/TextUnits.h"
#include "document/modDocument.h"
#include "foundation/VbCompat.h"
#include "foundation/modUtils.h"
#include "objects/frmCasing.h"
#include "objects/frmFixedText.h"
#include "objects/frmJustification.h"
#include "objects/frmVariableData.h"
#include "platform/ScreenFit.h"
#include "platform/UserDialogs.h"

#include <QFont>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <memory>

namespace TextBoxCommands {

namespace {

constexpr float KindTextBox = 11;
const QString kCrLf = QStringLiteral("\r\n");

int currentBox(const Host& host)
{
    return host.TextBoxIndex ? host.TextBoxIndex() : -1;
}

// The current box when it is on the design, else -1.
int boxInUse(const AppState& state, const Host& host)
{
    const int box = currentBox(host);
    return textbox::BoxInUse(state, box) ? box : -1;
}

// The value dialogs come up over the formatter window while it is shown: it is kept on top of the main
// window and would cover them.
QWidget* dialogOwner(const Host& host) { return platform::dialogOwner(host.dialogParent); }

std::optional<QString> askFixedText(AppState& state, Host& host, const QString& current)
{
    if (host.dialogs.fixedText) return host.dialogs.fixedText(current);
    bool cancelled = true;
    const QString text = fixedText(state, current, dialogOwner(host), &cancelled);
    if (cancelled) return std::nullopt;
    return text;
}

QString askVariableData(AppState& state, Host& host)
{
    if (host.dialogs.variableData) return host.dialogs.variableData(state.MergeRecordset.get());
    // The window stays loaded after its first use; it goes with the window it is asked over.
    QWidget* owner = dialogOwner(host);
    if (!host.variableDataWindow) host.variableDataWindow = new frmVariableData(state, owner);
    else if (host.variableDataWindow->parentWidget() != owner)
        host.variableDataWindow->setParent(owner, host.variableDataWindow->windowFlags());
    return host.variableDataWindow->variableData(state.MergeRecordset.get());
}

std::optional<int> askCase(AppState& state, Host& host, int current)
{
    if (host.dialogs.setCase) return host.dialogs.setCase(current);
    bool cancelled = true;
    const int value = setCase(state, current, dialogOwner(host), &cancelled);
    if (cancelled) return std::nullopt;
    return value;
}

std::optional<int> askJustification(AppState& state, Host& host, int current)
{
    if (host.dialogs.setJustification) return host.dialogs.setJustification(current);
    bool cancelled = true;
    const int value = setJustification(state, current, dialogOwner(host), &cancelled);
    if (cancelled) return std::nullopt;
    return value;
}

void addAtCaret(AppState& state, Host& host, const QString& text, int type)
{
    textbox::AddUnitAtCaret(state, currentBox(host), text, type);
}

int lastUnit(const AppState& state, int box)
{
    const auto& units = state.TextBoxes[box].Units;
    return units ? static_cast<int>(units->size()) - 1 : -1;
}

} // namespace

// ---- inserting a text box ------------------------------------------------------------------------

void mnuAddRichTextBox_Click(AppState& state, Host& host)
{
    IDesignWindow* window = state.designWindow;
    if (!window) return;
    try {
        const float perTwip = ConvertTwipsTo(state, static_cast<qint16>(window->ScaleMode()));
        const ObjectRect band = window->geometry(ControlKind::picCluster, window->ClusterIndex());
        double height = 1440.0 * perTwip;
        if (band.Height < height) height = band.Height;

        int free = -1;
        for (int i = 0; i < design::TextBoxCount; ++i) {
            if (!window->isObjectVisible(ControlKind::rtBox, i)) {
                free = i;
                break;
            }
        }
        if (free < 0) {
            if (state.dialogs)
                state.dialogs->messageBox(state.res().FRMMORVELANT_MNUADDRICHTEXTBOX_CLICK(), platform::Msg::OKOnly);
            return;
        }
        doAddRichTextBox(state, host, free, band.Top, 0, height, 4320.0 * perTwip);
        if (host.setTextBoxIndex) host.setTextBoxIndex(free);
    } catch (const std::exception&) {
        // The command ends quietly; whatever was done stays.
    }
}

void doAddRichTextBox(AppState& state, Host& host, int index, double top, double left, double height, double width)
{
    design::CheckIndex(index, design::TextBoxCount);
    // A slot is reused after a delete, or may hold a hidden box read from a job: it starts afresh, so
    // no earlier unit comes back in the new box.
    TextBoxRecord& box = state.TextBoxes[index];
    box = TextBoxRecord{};
    box.TYPE = design::TextBoxTypeDesigned;
    box.BLANKLINE = design::BlankMoveUp;
    if (IDesignWindow* window = state.designWindow) {
        window->clearRtBox(index);
        window->setGeometry(ControlKind::rtBox, index, ObjectRect{left, top, width, height});
        window->setObjectVisible(ControlKind::rtBox, index, true);
    }
    if (host.raiseTextBox) host.raiseTextBox(index);
    if (host.setSelectedKind) host.setSelectedKind(KindTextBox);
}

// ---- units at the caret -----------------------------------------------------------------------------

void mnuTextAddFixedText_Click(AppState& state, Host& host)
{
    // Nothing could be inserted while a record is shown: the question is not asked either.
    if (boxInUse(state, host) < 0 || textbox::ShowsRecord(state)) return;
    const std::optional<QString> text = askFixedText(state, host, QString());
    if (!text) return; // Cancel adds nothing
    // The caret is placed after the redraw, as for every other unit: a caret set before it would be
    // lost when the box is rebuilt, and the next unit would land at the start of the box.
    addAtCaret(state, host, *text, design::UnitFixed);
}

void mnuTextAddVariableData_Click(AppState& state, Host& host)
{
    if (boxInUse(state, host) < 0 || textbox::ShowsRecord(state)) return;
    const QString field = askVariableData(state, host);
    if (field.isEmpty()) return;
    if (!textbox::AddUnitAtCaret(state, currentBox(host), field, design::UnitField)) return;
    mnuTextAddSpace_Click(state, host);
}

void mnuTextAddComma_Click(AppState& state, Host& host)
{
    addAtCaret(state, host, QStringLiteral(","), design::UnitSeparator);
}

void mnuTextAddPeriod_Click(AppState& state, Host& host)
{
    addAtCaret(state, host, QStringLiteral("."), design::UnitSeparator);
}

void mnuTextAddSpace_Click(AppState& state, Host& host)
{
    addAtCaret(state, host, QStringLiteral(" "), design::UnitSeparator);
}

void mnuTextAddNewLine_Click(AppState& state, Host& host)
{
    addAtCaret(state, host, kCrLf, design::UnitNewLine);
}

// ---- case, alignment, font ----------------------------------------------------------------------------

void mnuTextCase_Click(AppState& state, Host& host)
{
    const int b = boxInUse(state, host);
    if (b < 0) return;
    const std::optional<int> chosen = askCase(state, host, state.TextBoxes[b].UPPERCASE);
    if (!chosen) return; // Cancel keeps the case
    state.TextBoxes[b].UPPERCASE = static_cast<int16_t>(*chosen);
    state.designWindow->displayDocument();
}

void mnuTextAlignment_Click(AppState& state, Host& host)
{
    const int b = boxInUse(state, host);
    if (b < 0) return;
    IDesignWindow& window = *state.designWindow;

    try {
        const int selStart = window.rtBoxSelStart(b);
        const int selEnd = selStart + window.rtBoxSelLength(b);
        std::optional<int16_t> chosen;
        int position = selStart;
        for (;;) {
            int next = 0;
            const int u = FindUnitAtPosition(state, b, position, next);
            if (next < position) next = position;
            if (u >= 0) {
                if (u > lastUnit(state, b))
                    throw VbError(VbErr::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
                TextUnit* unit = &(*state.TextBoxes[b].Units)[u];
                if (!chosen) {
                    const std::optional<int> answer = askJustification(state, host, unit->JUSTIFICATION);
                    if (!answer) return; // Cancel changes nothing: no unit, no view switch
                    chosen = static_cast<int16_t>(*answer);
                    unit = &(*state.TextBoxes[b].Units)[u];
                }
                if (unit->TYPE != design::UnitNewLine) unit->JUSTIFICATION = *chosen;
                window.setRtBoxSelection(b, next, 0);
            }
            if (!(next < selEnd && u >= 0 && next != position)) break;
            position = next;
        }
    } catch (const std::exception& failure) {
        // A caret after the last unit (or a box without units) names no unit: nothing to align.
        const VbError e = asVbError(failure);
        if (e.Number != VbErr::SubscriptOutOfRange) designer::StandardError(state, e, QStringLiteral("XMRV:2003"));
    }
    if (host.templateSelected) {
        host.templateSelected();
        host.templateSelected();
    }
    window.displayDocument();
}

void mnuTextFont_Click(AppState& state, Host& host)
{
    const int b = boxInUse(state, host);
    if (b < 0) return;
    if (!state.TextBoxes[b].Units) return;
    try {
        int unitEnd = 0;
        const int u = GetCaretUnit(state, b, unitEnd);
        if (u >= 0 && u <= lastUnit(state, b)) {
            const TextUnit& unit = (*state.TextBoxes[b].Units)[u];
            platform::FontChoice initial;
            initial.name = unit.FONTNAME;
            initial.bold = unit.FONTBOLD;
            initial.italic = unit.FONTITALIC;
            initial.size = unit.FONTSIZE;
            initial.strikethru = unit.FONTSTRIKETHRU;
            initial.underline = unit.FONTUNDERLINE;
            if (!state.dialogs) return;
            const std::optional<platform::FontChoice> font = state.dialogs->chooseFont(initial);
            if (!font) return; // cancelled: no change, no message
            if (host.setCurrentFont) host.setCurrentFont(toFontAttributes(*font));
            SetUnitFont(state, b, font->name, font->bold, font->italic, vb::CLng(font->size), font->strikethru,
                        font->underline);
        }
        state.designWindow->displayDocument();
    } catch (const std::exception& failure) {
        const VbError e = asVbError(failure);
        if (e.Number != VbErr::Cancelled) designer::StandardError(state, e, QStringLiteral("XMRV:2764"));
    }
}

// ---- deleting ------------------------------------------------------------------------------------------

void mnuTextDelete_Click(AppState& state, Host& host)
{
    const int b = currentBox(host);
    if (b < 0 || b >= design::TextBoxCount) return;
    ClearTextBox(state, b);
    if (IDesignWindow* window = state.designWindow) {
        window->clearRtBox(b);
        window->setObjectVisible(ControlKind::rtBox, b, false);
        window->HideHandles();
    }
}

void mnuTextDeleteUnit_Click(AppState& state, Host& host)
{
    const int b = boxInUse(state, host);
    if (b < 0) return;
    if (!state.TextBoxes[b].Units) return; // a box without units has nothing to delete
    IDesignWindow& window = *state.designWindow;

    const int s = window.rtBoxSelStart(b);
    const int e = s + window.rtBoxSelLength(b);
    int unitEnd = 0;
    int last = FindUnitAtPosition(state, b, e, unitEnd);
    const int first = FindUnitAtPosition(state, b, s, unitEnd);
    if (last == first && s == e) {
        DeleteTextUnit(state, last + 1, b);
    } else {
        // Units first to last - 1, highest first; a selection inside one unit removes nothing.
        while (last > first && first >= 0) {
            DeleteTextUnit(state, last, b);
            --last;
        }
    }
    window.displayDocument();
}

// ---- views and the formatter -----------------------------------------------------------------------

void mnuTextDesignView_Click(AppState& state, Host& host)
{
    if (host.templateSelected) host.templateSelected();
}

void mnuTextTemplate_Click(AppState& state, Host& host)
{
    if (IDesignWindow* window = state.designWindow) {
        window->setTxtRecNum(QStringLiteral("Template"));
        window->displayDocument();
    }
}

TextBoxFormatterHost FormatterHost(AppState& state, Host& host)
{
    TextBoxFormatterHost f;
    f.TextBoxIndex = [&host] { return currentBox(host); };
    f.mnuTextAddComma_Click = [&state, &host] { mnuTextAddComma_Click(state, host); };
    f.mnuTextAddPeriod_Click = [&state, &host] { mnuTextAddPeriod_Click(state, host); };
    f.mnuTextAddSpace_Click = [&state, &host] { mnuTextAddSpace_Click(state, host); };
    f.mnuTextAddNewLine_Click = [&state, &host] { mnuTextAddNewLine_Click(state, host); };
    return f;
}

namespace {
// The first opening puts the formatter beside the design, on the screen that shows the main window;
// after that it stays where the user puts it.
void placeFormatter(AppState& state, Host& host)
{
    QWidget* main = host.dialogParent;
    if (!main) return;
    auto* designWidget = dynamic_cast<QWidget*>(state.designWindow);
    QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect design = designWidget && designWidget->isVisible()
        ? QRect(designWidget->mapToGlobal(QPoint(0, 0)), designWidget->size())
        : main->frameGeometry();
    QRect box;
    if (designWidget) {
        const int index = currentBox(host);
        if (auto* w = designWidget->findChild<QWidget*>(QStringLiteral("rtBox%1").arg(index)); w && w->isVisible())
            box = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
    QCoreApplication::sendPostedEvents(host.formatter, QEvent::LayoutRequest);
    if (QLayout* layout = host.formatter->layout()) layout->activate();
    // The window frame is not known before the first showing; a title bar's height is allowed for.
    const int titleBar = std::max(0, main->frameGeometry().height() - main->geometry().height());
    const QSize frame = host.formatter->frameGeometry().size().expandedTo(host.formatter->size() + QSize(0, titleBar));
    host.formatter->move(designmath::besideDesign(design, box, frame, screen->availableGeometry()));
    // The frame is only estimated until the window system has drawn one.
    platform::fitOnScreen(host.formatter);
}
} // namespace

void mnuTextFormatter_Click(AppState& state, Host& host)
{
    const bool first = !host.formatter;
    if (first) host.formatter = new frmTextBox(state, FormatterHost(state, host), host.dialogParent);
    SetTopMost(host.formatter, true);
    host.formatter->show();
    // Placed once its size is final, which is only known once it is shown.
    if (first) placeFormatter(state, host);
    host.formatter->raise();
    host.formatter->activateWindow();
}

} // namespace TextBoxCommands
