#pragma once
// The one application state object: the foundation's globals, the merge source, the design and the
// printing globals that job files save and restore.
#include "datasources/DataContext.h"
#include "document/DesignModel.h"

#include <array>

// One strip of an address cluster in the printer definition: its height in inches (present only when
// above 0) and whether the printer prints in it (a marker line at its top edge) or leaves a gap.
struct ClusterStrip {
    double Height = 0;
    bool Printable = false;
};
// Clusters 0-4, strips 0-7 from the cluster's top.
using ClusterTable = std::array<std::array<ClusterStrip, 8>, 5>;

struct PrintGlobals {
    double EnvelopeWidth = 0;  // design unit
    double EnvelopeHeight = 0; // design unit
    int EnvelopeSize = 0;
    QString PrinterDefFile;
    ClusterTable PrinterClusters{};
};

struct AppState : DataContext, DesignModel, PrintGlobals {};
