// The program's print-setup dialog: the printers of the catalog in a list, and Qt's page setup for the
// chosen one's paper and orientation. It works on a copy of the values; the printer changes only when
// the caller applies them.
#include "document/AppState.h"
#include "platform/PrinterCatalog.h"
#include "printing/modPrinterSetup.h"
#include "printing/PageSetupPreset.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace printing {

namespace {

class QtPrintSetupDialog : public PrintSetupDialog {
public:
    QtPrintSetupDialog(AppState& state, platform::PrinterCatalog& catalog) : m_state(state), m_catalog(catalog) {}

    bool show(PrintSetupValues& values, QWidget* owner) override
    {
        PrintSetupValues v = values;
        clsResources& res = m_state.res();
        QDialog dialog(owner);
        dialog.setWindowTitle(res.FRMCUSTOMPAPERSIZECAPTIONFRAME1CAPTION());
        auto* printers = new QComboBox(&dialog);
        printers->setObjectName(QStringLiteral("cmbPrinters"));
        printers->addItems(m_catalog.names());
        printers->setCurrentText(v.DeviceName);
        auto* type = new QLabel(&dialog);
        auto* where = new QLabel(&dialog);
        auto* paper = new QLabel(&dialog);
        auto* properties = new QPushButton(res.mnuBarcodeProperties() + QStringLiteral("..."), &dialog);
        properties->setObjectName(QStringLiteral("cmdProperties"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        auto* form = new QFormLayout;
        form->addRow(res.CUSTOMPAPERFRAME1LABEL1(), printers);
        form->addRow(res.CUSTOMPAPERFRAME1LABEL4(), type);
        form->addRow(res.FRMSHOWPRINTER_FRAME1_LABEL3(), where);
        form->addRow(res.CUSTOMPAPERFRAME3CAPTION(), paper);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(form);
        layout->addWidget(properties);
        layout->addWidget(buttons);

        // The page the values name: a user-defined size from its twips, else the paper of the code. The
        // twips are the page as it lies; a paper's sides are named upright and turned by the orientation.
        auto pageSize = [&] {
            const bool landscape = v.Orientation == 2;
            const QSizeF upright = landscape ? QSizeF(v.PaperHeight, v.PaperWidth) : QSizeF(v.PaperWidth, v.PaperHeight);
            return v.PaperSize == 256 ? QPageSize(upright / 20.0, QPageSize::Point)
                                      : QPageSize(QPageSize::id(v.PaperSize));
        };
        auto showPaper = [&] {
            paper->setText(pageSize().name() + (v.Orientation == 2 ? QStringLiteral(", ") + res.CUSTOMPAPERFRAME2OPTLANDSCAPE() : QString()));
        };
        auto pick = [&] {
            v.DeviceName = printers->currentText();
            if (const platform::PrinterDescription* d = m_catalog.description(v.DeviceName)) {
                v.DriverName = d->driver;
                v.Port = d->port;
                // A paper the chosen printer does not have would be refused by it while the document
                // took the code: the printer's own first paper is offered instead.
                const QList<platform::PrinterPaper> papers = m_catalog.papers(v.DeviceName);
                const bool listed = std::any_of(papers.begin(), papers.end(),
                                                [&](const platform::PrinterPaper& p) { return p.code == v.PaperSize; });
                const bool fits = v.PaperSize == 256 ? d->userSizes : (listed || papers.isEmpty());
                if (!fits && !papers.isEmpty()) v.PaperSize = papers.first().code;
            }
            type->setText(v.DriverName);
            where->setText(v.Port);
            showPaper();
        };
        pick();
        QObject::connect(printers, &QComboBox::currentTextChanged, &dialog, [&] { pick(); });
        QObject::connect(properties, &QPushButton::clicked, &dialog, [&] {
            QPrinter scratch(QPrinter::HighResolution);
            scratch.setOutputFormat(QPrinter::PdfFormat);
            const QPageSize size = pageSize();
            scratch.setPageSize(size.isValid() ? size : QPageSize(QPageSize::Letter));
            scratch.setPageOrientation(v.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
            const QPageLayout opened = scratch.pageLayout();
            QPageSetupDialog setup(&scratch, &dialog);
            showPageInSetup(setup, opened);
            if (setup.exec() != QDialog::Accepted) return;
            const QPageLayout layout = scratch.pageLayout();
            // OK on the page it opened on keeps the values exactly: the dialog hands a size back rounded
            // to its units, or as the named paper of the same sides.
            if (samePage(layout, opened)) return;
            const int code = layout.pageSize().windowsId();
            // A paper Windows has no code for is a user-defined size.
            if (code > 0 && code != 256) {
                v.PaperSize = code;
            } else {
                const QSizeF points = layout.fullRectPoints().size();
                v.PaperSize = 256;
                v.PaperWidth = points.width() * 20.0;
                v.PaperHeight = points.height() * 20.0;
            }
            v.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
            showPaper();
        });
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        if (dialog.exec() != QDialog::Accepted) return false;
        values = v;
        return true;
    }

private:
    AppState& m_state;
    platform::PrinterCatalog& m_catalog;
};

} // namespace

std::unique_ptr<PrintSetupDialog> makeQtPrintSetupDialog(AppState& state, platform::PrinterCatalog& catalog)
{
    return std::make_unique<QtPrintSetupDialog>(state, catalog);
}

} // namespace printing
