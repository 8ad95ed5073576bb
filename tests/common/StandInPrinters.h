#pragma once
// A system printer as the catalog lists it, printing to PDF files: its driver is "Driver <name>" and
// its port "PORT_<name>".
#include "platform/PrinterCatalog.h"

#include <QPageSize>

namespace testsupport {

inline platform::PrinterDescription standInPrinter(const QString& name, bool userSizes, const QList<QPageSize>& papers)
{
    platform::PrinterDescription d;
    d.name = name;
    d.driver = QStringLiteral("Driver ") + name;
    d.port = QStringLiteral("PORT_") + name;
    d.userSizes = userSizes;
    d.papers = papers;
    d.pdf = true;
    return d;
}

} // namespace testsupport
