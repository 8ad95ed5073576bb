/*
 * Runs a modal dialog in which the user divides a fixed-length text file into fields and then
 * saves the division. The layout member holds the working state: Initialise fills it from the
 * merge file, and the preview, the field grid and the edit boxes are redrawn from it. Clicks on
 * the preview's first row, values typed in the boxes, the create button and a loaded template all
 * change the layout first and redraw afterwards. DoFixedLength is the entry point; it must set the
 * file, the folder and the caller's width list before the dialog is shown, because
 * cmdNewFile_Click writes the schema and hands back the widths from them.
 */
#include "datasources/frmFixedLength.h"

#include "foundation/modUtils.h"
#include "datasources/MergeReport.h"
#include "foundation/modCustom.h"
#include "platform/AppInfo.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

// Builds the widgets as children of the dialog, which therefore deletes them, and wires their
// signals. No file is read here; that waits for Initialise.
frmFixedLength::frmFixedLength(DataContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setModal(true);
    auto& res = ctx.res();
    setWindowTitle(res.FRMFIXEDLENGTH_CAPTION());
    applyProgramIcon(this);

    Label5 = new QLabel(res.FRMFIXEDLENGTH_LABEL5(), this);
    Label5->setWordWrap(true);
    txtData = new QTextEdit(this);
    txtData->setReadOnly(true);
    // Without wrapping and with a fixed-pitch font, equal character offsets stand under each
    // other, so a bar lines up over all the rows shown.
    txtData->setLineWrapMode(QTextEdit::NoWrap);
    txtData->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtData->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Mouse events of a text edit arrive at its viewport, so the filter has to sit there and not
    // on txtData itself.
    txtData->viewport()->installEventFilter(this);
    fgFieldList = new QTableWidget(this);
    fgFieldList->setColumnCount(4);
    fgFieldList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgFieldList->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgFieldList->verticalHeader()->hide();
    fgFieldList->setHorizontalHeaderLabels({QString(), QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Length")});
    lblField = new QLabel(res.FRMFIXEDLENGTH_LBLFIELD(), this);
    auto* Label3 = new QLabel(res.FRMFIXEDLENGTH_LABEL3(), this);
    auto* Label2 = new QLabel(res.FRMFIXEDLENGTH_LABEL2(), this);
    auto* Label4 = new QLabel(res.FRMFIXEDLENGTH_LABEL4(), this);
    auto* Label6 = new QLabel(res.FRMFIXEDLENGTH_LABEL6(), this);
    txtSeparatorValue = new QLineEdit(this);
    txtEnd = new QLineEdit(this);
    txtLength = new QLineEdit(this);
    txtCreate = new QLineEdit(this);
    Label3->setBuddy(txtSeparatorValue);
    Label2->setBuddy(txtEnd);
    Label4->setBuddy(txtLength);
    Label6->setBuddy(txtCreate);
    cmdCreate = new QPushButton(res.FRMFIXEDLENGTH_CMDCREATE(), this);
    cmdLoadTemplate = new QPushButton(res.FRMFIXEDLENGTH_CMDLOADTEMPLATE(), this);
    cmdSaveTemplate = new QPushButton(res.FRMFIXEDLENGTH_CMDSAVETEMPLATE(), this);
    cmdNewFile = new QPushButton(res.FRMFIXEDLENGTH_CMDNEWFILE(), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit box
    // would then press one of them. Enter must apply the box's value instead, so it is turned off
    // for each button.
    cmdLoadTemplate->setAutoDefault(false);
    cmdSaveTemplate->setAutoDefault(false);
    cmdCancel = new QPushButton(res.cmdCancel(), this);
    cmdNewFile->setAutoDefault(false);
    cmdCreate->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* edits = new QGridLayout;
    edits->addWidget(lblField, 0, 0, 1, 2);
    edits->addWidget(Label3, 1, 0);
    edits->addWidget(txtSeparatorValue, 1, 1);
    edits->addWidget(Label2, 2, 0);
    edits->addWidget(txtEnd, 2, 1);
    edits->addWidget(Label4, 3, 0);
    edits->addWidget(txtLength, 3, 1);
    edits->addWidget(Label6, 4, 0);
    edits->addWidget(txtCreate, 4, 1);
    edits->addWidget(cmdCreate, 5, 1);
    edits->setRowStretch(6, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(fgFieldList, 1);
    middle->addLayout(edits);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdNewFile);
    buttons->addStretch();
    buttons->addWidget(cmdLoadTemplate);
    buttons->addWidget(cmdSaveTemplate);
    buttons->addWidget(cmdCancel);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(Label5);
    layoutBox->addWidget(txtData, 2);
    layoutBox->addLayout(middle, 1);
    layoutBox->addWidget(line);
    layoutBox->addLayout(buttons);
    resize(760, 560);

    connect(cmdCreate, &QPushButton::clicked, this, &frmFixedLength::cmdCreate_Click);
    connect(cmdNewFile, &QPushButton::clicked, this, &frmFixedLength::cmdNewFile_Click);
    connect(cmdLoadTemplate, &QPushButton::clicked, this, &frmFixedLength::cmdLoadTemplate_Click);
    connect(cmdSaveTemplate, &QPushButton::clicked, this, &frmFixedLength::cmdSaveTemplate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFixedLength::cmdCancel_Click);
    // The table counts rows from 0 and the layout counts fields from 1, so a click on table row 0
    // selects field 1.
    connect(fgFieldList, &QTableWidget::cellClicked, this, [this](int row, int) { fgFieldList_Click(row + 1); });
    // Each box applies its value on Enter and again when it loses the focus.
    connect(txtSeparatorValue, &QLineEdit::editingFinished, this, &frmFixedLength::txtSeparatorValue_Commit);
    connect(txtEnd, &QLineEdit::editingFinished, this, &frmFixedLength::txtEnd_Commit);
    connect(txtLength, &QLineEdit::editingFinished, this, &frmFixedLength::txtLength_Commit);
    // Nothing can be edited until Initialise has loaded a layout.
    setEditingEnabled(false);
}

// Switches everything that reads or changes the layout. cmdCancel is left out, so the dialog can
// still be closed when loading has failed.
void frmFixedLength::setEditingEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{txtSeparatorValue, txtEnd, txtLength, txtData, fgFieldList,
                                                      txtCreate, cmdNewFile, cmdCreate, cmdLoadTemplate,
                                                      cmdSaveTemplate})
        w->setEnabled(on);
}

// Loads the merge file into the layout and draws it; returns false after reporting a VbError.
// Detect has to come before BuildPreview and FillFieldGrid, as both draw what it found. On failure
// the controls are not enabled here, so a newly built dialog stays locked.
bool frmFixedLength::Initialise()
{
    layout.currentField = 1;
    Cancelled = false;
    try {
        QFile in(m_ctx.MergeFileName);
        if (!in.open(QIODevice::ReadOnly))
            throw VbError(VbErr::FileNotFound, QStringLiteral("File not found: %1").arg(m_ctx.MergeFileName));
        layout.Detect(in, engine::schemaCharacterSet(m_ctx.MergeFileName));
        in.close();
        BuildPreview();
        FillFieldGrid();
    } catch (const VbError& e) {
        reportError(e);
        return false;
    }
    setEditingEnabled(true);
    return true;
}

// Shows the error's number and, on the next line, its description. An error numbered Cancelled
// stems from a cancelled step, so it ends here without a message.
void frmFixedLength::reportError(const VbError& e)
{
    if (e.Number == VbErr::Cancelled) return;
    mergereport::message(m_ctx,
                         m_ctx.res().FRMFIXEDLENGTH_CMDLOADTEMPLATE_CLICK_ERRORHANDLER() + QString::number(e.Number) +
                             QStringLiteral("\r\n") + e.Description,
                         int(platform::Msg::OKOnly) | int(platform::Msg::Critical), QStringLiteral("Error"));
}

// The result of Initialise is not needed here: after a failure the dialog is still shown, with its
// error already reported. The caller's widths are changed by a successful cmdNewFile_Click and
// otherwise keep their content.
void frmFixedLength::DoFixedLength(const QString& fileName, const QString& folder, bool& header,
                                   modSchema::WidthList& widths)
{
    m_fileName = fileName;
    m_folder = folder;
    header = false;
    m_header = false;
    // Points at the caller's list, so it is valid for the length of this call and is reset once
    // the dialog has closed.
    m_widths = &widths;
    Initialise();
    showModal();
    m_widths = nullptr;
}

// Redraws the whole preview, one text block per row. eventFilter relies on this: it takes block 0
// for the row that can be clicked.
void frmFixedLength::BuildPreview()
{
    txtData->clear();
    QTextCursor cur(txtData->document());
    QTextCharFormat plain;
    QTextCharFormat red;
    red.setForeground(Qt::red);
    // With no separators there are no bars to colour, so the stored lines are shown as they are.
    if (layout.separators.isEmpty()) {
        for (int i = 0; i < FixedLengthLayout::ShownLines; ++i) {
            if (i) cur.insertBlock();
            cur.insertText(layout.previewLines[i], plain);
        }
        return;
    }
    bool first = true;
    for (const auto& row : layout.PreviewRows()) {
        // A block break goes before each row but the first; one after each row would leave an
        // empty block at the end.
        if (!first) cur.insertBlock();
        first = false;
        for (const auto& run : row) cur.insertText(run.text, run.bar ? red : plain);
    }
    // Inserting text moves the widget's caret along; this brings the view back to the first row.
    txtData->moveCursor(QTextCursor::Start);
}

void frmFixedLength::FillFieldGrid()
{
    const auto rows = layout.FieldGrid();
    fgFieldList->clearContents();
    // The rows must exist before setItem fills them. The table owns the items, and clearContents
    // has deleted the old ones while keeping the headings.
    fgFieldList->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& f = rows[r];
        fgFieldList->setItem(r, 0, new QTableWidgetItem(f.name));
        fgFieldList->setItem(r, 1, new QTableWidgetItem(QString::number(f.start)));
        fgFieldList->setItem(r, 2, new QTableWidgetItem(QString::number(f.end)));
        fgFieldList->setItem(r, 3, new QTableWidgetItem(QString::number(f.length)));
    }
}

