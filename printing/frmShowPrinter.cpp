/*
 * Runs a modal print dialog that chooses a printer, a page range and a number of copies, and can
 * open the printer's page setup. showFor copies the caller's fields into members;
 * customShowPrinter refreshes the printer list, remembers the current printer and paper, fills the
 * controls through Form_Activate and blocks in exec. The button handlers work directly on the
 * shared catalog and on DocumentState, so changes take effect while the dialog is still up and
 * restoreOnCancel has to undo them. m_accepted carries the outcome back, and showFor writes the
 * fields out after OK alone.
 */
#include "printing/frmShowPrinter.h"

#include "document/AppState.h"
#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "foundation/modUtils.h"
#include "platform/PrinterCatalog.h"
#include "printing/PageSetupPreset.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The value of a whole number the way the dialog reads it: rounded, nullopt when it is no number.
std::optional<double> numberIn(const QLineEdit* box)
{
    const auto value = vb::ToNumber(box->text());
    if (!value) return std::nullopt;
    // Ties go to even in the default floating-point mode, so 2.5 reads as 2 and 3.5 as 4. The
    // result stays a double so that cmdOK_Click can test it against the 32-bit limit before
    // casting; a cast from outside the range is undefined.
    return std::nearbyint(*value);
}
} // namespace

frmShowPrinter::frmShowPrinter(AppState& state, platform::PrinterCatalog& catalog, QWidget* parent)
    : QDialog(parent), m_state(state), m_catalog(catalog)
{
    setObjectName(QStringLiteral("frmShowPrinter"));
    setModal(true);
    applyProgramIcon(this);
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    Frame1 = named(new QGroupBox(this), "Frame1");
    Label1 = named(new QLabel(Frame1), "Label1");
    cmbPrinters = named(new QComboBox(Frame1), "cmbPrinters");
    cmbPrinters->setEditable(true);
    cmdProperties = named(new QPushButton(Frame1), "cmdProperties");
    Label2 = named(new QLabel(Frame1), "Label2");
    lblType = named(new QLabel(Frame1), "lblType");
    Label3 = named(new QLabel(Frame1), "Label3");
    lblWhere = named(new MiddleElidedLabel(Frame1), "lblWhere");
    Frame2 = named(new QGroupBox(this), "Frame2");
    optAll = named(new QRadioButton(Frame2), "optAll");
    optPages = named(new QRadioButton(Frame2), "optPages");
    optSelection = named(new QRadioButton(Frame2), "optSelection");
    lblFrom = named(new QLabel(QStringLiteral("&from:"), Frame2), "lblFrom");
    txtFrom = named(new QLineEdit(Frame2), "txtFrom");
    lblTo = named(new QLabel(QStringLiteral("&to:"), Frame2), "lblTo");
    txtTo = named(new QLineEdit(Frame2), "txtTo");
    lblFrom->setBuddy(txtFrom);
    lblTo->setBuddy(txtTo);
    txtFrom->installEventFilter(this);
    txtTo->installEventFilter(this);
    frmCopies = named(new QGroupBox(this), "frmCopies");
    lblCopies = named(new QLabel(frmCopies), "lblCopies");
    txtCopies = named(new QLineEdit(QStringLiteral("1"), frmCopies), "txtCopies");
    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdCancel = named(new QPushButton(this), "cmdCancel");
    cmdOK->setDefault(true);

    auto* g1 = new QGridLayout(Frame1);
    g1->addWidget(Label1, 0, 0);
    g1->addWidget(cmbPrinters, 0, 1);
    g1->addWidget(cmdProperties, 0, 2);
    g1->addWidget(Label2, 1, 0);
    g1->addWidget(lblType, 1, 1, 1, 2);
    g1->addWidget(Label3, 2, 0);
    g1->addWidget(lblWhere, 2, 1, 1, 2);
    auto* g2 = new QGridLayout(Frame2);
    g2->addWidget(optAll, 0, 0, 1, 4);
    g2->addWidget(optPages, 1, 0);
    g2->addWidget(lblFrom, 1, 1);
    g2->addWidget(txtFrom, 1, 2);
    g2->addWidget(lblTo, 1, 3);
    g2->addWidget(txtTo, 1, 4);
    g2->addWidget(optSelection, 2, 0, 1, 4);
    auto* g3 = new QHBoxLayout(frmCopies);
    g3->addWidget(lblCopies);
    g3->addWidget(txtCopies);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Frame1);
    auto* row = new QHBoxLayout;
    row->addWidget(Frame2);
    row->addWidget(frmCopies);
    all->addLayout(row);
    all->addLayout(buttons);

    // activated fires on a user's choice and not on setCurrentIndex, so Form_Activate calls
    // cmbPrinters_Click itself, and the handler can put the old index back without entering itself
    // again.
    connect(cmbPrinters, &QComboBox::activated, this, [this] { cmbPrinters_Click(); });
    // toggled also fires when code changes the option, so setChecked in showFor and in eventFilter
    // greys or enables the range boxes just as a click does.
    connect(optPages, &QRadioButton::toggled, this, [this] { optPages_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdProperties, &QPushButton::clicked, this, [this] { cmdProperties_Click(); });
    // The catalog's current printer is looked up at each call, so the page setup follows the
    // choice in cmbPrinters. An accepted dialog has written its page into this QPrinter, where
    // cmdProperties_Click reads it; with no printer the answer is the same as for Cancel.
    propertiesDialog = [this](QWidget* parent) {
        platform::PrinterDevice* device = m_catalog.current();
        if (!device) return false;
        QPageSetupDialog dialog(&device->qprinter(), parent);
        printing::showPageInSetup(dialog, device->qprinter().pageLayout());
        return dialog.exec() == QDialog::Accepted;
    };
}

