/*
 * Edits the US permit imprint in a modal dialog whose preview is rebuilt from a working copy.
 * Form_Load fills the boxes from the permit in the application state, and the boxes' own change
 * signals carry those values into m_work, so the signals must be connected before it runs. Text
 * and mail type go to m_work and the font to m_font; PermitPreviewText turns m_work into the shown
 * lines. Storing takes two steps: cmdOK_Click copies m_work to the state, then ShowPermitDialog
 * hands the font to the design window and redraws.
 */
#include "objects/frmPermit.h"

#include "document/AppState.h"
#include "foundation/Errors.h"
#include "foundation/modUtils.h"
#include "objects/frmJustification.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// These texts are both shown in the imprint and stored as MAILTYPE, and Form_Load compares the
// stored value with them exactly. Changing one would make a record that holds the old wording load
// as having no mail type.
const QString kFirstClass = QStringLiteral("FIRST-CLASS MAIL");
const QString kPriority = QStringLiteral("PRIORITY MAIL");
const QString kStandard = QStringLiteral("STANDARD MAIL");
const QString kCrLf = QStringLiteral("\r\n");

QFont qfont(const FontAttributes& f)
{
    QFont font(f.FontName);
    if (f.FontSize > 0) font.setPointSizeF(f.FontSize);
    font.setBold(f.FontBold);
    font.setItalic(f.FontItalic);
    font.setStrikeOut(f.FontStrikethru);
    font.setUnderline(f.FontUnderline);
    return font;
}
} // namespace

// Empty parts are skipped, but the postage and origin lines have a fallback and so are present in
// any case. With PAID "1.00" and all else empty, the pieces are "U.S. POSTAGE", "PAID 1.00" and an
// empty one, so the text ends with a CR LF after "PAID 1.00".
QString PermitPreviewText(const ::PermitRecord& w)
{
    QStringList pieces;
    if (!w.PERMITTOP.isEmpty()) pieces << w.PERMITTOP;
    if (!w.MAILTYPE.isEmpty()) pieces << w.MAILTYPE;
    if (!w.PAID.isEmpty()) pieces << QStringLiteral("U.S. POSTAGE") << QStringLiteral("PAID ") + w.PAID;
    else pieces << QStringLiteral("U.S. POSTAGE PAID");
    if (!w.MAILFROMZIP.isEmpty()) pieces << QStringLiteral("MAILED FROM ZIP CODE ") + w.MAILFROMZIP;
    else pieces << w.CITYSTATE; // an empty line when there is no city either
    if (!w.PERMITNUMBER.isEmpty()) pieces << QStringLiteral("PERMIT NO. ") + w.PERMITNUMBER;
    if (!w.PERMITBOTTOM.isEmpty()) pieces << w.PERMITBOTTOM;
    return pieces.join(kCrLf);
}

// Breaks are first brought to a lone LF and then widened, so mixed input comes out uniform:
// "A\r\nB\rC" becomes "A\nB\nC" and then "A\r\nB\r\nC". Without the first step an existing CR LF
// would turn into CR CR LF.
QString PermitBoxText(const QPlainTextEdit& box)
{
    QString text = box.toPlainText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text.replace(QChar('\n'), kCrLf);
}