// Takes the field number counted from 1; a number outside the current grid is ignored. The grid is
// built from the layout again, so the check holds after separators were added or removed.
void frmFixedLength::fgFieldList_Click(int row)
{
    const auto rows = layout.FieldGrid();
    if (row < 1 || row > static_cast<int>(rows.size())) return;
    lblField->setText(rows[row - 1].name);
    layout.SelectField(row);
    showCurrentField();
}

// The boxes follow the field: after a value of one is applied, the others show what it did to the field
// (a new start keeps the end and changes the length), so that none of them holds a value from before.
void frmFixedLength::showCurrentField()
{
    const auto rows = layout.FieldGrid();
    const int row = layout.currentField;
    if (row < 1 || row > static_cast<int>(rows.size())) return;
    const auto& f = rows[row - 1];
    showInBox(txtSeparatorValue, QString::number(f.start));
    showInBox(txtEnd, QString::number(f.end));
    showInBox(txtLength, QString::number(f.length));
}

void frmFixedLength::showInBox(QLineEdit* box, const QString& text)
{
    // Blocks the box's signals while the program writes to it, so that handlers see the user's
    // changes and not this one.
    const QSignalBlocker block(box);
    if (box->text() != text) box->setText(text); // the box just applied keeps its caret
    // setText clears the modified flag by itself, but it is skipped when the text is already
    // right. Without this line an applied value would count as edited and be applied a second time
    // when the box loses the focus.
    box->setModified(false);
    m_shown[box] = text;
}