void frmShowPrinter::set_language()
{
    auto& r = m_state.res();
    // The Print command's own text: this dialog is what that command opens.
    setWindowTitle(r.frmMorvelant_menu_File_Print());
    Frame1->setTitle(r.FRMSHOWPRINTER_FRAME1_CAPTION());
    Frame2->setTitle(r.FRMSHOWPRINTER_FRAME2_CAPTION());
    Label1->setText(r.FRMSHOWPRINTER_FRAME1_LABEL1());
    Label2->setText(r.FRMSHOWPRINTER_FRAME1_LABEL2());
    Label3->setText(r.FRMSHOWPRINTER_FRAME1_LABEL3());
    optAll->setText(r.FRMSHOWPRINTER_FRAME2_OPTALL());
    optPages->setText(r.FRMSHOWPRINTER_FRAME2_OPTPAGES());
    optSelection->setText(r.FRMSHOWPRINTER_FRAME2_OPTSELECTION());
    frmCopies->setTitle(r.FRMSHOWPRINTER_FRMCOPIES_CAPTION());
    lblCopies->setText(r.FRMSHOWPRINTER_FRMCOPIES_LBLCOPIES());
    cmdCancel->setText(r.cmdCancel());
    cmdProperties->setText(r.Properties());
}

// Both fields are blank when there is no current printer. Reading them can throw VbError, which
// cmbPrinters_Click uses as the test of whether a newly selected printer can be kept.
void frmShowPrinter::showPrinterDetails()
{
    platform::PrinterDevice* device = m_catalog.current();
    lblWhere->setFullText(device ? device->Port() : QString());
    lblType->setText(device ? device->DriverName() : QString());
}

void frmShowPrinter::Form_Activate()
{
    set_language();
    PrinterDeviceName = m_catalog.currentName();
    showPrinterDetails();
    cmbPrinters->clear();
    const QStringList names = m_catalog.names();
    for (int i = 0; i < names.size(); ++i) {
        cmbPrinters->addItem(names[i]);
        if (names[i] == PrinterDeviceName) {
            cmbPrinters->setCurrentIndex(i);
            cmbPrinters_Click();
        }
    }
    optAll->setEnabled(AllowAll);
    // The boxes follow AllowPages here and not the chosen option, so when pages are allowed the
    // user can click into one while All is chosen; eventFilter then turns the option to Pages.
    for (QWidget* w : std::initializer_list<QWidget*>{optPages, txtFrom, txtTo, lblFrom, lblTo}) w->setEnabled(AllowPages);
    if (AllowPages) {
        txtFrom->setText(QString::number(FromPage));
        txtTo->setText(QString::number(ToPage));
    } else {
        txtFrom->clear();
        txtTo->clear();
    }
    optSelection->setEnabled(AllowSelection);
    // The enabled state of txtCopies is what cmdOK_Click tests to decide whether the number is a
    // user's entry that needs the strict check.
    for (QWidget* w : std::initializer_list<QWidget*>{frmCopies, lblCopies, txtCopies}) w->setEnabled(AllowCopies);
    if (AllowCopies) txtCopies->setText(QString::number(Copies));
    else txtCopies->clear();
    txtFrom->setText(QString::number(MinPage));
    txtTo->setText(QString::number(MaxPage));
}

