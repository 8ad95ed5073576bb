/*
 * Builds a small dialog with two stacked labels beside an OK button that closes it.
 */
#include "update/frmAbout.h"

#include "platform/AppInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace updater {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About"));
    Label1 = new QLabel(QStringLiteral("Update"), this);
    const platform::AppVersion v = platform::AppInfo::version();
    // Each arg call fills the lowest marker left, so 2, 5 and 13 give "Version: 2.5.13".
    lblVersion = new QLabel(QStringLiteral("Version: %1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(lblVersion);
    // Constructed on the dialog, this layout becomes its main one and takes over the nested
    // column.
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(texts, 1);
    layout->addWidget(cmdOK, 0, Qt::AlignTop);
    setMinimumWidth(300);
}

} // namespace updater
