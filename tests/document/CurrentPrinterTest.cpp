// Everything that asks for "the current printer" gets the program catalog's one.
#include "document/TextUnits.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/PrinterCatalog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::PrinterCatalog;
using platform::PrinterDescription;
using platform::PrinterSystemList;

// Installs a catalog as the program-wide one for a scope and takes it out again even when an
// ASSERT leaves the test early. Declare it after its catalog, so that the pointer is cleared
// before the catalog is destroyed. The destructor sets null and does not restore an earlier
// catalog, so these scopes must not be nested.
struct ProgramCatalog {
    explicit ProgramCatalog(PrinterCatalog& c) { PrinterCatalog::setProgram(&c); }
    ~ProgramCatalog() { PrinterCatalog::setProgram(nullptr); }
};

PrinterDescription fakePrinter(const QString& name)
{
    PrinterDescription d;
    d.name = name;
    d.driver = QStringLiteral("fake");
    d.pdf = true;
    d.papers = {QPageSize(QPageSize::Letter), QPageSize(QPageSize::A4)};
    return d;
}

TEST(CurrentPrinter, SettingsAndMeasuresFollowTheSelectedPrinter)
{
    QTemporaryDir regDir, pdfDir;
    platform::Registry reg(regDir.path());
    // The second member names the system's default printer, which is the current one until
    // select() is called.
    PrinterCatalog catalog(PrinterSystemList{{fakePrinter("Office"), fakePrinter("Mailroom")}, "Office"}, pdfDir.path());
    ProgramCatalog program(catalog);
    Settings settings(reg);
    EXPECT_EQ(settings.GetPrinterName(), QStringLiteral("Office"));

    ASSERT_TRUE(catalog.select(QStringLiteral("Mailroom")));
    catalog.current()->setPaperSize(9);
    catalog.current()->setOrientation(2);
    EXPECT_EQ(settings.GetPrinterName(), QStringLiteral("Mailroom"));
    EXPECT_EQ(settings.GetPaperSize(), QStringLiteral("9"));
    EXPECT_EQ(settings.GetOrientation(), QStringLiteral("2"));
    // Orientation 2 swaps the sides, so the width is A4's long edge: 842 points at 20 twips each
    // make 16840.
    EXPECT_EQ(settings.GetPaperWidth(), QStringLiteral("16840")); // A4 turned: 842 points

    QtTextMeasure measure;
    EXPECT_TRUE(measure.printerInstalled());
    const QFont font(QStringLiteral("Liberation Sans"), 10);
    // Measured on the printer at its own resolution: an "X" of 10 points is about 133 twips wide.
    EXPECT_NEAR(measure.printerWidthTwips(font, QStringLiteral("X")), 133, 3);
}

TEST(CurrentPrinter, AnEmptyCatalogMeasuresOneToOne)
{
    QTemporaryDir regDir, pdfDir;
    platform::Registry reg(regDir.path());
    PrinterCatalog full(PrinterSystemList{}, pdfDir.path());
    // With the last argument false the catalog has no printer at all, whereas the one above still
    // offers its PDF printer although the system list is empty.
    PrinterCatalog empty(PrinterSystemList{}, pdfDir.path(), false);
    QtTextMeasure measure;
    const QFont font(QStringLiteral("Liberation Sans"), 10);
    {
        ProgramCatalog program(full);
        measure.cachedRatio(font); // remembered for the PDF printer
    }
    ProgramCatalog program(empty);
    EXPECT_FALSE(measure.printerInstalled());
    // The same measure object is used under both catalogs, so a ratio cached by font alone would
    // come back here in place of 1.0.
    EXPECT_EQ(measure.cachedRatio(font), 1.0); // the remembered ratio belongs to another printer
    EXPECT_EQ(Settings(reg).GetPrinterName(), QString());
}

} // namespace
