/*
 * Edits a private copy of the design's indicia and redraws a small picture of the result after
 * each change of type, number or language. The language decides which mailing types are listed, so
 * a language change refills the list first and then redraws. The selected type's row gives the
 * number's place and must be found before anything is drawn. Problems with the forms database or a
 * picture are reported through one gate that drops repeats. The copy reaches the design in one
 * assignment on OK, after which the caller has the design window redraw.
 */
#include "objects/frmIndicia.h"

#include "document/AppState.h"
#include "document/IndiciaForms.h"
#include "foundation/Errors.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"
#include "objects/frmJustification.h"
#include "render/IndiciaRenderer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int kPreviewWidth = 292; // about 73 x 39 mm at 100 dpi
constexpr int kPreviewHeight = 156;
} // namespace

// Codes are compared as text, not by value: "1" becomes "Publication Mail", while "01" or "7" is
// numeric too but comes back unchanged. Empty text is not numeric and also comes back as it was.
QString IndiciaNameOfCode(const QString& mailType)
{
    bool numeric = false;
    mailType.toDouble(&numeric);
    if (!numeric) return mailType;
    if (mailType == QLatin1String("0")) return QStringLiteral("Addressed Admail");
    if (mailType == QLatin1String("1")) return QStringLiteral("Publication Mail");
    if (mailType == QLatin1String("2")) return QStringLiteral("Dimensional Addressed Admail");
    if (mailType == QLatin1String("3")) return QStringLiteral("Lettermail");
    return mailType;
}

frmIndicia::frmIndicia(AppState& state, indicia::IndiciaForms& forms, QWidget* parent)
    : QDialog(parent), m_state(state), m_forms(forms), m_work(state.IndiciaRecord)
{
    setModal(true);
    cmbMailingType = new QComboBox(this);
    cmbMailingType->setMinimumWidth(260);
    txtCPCNumber = new QLineEdit(this);
    txtCPCNumber->installEventFilter(this);
    GuardNumericBox(txtCPCNumber);
    optEnglish = new QRadioButton(QStringLiteral("English Indicia"), this);
    optFrench = new QRadioButton(QStringLiteral("French Indicia"), this);
    picPreview = new QLabel(this);
    picPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
    picPreview->setFrameShape(QFrame::Box);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    cmdOK = new QPushButton(this);
    cmdCancel = new QPushButton(this);
    cmdOK->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cmbMailingType, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtCPCNumber, 1, 1);
    auto* languages = new QHBoxLayout;
    languages->addWidget(optEnglish);
    languages->addWidget(optFrench);
    grid->addLayout(languages, 2, 1);
    grid->addWidget(Label3, 3, 0, Qt::AlignTop);
    grid->addWidget(picPreview, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(buttons);

    // Loading comes before the connections, so filling the list and setting the number do not each
    // trigger a preview; Form_Load draws once itself at the end.
    Form_Load();
    connect(cmdOK, &QPushButton::clicked, this, &frmIndicia::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmIndicia::cmdCancel_Click);
    connect(optEnglish, &QRadioButton::clicked, this, &frmIndicia::optEnglish_Click);
    connect(optFrench, &QRadioButton::clicked, this, &frmIndicia::optFrench_Click);
    connect(cmbMailingType, &QComboBox::currentIndexChanged, this, &frmIndicia::ShowPreview);
    connect(txtCPCNumber, &QLineEdit::textChanged, this, &frmIndicia::ShowPreview);
}

void frmIndicia::Form_Load()
{
    applyProgramIcon(this);
    SetCaptions();
    // The stored setting only fills in for a record without a language. This has to be settled
    // before FillMailingTypes, which lists the names for m_work.LANGUAGE.
    if (m_work.LANGUAGE.isEmpty()) m_work.LANGUAGE = Settings(m_state.registry).GetIndiciaLanguage();
    (m_work.LANGUAGE == QLatin1String("FR") ? optFrench : optEnglish)->setChecked(true);
    FillMailingTypes();
    if (!m_work.MAILTYPE.isEmpty()) {
        m_work.MAILTYPE = IndiciaNameOfCode(m_work.MAILTYPE);
        // A name that is not in the list gives -1 and leaves nothing selected; cmdOK_Click then
        // keeps the record's type instead of overwriting it with blank text.
        cmbMailingType->setCurrentIndex(cmbMailingType->findText(m_work.MAILTYPE));
    }
    txtCPCNumber->setText(m_work.CPCNUMBER);
    ShowPreview();
}

void frmIndicia::SetCaptions()
{
    clsResources& res = m_state.res();
    setWindowTitle(res.text(ResKey::FRMINDICIA_CAPTION));
    Label1->setText(res.text(ResKey::FRMINDICIA_LABEL1));
    Label2->setText(res.text(ResKey::FRMINDICIA_LABEL2));
    Label3->setText(res.text(ResKey::FRMINDICIA_LABEL3));
    cmdCancel->setText(res.text(ResKey::cmdCancel));
    cmdOK->setText(QStringLiteral("&") + res.text(ResKey::cmdOK));
}

