/*
 * Asks the user what a print run should print and when it should pause, then hands the answers
 * back to the caller. getPrinterOptions builds the dialog, copies the caller's values into its
 * public members, runs it modally and copies the members back. Clicks on the mode buttons go
 * through UpdateOptionStates, which decides which other boxes are usable. cmdContinue_Click checks
 * the boxes and moves them into the members. PrintMode 200 stands for no run; Continue replaces it
 * with 201 to 205 when a mode is checked.
 */
#include "printing/frmPrintOptions.h"

#include "foundation/modUtils.h"
#include "document/AppState.h"
#include "foundation/VbCompat.h"
#include "foundation/modMorvelantSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

// Builds the widgets and connects them, then loads the texts and stored settings. Form_Load sets
// boxes in code, which emits no clicked signal, so UpdateOptionStates does not run here;
// getPrinterOptions calls it before showing the dialog.
frmPrintOptions::frmPrintOptions(AppState& state, std::function<void()> purge, QWidget* parent)
    : QDialog(parent), m_state(state), m_purge(std::move(purge))
{
    setObjectName(QStringLiteral("frmPrintOptions"));
    setModal(true);
    applyProgramIcon(this);
    // Returns the widget with its own type, so creating, naming and assigning it fit in one
    // expression.
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    optCont = named(new QRadioButton(this), "optCont");
    optTemplate = named(new QRadioButton(this), "optTemplate");
    optOverlay = named(new QRadioButton(this), "optOverlay");
    optVariable = named(new QRadioButton(this), "optVariable");
    optFirstOverlay = named(new QRadioButton(this), "optFirstOverlay");
    // None of the modes is selected when the dialog opens, which a plain radio group does not allow.
    for (QRadioButton* b : {optCont, optTemplate, optOverlay, optVariable, optFirstOverlay}) b->setAutoExclusive(false);
    chkReverse = named(new QCheckBox(this), "chkReverse");
    chkPrintPause = named(new QCheckBox(this), "chkPrintPause");
    chkPurgePrint = named(new QCheckBox(this), "chkPurgePrint");
    cmdPurge = named(new QPushButton(this), "cmdPurge");
    lblPurgeWarning = named(new QLabel(this), "lblPurgeWarning");
    lblPurgeWarning->setWordWrap(true);
    lblPurgeWarning->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    Frame1 = named(new QGroupBox(this), "Frame1");
    Label1 = named(new QLabel(Frame1), "Label1");
    cmbColNames = named(new QComboBox(Frame1), "cmbColNames");
    // The user may type a name that is not in the list, which is why cmdContinue_Click looks the
    // column up again.
    cmbColNames->setEditable(true);
    Label4 = named(new QLabel(Frame1), "Label4");
    txtSearch = named(new QLineEdit(Frame1), "txtSearch");
    optAnyKey = named(new QRadioButton(Frame1), "optAnyKey");
    optSeconds = named(new QRadioButton(Frame1), "optSeconds");
    Label2 = named(new QLabel(Frame1), "Label2");
    Text1 = named(new QLineEdit(Frame1), "Text1");
    Text1->installEventFilter(this);
    GuardWholeNumberBox(Text1, 5);
    Label3 = named(new QLabel(Frame1), "Label3");
    // Radio buttons exclude each other within one parent. The before and after pair needs this box
    // of its own, or choosing one of them would clear optAnyKey or optSeconds in Frame1.
    auto* Frame2 = named(new QGroupBox(Frame1), "Frame2");
    optBefore = named(new QRadioButton(Frame2), "optBefore");
    optAfter = named(new QRadioButton(Frame2), "optAfter");
    chkPurgeAfterPause = named(new QCheckBox(Frame1), "chkPurgeAfterPause");
    cmdContinue = named(new QPushButton(this), "cmdContinue");
    cmdCancel = named(new QPushButton(this), "cmdCancel");
    cmdContinue->setDefault(true);

    auto* modes = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{optCont, optTemplate, optOverlay, optVariable, optFirstOverlay,
                                                      chkReverse, chkPrintPause, chkPurgePrint, cmdPurge, lblPurgeWarning})
        modes->addWidget(w);
    auto* f2 = new QVBoxLayout(Frame2);
    f2->addWidget(optBefore);
    f2->addWidget(optAfter);
    auto* f1 = new QGridLayout(Frame1);
    f1->addWidget(Label1, 0, 0);
    f1->addWidget(cmbColNames, 0, 1, 1, 2);
    f1->addWidget(Label4, 1, 0);
    f1->addWidget(txtSearch, 1, 1, 1, 2);
    f1->addWidget(optAnyKey, 2, 0, 1, 3);
    f1->addWidget(optSeconds, 3, 0, 1, 3);
    f1->addWidget(Label2, 4, 0);
    f1->addWidget(Text1, 4, 1);
    f1->addWidget(Label3, 4, 2);
    f1->addWidget(Frame2, 5, 0, 1, 3);
    f1->addWidget(chkPurgeAfterPause, 6, 0, 1, 3);
    auto* top = new QHBoxLayout;
    top->addLayout(modes);
    top->addWidget(Frame1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdContinue);
    buttons->addWidget(cmdCancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    for (QRadioButton* b : {optCont, optTemplate, optOverlay, optVariable, optFirstOverlay}) {
        // Does by hand what the switched-off exclusivity no longer does. Clicking the button
        // already checked would turn it off, so it is checked again; once a mode has been clicked,
        // one stays selected. setChecked does not emit clicked, so this handler does not call
        // itself.
        connect(b, &QRadioButton::clicked, this, [this, b] {
            for (QRadioButton* o : {optCont, optTemplate, optOverlay, optVariable, optFirstOverlay})
                if (o != b) o->setChecked(false);
            b->setChecked(true);
            UpdateOptionStates();
        });
    }
    connect(chkPrintPause, &QCheckBox::clicked, this, [this] { UpdateOptionStates(); });
    connect(cmdContinue, &QPushButton::clicked, this, [this] { cmdContinue_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdPurge, &QPushButton::clicked, this, [this] { cmdPurge_Click(); });
    Form_Load();
}

// Runs at the end of the constructor and resets PrintMode and ReverseOrder, so values from a
// caller must be set after construction.
void frmPrintOptions::Form_Load()
{
    set_language();
    PrintMode = 200;
    ReverseOrder = false;
    // Reverse order and pausing open with a mode that prints records.
    chkReverse->setEnabled(false);
    chkPrintPause->setEnabled(false);
    // Needs both the open flag and a recordset. Without them the three record modes stay disabled
    // and cannot be clicked, so UpdateOptionStates does not enable reverse order or pausing
    // either.
    const bool records = m_state.RecordsetOpen && m_state.MergeRecordset;
    if (!records) {
        for (QWidget* w : std::initializer_list<QWidget*>{optCont, optVariable, optFirstOverlay, chkPrintPause})
            w->setEnabled(false);
    } else {
        for (const auto& field : m_state.MergeRecordset->Fields()) cmbColNames->addItem(field.Name);
    }
    // Adding the first item to an empty combo box selects it. This clears the choice, so the user
    // has to pick a column before a pausing run passes the empty check in cmdContinue_Click.
    cmbColNames->setCurrentIndex(-1);
    cmbColNames->setEditText(QString());
    Settings settings(m_state.registry);
    (settings.GetPauseAfter() ? optAfter : optBefore)->setChecked(true);
    chkPurgeAfterPause->setChecked(settings.GetPurgeAfterPause());
    Text1->setText(QString::number(settings.GetPauseTime()));
    optAnyKey->setChecked(true);
}

void frmPrintOptions::Form_Activate()
{
    set_language();
    // Read when the dialog is shown, after getPrinterOptions has called UpdateOptionStates; with
    // no mode chosen yet that call leaves this box alone.
    chkPurgePrint->setChecked(Settings(m_state.registry).GetPurgePrinters() == 1);
}

void frmPrintOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmPrintOptions::set_language()
{
    auto& r = m_state.res();
    setWindowTitle(r.FRMPRINTOPTIONS_CAPTION());
    optCont->setText(r.FRMPRINTOPTIONS_OPTCONT());
    optTemplate->setText(r.FRMPRINTOPTIONS_OPTTEMPLATE());
    optOverlay->setText(r.FRMPRINTOPTIONS_OPTOVERLAY());
    optFirstOverlay->setText(r.FRMPRINTOPTIONS_OPTFIRSTOVERLAY());
    optVariable->setText(r.FRMPRINTOPTIONS_OPTVARIABLE());
    chkReverse->setText(r.FRMPRINTOPTIONS_CHKREVERSE());
    chkPrintPause->setText(r.FRMPRINTOPTIONS_CHKPRINTPAUSE());
    cmdCancel->setText(r.cmdCancel());
    cmdContinue->setText(r.cmdContinue());
    Frame1->setTitle(r.FRMPRINTOPTIONS_FRAME1_CAPTION());
    Label1->setText(r.FRMPRINTOPTIONS_FRAME1_LABEL1());
    Label2->setText(r.FRMPRINTOPTIONS_FRAME1_LABEL2());
    Label3->setText(r.FRMPRINTOPTIONS_FRAME1_LABEL3());
    Label4->setText(r.FRMPRINTOPTIONS_FRAME1_LABEL4());
    optBefore->setText(r.FRMPRINTOPTIONS_FRAME1_OPTBEFORE());
    optAfter->setText(r.FRMPRINTOPTIONS_FRAME1_OPTAFTER());
    optAnyKey->setText(r.FRMPRINTOPTIONS_FRAME1_OPTANYKEY());
    optSeconds->setText(r.FRMPRINTOPTIONS_FRAME1_OPTSECONDS());
    chkPurgeAfterPause->setText(r.FRMPRINTOPTIONS_FRAME1_CHK_PURGE_AFTER_PAUSE());
    chkPurgePrint->setText(r.PurgePrinter());
    cmdPurge->setText(r.PurgePrinter());
    lblPurgeWarning->setText(r.STATUS_PURGE_WARNING_MESSAGE());
}

// Derives the usable boxes from the checked mode. With optFirstOverlay, for example, reverse order
// and pausing are available but purge pages are unticked and disabled; with optTemplate all three
// are. With no mode checked neither chain applies and the states set at loading remain.
void frmPrintOptions::UpdateOptionStates()
{
    if (optCont->isChecked() || optVariable->isChecked() || optFirstOverlay->isChecked()) {
        chkReverse->setEnabled(true);
        chkPrintPause->setEnabled(true);
    } else if (optTemplate->isChecked() || optOverlay->isChecked()) {
        for (QCheckBox* c : {chkReverse, chkPrintPause}) {
            c->setChecked(false);
            c->setEnabled(false);
        }
    }
    if (optCont->isChecked() || optVariable->isChecked()) {
        chkPurgePrint->setEnabled(true);
    } else if (optTemplate->isChecked() || optOverlay->isChecked() || optFirstOverlay->isChecked()) {
        chkPurgePrint->setChecked(false);
        chkPurgePrint->setEnabled(false);
    }
    // Read after the modes have had their say: switching from optCont to optTemplate unticks the
    // pause box above, and this then disables the whole pause group too.
    const bool pausing = chkPrintPause->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Frame1, Label1, cmbColNames, txtSearch, optAnyKey, optSeconds, Label2,
                                                      Text1, Label3, Label4, optAfter, optBefore, chkPurgeAfterPause})
        w->setEnabled(pausing);
}

