// libFuzzer target for the server list Ardentil downloads ("updates.tab"): read through the text driver
// with the section Ardentil writes for it, then judged whole as the run judges it before it fetches
// anything, and each accepted row's version read as the installed-file comparison reads it.
#include "FuzzSupport.h"
#include "download/modDownload.h"
#include "foundation/Errors.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString folder = dir.path() + QStringLiteral("/");
    static const bool schema = ardentil::WriteSchemaIni(QStringLiteral("updates.tab"), folder, true);
    static const handoff::Folders folders{folder + QStringLiteral("app/"), folder + QStringLiteral("win/"),
                                          folder + QStringLiteral("fonts/"), folder + QStringLiteral("sys/")};
    if (!schema) return 0;
    fuzzsupport::writeFile(folder + QStringLiteral("updates.tab"),
                           QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        const std::vector<ardentil::ServerListRow> rows = ardentil::ReadServerList(folder, QStringLiteral("updates.tab"));
        ardentil::CheckServerList(rows, QStringLiteral("updates.tab"), folders);
        for (const ardentil::ServerListRow& row : rows) {
            basCommon::VersionRecord version;
            if (!row.version.isEmpty()) basCommon::ParseVersionText(row.version, version);
        }
    } catch (const VbError&) {
    }
    return 0;
}
