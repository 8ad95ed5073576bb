#pragma once
// A real design window on its own settings, with a recording print side and scripted message boxes,
// and merge tables of any size with the columns Name, City and ZIP.
#include "common/FakeWindows.h"
#include "common/TestSupport.h"
#include "designer/frmDocument.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/UserDialogs.h"
#include "printing/PrintingService.h"
#include "printing/modChangeEnvelopeSize.h"

#include <QPushButton>
#include <memory>
#include <vector>

namespace designtest {

// Records what the design window hands to the print side; can play a machine without printers.
class RecordingPrinting : public fakes::FakePrinting {
public:
    std::vector<StoredPrinterSetup> setups;
    int failWith = 0; // nonzero: selectStoredPrinter raises this error number
    AppState* state = nullptr; // when set, the envelope size is applied as the program applies it

    void selectStoredPrinter(const StoredPrinterSetup& setup) override
    {
        setups.push_back(setup);
        if (failWith) throw VbError(failWith, QStringLiteral("Printer error"));
    }
    void ApplyEnvelopeSize(bool Restack) override
    {
        FakePrinting::ApplyEnvelopeSize(Restack);
        if (state) modChangeEnvelopeSize::ApplyEnvelopeSize(*state, Restack);
    }
};

// Record r (0-based) holds "Name r+1", "City r+1", "ZIP r+1".
inline std::unique_ptr<engine::Recordset> addressTable(int rows)
{
    auto data = std::make_shared<engine::TableData>();
    data->name = QStringLiteral("Addresses");
    for (const char* c : {"Name", "City", "ZIP"}) data->fields.push_back(engine::Field{QString::fromLatin1(c)});
    for (int r = 1; r <= rows; ++r)
        data->rows.push_back({QStringLiteral("Name %1").arg(r), QStringLiteral("City %1").arg(r),
                              QStringLiteral("ZIP %1").arg(r)});
    return std::make_unique<engine::Recordset>(data);
}

struct Window {
    testsupport::ScopedRegistry registryFolder; // before the state, whose registry reads the folder
    // The design window is checked on a machine without printers, so the page comes from the stored
    // settings alone.
    testsupport::ScopedPrinters noPrinters{false};
    AppState state;
    platform::FakeUserDialogs dialogs;
    RecordingPrinting printing;
    std::unique_ptr<frmDocument> doc;

    explicit Window(int unit = 5, qint16 language = 0, double dpi = 96.0)
    {
        state.Language = language;
        state.UnitScaleMode = unit;
        state.dialogs = &dialogs;
        state.printing = &printing;
        printing.state = &state;
        doc = std::make_unique<frmDocument>(state, nullptr, dpi);
        doc->resize(1100, 800);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Settings settings() { return Settings(state.registry); }

    // A merge table of `rows` records, shown in the record view on its first record.
    void open(int rows)
    {
        state.MergeRecordset = addressTable(rows);
        state.RecordsetOpen = true;
    }
    engine::Recordset& rs() { return *state.MergeRecordset; }
    int position() { return state.MergeRecordset->AbsolutePosition(); }

    // Shows record `pos` (0-based) in the record view, as after a navigation command.
    void showRecord(int pos)
    {
        rs().setAbsolutePosition(pos);
        state.DocumentState.TemplateMode = false;
        doc->displayDocument();
    }
    void showTemplate()
    {
        state.DocumentState.TemplateMode = true;
        doc->setTxtRecNum(QStringLiteral("Template"));
        doc->displayDocument();
    }

    // The six buttons' enabled states as "FPB/LNF" with 1 for enabled: First, Prev, Back-step, then
    // Last, Next, Forward-step.
    QString buttons() const
    {
        auto bit = [](const QPushButton* b) { return b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0'); };
        return QString() + bit(doc->cmdMoveFirst) + bit(doc->cmdMovePrev) + bit(doc->cmdMovePrevious5Percent)
            + QLatin1Char('/') + bit(doc->cmdMoveLast) + bit(doc->cmdMoveNext) + bit(doc->cmdAdvance5Percent);
    }
};

} // namespace designtest