// Moving through a box, or pressing Enter in it, without changing what it shows changes nothing: what it
// shows may date from before a Create or a click on the ruler, which leave the boxes as they were. Typed
// back to what it showed, a box is unchanged too.
bool frmFixedLength::boxEdited(const QLineEdit* box) const
{
    return box->isModified() && box->text() != m_shown.value(box);
}

// Takes a character offset within the preview's first row. The redraw is skipped when ToggleAt
// reports that nothing changed.
void frmFixedLength::txtData_Click(int caretOffset)
{
    if (layout.ToggleAt(caretOffset)) {
        BuildPreview();
        FillFieldGrid();
    }
}

bool frmFixedLength::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtData->viewport() && event->type() == QEvent::MouseButtonRelease && txtData->isEnabled()) {
        // The event's position is relative to the viewport, which is what cursorForPosition
        // expects.
        const QTextCursor c = txtData->cursorForPosition(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (c.block().blockNumber() == 0) txtData_Click(c.positionInBlock());
    }
    // The event is passed on, so selecting text with the mouse keeps working.
    return QDialog::eventFilter(watched, event);
}

// Common end of every layout change. A refusal is reported and the box gets back the text the
// outcome supplies, if there is one; a change redraws preview and grid. The two are tested
// separately, so one outcome may do both. Callers without a box of their own pass null, and the
// boxes then stay as they are.
void frmFixedLength::apply(const FixedLengthLayout::Outcome& o, QLineEdit* box)
{
    if (o.refused()) {
        mergereport::message(m_ctx, o.message, int(platform::Msg::OKOnly) | o.icon, o.title);
        if (box && !o.restore.isEmpty()) showInBox(box, o.restore);
    }
    if (o.changed) {
        BuildPreview();
        FillFieldGrid();
        if (box) showCurrentField();
    }
}