frmPermit::frmPermit(AppState& state, const FontAttributes& font, QWidget* parent)
    : QDialog(parent), m_state(state), m_font(font)
{
    setModal(true);
    Frame1 = new QGroupBox(this);
    optFirstClass = new QRadioButton(Frame1);
    optPriority = new QRadioButton(Frame1);
    optStandard = new QRadioButton(Frame1);
    optNone = new QRadioButton(Frame1);
    chkFCPriority = new QCheckBox(Frame1);
    chkPaid = new QCheckBox(Frame1);
    chkMailFromZip = new QCheckBox(Frame1);
    for (QCheckBox* c : {chkFCPriority, chkPaid, chkMailFromZip}) c->setFixedSize(17, 17);
    txtTop = new QPlainTextEdit(Frame1);
    txtBottom = new QPlainTextEdit(Frame1);
    for (QPlainTextEdit* t : {txtTop, txtBottom}) {
        t->setTabChangesFocus(true);
        t->setFixedHeight(48);
    }
    txtPaid = new QLineEdit(Frame1);
    txtMailFromZip = new QLineEdit(Frame1);
    txtCityState = new QLineEdit(Frame1);
    txtPermitNumber = new QLineEdit(Frame1);
    Label1 = new QLabel(Frame1);
    Label2 = new QLabel(Frame1);
    Label4 = new QLabel(Frame1);
    Label5 = new QLabel(Frame1);
    lblPaid = new QLabel(Frame1);
    lblMailFromZip = new QLabel(Frame1);
    Label3 = new QLabel(this);
    lblPreview = new QLabel(this);
    lblPreview->setAlignment(Qt::AlignCenter);
    lblPreview->setFrameShape(QFrame::Box);
    lblPreview->setMinimumSize(260, 160);
    // Keeps typed text such as "<b>" literal; a QLabel otherwise guesses whether its text is rich
    // text.
    lblPreview->setTextFormat(Qt::PlainText);
    cmdFont = new QPushButton(this);
    cmdOK = new QPushButton(this);
    cmdCancel = new QPushButton(this);
    cmdOK->setDefault(true);

    auto* grid = new QGridLayout(Frame1);
    auto* types = new QHBoxLayout;
    types->addWidget(chkFCPriority);
    for (QRadioButton* o : {optFirstClass, optPriority, optStandard, optNone}) types->addWidget(o);
    grid->addLayout(types, 0, 0, 1, 3);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(txtTop, 1, 2);
    grid->addWidget(chkPaid, 2, 0);
    grid->addWidget(lblPaid, 2, 1);
    grid->addWidget(txtPaid, 2, 2);
    grid->addWidget(chkMailFromZip, 3, 0);
    grid->addWidget(lblMailFromZip, 3, 1);
    grid->addWidget(txtMailFromZip, 3, 2);
    grid->addWidget(Label2, 4, 1);
    grid->addWidget(txtCityState, 4, 2);
    grid->addWidget(Label1, 5, 1);
    grid->addWidget(txtPermitNumber, 5, 2);
    grid->addWidget(Label5, 6, 0);
    grid->addWidget(txtBottom, 6, 2);
    auto* right = new QVBoxLayout;
    right->addWidget(Label3);
    right->addWidget(lblPreview, 1);
    right->addWidget(cmdFont);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* top = new QHBoxLayout;
    top->addWidget(Frame1, 1);
    top->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmPermit::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPermit::cmdCancel_Click);
    connect(cmdFont, &QPushButton::clicked, this, &frmPermit::cmdFont_Click);
    connect(chkFCPriority, &QCheckBox::clicked, this, &frmPermit::chkFCPriority_Click);
    connect(chkPaid, &QCheckBox::clicked, this, &frmPermit::chkPaid_Click);
    connect(chkMailFromZip, &QCheckBox::clicked, this, &frmPermit::chkMailFromZip_Click);
    // Radio buttons under one parent exclude each other, so a switch sends toggled twice, once for
    // the button going off. Acting on the on side alone keeps the type of the button just chosen.
    connect(optFirstClass, &QRadioButton::toggled, this, [this](bool on) { if (on) setMailType(kFirstClass); });
    connect(optPriority, &QRadioButton::toggled, this, [this](bool on) { if (on) setMailType(kPriority); });
    connect(optStandard, &QRadioButton::toggled, this, [this](bool on) { if (on) setMailType(kStandard); });
    connect(optNone, &QRadioButton::toggled, this, [this](bool on) { if (on) setMailType(QString()); });
    const std::pair<QLineEdit*, QString(::PermitRecord::*)> lines[] = {
        {txtPaid, &::PermitRecord::PAID},
        {txtMailFromZip, &::PermitRecord::MAILFROMZIP},
        {txtCityState, &::PermitRecord::CITYSTATE},
        {txtPermitNumber, &::PermitRecord::PERMITNUMBER},
    };
    // The lambda outlives this loop and its array, so it captures the member pointer by value; the
    // init-capture is also what C++17 needs for a structured binding. The working copy gets the
    // trimmed text while the box keeps the typed spaces.
    for (const auto& [box, field] : lines) {
        connect(box, &QLineEdit::textChanged, this, [this, field = field](const QString& t) {
            m_work.*field = t.trimmed();
            RefreshPreview();
        });
    }
    connect(txtTop, &QPlainTextEdit::textChanged, this, [this] {
        // Trimming comes after the break conversion and removes leading and trailing blank lines
        // as well as spaces, so "\nABC\n" is held as "ABC".
        m_work.PERMITTOP = PermitBoxText(*txtTop).trimmed();
        RefreshPreview();
    });
    connect(txtBottom, &QPlainTextEdit::textChanged, this, [this] {
        m_work.PERMITBOTTOM = PermitBoxText(*txtBottom).trimmed();
        RefreshPreview();
    });
    Form_Load();
}

