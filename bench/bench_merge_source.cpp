// Merge source at mailing size: opens generated 100,000-record CSV and dBase files through the table
// dialog's openfile, steps through every record reading every field as merge text, opens the browse
// window on the result, searches to the end, and converts a label-format file of the same size.
//
// Run by hand: build/bench/bench_merge_source [records]
#include "datasources/frmSearch.h"
#include "datasources/frmSelectTable.h"
#include "datasources/frmViewDatabase.h"
#include "datasources/modLabelFormat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>

namespace {

// Every input comes from one row generator, so the CSV, dBase and label files hold the same
// addresses and their timings can be compared. main writes the three files into a temporary
// folder, then opens and steps through the CSV and dBase sources, each with its own context. For
// the windows it makes another context: openfile puts the recordset there, and the browse and
// search forms then work on it, so the open has to come first. The label file goes last, because
// its converted table is stepped through like the other sources.
struct Row {
    QByteArray id, name, street, city, zip, country;
};

// Each value depends only on i, so repeated runs see identical data. For i = 1234 the row is id
// 1235, "Name 1235", "237 Main Street" (1234 % 997), "City 22" (1234 % 101) and zip "01234".
Row rowAt(int i)
{
    return {QByteArray::number(i + 1), "Name " + QByteArray::number(i + 1),
            QByteArray::number(i % 997) + " Main Street", "City " + QByteArray::number(i % 101),
            QByteArray::number(i % 100000).rightJustified(5, '0'), "NO"};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray csv(int records)
{
    QByteArray out = "ID,NAME,STREET,CITY,ZIP,COUNTRY\r\n";
    // 48 bytes a record is only an allocation hint; the array still grows if the rows need more.
    out.reserve(records * 48);
    for (int i = 0; i < records; ++i) {
        const Row r = rowAt(i);
        out += r.id + ',' + r.name + ',' + r.street + ',' + r.city + ',' + r.zip + ',' + r.country + "\r\n";
    }
    return out;
}

// A dBase III table of character fields.
QByteArray dbase(int records)
{
    const struct {
        const char* name;
        int width;
    } fields[] = {{"ID", 8}, {"NAME", 20}, {"STREET", 24}, {"CITY", 16}, {"ZIP", 5}, {"COUNTRY", 2}};
    // The 1 is the flag byte in front of each record, so the size is 1 + 8 + 20 + 24 + 16 + 5 + 2
    // = 76.
    int recordSize = 1;
    for (const auto& f : fields) recordSize += f.width;
    // A 32-byte file header, 32 bytes for each field and one terminator byte: 32 + 32 * 6 + 1 =
    // 225. A reader finds the first record at this offset, so it must match what is written below.
    const int headerSize = 32 + 32 * int(std::size(fields)) + 1;

    QByteArray out(32, '\0');
    out[0] = 0x03;
    out[1] = char(126);
    out[2] = 1;
    out[3] = 1;
    qToLittleEndian<quint32>(quint32(records), out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerSize), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordSize), out.data() + 10);
    for (const auto& f : fields) {
        QByteArray d(32, '\0');
        // Replacing exactly as many bytes as the name has keeps the descriptor at 32 bytes and
        // leaves zeros after the name. The type goes at offset 11 and the width at offset 16.
        d.replace(0, int(qstrlen(f.name)), f.name);
        d[11] = 'C';
        d[16] = char(f.width);
        out += d;
    }
    // Ends the field descriptors; this is the + 1 in headerSize.
    out += '\x0D';
    out.reserve(headerSize + records * recordSize + 1);
    for (int i = 0; i < records; ++i) {
        const Row r = rowAt(i);
        const QByteArray values[] = {r.id, r.name, r.street, r.city, r.zip, r.country};
        // A space in the flag byte marks the record as not deleted.
        out += ' ';
        // Padding and cutting to the width makes each record exactly recordSize bytes, which the
        // format needs because records have no separators. The values must stay in the same order
        // as fields.
        for (size_t k = 0; k < std::size(fields); ++k) out += values[k].leftJustified(fields[k].width, ' ', true);
    }
    out += '\x1A';
    return out;
}

