#pragma once
// The one application state object: the foundation's globals, the merge source, the design and the
// printing globals that job files save and restore.
#include "datasources/DataContext.h"
#include "document/DesignModel.h"

struct PrintGlobals {
    double EnvelopeWidth = 0;  // design unit
    double EnvelopeHeight = 0; // design unit
    int EnvelopeSize = 0;
    QString PrinterDefFile;
};

struct AppState : DataContext, DesignModel, PrintGlobals {};
