/*
 * Presets a Qt page setup dialog to a given layout by driving the dialog's own child widgets, and
 * tells whether two layouts describe the same sheet.
 */
#include "printing/PageSetupPreset.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QRadioButton>

#include <cmath>

namespace printing {

void showPageInSetup(QPageSetupDialog& dialog, const QPageLayout& layout)
{
    // The widgets are found by their object names inside Qt's dialog. Without the size list or
    // either orientation button, the dialog is left untouched.
    auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* portrait = dialog.findChild<QRadioButton*>(QStringLiteral("portrait"));
    auto* landscape = dialog.findChild<QRadioButton*>(QStringLiteral("landscape"));
    auto* units = dialog.findChild<QComboBox*>(QStringLiteral("unitCombo"));
    auto* width = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
    auto* height = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
    if (!sizes || !portrait || !landscape) return;
    QRadioButton* orientation = layout.orientation() == QPageLayout::Landscape ? landscape : portrait;
    // click() emits clicked(), which setChecked() would not, so the dialog reacts as it does to
    // the user.
    if (!orientation->isChecked()) orientation->click();
    const QPageSize page = layout.pageSize();
    int index = -1, custom = -1;
    for (int i = 0; i < sizes->count() && index < 0; ++i) {
        const QVariant data = sizes->itemData(i);
        if (!data.isValid()) custom = i; // the one entry without a paper
        else if (data.value<QPageSize>().isEquivalentTo(page)) index = i;
    }
    if (index >= 0) {
        sizes->setCurrentIndex(index);
    } else if (custom >= 0 && units && width && height) {
        // The custom entry is selected before the sizes are filled in, so that nothing the dialog
        // does on that change can overwrite them.
        sizes->setCurrentIndex(custom);
        // Measured in the unit the dialog shows, with the orientation applied: A4 landscape in
        // millimetres gives 297 by 210.
        const QRectF full = layout.fullRect(units->currentData().value<QPageLayout::Unit>());
        width->setValue(full.width());
        height->setValue(full.height());
    }
}

// Sizes less than a point apart count as equal, which absorbs rounding between units. Orientation
// matters, as A4 is 595 by 842 points upright and 842 by 595 on its side; margins do not.
bool samePage(const QPageLayout& a, const QPageLayout& b)
{
    const QSizeF sa = a.fullRect(QPageLayout::Point).size(), sb = b.fullRect(QPageLayout::Point).size();
    return std::abs(sa.width() - sb.width()) < 1 && std::abs(sa.height() - sb.height()) < 1;
}

} // namespace printing