void frmIndicia::report(const QString& key, const QString& message)
{
    // The dialogs test comes first, so without dialogs FirstIndiciaReport is not asked and the key
    // is not used up by a message nobody saw.
    if (!m_state.dialogs || !render::FirstIndiciaReport(key)) return;
    m_state.dialogs->messageBox(message, platform::Msg::Exclamation);
}

// Refilling drops the earlier selection: with five names the first is selected, with one or none
// nothing is. The explicit -1 matters because Qt selects the first entry by itself when items are
// added to an empty combo box. If reading the names throws, the list stays empty.
void frmIndicia::FillMailingTypes()
{
    // Blocked signals keep ShowPreview from running on a half-filled list, so each caller has to
    // call it afterwards.
    const QSignalBlocker block(cmbMailingType);
    cmbMailingType->clear();
    try {
        cmbMailingType->addItems(m_forms.names(m_work.LANGUAGE));
    } catch (const VbError& e) {
        report(m_forms.databasePath(), e.Description);
    }
    // One entry alone is not chosen for the user.
    cmbMailingType->setCurrentIndex(cmbMailingType->count() > 1 ? 0 : -1);
}

void frmIndicia::optEnglish_Click()
{
    // Set before the refill, which reads the language from m_work and not from the buttons.
    m_work.LANGUAGE = QStringLiteral("EN");
    FillMailingTypes();
    ShowPreview();
}

void frmIndicia::optFrench_Click()
{
    m_work.LANGUAGE = QStringLiteral("FR");
    FillMailingTypes();
    ShowPreview();
}

// Draws into a fresh image and replaces m_preview only at the end, so the early returns for a
// failed lookup or an unknown name leave the old picture and number position together.
void frmIndicia::ShowPreview()
{
    const QString name = cmbMailingType->currentText().trimmed();
    std::optional<indicia::FormRow> row;
    try {
        row = m_forms.row(name);
    } catch (const VbError& e) {
        // Uses the same key as a failure in FillMailingTypes, so a database that cannot be read is
        // reported once, not once for the list and again for the row.
        report(m_forms.databasePath(), e.Description);
        return;
    }
    if (!row) return; // the preview keeps what it showed
    const QString language = optEnglish->isChecked() ? QStringLiteral("EN") : QStringLiteral("FR");
    const indicia::FormPicture picture =
        m_forms.picture(name, language, m_state.res().text(ResKey::Addressed_Admail));
    QImage preview(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    preview.fill(Qt::white);
    QPainter p(&preview);
    const double w = kPreviewWidth, h = kPreviewHeight;
    if (picture.image.isNull()) {
        report(render::MissingPictureKey(m_forms, picture, name), picture.error);
        p.drawRect(QRectF(0, 0, w - 1, h - 1));
        p.drawText(QRectF(4, 4, w - 8, h - 8), Qt::AlignLeft | Qt::AlignTop, name);
    } else {
        // The picture is stretched to the whole preview, so the row's positions can be applied as
        // fractions of w and h.
        p.drawImage(QRectF(0, 0, w, h), picture.image);
    }
    QFont font(QStringLiteral("ARIAL"));
    font.setPointSize(10);
    font.setBold(true);
    p.setFont(font);
    const QString number = txtCPCNumber->text();
    // Measured against the image, so the width matches the resolution the text is drawn at. Each
    // character is counted as wide as an "X".
    const double xWidth = QFontMetricsF(font, &preview).horizontalAdvance(QLatin1Char('X'));
    // Centres the number midway between CPCpositionX and the right edge, and measures CPCpositionY
    // up from the bottom. With X 0.5, Y 0.25, seven characters and an "X" 8 pixels wide: 73 + 146
    // - 28 = 191 across and 156 - 39 = 117 down, the text's top-left.
    m_numberAt = QPointF(w * (1 - row->CPCpositionX) / 2 + w * row->CPCpositionX -
                             number.trimmed().size() * xWidth / 2,
                         h - h * row->CPCpositionY);
    p.drawText(QRectF(m_numberAt.x(), m_numberAt.y(), w, h), Qt::AlignLeft | Qt::AlignTop, number);
    p.end();
    m_preview = preview;
    picPreview->setPixmap(QPixmap::fromImage(preview));
}

bool frmIndicia::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCPCNumber && event->type() == QEvent::KeyPress) {
        // Returning true swallows the key before the line edit sees it.
        if (!NumericKeysKeep(TypedText(*static_cast<QKeyEvent*>(event)))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmIndicia::cmdOK_Click()
{
    if (cmbMailingType->currentIndex() >= 0) m_work.MAILTYPE = cmbMailingType->currentText();
    // Taken from the buttons, so a record language other than "FR" is stored as "EN".
    m_work.LANGUAGE = optFrench->isChecked() ? QStringLiteral("FR") : QStringLiteral("EN");
    Settings(m_state.registry).SetIndiciaLanguage(m_work.LANGUAGE);
    m_work.CPCNUMBER = txtCPCNumber->text().trimmed();
    m_state.IndiciaRecord = m_work;
    accept();
}

bool ShowIndiciaDialog(AppState& state, QWidget* parent)
{
    // The dialog keeps only a reference to the forms, so they have to outlive it.
    frmIndicia dialog(state, indicia::ProgramForms(state.registry, state.Language), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (state.designWindow) state.designWindow->displayDocument();
    return true;
}