void frmPermit::Form_Load()
{
    SetCaptions();
    applyProgramIcon(this);
    const ::PermitRecord& r = m_state.PermitRecord;
    // Start from an empty copy: an empty box set to an empty string sends no textChanged, so its
    // field has to be empty already.
    m_work = {};
    txtMailFromZip->setText(r.MAILFROMZIP);
    txtPaid->setText(r.PAID);
    txtCityState->setText(r.CITYSTATE);
    txtPermitNumber->setText(r.PERMITNUMBER);
    // replace works in place, so it is run on copies and the stored permit keeps its CR LF breaks.
    QString top = r.PERMITTOP, bottom = r.PERMITBOTTOM;
    txtTop->setPlainText(top.replace(kCrLf, QStringLiteral("\n")));
    txtBottom->setPlainText(bottom.replace(kCrLf, QStringLiteral("\n")));
    // A stored type that matches none of the three texts is treated as no mail type: optNone is
    // picked and m_work gets an empty string, which OK then stores unless another type is chosen.
    QRadioButton* selected = r.MAILTYPE == kFirstClass ? optFirstClass
                             : r.MAILTYPE == kPriority ? optPriority
                             : r.MAILTYPE == kStandard ? optStandard
                                                       : optNone;
    selected->setChecked(true);
    setMailType(r.MAILTYPE == kFirstClass || r.MAILTYPE == kPriority || r.MAILTYPE == kStandard ? r.MAILTYPE : QString());
    lblPreview->setFont(qfont(m_font));
    RefreshPreview();
}

void frmPermit::SetCaptions()
{
    clsResources& res = m_state.res();
    setWindowTitle(res.text(ResKey::FRMPERMIT_CAPTION));
    Label1->setText(res.text(ResKey::FRMPERMIT_FRAM1_LABEL1));
    Label2->setText(res.text(ResKey::FRMPERMIT_FRAM1_LABEL2));
    Label3->setText(res.text(ResKey::FRMPERMIT_LABEL3));
    Label4->setText(res.text(ResKey::FRMPERMIT_FRAM1_LABEL4));
    Label5->setText(res.text(ResKey::FRMPERMIT_FRAM1_LABEL5));
    Frame1->setTitle(res.text(ResKey::FRMPERMIT_FRAM1_CAPTION));
    optFirstClass->setText(res.text(ResKey::FRMPERMIT_FRAM1_OPTFIRSTCLASS));
    optPriority->setText(res.text(ResKey::FRMPERMIT_FRAM1_OPTPRIORITY));
    optStandard->setText(res.text(ResKey::FRMPERMIT_FRAM1_OPTSTANDARD));
    optNone->setText(res.text(ResKey::FRMPERMIT_FRAM1_OPTNONE));
    lblMailFromZip->setText(res.text(ResKey::FRMPERMIT_FRAM1_LBLMAILFROMZIP));
    lblPaid->setText(res.text(ResKey::FRMPERMIT_FRAM1_LBLPAID));
    cmdCancel->setText(res.text(ResKey::cmdCancel));
    // The "&" in front makes the caption's first letter its Alt shortcut.
    cmdFont->setText(QStringLiteral("&") + res.text(ResKey::FRMPERMIT_CMDFONT));
    cmdOK->setText(QStringLiteral("&") + res.text(ResKey::cmdOK));
}

