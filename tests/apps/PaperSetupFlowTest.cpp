// Envelope size through the program as it is put together: Select Size opens the print-setup dialog,
// the user picks a user-defined paper in its page properties, the paper setup follows and takes a size
// in millimetres. The design of a two-block address printer is laid out on the new page, the printer
// prints that page, and a saved job brings the size back after another paper was chosen. Modal windows
// are answered from timers as a user would answer them.
#include "designer/AppWiring.h"
#include "designer/frmDocument.h"
#include "designer/frmMorvelant.h"
#include "document/AppState.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/PrinterCatalog.h"
#include "printing/frmCustomPaperSize.h"
#include "ModalAnswer.h"
#include "ProgramFlows.h"
#include "StandInPrinters.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::answerModal;
using testsupport::standInPrinter;

constexpr double TwipsPerMm = 56.7;

struct PaperSetupFlowTest : ::testing::Test {
    testsupport::ScopedRegistry registry;
    platform::FakeUserDialogs dialogs;
    QTemporaryDir dir;
    std::unique_ptr<platform::PrinterCatalog> catalog;
    AppState state;
    std::unique_ptr<frmMorvelant> window;
    std::unique_ptr<AppWiring> wiring;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // "Envelopes" takes any size; "Letters" only its standard papers.
        platform::PrinterSystemList list;
        list.printers << standInPrinter("Envelopes", true, {})
                      << standInPrinter("Letters", false, {QPageSize(QPageSize::Letter), QPageSize(QPageSize::A4)});
        list.defaultName = "Envelopes";
        catalog = std::make_unique<platform::PrinterCatalog>(list, dir.filePath("pdf"), true);
        // Last session: a #10 envelope as a user size, the two-block address printer.
        Settings settings(state.registry);
        settings.SavePrinterName("Envelopes");
        settings.SavePaperSize("256");
        settings.SavePaperWidth("13680");
        settings.SavePaperHeight("5940");
        settings.SavePrinterDef(QStringLiteral(MORVELANT_TEST_DATA_DIR "/printers/two-cluster.def"));
        testsupport::startProgram(state, dialogs, catalog.get(), window, wiring);
    }
    void TearDown() override
    {
        wiring.reset();
        window.reset();
    }

    frmDocument* doc() { return window->document(); }
    platform::PrinterDevice& current() { return *catalog->current(); }

    // Envelope > Select Size, the print-setup dialog answered by `answer` and then OK.
    void selectSize(std::function<void(QDialog*)> answer)
    {
        answerModal<QDialog>([answer](QDialog* setup) {
            answer(setup);
            setup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        window->action("mnuSelectSize")->trigger();
    }

    static void choosePrinter(QDialog* setup, const QString& name)
    {
        auto* printers = setup->findChild<QComboBox*>("cmbPrinters");
        ASSERT_NE(printers, nullptr);
        printers->setCurrentText(name);
        ASSERT_EQ(printers->currentText(), name);
    }
};

} // namespace

