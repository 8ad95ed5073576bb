// Choosing a paper from the current printer's list.
#include "common/TestSupport.h"
#include "foundation/Errors.h"
#include "platform/PrinterCatalog.h"
#include "printing/modPrinterCaps.h"

#include <gtest/gtest.h>

namespace {

using platform::PrinterPaper;

// Feeds small hand-made paper lists to the two choosers of modPrinterCaps, then asks the same
// questions through the current printer. Each paper is a code with a width and height in tenths of
// a millimetre, and the tests compare the code that comes back. By area A4 (9) is the largest
// here: 2100 x 2970 = 6,237,000 against 6,032,246 for Letter (1).
const QList<PrinterPaper> kPapers = {{1, 2159, 2794}, {9, 2100, 2970}, {20, 1048, 2413}};

TEST(PrinterCaps, LargestPaperAndEqualAreas)
{
    EXPECT_EQ(modPrinterCaps::largestPaper(kPapers), 9);
    // Equal areas: the first in the printer's order.
    EXPECT_EQ(modPrinterCaps::largestPaper({{5, 1000, 2000}, {6, 2000, 1000}, {7, 500, 500}}), 5);
    // A paper without area is never chosen, so a list holding nothing else gives 0 and no error;
    // only an empty list is an error.
    EXPECT_EQ(modPrinterCaps::largestPaper({{5, 0, 2000}}), 0);
}

TEST(PrinterCaps, BestFit)
{
    struct Case {
        const char* what;
        double width, height;
        int code;
    };
    const Case cases[] = {
        {"overhang 48 x 413", 1000, 2000, 20},
        {"exactly as wide as the #10", 1048, 2000, 20},
        {"exactly the #10", 1048, 2413, 20},
        {"the #10 turned", 2413, 1048, 20},
        {"a rounding tenth too wide still fits", 1048.8, 2413, 20},
        {"too big for any: the largest", 2500, 3000, 9},
        {"Letter exactly rather than A4", 2159, 2794, 1},
        {"wider than the #10: Letter before A4 (smaller overhang)", 1100, 2413, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(modPrinterCaps::bestFitPaper(kPapers, c.width, c.height), c.code);
    }
    // Equal overhangs: the first in the printer's order.
    EXPECT_EQ(modPrinterCaps::bestFitPaper({{5, 1100, 2100}, {6, 2100, 1100}}, 1000, 2000), 5);
}

TEST(PrinterCaps, NoPaperIsErrorNine)
{
    // Wrapping both lambdas in std::function gives them one type, which the braced list needs.
    for (const auto& call : {std::function<void()>([] { modPrinterCaps::largestPaper({}); }),
                             std::function<void()>([] { modPrinterCaps::bestFitPaper({}, 1, 1); })}) {
        try {
            call();
            // Without this a call that returns normally would pass the test.
            ADD_FAILURE() << "no error";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number, 9);
        }
    }
    testsupport::ScopedPrinters none(false);
    double w = 1000, h = 2000;
    EXPECT_THROW(modPrinterCaps::GetBestFitPaperSize(w, h), VbError);
}

TEST(PrinterCaps, AskTheCurrentPrinter)
{
    testsupport::ScopedPrinters printers(true);
    double w = 1048, h = 2413;
    EXPECT_EQ(modPrinterCaps::GetBestFitPaperSize(w, h), 20);
    EXPECT_GT(modPrinterCaps::GetLargestPaperSize(), 0);
}

} // namespace
