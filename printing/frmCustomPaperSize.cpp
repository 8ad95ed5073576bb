/*
 * A modal dialog in which the user picks a printer, an orientation and an envelope size. Form_Load
 * shows the current printer and design, notes the opening printer and paper code, and already
 * switches the printer to user sizes where it can. OK checks the typed values, gives them to the
 * chosen printer, and then updates the document, the settings and the design window; leaving
 * without OK puts the opening printer and paper code back. Sizes are kept in twips and converted
 * to the design unit just for the boxes. The catalog's current printer and DocumentState are
 * shared with the rest of the program, which is why each way out must leave them matched.
 */
#include "printing/frmCustomPaperSize.h"

#include "document/AppState.h"
#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "foundation/modCustom.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"
#include "platform/AppInfo.h"
#include "platform/PrinterCatalog.h"
#include "printing/modChangeEnvelopeSize.h"
#include "printing/modPrinterCaps.h"
#include "render/RenderUnits.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The paper code under which a printer takes a width and height of its own through setUserSize,
// instead of a named paper.
constexpr int UserSize = 256;

// A sheet with a few text lines, upright or turned.
QPixmap sheetPicture(bool landscape)
{
    const QSize size = landscape ? QSize(44, 32) : QSize(32, 44);
    QPixmap pm(size);
    // A new pixmap has undefined contents, so the margin around the sheet has to be cleared.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // The outline takes one pixel more than the rectangle each way, so 3 off the size leaves a
    // margin of one pixel: in the 32 wide picture it runs from 1 to 30.
    p.drawRect(QRect(QPoint(1, 1), size - QSize(3, 3)));
    // Text lines stand 5 pixels apart from 7 down and stop short of the lower edge: seven on the
    // upright sheet, at 7 to 37, and four on the turned one, at 7 to 22.
    for (int y = 7; y < size.height() - 6; y += 5) p.drawLine(6, y, size.width() - 8, y);
    return pm;
}

} // namespace

