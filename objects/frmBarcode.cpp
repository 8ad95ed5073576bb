/*
 * Edits one barcode record of the design in a modal dialog, and draws such a record on the design
 * window. The barcode's text is a run of "<<column>>" markers held in m_value; the line edit only
 * mirrors it, so a change goes to m_value first and then to the widget. Form_Load() runs at the
 * end of the constructor and copies the record into the widgets, and cmdSave_Click() copies them
 * back, so cancelling leaves the record as it was. doDisplay() needs no dialog: it reads the
 * record from the state, places the barcode and draws it.
 */
#include "objects/frmBarcode.h"

#include "document/AppState.h"
#include "document/BarcodeText.h"
#include "document/IntelligentMail.h"
#include "document/modDocument.h"
#include "foundation/modUtils.h"
#include "objects/frmJustification.h"
#include "objects/modInstallFont.h"
#include "render/BarcodeRenderer.h"
#include "render/DrawingTarget.h"
#include "render/RenderUnits.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace barcode {

// Rebuilds the value from the markers that survive; a marker goes if it holds c, holds e, or lies
// wholly between them. In "<<A>><<B>><<C>>" a Backspace with ten characters selected from position
// 2 has c = 2 and e = 12: A (0 to 5) holds c, C (10 to 15) holds e and B lies between, so nothing
// is left. The result consists of whole markers only.
QString RemoveMarkers(const QString& value, int selStart, int selLength, bool deleteKey)
{
    const int c = deleteKey ? selStart + 1 : selStart;
    const int e = selStart + selLength;
    QString kept;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = value.indexOf(QLatin1String("<<"), pos);
        if (open < 0) break;
        const qsizetype close = value.indexOf(QLatin1String(">>"), open + 2);
        // An opening "<<" without its ">>" ends the scan, and what follows it is not kept.
        if (close < 0) break;
        // Each span starts where the last one ended, so text before a marker counts as part of it;
        // end is exclusive.
        const qsizetype s = pos, end = close + 2;
        const bool dropped = (s <= c && c < end) || (s <= e && e < end) || (c <= s && e >= end);
        if (!dropped) kept += value.mid(open, end - open);
        pos = end;
    }
    return kept;
}

// Reads the digits at the end of the entry: "Box 12" gives 12, and an entry without digits, or an
// empty one, gives -1. The label before the number must not itself end in a digit, or that digit
// would be read as part of the index.
int TextBoxIndexOfEntry(const QString& entry)
{
    qsizetype start = entry.size();
    while (start > 0 && entry.at(start - 1).isDigit()) --start;
    if (start == entry.size()) return -1;
    return entry.mid(start).toInt();
}

} // namespace barcode

frmBarcode::frmBarcode(AppState& state, int index, QWidget* parent) : QDialog(parent), m_state(state), m_index(index)
{
    setModal(true);
    Label1 = new QLabel(QStringLiteral("Selected Fields"), this);
    lstColNames = new QListWidget(this);
    Label1->setBuddy(lstColNames);
    txtBarValue = new QLineEdit(this);
    txtBarValue->installEventFilter(this);
    // The menu's Cut, Paste and Delete would not pass through eventFilter(), which handles whole
    // markers.
    txtBarValue->setContextMenuPolicy(Qt::NoContextMenu);
    chkDigit = new QCheckBox(this);

    // Radio buttons exclude each other within one parent, so the fonts in this frame and the
    // positions in the next form two independent choices.
    Frame1 = new QGroupBox(this);
    optIMB = new QRadioButton(QStringLiteral("USPS IMB Barcode"), Frame1);
    optPlanetsm = new QRadioButton(Frame1);
    optPlanetmed = new QRadioButton(Frame1);
    optPlanetlg = new QRadioButton(Frame1);
    optUSPSsm = new QRadioButton(Frame1);
    optUSPSmed = new QRadioButton(Frame1);
    optUSPSlg = new QRadioButton(Frame1);
    auto* fonts = new QVBoxLayout(Frame1);
    for (QRadioButton* b : {optIMB, optUSPSsm, optUSPSmed, optUSPSlg, optPlanetsm, optPlanetmed, optPlanetlg}) {
        fonts->addWidget(b);
        // Intelligent Mail stays choosable without its font: the design keeps the choice and the font
        // name, and the barcode shows once the font is there.
        b->setEnabled(b == optIMB);
    }
    optIMB->setChecked(true);

    Position = new QGroupBox(this);
    auto* positions = new QVBoxLayout(Position);
    for (int i = 0; i < 3; ++i) {
        optPosition[i] = new QRadioButton(Position);
        positions->addWidget(optPosition[i]);
    }
    optPosition[0]->setChecked(true);
    Label2 = new QLabel(Position);
    cmdTextBox = new QComboBox(Position);
    Label2->setBuddy(cmdTextBox);
    positions->addWidget(Label2);
    positions->addWidget(cmdTextBox);

    cmdSave = new QPushButton(this);
    cmdSave->setDefault(true);
    cmdCancel = new QPushButton(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(lstColNames, 1, 0, 2, 1);
    grid->addWidget(Frame1, 1, 1);
    grid->addWidget(Position, 2, 1);
    grid->addWidget(txtBarValue, 3, 0, 1, 2);
    grid->addWidget(chkDigit, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 5, 0, 1, 2);

    connect(lstColNames, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item) lstColNames_Click(item->text());
    });
    lstColNames->installEventFilter(this);
    connect(txtBarValue, &QLineEdit::textChanged, this, &frmBarcode::txtBarValue_Change);
    connect(cmdSave, &QPushButton::clicked, this, &frmBarcode::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmBarcode::cmdCancel_Click);

    // Needs all widgets and connections above; setting the text in it already fires
    // txtBarValue_Change().
    Form_Load();
}

