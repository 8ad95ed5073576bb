#pragma once
// Steps the app flow tests take through the program as it is put together: starting it as a user starts
// it, importing a CSV file through its menus with the modal windows answered from timers, and reading
// the bars of a printed page.
#include "datasources/frmSelectTextFormat.h"
#include "datasources/frmViewDatabase.h"
#include "designer/AppWiring.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "objects/frmBarcode.h"
#include "platform/PrinterCatalog.h"
#include "platform/UserDialogs.h"
#include "services/modINet.h"
#include "render/PdfReadBack.h"
#include "BarImage.h"
#include "ModalAnswer.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRectF>

#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// The main window and its wiring made over `state`, answering through `dialogs` and printing to
// `catalog`, loaded and shown at a size that holds the design window. The daily update check is off: it
// would ask the product's own servers.
inline void startProgram(AppState& state, platform::UserDialogs& dialogs, platform::PrinterCatalog* catalog,
                         std::unique_ptr<frmMorvelant>& window, std::unique_ptr<AppWiring>& wiring)
{
    modINet::SetAutoCheckUpdates(state.registry, QStringLiteral("0"));
    state.dialogs = &dialogs;
    window = std::make_unique<frmMorvelant>(state);
    wiring = std::make_unique<AppWiring>(state, *window, catalog);
    window->MDIForm_Load();
    window->resize(1000, 750);
    window->show();
}

// The program started for one test as a user starts it: fresh settings, the PDF printer alone, the
// dialogs answered from a script.
struct ProgramTest : ::testing::Test {
    ScopedRegistry registry;
    ScopedPrinters printers{true};
    platform::FakeUserDialogs dialogs;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;
    platform::PrinterCatalog* catalog = nullptr; // the printers the program sees; null: `printers`

    void SetUp() override { startProgram(state, dialogs, catalog ? catalog : &printers.catalog(), window, wiring); }

    // The program ends and starts again on the same settings.
    void restart()
    {
        wiring.reset();
        window.reset();
        state.~AppState();
        new (&state) AppState();
        SetUp();
    }
};

// Barcode 0 made from a ZIP+4 column as the barcode dialog makes it: the column picked, POSTNET in the
// small font with its check digit, below text box 0.
inline void addZipBarcodeBelowBox(AppState& state, frmMorvelant& window, const char* column)
{
    answerModal<frmBarcode>([column](frmBarcode* b) {
        const auto items = b->lstColNames->findItems(QString::fromLatin1(column), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        b->lstColNames->setCurrentItem(items.front());
        emit b->lstColNames->itemClicked(items.front());
        b->optUSPSsm->click();
        b->chkDigit->setChecked(true);
        b->optPosition[2]->click();
        b->cmdTextBox->setCurrentIndex(0);
        b->cmdSave->click();
    });
    frmBarcode::popUp(state, 0, &window);
}

// File > Import Database, a CSV file with its column names on the first line: the text-format dialog
// answered CSV with a header row (or with "Contain Header" left clear), and the record browser that
// follows the import closed.
inline void importCsv(frmMorvelant& window, platform::FakeUserDialogs& dialogs, const QString& path, bool header = true)
{
    dialogs.fileAnswers.push_back(platform::FileChoice{path, 1}); // "All Data Files"
    answerModal<frmSelectTextFormat>([header](frmSelectTextFormat* d) {
        d->optCSV->click();
        d->chkHeader->setChecked(header);
        d->cmdContinue->click();
        answerModal<frmViewDatabase>([](frmViewDatabase*) {});
    });
    window.mnuFileOpen_Click();
}

// The bars printed inside `box` (inches) on page `page` of `pdf`, read at 600 dpi with a margin around
// the box; `scratch` names a file the page band is written to and removed from.
inline QString barsOnPage(const QString& pdf, int page, const QRectF& box, const QString& scratch)
{
    constexpr double dpi = 600, margin = 0.1;
    const QString n = QString::number(page);
    pdfread::run("pdftoppm", {"-r", "600", "-gray", "-f", n, "-l", n, "-x", QString::number(int((box.left() - margin) * dpi)),
                              "-y", QString::number(int((box.top() - margin) * dpi)), "-W",
                              QString::number(int((box.width() + 2 * margin) * dpi)), "-H",
                              QString::number(int((box.height() + 2 * margin) * dpi)), "-singlefile", pdf, scratch});
    const QImage image(scratch + ".pgm");
    QFile::remove(scratch + ".pgm");
    return image.isNull() ? QStringLiteral("no page %1").arg(page) : barimage::decode(image).letters;
}

} // namespace testsupport
