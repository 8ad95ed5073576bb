// Lays out a large fixed-length text file (sampling, merge, preview and grid) and opens it as the merge
// source through the schema section written from the layout. Run by hand: fixed_length_layout [records]
#include "datasources/FixedLengthLayout.h"
#include "datasources/modSchema.h"
#include "datasources/engine/Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

// Generates a text file whose columns are marked only by position, lets the layout code work out
// the fields, and then reads the file back through the text engine. The separators found by Detect
// link the two halves: they go into the schema, which must exist before the database is opened.
// Detection and opening are timed separately, and a failure to open a file or write the schema
// ends the run with 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString path = dir.path() + "/big.txt";
    {
        // The inner scope closes the file, so all data is on disk before its size is read and it
        // is opened again.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) return 1;
        for (int i = 0; i < records; ++i) {
            QByteArray line = QByteArray("Name ") + QByteArray::number(i);
            // The columns are 30, 40, 25 and 5 wide and start at 0, 30, 70 and 95. The number runs
            // from 10000 to 99998, so it always has five digits, and each line is 100 characters
            // plus CR LF. 100,000 records make 10,200,000 bytes.
            line = line.leftJustified(30, ' ') + QByteArray("Street ").append(QByteArray::number(i % 997)).leftJustified(40, ' ') +
                   QByteArray("City").leftJustified(25, ' ') + QByteArray::number(10000 + i % 89999) + "\r\n";
            out.write(line);
        }
    }
    const qint64 size = QFileInfo(path).size();

    QElapsedTimer t;
    t.start();
    FixedLengthLayout layout;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return 1;
    // Must come before PreviewRows and FieldGrid, which report on the detected layout.
    layout.Detect(in);
    const auto rows = layout.PreviewRows();
    const auto grid = layout.FieldGrid();
    const qint64 detectMs = t.elapsed();

    DataContext ctx;
    t.restart();
    if (!modSchema::WriteFixedLengthSchema(ctx, "big.txt", dir.path(), layout.separators, false)) return 1;
    // The file has no heading line; HDR=no keeps its first line as a record.
    auto db = engine::OpenDatabase(dir.path(), false, false, "Text;HDR=no;");
    auto rs = db->OpenRecordset("big.txt");
    int n = 0;
    // Counts by stepping, so the printed number can be compared with the number of records
    // written.
    for (; !rs->EOF(); rs->MoveNext()) ++n;
    const qint64 openMs = t.elapsed();

    std::printf("file %lld bytes, %d records; layout %d fields (record length %d) in %lld ms; "
                "schema written, opened and stepped through %d records in %lld ms\n",
                static_cast<long long>(size), records, static_cast<int>(grid.size()), layout.recordLength,
                static_cast<long long>(detectMs), n, static_cast<long long>(openMs));
    return rows.empty() ? 1 : 0;
}