QRadioButton* frmBarcode::fontOption(int i) const
{
    // The order must match barcode::kFontOptions, because the loops pair fontOption(i) with
    // kFontOptions[i]. It differs from the order on the screen, where the USPS options stand
    // before the Planet ones. An index outside 0 to 6 throws.
    const std::array<QRadioButton*, 7> options = {optIMB, optPlanetsm, optPlanetmed, optPlanetlg,
                                                  optUSPSsm, optUSPSmed, optUSPSlg};
    return options.at(i);
}

// Called from catch (...) blocks; only the tag and the dialogs are handed on, not the exception
// itself.
void frmBarcode::reportError(const char* tag)
{
    // Errors never leave the window's handlers; they are shown and the window stays open.
    StandardErrorOfCurrent(QString::fromLatin1(tag), m_state.dialogs);
}

void frmBarcode::scanFonts()
{
    // One installation attempt: the fonts may sit in the program's folder without being loaded yet.
    // Only the POSTNET and PLANET options depend on the scan; Intelligent Mail is always enabled.
    for (int pass = 0; pass < 2; ++pass) {
        // Asked anew in each pass, so that fonts installed after the first pass are seen in the
        // second.
        const QStringList families = QFontDatabase::families();
        bool anyPostal = false;
        for (int i = 1; i < int(barcode::kFontOptions.size()); ++i) {
            if (!families.contains(QLatin1String(barcode::kFontOptions[i].fontName), Qt::CaseInsensitive)) continue;
            fontOption(i)->setEnabled(true);
            anyPostal = true;
        }
        // One postal font is enough to end the scan; options whose own font is absent then stay
        // disabled, without an installation attempt or a message.
        if (anyPostal) return;
        if (pass == 0) {
            if (m_state.objectEditors) m_state.objectEditors->InstallBarcodeFonts();
            else modInstallFont::InstallBarcodeFonts();
        } else if (m_state.dialogs) {
            m_state.dialogs->messageBox(m_state.res().MSGBARCODEUNABLE(), platform::Msg::OKOnly);
        }
    }
}