// Runs on Enter and again on loss of focus; boxEdited lets the second call pass without effect
// once the value was applied. The two handlers below work the same way.
void frmFixedLength::txtSeparatorValue_Commit()
{
    if (boxEdited(txtSeparatorValue))
        apply(layout.modifyStart(m_ctx.res(), txtSeparatorValue->text()), txtSeparatorValue);
}

void frmFixedLength::txtEnd_Commit()
{
    if (boxEdited(txtEnd)) apply(layout.modifyEnd(m_ctx.res(), txtEnd->text()), txtEnd);
}

void frmFixedLength::txtLength_Commit()
{
    if (boxEdited(txtLength)) apply(layout.modifyLength(m_ctx.res(), txtLength->text()), txtLength);
}

void frmFixedLength::cmdCreate_Click() { apply(layout.Create(m_ctx.res(), txtCreate->text()), nullptr); }

// Writes the layout as the file's schema and closes the dialog. A count of 4 or less needs a Yes
// first, while 5 goes straight on; any other answer returns to the dialog with the layout
// untouched.
void frmFixedLength::cmdNewFile_Click()
{
    if (layout.count() <= 4) {
        const int answer = mergereport::message(m_ctx, m_ctx.res().FRMFIXEDLENGTH_CMDNEWFILE_CLICK_MSGBOX(),
                                                platform::Msg::YesNo, QStringLiteral("Warning"));
        if (answer != platform::Msg::Yes) return;
    }
    // The widths are collected in a local list and copied to the caller after the schema is
    // written, so a failure at either step leaves the caller's list as it was.
    modSchema::WidthList widths;
    try {
        modSchema::AddFieldWidths(layout.separators, widths);
    } catch (const VbError& e) {
        reportError(e);
        return;
    }
    // A layout that could not be written keeps the dialog open with the writer's report.
    if (!modSchema::WriteFixedLengthSchema(m_ctx, m_fileName, m_folder, layout.separators, m_header)) return;
    if (m_widths) *m_widths = widths;
    Cancelled = false;
    accept();
}

namespace {
platform::FileDialogRequest templateRequest()
{
    platform::FileDialogRequest r;
    r.filter = QStringLiteral("Templates (*.tpl)|*.tpl");
    return r;
}
} // namespace

// Does nothing without a dialog provider or when no path was chosen. An existing file is replaced
// only after a Yes.
void frmFixedLength::cmdSaveTemplate_Click()
{
    if (!m_ctx.dialogs) return;
    const auto choice = m_ctx.dialogs->saveFile(templateRequest());
    if (!choice || choice->path.isEmpty()) return;
    if (QFileInfo::exists(choice->path) &&
        mergereport::message(m_ctx, m_ctx.res().FRMFIXEDLENGTH_CMDSAVETEMPLATE_CLICK_MSGBOX(), platform::Msg::YesNo,
                             QStringLiteral("Warning")) != platform::Msg::Yes)
        return;
    const platform::FileWrite written = platform::WriteFileAtomically(choice->path, layout.TemplateText());
    if (!written) {
        // Any failed write is reported under the number for a denied permission; the text names
        // the actual cause and the path.
        reportError(VbError(VbErr::PermissionDenied, written.error + QStringLiteral(": ") + choice->path));
        return;
    }
    mergereport::message(m_ctx, m_ctx.res().TemplateSaved(), platform::Msg::OKOnly, QStringLiteral("Saved"));
}

// A template that is refused comes back as an outcome, like a refused edit, so apply reports it; a
// file that cannot be opened is reported here.
void frmFixedLength::cmdLoadTemplate_Click()
{
    if (!m_ctx.dialogs) return;
    const auto choice = m_ctx.dialogs->openFile(templateRequest());
    if (!choice || choice->path.isEmpty()) return;
    QFile in(choice->path);
    if (!in.open(QIODevice::ReadOnly)) {
        reportError(VbError(VbErr::FileNotFound, in.errorString() + QStringLiteral(": ") + choice->path));
        return;
    }
    // A template holds a few short lines; the cap keeps a wrong pick from filling memory.
    apply(layout.LoadTemplate(m_ctx.res(), in.read(1024 * 1024)), nullptr);
}

void frmFixedLength::cmdCancel_Click() { reject(); }

// QDialog also calls this for Escape and for closing the window, so setting the flag here covers
// those ways out as well as the Cancel button. accept does not pass through it.
void frmFixedLength::reject()
{
    Cancelled = true;
    QDialog::reject();
}
