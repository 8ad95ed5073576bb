#pragma once
// Factories of the format drivers; the engine picks one from the connect string.
#include "datasources/engine/Engine.h"

#include <QHash>
#include <QString>
#include <memory>

namespace engine {

std::unique_ptr<engine::Driver> makeTextDriver(const QString& folder, const QString& connect);
std::unique_ptr<engine::Driver> makeDbaseDriver(const QString& folder, const QString& connect);
std::unique_ptr<engine::Driver> makeSqliteDriver(const QString& path);
// A file that keeps a database password opens only with that password (raises ErrInvalidPassword);
// a file without one opens whatever is given.
std::unique_ptr<engine::Driver> makeAccessDriver(const QString& path, const QString& password = QString());
std::unique_ptr<engine::Driver> makeParadoxDriver(const QString& folder);
std::unique_ptr<engine::Driver> makeExcelDriver(const QString& path, const QString& connect);

// "Text;HDR=no;" -> kind "text", options {"hdr": "no"}. The kind is the part before the first ";"
// (lower-cased, trimmed); options are the "key=value" parts with lower-cased keys.
struct ConnectInfo {
    QString kind;
    QHash<QString, QString> options;
};
ConnectInfo parseConnect(const QString& connect);

// Full path of the entry of folder whose name equals name ignoring case (an exact match wins);
// empty when there is none.
QString findFileNoCase(const QString& folder, const QString& name);

} // namespace engine