void frmBarcode::Form_Load()
{
    try {
        clsResources& res = m_state.res();
        setWindowTitle(res.BARCODECAPTION());
        Frame1->setTitle(res.FONTFRAMECAPTION());
        Position->setTitle(res.POSITIONFRAMECAPTION());
        optPosition[0]->setText(res.OPTPOSITION0());
        optPosition[1]->setText(res.OPTPOSITION1());
        optPosition[2]->setText(res.OPTPOSITION2());
        Label2->setText(res.POSITIONFRAMELABEL2());
        chkDigit->setText(res.chkDigit());
        cmdSave->setText(res.BARCODECMDSAVE());
        cmdCancel->setText(res.cmdCancel());
        optPlanetsm->setText(res.optPlanetsm());
        optPlanetmed->setText(res.optPlanetmed());
        optPlanetlg->setText(res.optPlanetlg());
        optUSPSsm->setText(res.optUSPSsm());
        optUSPSmed->setText(res.optUSPSmed());
        optUSPSlg->setText(res.optUSPSlg());
        applyProgramIcon(this);

        lstColNames->clear();
        if (m_state.MergeRecordset)
            for (const engine::Field& field : m_state.MergeRecordset->Fields()) lstColNames->addItem(field.Name);

        // Each entry carries its box index as item data, since hidden boxes leave gaps: with boxes
        // 0 and 3 visible, box 3 is entry 1.
        cmdTextBox->clear();
        if (m_state.designWindow)
            for (int i = 0; i < controlSlots(ControlKind::rtBox); ++i)
                if (m_state.designWindow->isObjectVisible(ControlKind::rtBox, i))
                    cmdTextBox->addItem(res.POSITIONFRAMELABEL2() + QString::number(i), i);
        // A combo box selects its first entry by itself when filled. Clearing that leaves no box
        // chosen unless the record names a visible one, and saving then stores -1.
        cmdTextBox->setCurrentIndex(-1);

        scanFonts();

        design::CheckIndex(m_index, design::BarcodeCount);
        const BarcodeRecord& record = m_state.Barcodes[m_index];
        // m_value must be set before the widget, or txtBarValue_Change() would see a difference
        // and put the old value back.
        m_value = record.TEXT;
        txtBarValue->setText(m_value);
        if (record.POSITION >= 0 && record.POSITION < 3) optPosition[record.POSITION]->setChecked(true);
        const int entry = cmdTextBox->findData(int(record.TEXTBOXINDEX));
        if (entry >= 0) cmdTextBox->setCurrentIndex(entry);
        chkDigit->setChecked(record.CALCHECKDIGIT);
        // If no font name matches, the Intelligent Mail option checked in the constructor stays
        // chosen.
        for (int i = 0; i < int(barcode::kFontOptions.size()); ++i)
            if (record.FONTNAME == QLatin1String(barcode::kFontOptions[i].fontName)) {
                fontOption(i)->setChecked(true);
                break;
            }
    } catch (...) {
        reportError("XMRV:2102");
    }
}

void frmBarcode::lstColNames_Click(const QString& column)
{
    // Appends at the end wherever the caret is, and sets m_value first for the same reason as
    // Form_Load().
    m_value += QStringLiteral("<<") + column + QStringLiteral(">>");
    txtBarValue->setText(m_value);
}

void frmBarcode::txtBarValue_Change()
{
    // Undoes edits that reach the widget by another way, such as a paste or a drop. setText()
    // fires this handler again, which stops once both texts match.
    if (txtBarValue->text() != m_value) txtBarValue->setText(m_value);
}

void frmBarcode::txtBarValue_KeyDown(int key)
{
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        // selectionStart() is -1 without a selection, so the caret position takes its place.
        const int selStart = txtBarValue->hasSelectedText() ? txtBarValue->selectionStart() : txtBarValue->cursorPosition();
        const int selLength = int(txtBarValue->selectedText().size());
        m_value = barcode::RemoveMarkers(m_value, selStart, selLength, key == Qt::Key_Delete);
    }
    if (txtBarValue->text() != m_value) {
        // setText() moves the caret to the end, so it is put back, but no further than the
        // shortened text: Backspace at 7 in "<<A>><<B>>" leaves "<<A>>" with the caret at 5.
        const int caret = txtBarValue->cursorPosition();
        txtBarValue->setText(m_value);
        txtBarValue->setCursorPosition(std::min<int>(caret, int(m_value.size())));
    }
}