frmCustomPaperSize::frmCustomPaperSize(AppState& state, platform::PrinterCatalog& catalog, QWidget* parent)
    : QDialog(parent), m_state(state), m_catalog(catalog)
{
    setObjectName(QStringLiteral("frmCustomPaperSize"));
    setModal(true);

    // Widgets are created with a Qt parent, which deletes them; the captions stay empty until
    // set_language fills them.
    Frame1 = new QGroupBox(this);
    cmbPrinters = new QComboBox(Frame1);
    cmbPrinters->setEditable(false);
    cmbPrinters->setObjectName(QStringLiteral("cmbPrinters"));
    // Connected before the list is filled, so filling it in Form_Load also runs the handler.
    connect(cmbPrinters, &QComboBox::currentIndexChanged, this, &frmCustomPaperSize::cmbPrinters_Click);
    Label1 = new QLabel(Frame1);
    Label4 = new QLabel(Frame1);
    Label5 = new QLabel(Frame1);
    lblType = new QLabel(Frame1);
    lblWhere = new MiddleElidedLabel(Frame1);
    auto* g1 = new QGridLayout(Frame1);
    g1->addWidget(Label1, 0, 0);
    g1->addWidget(cmbPrinters, 0, 1);
    g1->addWidget(Label4, 1, 0);
    g1->addWidget(lblType, 1, 1);
    g1->addWidget(Label5, 2, 0);
    g1->addWidget(lblWhere, 2, 1);

    Frame2 = new QGroupBox(this);
    optPortrait = new QRadioButton(Frame2);
    optLandscape = new QRadioButton(Frame2);
    picOrientation = new QLabel(Frame2);
    picOrientation->setFixedSize(48, 48);
    picOrientation->setAlignment(Qt::AlignCenter);
    auto* g2 = new QGridLayout(Frame2);
    g2->addWidget(picOrientation, 0, 0, 2, 1);
    g2->addWidget(optPortrait, 0, 1);
    g2->addWidget(optLandscape, 1, 1);
    // The clicked signal comes from the user and not from setChecked, so code that checks a button
    // has to call the handler itself to change the picture.
    connect(optPortrait, &QRadioButton::clicked, this, &frmCustomPaperSize::optPortrait_Click);
    connect(optLandscape, &QRadioButton::clicked, this, &frmCustomPaperSize::optLandscape_Click);

    Frame3 = new QGroupBox(this);
    txtWidth = new QLineEdit(Frame3);
    txtWidth->setObjectName(QStringLiteral("txtWidth"));
    txtHeight = new QLineEdit(Frame3);
    txtHeight->setObjectName(QStringLiteral("txtHeight"));
    Label2 = new QLabel(Frame3);
    Label3 = new QLabel(Frame3);
    lblWidthUnits = new QLabel(Frame3);
    lblHeightUnits = new QLabel(Frame3);
    auto* g3 = new QGridLayout(Frame3);
    g3->addWidget(Label2, 0, 0);
    g3->addWidget(txtWidth, 0, 1);
    g3->addWidget(lblWidthUnits, 0, 2);
    g3->addWidget(Label3, 1, 0);
    g3->addWidget(txtHeight, 1, 1);
    g3->addWidget(lblHeightUnits, 1, 2);

    cmdOK = new QPushButton(this);
    cmdCancel = new QPushButton(this);
    // No default button: Enter in a box must not apply half-typed values.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmCustomPaperSize::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCustomPaperSize::cmdCancel_Click);

    auto* right = new QVBoxLayout;
    right->addWidget(Frame2);
    right->addWidget(Frame3);
    auto* middle = new QHBoxLayout;
    middle->addLayout(right);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    middle->addLayout(buttons);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Frame1);
    top->addLayout(middle);

    // The filter sees key presses before the boxes and the list do, which lets eventFilter drop
    // them.
    for (QWidget* w : {static_cast<QWidget*>(txtWidth), static_cast<QWidget*>(txtHeight), static_cast<QWidget*>(cmbPrinters)})
        w->installEventFilter(this);
    for (QLineEdit* box : {txtWidth, txtHeight}) GuardDecimalBox(box);
}

bool frmCustomPaperSize::showModal(AppState& state, platform::PrinterCatalog& catalog, QWidget* parent)
{
    frmCustomPaperSize dialog(state, catalog, parent);
    // Loading comes before exec, so the values and the opening state are in place when the window
    // appears.
    dialog.Form_Load();
    dialog.exec();
    // The caller learns whether a size was applied, not how the window was closed.
    return dialog.applied();
}

void frmCustomPaperSize::set_language()
{
    clsResources& res = m_state.res();
    setWindowTitle(res.FRMCUSTOMPAPERSIZECAPTION());
    Frame1->setTitle(res.FRMCUSTOMPAPERSIZECAPTIONFRAME1CAPTION());
    Label1->setText(res.CUSTOMPAPERFRAME1LABEL1());
    Label4->setText(res.CUSTOMPAPERFRAME1LABEL4());
    Label5->setText(res.FRMSHOWPRINTER_FRAME1_LABEL3());
    Frame2->setTitle(res.CUSTOMPAPERFRAME2CAPTION());
    optPortrait->setText(res.CUSTOMPAPERFRAME2OPTPORTRAIT());
    optLandscape->setText(res.CUSTOMPAPERFRAME2OPTLANDSCAPE());
    Frame3->setTitle(res.CUSTOMPAPERFRAME3CAPTION());
    Label2->setText(res.CUSTOMPAPERFRAME3LABEL2());
    Label3->setText(res.CUSTOMPAPERFRAME3LABEL3());
    cmdOK->setText(res.cmdOK());
    cmdCancel->setText(res.cmdCancel());
    // The unit labels follow the design's unit; for a unit not listed here they keep the text they
    // had.
    switch (m_state.UnitScaleMode) {
    case ScaleMode::Inches:
        lblWidthUnits->setText(res.CUSTOMPAPERFRAME3LBLWIDTHUNITS());
        lblHeightUnits->setText(res.CUSTOMPAPERFRAME3LBLHEIGHTUNITS());
        break;
    case ScaleMode::Centimeters:
        lblWidthUnits->setText(QStringLiteral("cm"));
        lblHeightUnits->setText(QStringLiteral("cm"));
        break;
    case ScaleMode::Millimeters:
        lblWidthUnits->setText(QStringLiteral("mm"));
        lblHeightUnits->setText(QStringLiteral("mm"));
        break;
    default: break;
    }
}

