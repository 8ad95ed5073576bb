// dump-table CONNECT DATABASE [TABLE]: the table names of a database, or one table as CSV.
// A test helper: it shows what the engine reads, for comparing with other tools.
#include "tools/DumpTable.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: dump-table CONNECT DATABASE [TABLE]\n");
        return 2;
    }
    try {
        const QString out = args.size() == 3 ? dumptable::tableNames(args[1], args[2])
                                             : dumptable::tableCsv(args[1], args[2], args[3]);
        const QByteArray bytes = out.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    } catch (const VbError& e) {
        std::fprintf(stderr, "error %d: %s\n", e.Number, e.Description.toUtf8().constData());
        return 1;
    }
    return 0;
}
