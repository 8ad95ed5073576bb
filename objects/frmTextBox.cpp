/*
 * Lets the user build up the units of a text box from a small tool window. Button presses and
 * double-clicks arrive in thin slots, which pass the shared AppState and the host's callbacks to
 * the functions of namespace textbox; these look up the current box at that moment, so the window
 * stores no box of its own. AddUnitAtCaret changes the unit list, has the design redrawn and moves
 * the caret on, so that successive insertions follow one another. In the other direction,
 * followDesign and Form_Activate copy the state of the design into the controls.
 */
#include "objects/frmTextBox.h"

#include "document/AppState.h"
#include "document/TextUnits.h"
#include "foundation/modUtils.h"
#include "objects/frmJustification.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <initializer_list>

namespace textbox {

namespace {

// Rejects -1, which currentBox gives for a host without a box lookup, as well as an index past the
// last slot.
bool validBox(int box)
{
    return box >= 0 && box < design::TextBoxCount;
}

int currentBox(const TextBoxFormatterHost& host)
{
    return host.TextBoxIndex ? host.TextBoxIndex() : -1;
}

void call(const std::function<void()>& command)
{
    if (command) command();
}

} // namespace

// The tests run left to right, so the index and the window are checked before the window is asked.
// A true result therefore also tells the caller that state.designWindow can be dereferenced.
bool BoxInUse(const AppState& state, int box)
{
    return validBox(box) && state.designWindow && state.designWindow->isObjectVisible(ControlKind::rtBox, box);
}

// Without a merge recordset this is false even outside template mode, so units can still be
// inserted when no data is open.
bool ShowsRecord(const AppState& state)
{
    return !state.DocumentState.TemplateMode && state.MergeRecordset;
}

bool AddUnitAtCaret(AppState& state, int box, const QString& text, int type)
{
    if (!BoxInUse(state, box) || ShowsRecord(state)) return false;
    IDesignWindow& window = *state.designWindow;
    // Read before displayDocument redraws the box, because the new position is counted from it: a
    // caret at 5 and the 8 characters of "<<City>>" give 13.
    const int caret = window.rtBoxSelStart(box);
    int unitEnd = 0;
    try {
        // A VbError from either call ends the function before the redraw, and the caret stays
        // where it was.
        const int unit = GetCaretUnit(state, box, unitEnd);
        InsertTextUnit(state, text, unit, box, type);
    } catch (const VbError&) {
        return false; // the list is unchanged when the unit cannot be placed
    }
    window.displayDocument();
    window.setRtBoxSelection(box, caret + static_cast<int>(text.size()), 0);
    return true;
}

// The commands hold state by reference, so it must outlive the host, while each keeps its own copy
// of textBoxIndex. They call that function when they run, not here, which lets them follow a
// change of the current box. It must not be empty: calling an empty std::function throws.
TextBoxFormatterHost DirectHost(AppState& state, std::function<int()> textBoxIndex)
{
    TextBoxFormatterHost host;
    host.TextBoxIndex = textBoxIndex;
    auto adder = [&state, textBoxIndex](QString text, int type) {
        return [&state, textBoxIndex, text, type] { AddUnitAtCaret(state, textBoxIndex(), text, type); };
    };
    host.mnuTextAddComma_Click = adder(QStringLiteral(","), design::UnitSeparator);
    host.mnuTextAddPeriod_Click = adder(QStringLiteral("."), design::UnitSeparator);
    host.mnuTextAddSpace_Click = adder(QStringLiteral(" "), design::UnitSeparator);
    host.mnuTextAddNewLine_Click = adder(QStringLiteral("\r\n"), design::UnitNewLine);
    return host;
}

QStringList ColumnNames(const DataContext& data)
{
    QStringList names;
    if (!data.MergeRecordset) return names;
    for (const engine::Field& field : data.MergeRecordset->Fields()) names << field.Name;
    return names;
}

bool SendStaticText(AppState& state, const TextBoxFormatterHost& host, const QString& text)
{
    if (text.isEmpty()) return false;
    const int box = currentBox(host);
    if (!BoxInUse(state, box) || ShowsRecord(state)) return false;

    // With CR LF reduced to LF, one search finds both kinds of line end and no CR of such a pair
    // stays in a unit. The lines "Dear", an empty one and "John" give five units: "Dear", a break,
    // an empty fixed text, a break and "John".
    QString rest = text;
    rest.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (int k = rest.indexOf(QLatin1Char('\n')); k >= 0; k = rest.indexOf(QLatin1Char('\n'))) {
        // The order matters: each insertion leaves the caret behind its text and the next one
        // starts from there, so the break has to follow its line.
        AddUnitAtCaret(state, box, rest.left(k), design::UnitFixed);
        call(host.mnuTextAddNewLine_Click);
        rest = rest.mid(k + 1);
    }
    if (!rest.isEmpty()) AddUnitAtCaret(state, box, rest, design::UnitFixed);
    return true;
}

bool InsertColumn(AppState& state, const TextBoxFormatterHost& host, const QString& column, bool addSpace)
{
    // Trimming serves this test only; the marker gets the name with its spaces, just as the list
    // shows it.
    if (column.trimmed().isEmpty()) return false;
    const int box = currentBox(host);
    // AddUnitAtCaret itself refuses a box of -1 or a shown record. Returning here keeps a space
    // from being inserted without its field.
    if (!AddUnitAtCaret(state, box, QStringLiteral("<<") + column + QStringLiteral(">>"), design::UnitField))
        return false;
    if (addSpace) call(host.mnuTextAddSpace_Click);
    return true;
}

// Unlike the insertions this does not ask ShowsRecord, since the option belongs to the whole box
// and needs no caret position. The option is stored without a range check; the window passes 0 to
// 2.
bool SetBlankLine(AppState& state, const TextBoxFormatterHost& host, int option)
{
    const int box = currentBox(host);
    if (!BoxInUse(state, box)) return false;
    state.TextBoxes[box].BLANKLINE = static_cast<int16_t>(option);
    state.designWindow->displayDocument();
    return true;
}

} // namespace textbox

