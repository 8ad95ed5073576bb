#pragma once
// The merge source: the one database and recordset every envelope is filled from.
#include "datasources/engine/Engine.h"
#include "foundation/AppContext.h"

struct DataContext : AppContext {
    std::unique_ptr<engine::Database> MergeDatabase;
    std::unique_ptr<engine::Recordset> MergeRecordset;
    bool RecordsetOpen = false;
    QString MergeFileName;
    QString MergeTableName;
    QString MergeConnect;
    QString MergeDatabaseName;
    QString MergeSourcePath;
    QString LabelDatabasePath;
    int UnitScaleMode = 5;
};