bool frmPrintOptions::Text1_KeyPress(QChar key)
{
    // Whole seconds: a typed digit takes the place of the selection, so a full box still takes one over a
    // selected digit; a refused comma or letter joins no digits ("1,5" is never 15 seconds).
    return NumberKeyFilter(Text1, key.unicode()) != 0;
}

bool frmPrintOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        // One key event can carry several characters. The first refused one drops the whole event,
        // so the box takes all of it or nothing.
        for (const QChar c : TypedText(*static_cast<QKeyEvent*>(event)))
            if (!Text1_KeyPress(c)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrintOptions::message(const QString& text)
{
    // Without a dialog service nothing is shown, but the caller still returns and the dialog stays
    // open.
    if (m_state.dialogs) m_state.dialogs->messageBox(text, platform::Msg::OKOnly, {});
}

// Takes over the boxes if they pass the checks. A failed check shows a message and returns,
// leaving the dialog open for correction.
void frmPrintOptions::cmdContinue_Click()
{
    auto& r = m_state.res();
    // Clears the value the caller passed in, so it becomes true again only further down, when
    // pausing is on and its box is ticked.
    PurgeAfterPause = false;
    const QString seconds = Text1->text();
    // Limits the length only, and applies even when not pausing. "99999" passes here and is
    // refused by the range check below if timed pausing is chosen.
    if (seconds.size() > 5) return message(r.FRMPRINTOPTIONS_CMDCONTINUE_CLICK_MSGBOX1());
    const bool pausing = chkPrintPause->isChecked();
    const QString column = cmbColNames->currentText();
    if (pausing && column.isEmpty()) return message(r.FRMPRINTOPTIONS_CMDCONTINUE_CLICK_MSGBOX2());
    // A typed column the merge source does not have would fail at the first pause evaluation.
    if (pausing && m_state.MergeRecordset && m_state.MergeRecordset->FieldIndex(column) < 0)
        return message(r.FRMPRINTOPTIONS_CMDCONTINUE_CLICK_MSGBOX2());
    // Stored without pausing as well, so an untouched dialog leaves an empty column and search
    // text in the document.
    m_state.DocumentState.PauseColumn = column;
    m_state.DocumentState.PauseText = txtSearch->text();
    Settings settings(m_state.registry);
    if (pausing) {
        // A search text of spaces alone is refused, though the stored text keeps its spaces.
        if (txtSearch->text().trimmed().isEmpty()) return message(r.FRMPRINTOPTIONS_CMDCONTINUE_CLICK_MSGBOX3());
        PauseAfterMatch = optAfter->isChecked();
        if (optAnyKey->isChecked()) {
            PausePrint = true;
        } else {
            const double value = vb::Val(seconds);
            if (value < 1.0) return message(r.FRMPRINTOPTIONS_CMDCONTINUE_CLICK_MSGBOX4());
            // Narrowed to 16 bits a larger value would wrap negative.
            if (value > 32767) return message(r.FRMPRINTOPTIONS_CMDCONTINUE_CLICK_MSGBOX1());
            PausePrint = true;
            // The checks above leave 1 to 32767, which fits 16 bits after rounding.
            PauseSeconds = static_cast<qint16>(std::lround(value));
            settings.SavePauseTime(PauseSeconds);
        }
        PurgeAfterPause = chkPurgeAfterPause->isChecked();
    }
    PurgePrint = chkPurgePrint->isChecked();
    const std::pair<QRadioButton*, qint16> modes[] = {
        {optCont, 201}, {optTemplate, 202}, {optOverlay, 203}, {optVariable, 204}, {optFirstOverlay, 205}};
    // With no mode checked the loop finds nothing and PrintMode keeps the 200 from Form_Load, so
    // even an accepted dialog can return no run.
    for (const auto& [button, mode] : modes) {
        if (button->isChecked()) {
            PrintMode = mode;
            break;
        }
    }
    ReverseOrder = chkReverse->isChecked();
    // Set before closing, so that a close event arriving from here on does not put PrintMode back
    // to 200.
    m_closing = true;
    hide();
    done(QDialog::Accepted);
}

void frmPrintOptions::cmdCancel_Click()
{
    PrintMode = 200;
    m_closing = true;
    hide();
    done(QDialog::Rejected);
}

void frmPrintOptions::cmdPurge_Click()
{
    if (m_purge) m_purge();
}

void frmPrintOptions::closeEvent(QCloseEvent* event)
{
    // A close that came through neither button, such as the frame's, counts as Cancel.
    if (!m_closing) PrintMode = 200;
    QDialog::closeEvent(event);
}

void frmPrintOptions::getPrinterOptions(AppState& state, printing::PrinterOptions& o, std::function<void()> purge,
                                        const std::function<void(frmPrintOptions&)>& onShown)
{
    frmPrintOptions dialog(state, std::move(purge));
    // These go into the members and not into the boxes: the reverse and pause boxes open unticked
    // whatever the caller passed.
    dialog.ReverseOrder = o.ReverseOrder;
    dialog.PausePrint = o.PausePrint;
    dialog.PurgeAfterPause = o.PurgeAfterPause;
    dialog.PauseSeconds = static_cast<qint16>(o.PauseSeconds);
    dialog.PauseAfterMatch = o.PauseAfterMatch;
    dialog.UpdateOptionStates();
    // The zero timer fires once exec runs its event loop. Capturing by reference works because the
    // dialog and onShown both outlive exec.
    if (onShown) QTimer::singleShot(0, &dialog, [&dialog, &onShown] { onShown(dialog); });
    // Covers the ways out that bypass cmdCancel_Click, such as Escape, which QDialog turns into a
    // reject.
    if (dialog.exec() != QDialog::Accepted) dialog.PrintMode = 200;
    o.ReverseOrder = dialog.ReverseOrder;
    o.PausePrint = dialog.PausePrint;
    o.PauseSeconds = dialog.PauseSeconds;
    o.PauseAfterMatch = dialog.PauseAfterMatch;
    // Not passed in above: it starts false and is set by Continue, so a cancelled dialog returns
    // false.
    o.PurgePrint = dialog.PurgePrint;
    o.PurgeAfterPause = dialog.PurgeAfterPause;
    // Both stored on every close, so a box ticked once does not come back ticked after a Cancel or a run
    // that did not pause with it.
    Settings settings(state.registry);
    settings.SavePauseAfter(dialog.PauseAfterMatch);
    settings.SavePurgeAfterPause(dialog.PurgeAfterPause);
    o.PrintMode = dialog.PrintMode;
}