bool frmBarcode::eventFilter(QObject* watched, QEvent* event)
{
    // Enter or Space on the list picks the current column, as a click does (from the keyboard only: a
    // double click is already two clicks).
    if (watched == lstColNames && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && lstColNames->currentItem()) {
            lstColNames_Click(lstColNames->currentItem()->text());
            // Consuming the key keeps Enter from the dialog, where it would press the default Save
            // button and close the window.
            return true;
        }
    }
    if (watched == txtBarValue && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            // The line edit must not see these keys, as it would delete single characters and
            // break a marker.
            txtBarValue_KeyDown(key->key());
            return true;
        }
        // Typed characters never reach the value; moving and selecting stay possible.
        const QString text = key->text();
        // Ctrl combinations pass, so copying works; a paste gets through too and is taken back by
        // txtBarValue_Change().
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmBarcode::cmdSave_Click()
{
    try {
        design::CheckIndex(m_index, design::BarcodeCount);
        BarcodeRecord& record = m_state.Barcodes[m_index];
        record.TEXT = txtBarValue->text();
        record.CALCHECKDIGIT = chkDigit->isChecked();
        for (int i = 0; i < 3; ++i)
            if (optPosition[i]->isChecked()) record.POSITION = int16_t(i);
        record.TEXTBOXINDEX = int16_t(cmdTextBox->currentIndex() < 0 ? -1
                                                                    : barcode::TextBoxIndexOfEntry(cmdTextBox->currentText()));
        // Stays at 12 when the checked option is disabled because its font is not loaded; the loop
        // then skips it and the record keeps its font name.
        record.FONTSIZE = 12;
        for (int i = 0; i < int(barcode::kFontOptions.size()); ++i) {
            if (!fontOption(i)->isChecked() || !fontOption(i)->isEnabled()) continue;
            record.FONTNAME = QLatin1String(barcode::kFontOptions[i].fontName);
            record.FONTSIZE = int16_t(barcode::kFontOptions[i].fontSize);
            break;
        }
        accept();
    } catch (...) {
        reportError("XMRV:2101");
    }
}

void frmBarcode::cmdCancel_Click() { reject(); }

// Blocks until the window closes; a saved record is already in the state by then, so nothing is
// returned.
void frmBarcode::popUp(AppState& state, int index, QWidget* parent)
{
    frmBarcode dialog(state, index, parent);
    dialog.exec();
}

void frmBarcode::doDisplay(AppState& state, IDrawingTarget& P, int index)
{
    try {
        design::CheckIndex(index, design::BarcodeCount);
        IDesignWindow* window = state.designWindow;
        if (!window) return;
        const BarcodeRecord& record = state.Barcodes[index];
        // Position 1 puts the barcode above its text box and 2 below, left edges aligned; with
        // other values it stays where it is. For a box at top 100 with height 50 and a barcode 20
        // high, the top becomes 80 or 150.
        if (record.POSITION == 1 || record.POSITION == 2) {
            design::CheckIndex(record.TEXTBOXINDEX, design::TextBoxCount);
            const ObjectRect box = window->geometry(ControlKind::rtBox, record.TEXTBOXINDEX);
            ObjectRect rect = window->geometry(ControlKind::pBarcode, index);
            rect.Top = record.POSITION == 1 ? box.Top - rect.Height : box.Top + box.Height;
            rect.Left = box.Left;
            window->setGeometry(ControlKind::pBarcode, index, rect);
        }
        if (record.FONTNAME.isEmpty()) return;
        P.setFontName(record.FONTNAME);
        const QString text = record.FONTNAME == QLatin1String("USPSIMBStandard") ? GetIMBarcodeText(state, index, false)
                                                                                  : GetBarcodeText(state, index, false);
        P.Cls();
        // Font name and size must both be set before TextWidth() measures the glyphs below.
        P.setFontSize(record.FONTSIZE);
        // Checked and encoded once a repaint: a face that is not loaded leaves the box cleared at its width.
        if (!BarcodeFontAvailable(record.FONTNAME)) return;
        const QString glyphs = BarcodeGlyphText(record.FONTNAME, text);
        if (!glyphs.isEmpty()) {
            // The measured width is turned into twips, 1440 to the inch, and gets 144 more, a
            // tenth of an inch: glyphs two inches wide give 2880 + 144 = 3024. Convert() then
            // brings that to the window's units.
            const double twips = P.TextWidth(glyphs) * render::twipsPerUnit(P.ScaleMode()) + 144.0;
            // Read again rather than reused, because the barcode may have been moved above. Empty
            // glyph text skips this step and leaves the width as it was.
            ObjectRect rect = window->geometry(ControlKind::pBarcode, index);
            rect.Width = twips * window->Convert();
            window->setGeometry(ControlKind::pBarcode, index, rect);
        }
        PrintBarcodeGlyphs(P, glyphs);
    } catch (...) {
        // The barcode keeps its place and stays empty; the design window draws on.
    }
}
