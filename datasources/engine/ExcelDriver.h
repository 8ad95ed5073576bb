#pragma once
// Excel driver: worksheets of .xls files as tables, read the way the merge source needs them (first row
// as column names, mixed columns as text).
#include "datasources/engine/BiffReader.h"
#include "datasources/engine/Engine.h"

namespace engine {

// Builds a table from a sheet's cells: the first used row names the columns ("F1".."Fn" for empty
// header cells), every later row up to the last used one is a record.
std::shared_ptr<TableData> tableFromCells(const QString& name, const std::vector<biff::Cell>& cells, bool date1904);

// Excel date serial to date and time (1900 or 1904 system); invalid when out of range.
QDateTime excelSerialToDateTime(double serial, bool date1904);

} // namespace engine
