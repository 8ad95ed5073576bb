/*
 * Edits one rotated text, picked by index, in a modal dialog and writes it back when OK passes its
 * checks. Form_Load fills the text and angle from the record. The angle can be typed, with
 * eventFilter dropping unwanted keys and arranging a warning when the box is left out of range, or
 * stepped by the scroll bar. A chosen font waits in m_font until cmdOK_Click stores it with the
 * rest and redraws the design. The handlers look the record up by index at each use, so the entry
 * must exist while the dialog is open.
 */
#include "objects/frmRotateText.h"

#include "document/AppState.h"
#include "foundation/VbCompat.h"
#include "foundation/modUtils.h"
#include "objects/frmJustification.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

// Twips to the dialog's pixels (15 twips a pixel at 96 dpi).
QRect twipsRect(int left, int top, int width, int height)
{
    // Integer division drops any remainder. The measurements used in this dialog are all multiples
    // of 15, so nothing is lost: 2655 becomes 177 and 285 becomes 19.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

const QString kRotateTitle = QStringLiteral("Rotate");

} // namespace

frmRotateText::frmRotateText(AppState& state, int rotateTextIndex, QWidget* parent)
    : QDialog(parent), m_state(state), m_index(rotateTextIndex)
{
    setObjectName(QStringLiteral("frmRotateText"));
    setFixedSize(4485 / 15, 1785 / 15);
    txtText = new QLineEdit(this);
    txtAngle = new QLineEdit(QStringLiteral("0"), this);
    cmdFont = new QPushButton(QStringLiteral("Font"), this);
    cmdOK = new QPushButton(this);
    cmdCancel = new QPushButton(this);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtAngle->setObjectName(QStringLiteral("txtAngle"));
    cmdFont->setObjectName(QStringLiteral("cmdFont"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    txtText->setGeometry(twipsRect(720, 240, 2655, 285));
    txtAngle->setGeometry(twipsRect(1920, 720, 615, 285));
    cmdFont->setGeometry(twipsRect(3480, 240, 855, 375));
    cmdOK->setGeometry(twipsRect(960, 1320, 1095, 375));
    cmdCancel->setGeometry(twipsRect(2400, 1320, 1095, 375));
    Label1->setGeometry(twipsRect(240, 240, 495, 255));
    Label2->setGeometry(twipsRect(1200, 720, 615, 255));
    VScroll1->setGeometry(twipsRect(2520, 720, 255, 255));
    // From the start value 360 there are 360 single steps in either direction, enough to take the
    // angle from 0 to 360 or back.
    VScroll1->setRange(0, 720);
    QWidget* order[] = {txtText, txtAngle, cmdFont, cmdOK, cmdCancel, VScroll1};
    for (size_t k = 1; k < std::size(order); ++k) setTabOrder(order[k - 1], order[k]);
    cmdOK->setDefault(true);
    txtAngle->installEventFilter(this);
    GuardDecimalBox(txtAngle);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdFont, &QPushButton::clicked, this, [this] { cmdFont_Click(); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { VScroll1_Change(v); });
    Form_Load();
}

void frmRotateText::set_language()
{
    clsResources& r = m_state.res();
    setWindowTitle(r.FRMROTATETEXT_CAPTION());
    Label1->setText(r.FRMROTATETEXT_LABEL1());
    Label2->setText(r.FRMROTATETEXT_LABEL2());
    cmdCancel->setText(r.cmdCancel());
    cmdOK->setText(r.cmdOK());
}

// The order matters: while the box still holds "0", setting the bar to 360 counts as a rise from
// LastScrollValue 0, finds no angle above 0 to lower and just records 360. With an angle of 90
// already in the box, that same change would turn it into 89.
void frmRotateText::Form_Load()
{
    set_language();
    applyProgramIcon(this);
    // The spin control starts in the middle; its change comes before the box is filled and leaves no trace.
    VScroll1->setValue(360);
    const RotateTextRecord& r = m_state.RotateTexts.at(m_index);
    txtText->setText(r.TEXT);
    setAngle(r.ANGLE);
}

double frmRotateText::angleValue(const QString& text)
{
    return TypedNumber(text);
}

// ANGLE is stored as a float, and seven significant digits hide the noise of widening it to
// double: 12.3 comes back as about 12.3000002 and is shown as 12.3.
QString frmRotateText::angleText(double angle)
{
    return QLocale().toString(angle, 'g', 7);
}

void frmRotateText::setAngle(double angle)
{
    txtAngle->setText(angleText(angle));
}

bool frmRotateText::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtAngle) {
        if (event->type() == QEvent::KeyPress) {
            if (!NumberBoxTakes(txtAngle, *static_cast<QKeyEvent*>(event))) return true;
        } else if (event->type() == QEvent::FocusOut && leavesAngleBox(static_cast<QFocusEvent*>(event)->reason())) {
            // Shown once the focus change is over, so that the press which moved the focus still arrives.
            QTimer::singleShot(0, this, [this] {
                // The dialog may have closed before this runs, and done has by then set m_closing
                // back to false, so the visibility test is what stops a late message.
                if (!m_closing && isVisible()) txtAngle_LostFocus();
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// One message per attempt at most. The box is not left when another window takes the focus (a message
// box, the dialog closing, another program) or a menu opens over it; OK checks the angle itself with
// its own message, and Cancel closes without one.
bool frmRotateText::leavesAngleBox(Qt::FocusReason reason) const
{
    if (m_closing || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    // Qt has already switched the focus widget when FocusOut arrives, so this is the widget being
    // entered.
    const QWidget* next = QApplication::focusWidget();
    return next != cmdOK && next != cmdCancel;
}

// Warns and does no more: the text and the focus stay as they are. Both ends, 0 and 360, are
// accepted.
void frmRotateText::txtAngle_LostFocus()
{
    const double v = angleValue(txtAngle->text());
    // This message is English in every language.
    if ((v < 0 || v > 360) && m_state.dialogs)
        m_state.dialogs->messageBox(QStringLiteral("Angle must be between 0 and 360 degrees"),
                                    platform::Msg::OKOnly | platform::Msg::Exclamation, kRotateTitle);
}

void frmRotateText::VScroll1_Change(int value)
{
    // One degree per change, whatever the jump.
    const double v = angleValue(txtAngle->text());
    // A rising bar value lowers the angle: going from 360 to 361 with 90 in the box gives 89, and
    // going back to 360 gives 90. At 0 or 360 degrees the step outward is ignored, though the bar
    // position is still remembered for the next comparison.
    if (value > LastScrollValue) {
        if (v > 0) setAngle(v - 1);
    } else {
        if (v < 360) setAngle(v + 1);
    }
    LastScrollValue = static_cast<qint16>(value);
}

void frmRotateText::cmdFont_Click()
{
    if (!m_state.dialogs) return;
    try {
        const RotateTextRecord& r = m_state.RotateTexts.at(m_index);
        platform::FontChoice initial;
        // A font chosen earlier in this dialog takes precedence over the record's, so reopening
        // the font dialog starts from the last choice.
        initial.name = m_fontChosen ? m_font.FontName : r.FONTNAME;
        initial.bold = m_fontChosen ? m_font.FontBold : r.FONTBOLD;
        initial.italic = m_fontChosen ? m_font.FontItalic : r.FONTITALIC;
        initial.size = m_fontChosen ? m_font.FontSize : r.FONTSIZE;
        initial.strikethru = m_fontChosen ? m_font.FontStrikethru : r.FONTSTRIKETHRU;
        initial.underline = m_fontChosen ? m_font.FontUnderline : r.FONTUNDERLINE;
        const std::optional<platform::FontChoice> font = m_state.dialogs->chooseFont(initial);
        if (!font) return;
        m_font = toFontAttributes(*font);
        m_font.FontSize = vb::CInt(font->size); // whole points, halves to even
        m_fontChosen = true;
        // The callback runs at once, not on OK, and is given the choice without the rounding: for
        // 10.5 points m_font holds 10.
        if (setCurrentFont) setCurrentFont(toFontAttributes(*font));
    } catch (const VbError& e) {
        if (e.Number != VbErr::Cancelled) StandardError(e, QStringLiteral("MRV:2425"), *m_state.dialogs);
    }
}

void frmRotateText::cmdOK_Click()
{
    const double v = angleValue(txtAngle->text());
    if (v < 0 || v > 360) {
        if (m_state.dialogs)
            m_state.dialogs->messageBox(m_state.res().FRMROTATETEXT_CMDOK_CLICK_MSGBOX(),
                                        platform::Msg::OKOnly | platform::Msg::Exclamation, kRotateTitle);
        return;
    }
    // Blank text closes the dialog with the record untouched, so a new angle or font is dropped
    // too. Trimming is for this test; other text is stored with its outer spaces.
    if (txtText->text().trimmed().isEmpty()) {
        accept();
        return;
    }
    RotateTextRecord& r = m_state.RotateTexts.at(m_index);
    r.TEXT = txtText->text();
    r.ANGLE = static_cast<float>(v);
    if (m_fontChosen) {
        r.FONTNAME = m_font.FontName;
        r.FONTBOLD = m_font.FontBold;
        r.FONTITALIC = m_font.FontItalic;
        r.FONTSIZE = static_cast<qint16>(m_font.FontSize);
        r.FONTSTRIKETHRU = m_font.FontStrikethru;
        r.FONTUNDERLINE = m_font.FontUnderline;
    }
    if (m_state.designWindow) m_state.designWindow->displayDocument();
    accept();
}

void frmRotateText::cmdCancel_Click()
{
    reject();
}

void frmRotateText::done(int result)
{
    // Hiding takes the focus out of the angle box; that is no attempt to leave it.
    m_closing = true;
    QDialog::done(result);
    m_closing = false;
}

// The test reads the record and not the box: text typed before Cancel has not been stored, so a
// new entry still counts as empty.
void frmRotateText::reject()
{
    // A rotated text that never had a text (one just inserted) leaves the design.
    if (m_state.RotateTexts.at(m_index).TEXT.isEmpty() && m_state.designWindow)
        m_state.designWindow->setObjectVisible(ControlKind::pbRotateText, m_index, false);
    QDialog::reject();
}

void rotateText(AppState& state, int index, QWidget* parent, const std::function<void(const FontAttributes&)>& setCurrentFont)
{
    frmRotateText dialog(state, index, parent);
    dialog.setCurrentFont = setCurrentFont;
    dialog.exec();
}