frmTextBox::frmTextBox(AppState& state, TextBoxFormatterHost host, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_state(state), m_host(std::move(host))
{
    // Closing also deletes the window, so a plain pointer to it must not be used after a close.
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(this);
    txtStatic = new QPlainTextEdit(this);
    // Tab moves to the next control instead of being typed into the fixed text.
    txtStatic->setTabChangesFocus(true);
    Label1->setBuddy(txtStatic);
    cmdSend = new QPushButton(this);
    Label2 = new QLabel(this);
    lstColNames = new QListWidget(this);
    Label2->setBuddy(lstColNames);
    chkAddSpace = new QCheckBox(this);
    // The comma and period buttons show their character as their picture.
    cmdComma = new QPushButton(QStringLiteral(","), this);
    cmdPeriod = new QPushButton(QStringLiteral("."), this);
    cmdComma->setAccessibleName(QStringLiteral(","));
    cmdPeriod->setAccessibleName(QStringLiteral("."));
    cmdSpace = new QPushButton(this);
    cmdNewLine = new QPushButton(this);
    lblRecordShown = new QLabel(this);
    lblRecordShown->setWordWrap(true);
    lblRecordShown->hide();
    Label3 = new QLabel(this);
    for (int i = 0; i < 3; ++i) optBlankLine[i] = new QRadioButton(this);
    cmdClose = new QPushButton(this);
    // A click on a unit button leaves the keyboard where it was: a button that took it would take the
    // next space typed for the static text as a second press, and insert its unit again.
    for (QPushButton* button : {cmdSend, cmdComma, cmdPeriod, cmdSpace, cmdNewLine})
        button->setFocusPolicy(Qt::TabFocus);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    auto* staticRow = new QHBoxLayout;
    staticRow->addWidget(txtStatic, 1);
    staticRow->addWidget(cmdSend, 0, Qt::AlignTop);
    layout->addLayout(staticRow);
    layout->addWidget(Label2);
    layout->addWidget(lstColNames, 1);
    layout->addWidget(chkAddSpace);
    auto* separators = new QHBoxLayout;
    separators->addWidget(cmdComma);
    separators->addWidget(cmdPeriod);
    separators->addWidget(cmdSpace);
    separators->addWidget(cmdNewLine);
    layout->addLayout(separators);
    layout->addWidget(lblRecordShown);
    layout->addWidget(Label3);
    for (QRadioButton* opt : optBlankLine) layout->addWidget(opt);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(cmdClose);
    layout->addLayout(closeRow);

    connect(cmdSend, &QPushButton::clicked, this, &frmTextBox::cmdSend_Click);
    // The handler reads currentItem, so the row under the double-click is made current first.
    connect(lstColNames, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        lstColNames->setCurrentItem(item);
        lstColNames_DblClick();
    });
    connect(cmdComma, &QPushButton::clicked, this, &frmTextBox::cmdComma_Click);
    connect(cmdPeriod, &QPushButton::clicked, this, &frmTextBox::cmdPeriod_Click);
    connect(cmdSpace, &QPushButton::clicked, this, &frmTextBox::cmdSpace_Click);
    connect(cmdNewLine, &QPushButton::clicked, this, &frmTextBox::cmdNewLine_Click);
    // The signal is clicked rather than toggled because setChecked emits only the latter; showing
    // a stored option therefore never arrives here as a choice.
    for (int i = 0; i < 3; ++i)
        connect(optBlankLine[i], &QRadioButton::clicked, this, [this, i] { optBlankLine_Click(i); });
    connect(cmdClose, &QPushButton::clicked, this, &frmTextBox::cmdClose_Click);

    // Comes last because it fills the list and switches the buttons created above.
    Form_Load();
}

