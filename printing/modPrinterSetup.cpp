/*
 * Carries the current printer's settings into a print-setup dialog and brings the answers back to
 * the printer, the document and the saved settings. ShowPrinterSetup fills one PrintSetupValues
 * from the device, lets the dialog change it and applies the result. mnuPrintersetup_Click runs
 * that first and goes on only when accepted comes back true, then reads the page from the printer
 * itself rather than from the dialog's values.
 */
#include "printing/modPrinterSetup.h"

#include "document/AppState.h"
#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"
#include "platform/PrinterCatalog.h"
#include "printing/modChangeEnvelopeSize.h"

namespace printing {

namespace {

// Runs one printer setting by itself: a VbError drops that setting alone and the ones after it are
// still tried. Other exception types pass through.
template <typename Step> void ignoringErrors(Step&& step)
{
    try {
        step();
    } catch (const VbError&) {
    }
}

} // namespace

void ShowPrinterSetup(AppState& state, platform::PrinterCatalog& catalog, PrintSetupDialog& dialog, bool& accepted,
                      QWidget* owner)
{
    accepted = true;
    try {
        // The dialog lists the printers installed now; a current printer that went away is named with
        // the one that takes its place.
        const QString gone = catalog.refresh();
        if (!gone.isEmpty() && state.dialogs)
            state.dialogs->messageBox(state.res().PrinterNotInstalled().arg(gone, catalog.currentName()),
                                      platform::Msg::OKOnly | platform::Msg::Exclamation, {});
        platform::PrinterDevice* printer = catalog.current();
        if (!printer) throw VbError(VbErr::PrinterDriverError, QStringLiteral("No printers are installed"));
        PrintSetupValues v;
        v.DeviceName = printer->DeviceName();
        v.DriverName = printer->DriverName();
        v.Port = printer->Port();
        v.PaperSize = printer->PaperSize();
        v.PaperBin = printer->PaperBin();
        v.Orientation = printer->Orientation();
        v.PaperWidth = printer->Width();
        v.PaperHeight = printer->Height();
        v.PrintQuality = printer->PrintQuality();
        v.ColorMode = printer->ColorMode();
        v.Duplex = printer->Duplex();
        // The print run makes its own copies.
        v.Copies = 1;
        v.Flags = PrintSetupFlags;
        printer->setTrackDefault(false);
        // Cancel leaves the same way as a failure, through the catch below, which clears accepted
        // and knows this number as the one to return on without a message.
        if (!dialog.show(v, owner)) throw VbError(VbErr::Cancelled, QStringLiteral("Cancel was selected."));

        // A name the catalog does not list leaves the current printer in place, and it receives
        // the settings. The pointer is fetched again because the selection may have made another
        // printer current.
        if (const std::optional<QString> listed = catalog.findIgnoringCase(v.DeviceName)) catalog.select(*listed);
        printer = catalog.current();
        ignoringErrors([&] { printer->setColorMode(v.ColorMode); });
        ignoringErrors([&] { printer->setOrientation(v.Orientation); });
        ignoringErrors([&] { printer->setDuplex(v.Duplex); });
        ignoringErrors([&] { printer->setCopies(v.Copies); });
        ignoringErrors([&] { printer->setPaperBin(v.PaperBin); });
        // Size code and user size form one step, so a refused code also skips the user size. The
        // orientation is read back from the printer, since the step that set it may have been
        // refused.
        ignoringErrors([&] {
            printer->setPaperSize(v.PaperSize);
            if (v.PaperSize == 256)
                printer->setUserSize(vb::RoundHalfEven(v.PaperWidth), vb::RoundHalfEven(v.PaperHeight),
                                     printer->Orientation());
        });
        ignoringErrors([&] { printer->setPrintQuality(v.PrintQuality); });
        // The document records what was chosen in the dialog, even where the printer refused the
        // setting above.
        state.DocumentState.PaperBin = v.PaperBin;
        state.DocumentState.PaperSize = v.PaperSize;
        state.DocumentState.Orientation = v.Orientation;
        state.DocumentState.PrintQuality = v.PrintQuality;
    } catch (const VbError& e) {
        accepted = false;
        if (e.Number == VbErr::Cancelled) return;
        if (state.dialogs)
            state.dialogs->messageBox(state.res().ERROR() + QStringLiteral("\r\n") + state.res().DescriptionMessage()
                                          + e.Description,
                                      platform::Msg::OKOnly, {});
    }
}

void mnuPrintersetup_Click(AppState& state, platform::PrinterCatalog& catalog, PrintSetupDialog& dialog, QWidget* owner)
{
    bool accepted = false;
    ShowPrinterSetup(state, catalog, dialog, accepted, owner);
    if (!accepted) return;
    platform::PrinterDevice* printer = catalog.current();
    if (!printer) return;
    const double width = vb::RoundHalfEven(printer->Width());
    const double height = vb::RoundHalfEven(printer->Height());
    // Factor from twips to the envelope's unit; for inches, 1/1440, 13680 twips become 9.5.
    const double t = state.designWindow ? state.designWindow->Convert()
                                        : ConvertTwipsTo(state, static_cast<qint16>(state.UnitScaleMode));
    state.EnvelopeHeight = height * t;
    state.EnvelopeWidth = width * t;
    Settings settings(state.registry);
    settings.SavePrinterName(printer->DeviceName());
    settings.SavePaperSize(QString::number(printer->PaperSize()));
    settings.SaveOrientation(QString::number(printer->Orientation()));
    settings.SavePaperWidth(QString::number(width, 'f', 0));
    settings.SavePaperHeight(QString::number(height, 'f', 0));
    // The envelope is derived again from the twips below: they must be the printer's page.
    state.DocumentState.PaperWidth = width;
    state.DocumentState.PaperHeight = height;
    if (state.printing) state.printing->ApplyEnvelopeSize(false);
    else modChangeEnvelopeSize::ApplyEnvelopeSize(state, false);
    // Comes last, so the window is laid out with the new envelope.
    if (state.designWindow) state.designWindow->Form_Resize();
}

} // namespace printing