TEST_F(PaperSetupFlowTest, SelectSizeOnAUserPaperLaysTheAddressBlocksOutInMillimetresAndTheJobKeepsIt)
{
    // The window opens on the stored envelope, its two blocks stacked.
    EXPECT_DOUBLE_EQ(state.EnvelopeWidth, 9.5);
    EXPECT_NEAR(doc()->picCluster(1)->topTwips(), 1620, 0.5);
    window->action("mnuMillimeter")->trigger();
    ASSERT_EQ(doc()->ScaleMode(), 6);

    // Select Size: the page properties give a paper with no standard code, so the paper setup follows.
    QString setupPreset, paperPrinter, paperUnits, pageDialog;
    selectSize([&](QDialog* setup) {
        setupPreset = setup->findChild<QComboBox*>("cmbPrinters")->currentText();
        answerModal<QPageSetupDialog>([&](QPageSetupDialog* page) {
            auto* sizes = page->findChild<QComboBox*>("pageSizeCombo");
            auto* units = page->findChild<QComboBox*>("unitCombo");
            auto* width = page->findChild<QDoubleSpinBox*>("pageWidth");
            auto* height = page->findChild<QDoubleSpinBox*>("pageHeight");
            if (!sizes || !units || !width || !height) {
                pageDialog = "page setup controls not found";
                return;
            }
            units->setCurrentIndex(units->findText("(mm)", Qt::MatchContains));
            sizes->setCurrentIndex(sizes->findText("Custom"));
            width->setValue(230);
            height->setValue(120);
            page->accept();
            pageDialog = "accepted";
        });
        setup->findChild<QPushButton*>("cmdProperties")->click();
        answerModal<frmCustomPaperSize>([&](frmCustomPaperSize* paper) {
            paperPrinter = paper->cmbPrinters->currentText();
            paperUnits = paper->lblWidthUnits->text();
            paper->txtWidth->setText("230");
            paper->txtHeight->setText("120");
            paper->cmdOK->click();
        });
    });
    ASSERT_EQ(pageDialog, "accepted");
    EXPECT_EQ(setupPreset, "Envelopes");
    EXPECT_EQ(paperPrinter, "Envelopes");
    EXPECT_EQ(paperUnits, "mm");
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();

    // The envelope, the canvas and the printer all have the new page.
    const double width = 230 * TwipsPerMm, height = 120 * TwipsPerMm;
    EXPECT_DOUBLE_EQ(state.EnvelopeWidth, 230);
    EXPECT_DOUBLE_EQ(state.EnvelopeHeight, 120);
    EXPECT_NEAR(doc()->Picture1->widthTwips(), width, 1);
    EXPECT_NEAR(doc()->Picture1->heightTwips(), height, 1);
    EXPECT_DOUBLE_EQ(state.DocumentState.PaperWidth, width);
    EXPECT_EQ(state.DocumentState.PaperSize, 256);
    EXPECT_EQ(current().PaperSize(), 256);
    EXPECT_DOUBLE_EQ(current().Width(), width);
    EXPECT_DOUBLE_EQ(current().Height(), height);
    const QRectF page = current().qprinter().pageLayout().fullRect(QPageLayout::Millimeter);
    EXPECT_NEAR(page.width(), 230, 0.1);
    EXPECT_NEAR(page.height(), 120, 0.1);
    Settings settings(state.registry);
    EXPECT_EQ(settings.GetPaperSize(), "256");
    EXPECT_EQ(settings.GetPaperWidth(), "13041");
    EXPECT_EQ(settings.GetPaperHeight(), "6804");

    // The blocks keep their places; bands and lines are laid out again (twips: 1 in = 1440).
    struct Block {
        double top, height, band;
    };
    const Block blocks[] = {{0, 1620, 180}, {1620, 1440, 360}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(doc()->picCluster(i)->isHidden());
        EXPECT_NEAR(doc()->picCluster(i)->topTwips(), blocks[i].top, 1);
        EXPECT_NEAR(doc()->picCluster(i)->heightTwips(), blocks[i].height, 1);
        EXPECT_NEAR(doc()->picNonePrintable(i)->topTwips(), 0, 1);
        EXPECT_NEAR(doc()->picNonePrintable(i)->heightTwips(), blocks[i].band, 1);
    }
    EXPECT_TRUE(doc()->picCluster(2)->isHidden());
    EXPECT_TRUE(doc()->picCluster(3)->isHidden());
    const double lines[] = {180, 900, 1980};
    for (int n = 0; n < 3; ++n) EXPECT_NEAR(doc()->picLine(n)->topTwips(), lines[n], 1) << n;
    EXPECT_TRUE(doc()->picLine(3)->isHidden());

    // Saved, then the other printer's own paper chosen: the envelope follows the printer.
    const QString job = dir.filePath("sized.mvl");
    dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
    ASSERT_TRUE(window->mnuFileSaveAs_Click()) << dialogs.lastMessage().toStdString();
    const QString rows = QString::fromLatin1(testsupport::readAll(job));
    EXPECT_TRUE(rows.contains("\"PAPER_SIZE\",\"256\"")) << rows.toStdString();
    EXPECT_TRUE(rows.contains("\"PRINTER_NAME\",\"Envelopes\""));
    selectSize([](QDialog* setup) { choosePrinter(setup, "Letters"); });
    EXPECT_EQ(catalog->currentName(), "Letters");
    EXPECT_NEAR(state.EnvelopeWidth, current().Width() / TwipsPerMm, 1e-9);
    EXPECT_NE(current().PaperSize(), 256);
    EXPECT_EQ(state.DocumentState.PaperSize, current().PaperSize()) << "the document has the printer's paper";

    // The job reopened: its envelope, its printer and paper, the printer's page matching the canvas.
    dialogs.messageAnswers.push_back(platform::Msg::Yes);
    dialogs.fileAnswers.push_back(platform::FileChoice{job, 1});
    window->action("mnuOpenJob")->trigger();
    EXPECT_EQ(state.DocumentState.JobFileName, job) << dialogs.lastMessage().toStdString();
    EXPECT_NEAR(state.EnvelopeWidth, 230, 1e-9);
    EXPECT_NEAR(state.EnvelopeHeight, 120, 1e-9);
    EXPECT_NEAR(doc()->Picture1->widthTwips(), width, 1);
    EXPECT_NEAR(doc()->Picture1->heightTwips(), height, 1);
    EXPECT_EQ(catalog->currentName(), "Envelopes");
    EXPECT_EQ(current().PaperSize(), 256);
    const QRectF reopened = current().qprinter().pageLayout().fullRect(QPageLayout::Millimeter);
    EXPECT_NEAR(reopened.width(), 230, 0.1);
    EXPECT_NEAR(reopened.height(), 120, 0.1);
    EXPECT_NEAR(doc()->picCluster(1)->topTwips(), 1620, 1);
}