QByteArray labels(int records)
{
    QByteArray out;
    out.reserve(records * 40);
    for (int i = 0; i < records; ++i) {
        const Row r = rowAt(i);
        // The empty fourth line separates one label from the next. Record 0 gives "Name 1", "0
        // Main Street", "00000 City 0" and a blank line.
        out += r.name + "\r\n" + r.street + "\r\n" + r.zip + ' ' + r.city + "\r\n\r\n";
    }
    return out;
}

struct Context : DataContext {};

// Reads the timer without restarting it, so a later reading includes the earlier one; openAndStep
// relies on this for its open+step figure.
double ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1.0e6; }

// Opens through openfile, then walks every record reading every field as merge text.
void openAndStep(const char* label, const QString& folder, const QString& table, const QString& connect)
{
    Context ctx;
    ctx.MergeDatabaseName = folder;
    ctx.MergeConnect = connect;
    QElapsedTimer t;
    t.start();
    frmSelectTable dlg(ctx);
    // On failure the function leaves here, before the recordset pointer is dereferenced.
    if (!dlg.openfile(folder, table, connect)) {
        std::printf("%-28s failed to open\n", label);
        return;
    }
    const double open = ms(t);
    engine::Recordset& rs = *ctx.MergeRecordset;
    // The printed total makes use of every converted value and gives a figure to compare between
    // runs and sources.
    qint64 chars = 0;
    rs.MoveFirst();
    while (!rs.EOF()) {
        for (int k = 0; k < rs.FieldCount(); ++k)
            chars += engine::MergeText(rs.Value(k), rs.Fields()[k].Type).toString().size();
        rs.MoveNext();
    }
    std::printf("%-28s %7d records  open %8.1f ms  open+step %8.1f ms  (%lld chars)\n", label, rs.RecordCount(), open,
                ms(t), static_cast<long long>(chars));
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(dir.path()));

    writeFile(dir.filePath("mailing.csv"), csv(records));
    writeFile(dir.filePath("mailing.dbf"), dbase(records));
    writeFile(dir.filePath("labels.txt"), labels(records));

    openAndStep("CSV (Text;HDR=yes;)", dir.path(), "mailing.csv", "Text;HDR=yes;");
    openAndStep("dBase III", dir.path(), "mailing", "Dbase III;");

    // The browse and search windows on the CSV source.
    Context ctx;
    ctx.MergeDatabaseName = dir.path();
    frmSelectTable dlg(ctx);
    dlg.openfile(dir.path(), "mailing.csv", "Text;HDR=yes;");
    bool templateMode = true;
    QElapsedTimer t;
    t.start();
    frmViewDatabase view(ctx, templateMode);
    view.Form_Load();
    view.show();
    // Handles the queued show and paint events, so the time covers drawing the window and not just
    // building it.
    QCoreApplication::processEvents();
    std::printf("%-28s %7d rows     %8.1f ms\n", "browse window open", view.grdDataGrid->model()->rowCount(), ms(t));
    t.restart();
    view.grdDataGrid->scrollToBottom();
    QCoreApplication::processEvents();
    std::printf("%-28s %19.1f ms\n", "browse scroll to the end", ms(t));
    view.close();

    frmSearch search(ctx);
    search.Form_Load();
    search.lstColNames->item(1)->setSelected(true);
    // No generated value contains this text, so the search cannot end early on a match.
    search.txtValue->setText("*no such name*");
    ctx.MergeRecordset->MoveFirst();
    t.restart();
    search.cmdSearch_Click();
    std::printf("%-28s %19.1f ms\n", "search through every record", ms(t));

    t.restart();
    const QString db = modLabelFormat::ConvertLabelFile(ctx, dir.filePath("labels.txt"), "1", false);
    std::printf("%-28s %7d records  %8.1f ms  %s\n", "label-format conversion", records, ms(t),
                db.isEmpty() ? "FAILED" : "");
    // An empty result means the conversion failed and there is no table to open.
    if (!db.isEmpty()) openAndStep("converted label table", db, "LABEL", QString());
    return 0;
}
