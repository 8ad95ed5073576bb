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

// The PDF printer's folder for a user whose documents lie deep under a long home folder: a location
// far wider than a 1280-pixel screen, under `base`.
inline QString deepPdfFolder(const QString& base)
{
    return base
           + QStringLiteral("/home/marie-christine.delacroix-fontaine-de-la-tour-du-pin/Documents/"
                            "Correspondance de l'association des parents d'élèves du collège/"
                            "Campagne d'adhésion et de cotisations pour l'année scolaire 2026-2027/"
                            "Envois par la poste aux familles des trois villages/Morvelant PDF");
}

} // namespace testsupport