void frmPermit::setMailType(const QString& type)
{
    m_work.MAILTYPE = type;
    RefreshPreview();
}

void frmPermit::RefreshPreview() { lblPreview->setText(PermitPreviewText(m_work)); }

// Unticking disables two of the four buttons and empties the type, but leaves their checked state
// alone. That state is what lets a later tick bring back first-class or priority without a new
// choice.
void frmPermit::chkFCPriority_Click()
{
    if (chkFCPriority->isChecked()) {
        optFirstClass->setEnabled(true);
        optPriority->setEnabled(true);
        if (optFirstClass->isChecked()) m_work.MAILTYPE = kFirstClass;
        else if (optPriority->isChecked()) m_work.MAILTYPE = kPriority;
    } else {
        optFirstClass->setEnabled(false);
        optPriority->setEnabled(false);
        m_work.MAILTYPE.clear();
    }
    RefreshPreview();
}

void frmPermit::chkPaid_Click()
{
    const bool on = chkPaid->isChecked();
    lblPaid->setEnabled(on);
    txtPaid->setEnabled(on);
    // Without a PAID value the preview falls back to the single line "U.S. POSTAGE PAID".
    if (!on) m_work.PAID.clear(); // the box keeps its text
    RefreshPreview();
}

void frmPermit::chkMailFromZip_Click()
{
    const bool on = chkMailFromZip->isChecked();
    lblMailFromZip->setEnabled(on);
    txtMailFromZip->setEnabled(on);
    // With the ZIP cleared, the preview shows the city and state in its place.
    if (!on) m_work.MAILFROMZIP.clear();
    RefreshPreview();
}

void frmPermit::cmdFont_Click()
{
    if (!m_state.dialogs) return;
    try {
        const std::optional<platform::FontChoice> chosen = m_state.dialogs->chooseFont(toFontChoice(m_font));
        if (!chosen) return; // cancelled: the font stays
        m_font.FontName = chosen->name;
        m_font.FontSize = chosen->size;
        m_font.FontBold = chosen->bold;
        m_font.FontItalic = chosen->italic;
        m_font.FontStrikethru = chosen->strikethru;
        m_font.FontUnderline = chosen->underline;
        lblPreview->setFont(qfont(m_font));
        RefreshPreview();
    } catch (const VbError& e) {
        // A VbError numbered Cancelled is taken as the user backing out and gives no message;
        // other numbers are reported.
        if (e.Number != VbErr::Cancelled) StandardError(e, QStringLiteral("MRV:2425"), *m_state.dialogs);
    }
}

// The record is filled before accept ends exec, so the redraw in ShowPermitDialog comes after the
// new texts are in place. The font is not stored here; the caller fetches it through chosenFont.
void frmPermit::cmdOK_Click()
{
    ::PermitRecord& r = m_state.PermitRecord;
    r.MAILFROMZIP = m_work.MAILFROMZIP.trimmed();
    r.MAILTYPE = m_work.MAILTYPE.trimmed();
    r.PAID = m_work.PAID.trimmed();
    r.CITYSTATE = m_work.CITYSTATE.trimmed();
    r.PERMITNUMBER = m_work.PERMITNUMBER.trimmed();
    r.PERMITTOP = m_work.PERMITTOP.trimmed();
    r.PERMITBOTTOM = m_work.PERMITBOTTOM.trimmed();
    accept();
}

void frmPermit::cmdCancel_Click() { reject(); }

bool ShowPermitDialog(AppState& state, QWidget* parent)
{
    IDesignWindow* w = state.designWindow;
    if (!w) return false;
    frmPermit dialog(state, w->permitFont(), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The font goes to the window before the redraw, so that the redraw can use it.
    w->setPermitFont(dialog.chosenFont());
    if (state.objectEditors) state.objectEditors->DrawPermit();
    else w->displayDocument();
    return true;
}
