// The address blocks of a fixed-head printer on the real design window: the load stacks them, a unit
// change keeps a dragged block in place and recomputes its band and lines in the new unit.
#include "designer/DesignWindowTestSupport.h"
#include "printing/modPrinterDefs.h"

#include <gtest/gtest.h>

namespace {

using designtest::Window;

// Positions are compared in twips, 1440 to the inch, because that measure stays the same while the
// geometry records go over from inches to millimetres.
TEST(EnvelopeLayoutWindow, LoadStacksTheBlocksAndAUnitChangeKeepsThemInPlace)
{
    Window w(5);
    // Paper sizes are stored as text in twips: 13680 / 1440 is 9.5 in and 5940 / 1440 is 4.125 in.
    // They go in before Form_Load because the load lays out the page.
    w.settings().SavePaperWidth(QStringLiteral("13680"));
    w.settings().SavePaperHeight(QStringLiteral("5940"));
    modPrinterDefs::ReadDefFile(w.state, QStringLiteral(MORVELANT_TEST_DATA_DIR "/printers/two-cluster.def"));
    w.state.designWindow = w.doc.get();
    w.doc->Form_Load();

    // Inches: block 0 at 0 (1.125 high), block 1 under it; lines at 0.125, 0.625 and 1.375 in.
    EXPECT_TRUE(w.doc->isObjectVisible(ControlKind::picCluster, 0));
    EXPECT_TRUE(w.doc->isObjectVisible(ControlKind::picCluster, 1));
    EXPECT_FALSE(w.doc->isObjectVisible(ControlKind::picCluster, 2));
    // Block 1 begins where block 0 ends: 1.125 in * 1440 = 1620.
    EXPECT_NEAR(w.doc->picCluster(1)->topTwips(), 1620, 0.5);
    EXPECT_NEAR(w.doc->picCluster(1)->heightTwips(), 1440, 0.5);
    EXPECT_NEAR(w.doc->picNonePrintable(1)->topTwips(), 0, 0.5);
    EXPECT_NEAR(w.doc->picNonePrintable(1)->heightTwips(), 360, 0.5);
    // The line tops in twips: 0.125 * 1440 = 180, 0.625 * 1440 = 900 and 1.375 * 1440 = 1980. The
    // third belongs to block 1 and lies 360 below its top at 1620.
    const double lines[] = {180, 900, 1980};
    for (int n = 0; n < 3; ++n) {
        EXPECT_FALSE(w.doc->picLine(n)->isHidden()) << n;
        EXPECT_NEAR(w.doc->picLine(n)->topTwips(), lines[n], 0.5) << n;
    }
    EXPECT_TRUE(w.doc->picLine(3)->isHidden());
    EXPECT_NEAR(w.doc->Picture1->widthTwips(), 13680, 0.5);

    // Block 1 dragged to 2 in, then millimetres: it stays, its line follows it.
    ObjectRect r = w.doc->geometry(ControlKind::picCluster, 1);
    // The record is still in inches at this point, so 2.0 means 2880 twips.
    r.Top = 2.0;
    w.doc->setGeometry(ControlKind::picCluster, 1, r);
    w.state.UnitScaleMode = 6;
    w.doc->SetScaleMode(6);
    w.printing.ApplyEnvelopeSize(false);
    // The top has gone through millimetres (2 in = 50.8 mm), so the tolerance is a whole twip
    // where the checks in inches allow half of one.
    EXPECT_NEAR(w.doc->picCluster(1)->topTwips(), 2880, 1.0);
    // The line keeps its 360 twips below the top of its block, the same distance as 1980 - 1620
    // before the drag.
    EXPECT_NEAR(w.doc->picLine(2)->topTwips(), 2880 + 360, 1.0);
    EXPECT_NEAR(w.doc->picNonePrintable(1)->heightTwips(), 360, 1.0);
    EXPECT_NEAR(w.doc->Picture1->widthTwips(), 13680, 1.0);
}

TEST(EnvelopeLayoutWindow, AStripTooHighForAnyEnvelopeIsToldAndLeavesTheBlocksOnThePage)
{
    struct Case {
        const char* file;
        bool blockShown;
    };
    // Both files give the same overflow report on reading. They differ in whether a usable block 0
    // is left to show.
    for (const Case& c : {Case{"huge-strip.def", true}, Case{"fuzzed-huge-strip.def", false}}) {
        SCOPED_TRACE(c.file);
        Window w(5);
        w.settings().SavePaperWidth(QStringLiteral("13680"));
        w.settings().SavePaperHeight(QStringLiteral("5940"));
        modPrinterDefs::ReadDefFile(w.state, QStringLiteral(MORVELANT_TEST_DATA_DIR "/printers/") + c.file);
        // The assertion ends the test here if no message came, since the next line indexes the
        // list.
        ASSERT_EQ(w.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.dialogs.messages[0].text, "Error :6\r\nOverflow\r\nXMRV:2013");
        w.state.designWindow = w.doc.get();
        w.doc->Form_Load();
        EXPECT_EQ(w.dialogs.messages.size(), 1u) << "the layout has nothing more to tell";

        EXPECT_EQ(w.doc->isObjectVisible(ControlKind::picCluster, 0), c.blockShown);
        // The page rectangle starts at 0,0 because the blocks and lines are measured in the
        // coordinates of Picture1.
        const QRect page(QPoint(0, 0), w.doc->Picture1->size());
        std::vector<QWidget*> shown;
        for (int b = 0; b < 4; ++b)
            if (!w.doc->picCluster(b)->isHidden()) shown.push_back(w.doc->picCluster(b));
        for (int n = 0; n < 9; ++n)
            if (!w.doc->picLine(n)->isHidden()) shown.push_back(w.doc->picLine(n));
        // Only shown parts are held to the page; a hidden one may keep a geometry that lies
        // outside it.
        for (QWidget* part : shown) EXPECT_TRUE(page.contains(part->geometry())) << part->y() << " " << part->height();
        if (c.blockShown) {
            EXPECT_NEAR(w.doc->picCluster(0)->heightTwips(), 1440, 0.5); // the two half-inch strips
            // 720 twips is half an inch, the border between the two strips.
            EXPECT_NEAR(w.doc->picLine(0)->topTwips(), 720, 0.5);
        }
    }
}

} // namespace