// Only the tag and the dialogs are passed on, so the error is the exception being handled: call
// this from inside a catch block, as Form_Load and Form_Activate do.
void frmTextBox::reportError(const char* tag)
{
    // Errors never leave the window's handlers; they are shown and the window stays open.
    StandardErrorOfCurrent(QString::fromLatin1(tag), m_state.dialogs);
}

void frmTextBox::fillColumnList()
{
    // Refilled only when the columns changed: a refill while the user points at the list (its first
    // click activates the window) would put another column under the pointer before the double-click.
    const QStringList names = textbox::ColumnNames(m_state);
    // The comparison covers the order too: the same columns in another order refill the list,
    // which also drops the selection.
    QStringList shown;
    for (int i = 0; i < lstColNames->count(); ++i) shown << lstColNames->item(i)->text();
    if (shown == names) return;
    lstColNames->clear();
    lstColNames->addItems(names);
}

// The text field, the add-space box and the blank-line options stay enabled while a record is
// shown, so text can be typed ahead and the option still be set.
void frmTextBox::followDesign()
{
    fillColumnList();
    // A record shows values where the template shows the units, so a place in it names no unit.
    const bool insertable = !textbox::ShowsRecord(m_state);
    const std::initializer_list<QWidget*> inserting{cmdSend, lstColNames, cmdComma, cmdPeriod, cmdSpace, cmdNewLine};
    for (QWidget* control : inserting) control->setEnabled(insertable);
    lblRecordShown->setVisible(!insertable);
}

void frmTextBox::Form_Load()
{
    try {
        applyProgramIcon(this);
        followDesign();
    } catch (...) {
        reportError("XMRV:4001");
    }
}