QString frmCustomPaperSize::formatMeasure(double value) const
{
    QLocale locale;
    // Group separators are left out, so a value of 1200 appears as the plain digits a user would
    // type, with the locale's own decimal sign.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Up to 15 significant digits without trailing zeros: 9.5 is shown as 9.5 and not as 9.500.
    return locale.toString(FormatMeasure(value), 'g', 15);
}

int frmCustomPaperSize::txtWidth_KeyPress(int keyAscii)
{
    return NumberKeyFilter(txtWidth, keyAscii);
}

int frmCustomPaperSize::txtHeight_KeyPress(int keyAscii)
{
    return NumberKeyFilter(txtHeight, keyAscii);
}

bool frmCustomPaperSize::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (watched == cmbPrinters) {
            // The printer is changed only by picking an entry of the list.
            if (!text.isEmpty() && key->key() != Qt::Key_Escape) return true;
        } else {
            // A key press may bring several characters; if the filter turns one down by returning
            // 0, the whole press is dropped.
            for (const QChar c : TypedText(*key))
                if ((watched == txtWidth ? txtWidth_KeyPress(c.unicode()) : txtHeight_KeyPress(c.unicode())) == 0)
                    return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmCustomPaperSize::optPortrait_Click()
{
    // Uses the numbers of the printer's orientation: 1 upright, 2 turned.
    m_picture = 1;
    picOrientation->setPixmap(sheetPicture(false));
}

void frmCustomPaperSize::optLandscape_Click()
{
    m_picture = 2;
    picOrientation->setPixmap(sheetPicture(true));
}

void frmCustomPaperSize::Form_Load()
{
    try {
        set_language();
        applyProgramIcon(this);
        platform::PrinterDevice* printer = m_catalog.current();
        // Thrown to reach the handler below, which shows the message; m_loaded is then still
        // false, so closing the dialog restores nothing.
        if (!printer) throw VbError(VbErr::PrinterDriverError, QStringLiteral("No printers are installed"));
        if (printer->Orientation() == 1) {
            optPortrait->setChecked(true);
            // setChecked does not emit clicked, so the picture is set by calling the handler.
            optPortrait_Click();
        } else {
            optLandscape->setChecked(true);
            optLandscape_Click();
        }
        cmbPrinters->clear();
        const QStringList names = m_catalog.names();
        for (int i = 0; i < names.size(); ++i) {
            cmbPrinters->addItem(names[i]);
            if (names[i] == printer->DeviceName()) cmbPrinters->setCurrentIndex(i);
        }
        // Set after the list is filled, because the selection changes during filling write these
        // labels too, at first for the first printer in the list.
        lblWhere->setFullText(printer->Port());
        lblType->setText(printer->DriverName());
        // The paper code and printer name must be noted before the switch to user size below, or
        // Cancel would restore the switched state.
        m_openingCode = printer->PaperSize();
        m_openingPrinter = m_catalog.currentName();
        m_loaded = true;
        try {
            // Assigning the code is also the test: a printer without user sizes refuses it with
            // InvalidPropertyValue.
            if (printer->PaperSize() != UserSize) printer->setPaperSize(UserSize);
        } catch (const VbError& e) {
            if (e.Number == VbErr::InvalidPropertyValue) {
                try {
                    // Falls back to the largest paper the printer has; if that fails too, the
                    // printer keeps its paper and loading goes on.
                    printer->setPaperSize(static_cast<qint16>(modPrinterCaps::GetLargestPaperSize()));
                } catch (const VbError&) {
                }
            }
        }
        // Factor from twips to the design unit, taken from the design window when there is one. In
        // inches a width of 13680 twips shows as 9.5.
        const double t = m_state.designWindow ? m_state.designWindow->Convert()
                                              : ConvertTwipsTo(m_state, static_cast<qint16>(m_state.UnitScaleMode));
        // The boxes show the design's envelope whatever paper the printer was given: on a printer
        // without user sizes, OK unchanged then takes the paper that best holds the envelope rather
        // than the largest one. Only a design without a size shows the printer's page.
        const bool designSize = m_state.DocumentState.PaperWidth > 0 && m_state.DocumentState.PaperHeight > 0;
        const bool ownSize = designSize || printer->PaperSize() == UserSize;
        const double width = ownSize ? m_state.DocumentState.PaperWidth : printer->Width();
        const double height = ownSize ? m_state.DocumentState.PaperHeight : printer->Height();
        txtWidth->setText(formatMeasure(t * width));
        txtHeight->setText(formatMeasure(t * height));
        // The text is read back from the box together with the twips behind it, so that OK can
        // tell an untouched box from an edited one.
        m_shownWidth = ShownMeasure{txtWidth->text(), width};
        m_shownHeight = ShownMeasure{txtHeight->text(), height};
        // The document follows the paper code the printer ended up with; restoreOpening sets it
        // back.
        m_state.DocumentState.PaperSize = printer->PaperSize();
    } catch (const VbError& e) {
        if (m_state.dialogs) StandardError(e, QStringLiteral("MRV:2221"), *m_state.dialogs);
    }
}

void frmCustomPaperSize::Form_Activate()
{
    // The captions are set on each showing, so they follow the language and unit in force at that
    // time.
    set_language();
}

void frmCustomPaperSize::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmCustomPaperSize::cmdOK_Click()
{
    // Each refusal below has to be explained to the user, so without dialogs OK does nothing.
    if (!m_state.dialogs) return;
    platform::UserDialogs& dialogs = *m_state.dialogs;
    clsResources& res = m_state.res();
    const QString caption = windowTitle();
    const std::optional<double> W = WholeTypedNumber(txtWidth->text());
    // Written as a negated test so that a value that is not a number is refused along with zero
    // and negative ones.
    if (!W || !(*W > 0)) {
        dialogs.messageBox(res.CUSTOMPAPERINVALIDWIDTH(), platform::Msg::Exclamation, caption);
        return;
    }
    const std::optional<double> H = WholeTypedNumber(txtHeight->text());
    if (!H || !(*H > 0)) {
        dialogs.messageBox(res.CUSTOMPAPERINVALIDHEIGHT(), platform::Msg::Exclamation, caption);
        return;
    }
    const qint16 unit = static_cast<qint16>(m_state.UnitScaleMode);
    // The unit's exact twips: the single-precision factor made 230 mm into 13041.000175 twips, and the
    // envelope and the job then kept 230.0000031 mm.
    const double exact = render::twipsPerUnit(unit);
    // The converted factor stands in for a unit without an exact one; toTwips is a divisor further
    // down.
    const double toTwips = exact > 0 ? exact : double(ConvertToTwips(m_state, unit));
    const double toTenthMM = ConvertToTenthMM(m_state, unit);
    // A box left as it opened stands for the value it showed, exactly; an edited one is read as typed.
    const auto twipsOf = [toTwips](const QLineEdit* box, const std::optional<ShownMeasure>& shown, double typed) {
        // The comparison is by text: retyping the same digits counts as unchanged and gives the
        // exact twips. An edited width of 9.5 inches becomes 9.5 * 1440 = 13680 twips.
        return shown && box->text() == shown->text ? shown->twips : typed * toTwips;
    };
    const double wTwips = twipsOf(txtWidth, m_shownWidth, *W);
    const double hTwips = twipsOf(txtHeight, m_shownHeight, *H);
    constexpr double MaxTwips = render::MaxEnvelopeTwips;
    // Rounded before the comparison, so a value less than half a twip over the limit still passes;
    // the limit itself is allowed.
    if (!(vb::RoundHalfEven(wTwips) <= MaxTwips) || !(vb::RoundHalfEven(hTwips) <= MaxTwips)) {
        dialogs.messageBox(res.CUSTOMPAPERSIZECMDOKERROR(), platform::Msg::Exclamation, caption);
        return;
    }

    // What the failure of a step must put back.
    platform::PrinterDevice* first = m_catalog.current();
    const QString firstName = m_catalog.currentName();
    const int firstCode = first ? first->PaperSize() : 0;
    const double firstW = first ? first->Width() : 0, firstH = first ? first->Height() : 0;
    const int firstOrientation = first ? first->Orientation() : 1;
    try {
        if (!first) throw VbError(VbErr::PrinterDriverError, QStringLiteral("No printers are installed"));
        // Read before select, while the printer of the opening is still current; the chosen one
        // may have another paper.
        const int code = first->PaperSize();
        m_catalog.select(cmbPrinters->currentText());
        // Fetched again because select may have made another device current; first still points at
        // the earlier one.
        platform::PrinterDevice* printer = m_catalog.current();
        // A printer that takes user sizes gets the size entered, whatever paper the one before had:
        // the page is then the design's. Only a printer without them goes by the paper code.
        bool userSize = true;
        try {
            printer->setPaperSize(UserSize);
        } catch (const VbError& e) {
            // Just the refusal of the paper code means no user sizes; other errors go to the outer
            // handler, which puts the printer back.
            if (e.Number != VbErr::InvalidPropertyValue) throw;
            userSize = false;
        }
        // A printer without user sizes is given the paper that best holds the size below.
        if (!userSize && code != UserSize) printer->setPaperSize(code);
        const int orientation = optPortrait->isChecked() ? 1 : 2;
        // Goes by the code the printer reports now, so the size is set as a user size just when
        // the printer really holds that paper.
        if (printer->PaperSize() == UserSize) {
            // The size is typed in as the envelope lies, so it is the page in the chosen orientation.
            printer->setUserSize(vb::RoundHalfEven(wTwips), vb::RoundHalfEven(hTwips), orientation);
        } else {
            // Twips go back to the design unit and from there to tenths of a millimetre: 13680
            // twips are 9.5 inches, and 9.5 * 254 = 2413.
            double w = wTwips / toTwips * toTenthMM, h = hTwips / toTwips * toTenthMM;
            printer->setPaperSize(static_cast<qint16>(modPrinterCaps::GetBestFitPaperSize(w, h)));
        }
        printer->setOrientation(orientation);

        const double t = m_state.designWindow ? m_state.designWindow->Convert() : 1.0 / toTwips;
        // Both widths are rounded to whole design units, so a small difference raises no warning:
        // 9.4 and 9.1 inches both count as 9.
        const double entered = vb::RoundHalfEven(wTwips * t);
        const double page = vb::RoundHalfEven(printer->Width() * t);
        if (entered > page) {
            // A warning that does not stop OK. The page is given in whole inches whatever the
            // design unit, half rounding to the even number: 12240 by 15840 twips reads 8"x11".
            dialogs.messageBox(res.CUSTOMPAPERSIZELARGERTHANPRINTER1() + QStringLiteral(" (")
                                   + QString::number(vb::RoundHalfEven(printer->Width() / 1440)) + QStringLiteral("\"x")
                                   + QString::number(vb::RoundHalfEven(printer->Height() / 1440)) + QStringLiteral("\")")
                                   + QStringLiteral("\r\n") + res.CUSTOMPAPERSIZELARGERTHANPRINTER2(),
                               platform::Msg::Exclamation, QStringLiteral("Warning"));
        }

        // The printer has taken the values: now the document and the settings follow.
        m_state.DocumentState.PaperWidth = wTwips;
        m_state.DocumentState.PaperHeight = hTwips;
        m_state.DocumentState.Orientation = orientation;
        Settings settings(m_state.registry);
        // The settings take what the printer reports back, while the document keeps the size
        // entered. With a best-fit paper the two differ: the paper goes to the settings, the
        // envelope to the document.
        settings.SavePrinterName(printer->DeviceName());
        settings.SavePaperSize(QString::number(printer->PaperSize()));
        settings.SaveOrientation(QString::number(printer->Orientation()));
        settings.SavePaperBin(QString::number(printer->PaperBin()));
        // Fixed notation without decimals, so a large value is not written with an exponent.
        settings.SavePaperWidth(QString::number(vb::RoundHalfEven(printer->Width()), 'f', 0));
        settings.SavePaperHeight(QString::number(vb::RoundHalfEven(printer->Height()), 'f', 0));
        settings.SavePrintQuality(QString::number(printer->PrintQuality()));
        m_state.DocumentState.PaperSize = printer->PaperSize();
    } catch (const VbError& e) {
        // Back to the printer and page of the opening of OK.
        if (!firstName.isEmpty()) m_catalog.select(firstName);
        // The noted values were read from this device, so they are written back only if it is
        // current again.
        if (platform::PrinterDevice* p = m_catalog.current(); p && p == first) {
            try {
                p->setPaperSize(firstCode);
                // A user size is more than its code: width, height and orientation have to follow
                // it.
                if (firstCode == UserSize) p->setUserSize(firstW, firstH, firstOrientation);
                p->setOrientation(firstOrientation);
            } catch (const VbError&) {
            }
        }
        // An overflow means a size too large for the printer's values, so it gets the same message
        // as a size over the limit.
        if (e.Number == VbErr::Overflow)
            dialogs.messageBox(res.CUSTOMPAPERSIZECMDOKERROR(), platform::Msg::Exclamation, caption);
        else
            StandardError(e, QStringLiteral("MRV:2744"), dialogs);
        // The dialog stays open with the text as typed, so the user can correct it or cancel.
        return;
    }
    // From here on the new size stands, and reject no longer restores the opening state.
    m_applied = true;
    // Goes through the printing service where the program has one and calls the same-named
    // function directly where not.
    if (m_state.printing) m_state.printing->ApplyEnvelopeSize(false);
    else modChangeEnvelopeSize::ApplyEnvelopeSize(m_state, false);
    // The window lays itself out again after the envelope size has been applied, so that it works
    // with the new size.
    if (m_state.designWindow) m_state.designWindow->Form_Resize();
    accept();
}

void frmCustomPaperSize::cmbPrinters_Click()
{
    // "Type" and "Where" describe the printer picked, the one OK makes current.
    if (const platform::PrinterDescription* d = m_catalog.description(cmbPrinters->currentText())) {
        lblType->setText(d->driver);
        lblWhere->setFullText(d->port);
    }
}

void frmCustomPaperSize::restoreOpening()
{
    // If loading stopped early, the opening code and name were not noted and must not be written
    // to the printer.
    if (!m_loaded) return;
    try {
        // The printer comes first, since the paper code belongs to the one that was current at the
        // opening.
        if (m_catalog.currentName() != m_openingPrinter) m_catalog.select(m_openingPrinter);
        if (platform::PrinterDevice* p = m_catalog.current()) p->setPaperSize(m_openingCode);
    } catch (const VbError&) {
    }
    // Stands outside the try block, so the document gets its code back even when the printer
    // refuses.
    m_state.DocumentState.PaperSize = m_openingCode;
}

void frmCustomPaperSize::cmdCancel_Click()
{
    // The restoring is left to reject, which Qt also calls for Escape and for the window's close
    // button, so these ways out behave alike.
    reject();
}

void frmCustomPaperSize::reject()
{
    // Must run before the base class closes the dialog, so that the caller finds the printer
    // restored when exec returns.
    if (!m_applied) restoreOpening();
    QDialog::reject();
}