void frmShowPrinter::cmbPrinters_Click()
{
    const QString before = m_catalog.currentName();
    m_catalog.select(cmbPrinters->currentText());
    try {
        showPrinterDetails();
    } catch (const VbError& e) {
        // A printer the system lists but cannot describe is refused with the run's message; the one
        // current before stays current and shown.
        printing::PrintRun::report(m_state, e.Number, e.Description);
        // The catalog must be back on the old printer before showPrinterDetails runs, because that
        // reads the catalog's current device and not the box. findText gives -1 for a name not in
        // the list, which leaves the box without a selection.
        m_catalog.select(before);
        cmbPrinters->setCurrentIndex(cmbPrinters->findText(before));
        showPrinterDetails();
    }
}

void frmShowPrinter::optPages_Click()
{
    const bool on = optPages->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblFrom, lblTo, txtFrom, txtTo}) w->setEnabled(on);
}

bool frmShowPrinter::eventFilter(QObject* watched, QEvent* event)
{
    // The option is set when the focus arrives, before any typing, and not when pages are
    // disallowed. The event goes on to the base class, so the box still takes the focus.
    if ((watched == txtFrom || watched == txtTo) && event->type() == QEvent::FocusIn && optPages->isEnabled())
        optPages->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

void frmShowPrinter::message(const QString& text)
{
    if (m_state.dialogs) m_state.dialogs->messageBox(text, platform::Msg::OKOnly, {});
}

// Each check that fails shows its message and returns with the dialog still open. The range may
// already be stored in the members when the copies are refused, but showFor passes the members on
// after acceptance alone.
void frmShowPrinter::cmdOK_Click()
{
    auto& r = m_state.res();
    constexpr double Largest = 2147483647.0;
    if (optPages->isChecked()) {
        const auto from = numberIn(txtFrom);
        if (!from) return message(r.FRMSHOWPRINTER_CMDOK_CLICK_MSGBOX1());
        const auto to = numberIn(txtTo);
        if (!to) return message(r.FRMSHOWPRINTER_CMDOK_CLICK_MSGBOX2());
        if (*to > Largest) return message(r.FRMSHOWPRINTER_CMDOK_CLICK_MSGBOX3());
        if (*from > Largest) return message(r.FRMSHOWPRINTER_CMDOK_CLICK_MSGBOX4());
        if (*from < 1) return message(r.FRMSHOWPRINTER_CMDOK_CLICK_MSGBOX5());
        if (*to < 1) return message(r.FRMSHOWPRINTER_CMDOK_CLICK_MSGBOX6());
        if (*to < *from) return message(r.FRMSHOWPRINTER_CMDOK_CLICK_MSGBOX7());
        // The range is positive and ordered by now, so testing its start against MinPage and its
        // end against MaxPage bounds both ends. With limits 1 and 12, a range of 3 to 15 passes
        // the checks above and is refused because 15 > 12, with 12 added to the message.
        if (*from < MinPage) return message(r.FRMSHOWPRINTER_CMDOK_CLICK_MSGBOX8() + QString::number(MinPage));
        if (*to > MaxPage) return message(r.FRMSHOWPRINTER_CMDOK_CLICK_MSGBOX9() + QString::number(MaxPage));
        FromPage = static_cast<qint32>(*from);
        ToPage = static_cast<qint32>(*to);
    }
    if (txtCopies->isEnabled()) {
        // What the user typed is the number printed, or it is refused: "3x" taken as one copy, or "0" as
        // none, would print what nobody asked for without a word.
        const auto copies = vb::ToNumber(txtCopies->text());
        if (copies && *copies > Largest) return message(r.FRMSHOWPRINTER_CMDOK_CLICK_MSGBOX10());
        // Unlike the page numbers, copies are not rounded: 2.5 differs from its floor 2 and is
        // refused.
        if (!copies || *copies < 1 || *copies != std::floor(*copies))
            return message(r.FRMSHOWPRINTER_CMDOK_CLICK_COPIES());
        Copies = static_cast<qint32>(*copies);
    } else if (const auto copies = numberIn(txtCopies)) {
        if (*copies > Largest) return message(r.FRMSHOWPRINTER_CMDOK_CLICK_MSGBOX10());
        Copies = static_cast<qint32>(*copies);
    }
    // A name typed into the editable box may not have fired activated, so the shown text is
    // selected once more before the dialog is accepted.
    m_catalog.select(cmbPrinters->currentText());
    m_accepted = true;
    hide();
    done(QDialog::Accepted);
}

void frmShowPrinter::applyDocumentPaper(platform::PrinterDevice& device, bool withQuality)
{
    // What the driver refuses is left as the driver has it.
    const auto& ds = m_state.DocumentState;
    // Each step has its own try, so a paper size the driver refuses does not keep the bin or the
    // orientation from being set. Exceptions other than VbError pass through.
    auto attempt = [](auto&& step) {
        try {
            step();
        } catch (const VbError&) {
        }
    };
    // Sizes, bins and orientations at 0 or below are not sent, so the printer keeps its own
    // setting for them; the quality, when asked for, is sent whatever its value.
    if (ds.PaperSize > 0) attempt([&] { device.setPaperSize(ds.PaperSize); });
    // The design's envelope is the page as it lies in the design's orientation.
    if (ds.PaperSize == 256)
        attempt([&] {
            device.setUserSize(std::round(ds.PaperWidth), std::round(ds.PaperHeight),
                               ds.Orientation > 0 ? ds.Orientation : device.Orientation());
        });
    if (ds.PaperBin > 0) attempt([&] { device.setPaperBin(ds.PaperBin); });
    if (ds.Orientation > 0) attempt([&] { device.setOrientation(ds.Orientation); });
    if (withQuality) attempt([&] { device.setPrintQuality(ds.PrintQuality); });
}

void frmShowPrinter::restoreOnCancel()
{
    // The paper fields Properties changed go back first, then the printer current at opening is current
    // again with the document's paper on it.
    auto& ds = m_state.DocumentState;
    ds.PaperSize = m_paperAtOpening.size;
    ds.PaperBin = m_paperAtOpening.bin;
    ds.Orientation = m_paperAtOpening.orientation;
    ds.PrintQuality = m_paperAtOpening.quality;
    ds.PaperWidth = m_paperAtOpening.width;
    ds.PaperHeight = m_paperAtOpening.height;
    if (!m_printerAtOpening.isEmpty()) m_catalog.select(m_printerAtOpening);
    // This reads DocumentState, so it must come after the fields above are put back.
    if (platform::PrinterDevice* device = m_catalog.current()) applyDocumentPaper(*device, true);
}

void frmShowPrinter::cmdCancel_Click()
{
    restoreOnCancel();
    m_accepted = false;
    // Hidden before done, so a close event arriving from here on finds the window invisible and
    // does not restore a second time.
    hide();
    done(QDialog::Rejected);
}

void frmShowPrinter::closeEvent(QCloseEvent* event)
{
    // Closing the window by its frame counts as Cancel. m_accepted is still false from the start
    // of the run, so customShowPrinter reports that OK did not end it.
    if (isVisible() && !m_accepted) restoreOnCancel();
    QDialog::closeEvent(event);
}

void frmShowPrinter::cmdProperties_Click()
{
    try {
        platform::PrinterDevice* device = m_catalog.current();
        if (!device) return message(m_state.res().frmShowPrinter_cmdProperties_msgbox());
        auto& ds = m_state.DocumentState;
        // The printer shows the document's paper first, its quality included.
        applyDocumentPaper(*device, true);
        const QPageLayout opened = device->qprinter().pageLayout();
        if (propertiesDialog && propertiesDialog(this)) {
            const bool samePage = printing::samePage(device->qprinter().pageLayout(), opened);
            device->readBackFromPrinter();
            // Bin and quality are taken whether or not the page changed. They must be stored
            // before applyDocumentPaper below, which would otherwise send the old bin back to the
            // printer; the quality is left out there because the device already has it.
            ds.PaperBin = device->PaperBin();
            ds.PrintQuality = device->PrintQuality();
            // With a PaperSize of 0 there is no stored paper to keep, so the printer's page is
            // taken even when the dialog left it unchanged.
            if (samePage && ds.PaperSize > 0) {
                // OK on the page it opened on: the design keeps its paper exactly as stored (the printer
                // had it in whole twips), and the printer has it again rather than the dialog's rounding.
                applyDocumentPaper(*device, false);
            } else {
                ds.PaperSize = device->PaperSize();
                ds.Orientation = device->Orientation();
                // The envelope is the page as it lies.
                if (ds.PaperSize == 256) {
                    ds.PaperWidth = device->Width();
                    ds.PaperHeight = device->Height();
                }
            }
        }
    } catch (const VbError& e) {
        if (m_state.dialogs) StandardError(e, QStringLiteral("XMRV:9999"), *m_state.dialogs);
    }
}

void frmShowPrinter::customShowPrinter(bool& accepted, const std::function<void(frmShowPrinter&)>& onShown)
{
    m_accepted = false;
    // Queues come and go while the program runs: the list shown is the system's of this moment, and a
    // current printer that went away is named with the one that takes its place.
    const QString gone = m_catalog.refresh();
    if (!gone.isEmpty() && m_state.dialogs)
        m_state.dialogs->messageBox(m_state.res().PrinterNotInstalled().arg(gone, m_catalog.currentName()),
                                    platform::Msg::OKOnly | platform::Msg::Exclamation, {});
    // Taken after refresh, so Cancel returns to the printer current in the renewed list, and
    // before Form_Activate, which already selects in the catalog.
    m_printerAtOpening = m_catalog.currentName();
    const auto& ds = m_state.DocumentState;
    // The values go in by position and must keep the order of the fields in Paper.
    m_paperAtOpening = {ds.PaperSize, ds.PaperBin, ds.Orientation, ds.PrintQuality, ds.PaperWidth, ds.PaperHeight};
    Form_Activate();
    if (onShown) QTimer::singleShot(0, this, [this, onShown] { onShown(*this); });
    exec();
    accepted = m_accepted;
}

bool frmShowPrinter::showFor(printing::PrintDialogFields& f, const std::function<void(frmShowPrinter&)>& onShown)
{
    MinPage = f.MinPage;
    MaxPage = f.MaxPage;
    FromPage = f.FromPage;
    ToPage = f.ToPage;
    AllowAll = f.AllowAll;
    AllowPages = f.AllowPages;
    AllowSelection = f.AllowSelection;
    AllowCopies = f.AllowCopies;
    Copies = f.Copies;
    // The caller's range option; none clears all three.
    for (QRadioButton* b : {optAll, optPages, optSelection}) b->setAutoExclusive(false);
    optAll->setChecked(f.range == printing::PrintDialogFields::All);
    optPages->setChecked(f.range == printing::PrintDialogFields::Pages);
    optSelection->setChecked(f.range == printing::PrintDialogFields::Selection);
    for (QRadioButton* b : {optAll, optPages, optSelection}) b->setAutoExclusive(true);
    bool accepted = false;
    customShowPrinter(accepted, onShown);
    if (!accepted) return false;
    f.FromPage = FromPage;
    f.ToPage = ToPage;
    f.Copies = Copies;
    f.range = optPages->isChecked()       ? printing::PrintDialogFields::Pages
              : optSelection->isChecked() ? printing::PrintDialogFields::Selection
              : optAll->isChecked()       ? printing::PrintDialogFields::All
                                          : printing::PrintDialogFields::None;
    return true;
}