// Captions are fetched on each activation rather than once, so they follow whatever res() returns
// at that time. The columns and the blank-line option are brought up to date in the same pass, as
// both may have changed while another window was active.
void frmTextBox::Form_Activate()
{
    try {
        clsResources& res = m_state.res();
        setWindowTitle(res.FRMTEXTBOX_CAPTION());
        Label1->setText(res.FRMTEXTBOX_LABEL1());
        cmdSend->setText(res.FRMTEXTBOX_CMDSEND());
        Label2->setText(res.FRMTEXTBOX_LABEL2());
        chkAddSpace->setText(res.FRMTEXTBOX_CHKADDSPACE());
        cmdSpace->setText(res.FRMTEXTBOX_CMDSPACE());
        cmdNewLine->setText(res.FRMTEXTBOX_CMDNEWLINE());
        Label3->setText(res.FRMTEXTBOX_LABEL3());
        optBlankLine[0]->setText(res.FRMTEXTBOX_OPTBLANKLINE0());
        optBlankLine[1]->setText(res.FRMTEXTBOX_OPTBLANKLINE1());
        optBlankLine[2]->setText(res.FRMTEXTBOX_OPTBLANKLINE2());
        cmdClose->setText(res.frmSearch_cmdClose());
        lblRecordShown->setText(res.FRMTEXTBOX_RECORDSHOWN());
        followDesign();

        // Without a valid current box the options keep what they showed last.
        const int box = m_host.TextBoxIndex ? m_host.TextBoxIndex() : -1;
        if (box >= 0 && box < design::TextBoxCount) {
            const int blank = m_state.TextBoxes[box].BLANKLINE;
            // Showing the stored option is no user choice: no store, no redraw.
            for (int i = 0; i < 3; ++i) {
                QSignalBlocker block(optBlankLine[i]);
                // Qt refuses to uncheck the checked button of an auto-exclusive group. With the
                // rule lifted each button is set on its own, so a stored 2 checks only the third,
                // and a value outside 0 to 2 leaves all three unchecked.
                optBlankLine[i]->setAutoExclusive(false);
                optBlankLine[i]->setChecked(i == blank);
                optBlankLine[i]->setAutoExclusive(true);
            }
        }
    } catch (...) {
        reportError("XMRV:4000");
    }
}

bool frmTextBox::event(QEvent* e)
{
    // Showing counts as an activation too: a window manager may show the window without activating it,
    // and it must not appear without its captions.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) Form_Activate();
    // The base class still gets the event, since the refresh comes on top of Qt's own handling and
    // does not replace it.
    return QWidget::event(e);
}

// The field is emptied only after a send; a refused text, for instance when no box is current,
// stays there to be sent later.
void frmTextBox::cmdSend_Click()
{
    const QString text = txtStatic->toPlainText();
    if (textbox::SendStaticText(m_state, m_host, text)) txtStatic->clear();
}

void frmTextBox::lstColNames_DblClick()
{
    QListWidgetItem* item = lstColNames->currentItem();
    if (!item) return;
    textbox::InsertColumn(m_state, m_host, item->text(), chkAddSpace->isChecked());
}

// An empty callback means the host does not offer the command, and the press then does nothing;
// calling it would throw std::bad_function_call. The handlers for period, space and new line keep
// the same rule.
void frmTextBox::cmdComma_Click()
{
    if (m_host.mnuTextAddComma_Click) m_host.mnuTextAddComma_Click();
}

void frmTextBox::cmdPeriod_Click()
{
    if (m_host.mnuTextAddPeriod_Click) m_host.mnuTextAddPeriod_Click();
}

void frmTextBox::cmdSpace_Click()
{
    if (m_host.mnuTextAddSpace_Click) m_host.mnuTextAddSpace_Click();
}

void frmTextBox::cmdNewLine_Click()
{
    if (m_host.mnuTextAddNewLine_Click) m_host.mnuTextAddNewLine_Click();
}

void frmTextBox::optBlankLine_Click(int index)
{
    textbox::SetBlankLine(m_state, m_host, index);
}

void frmTextBox::cmdClose_Click()
{
    close();
}
