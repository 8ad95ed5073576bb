#pragma once
// The one application state object: the foundation's globals, the merge source, the design and the
// printing globals that job files save and restore.
#include "datasources/DataContext.h"
#include "document/DesignModel.h"

#include <array>

// One strip of an address cluster of a fixed-head printer, stacked from the cluster's top.
struct ClusterStrip {
    double Height = 0;      // inches; a strip exists only when this is above 0
    bool Printable = false; // false: a gap the heads cannot reach
};

namespace printdef {
inline constexpr int ClusterCount = 5;
inline constexpr int StripCount = 8;
} // namespace printdef

using ClusterTable = std::array<std::array<ClusterStrip, printdef::StripCount>, printdef::ClusterCount>;

struct PrintGlobals {
    double EnvelopeWidth = 0;  // design unit
    double EnvelopeHeight = 0; // design unit
    int EnvelopeSize = 0;
    // The current printer definition (printing/modPrinterDefs reads it).
    QString PrinterDefFile;
    QString PrinterDefName;
    QString PrinterHeadType; // "Moving Head" or "Fixed Head"
    qint16 PrinterNumHeads = 0;
    qint16 PrinterAddressCluster = 0; // kept from the file; nothing consults it
    ClusterTable PrinterClusters{};
};

struct AppState : DataContext, DesignModel, PrintGlobals {};
