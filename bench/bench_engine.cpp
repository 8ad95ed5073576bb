// Opening a merge source and stepping through every record, reading every field as merge text, the
// way a print run does: a generated 100,000-record CSV and dBase file, generated Excel workbooks, and
// the largest shared fixture of each kind. Each case runs in a fresh process of its own so that the
// peak resident memory printed belongs to that case alone.
//
//   bench_engine                 generate the files in a scratch folder and run every case
//   bench_engine CONNECT DATABASE TABLE
//                                run one case (used by the first form) and print its figures
//
// An .xls worksheet holds at most 65,536 rows, so the generated Excel source is a sheet of 65,535
// records under its header row (the format's limit) plus a workbook of two sheets of 50,000 records
// each (100,000 records, both sheets read).
#include "datasources/engine/Engine.h"
#include "datasources/engine/FieldText.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Size of the CSV and dBase sources; the two-sheet workbook splits it in half.
constexpr int kRecords = 100000;

// ---- sample people ---------------------------------------------------------------------------------

const char* const kFirst[] = {"Anna", "Bernard", "Chloé", "David", "Eva", "François", "Greta", "Hugo",
                              "Inès", "Jürgen", "Karin", "Luc", "Marta", "Noah", "Olga", "Pierre"};
const char* const kLast[] = {"Müller", "Dupont", "Smith", "O'Brien", "García", "Nguyen", "Kowalski", "Rossi",
                             "Schmidt", "Martin", "Jones", "Bernard", "Weber", "Lefèvre", "Brown", "Fischer"};
const char* const kStreet[] = {"Main Street", "Rue de la Paix", "Hauptstraße", "Elm Avenue", "Oak Lane", "Kirchweg"};
const char* const kCity[] = {"Springfield", "Lyon", "München", "Portland", "Genève", "Hamburg", "Austin", "Lille"};
const char* const kState[] = {"IL", "OR", "TX", "NY", "CA", "WA", "BY", "GE"};

// One sample record in plain values; the three writers below each format it in their own way.
struct Person {
    int id;
    QString first, last, company, street, city, state, zip;
    int year, month, day;
    bool active;
    double amount;
};

// Depends on nothing but i, so the same index gives the same person in all the sources. Index 100
// is id 101, Eva Kowalski, "Company 100, Inc.", 101 Oak Lane, Genève, CA, 03700, born 17 May 1960,
// active, 1.00.
Person person(int i)
{
    Person p;
    p.id = i + 1;
    p.first = QString::fromUtf8(kFirst[i % 16]);
    // Moves on once per 16 records, so first and last names give 256 different pairs before they
    // repeat.
    p.last = QString::fromUtf8(kLast[(i / 16) % 16]);
    // One record in seven has no company, which exercises empty values; the comma in the others
    // forces quoting in the CSV.
    p.company = (i % 7 == 0) ? QString() : QStringLiteral("Company %1, Inc.").arg(i % 997);
    p.street = QStringLiteral("%1 %2").arg(1 + i % 250).arg(QString::fromUtf8(kStreet[i % 6]));
    p.city = QString::fromUtf8(kCity[i % 8]);
    p.state = QString::fromLatin1(kState[i % 8]);
    // Padded to five digits, so many codes start with zeros that a reader must keep.
    p.zip = QStringLiteral("%1").arg((i * 37) % 100000, 5, 10, QLatin1Char('0'));
    p.year = 1930 + i % 70;
    p.month = 1 + i % 12;
    // Stops at 28, so the date is valid in any month.
    p.day = 1 + i % 28;
    p.active = i % 3 != 0;
    p.amount = (i % 100000) / 100.0;
    return p;
}

QByteArray cp1252(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    // Code points below 256 become the byte of the same value and others a question mark. The
    // accented letters used here lie where Latin-1 and Windows-1252 agree.
    for (QChar c : s) out.append(c.unicode() < 256 ? char(c.unicode()) : '?');
    return out;
}

// ---- CSV -----------------------------------------------------------------------------------------------

QByteArray csvField(const QString& s)
{
    QByteArray b = s.toUtf8();
    // Only a comma or a quote calls for quoting; line breaks are not looked for, and the sample
    // texts have none.
    if (!b.contains(',') && !b.contains('"')) return b;
    // Quotes inside a quoted field are doubled.
    b.replace("\"", "\"\"");
    return '"' + b + '"';
}

// Builds the whole file in memory. Dates are month/day/year without padding, as in 5/17/1960, and
// the column order must match the header line.
QByteArray makeCsv(int records)
{
    QByteArray out = "ID,First,Last,Company,Street,City,State,Zip,Born,Active,Amount\r\n";
    for (int i = 0; i < records; ++i) {
        const Person p = person(i);
        out += QByteArray::number(p.id) + ',' + csvField(p.first) + ',' + csvField(p.last) + ',' + csvField(p.company) +
               ',' + csvField(p.street) + ',' + csvField(p.city) + ',' + p.state.toLatin1() + ',' + p.zip.toLatin1() +
               ',' + QStringLiteral("%1/%2/%3").arg(p.month).arg(p.day).arg(p.year).toLatin1() + ',' +
               (p.active ? "True" : "False") + ',' + QByteArray::number(p.amount, 'f', 2) + "\r\n";
    }
    return out;
}

// ---- dBase III -----------------------------------------------------------------------------------------

QByteArray makeDbf(int records)
{
    // Name, type and width of a column. The widths given here are repeated as numbers where the
    // records are written, and the two must agree.
    struct F {
        const char* name;
        char type;
        int length, decimals;
    };
    const std::vector<F> fields = {{"ID", 'N', 8, 0},      {"FIRST", 'C', 20, 0}, {"LAST", 'C', 25, 0},
                                   {"COMPANY", 'C', 40, 0}, {"STREET", 'C', 40, 0}, {"CITY", 'C', 25, 0},
                                   {"STATE", 'C', 2, 0},    {"ZIP", 'C', 10, 0},    {"BORN", 'D', 8, 0},
                                   {"ACTIVE", 'L', 1, 0},   {"AMOUNT", 'N', 12, 2}};
    // Starts at 1 for the deletion mark in front of each record; the widths add 191, which makes
    // 192 bytes.
    int recordSize = 1;
    for (const F& f : fields) recordSize += f.length;
    // A 32-byte file header, 32 bytes per field and the terminator: 385 bytes for the 11 fields.
    // Readers find the first record by this size.
    const int headerSize = 32 + 32 * int(fields.size()) + 1;
    QByteArray out(32, '\0');
    out[0] = 0x03;
    out[1] = 124; out[2] = 1; out[3] = 1;
    // Record count at offset 4, header size at 8 and record size at 10, all little-endian.
    qToLittleEndian<quint32>(quint32(records), out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerSize), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordSize), out.data() + 10);
    out[29] = 0x03; // Windows ANSI
    for (const F& f : fields) {
        QByteArray d(32, '\0');
        // The name slot is 11 bytes and zero-filled; these names are at most 7 long, so the
        // closing zero stays before the type at offset 11.
        d.replace(0, int(std::strlen(f.name)), f.name);
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        out += d;
    }
    // Ends the field list; it is the extra byte counted in headerSize.
    out += '\x0D';
    out.reserve(headerSize + qsizetype(records) * recordSize + 1);
    // Pads and, through the last argument, also cuts to the width. One value too long would
    // otherwise shift all the records after it.
    auto text = [](const QString& s, int n) { return cp1252(s).leftJustified(n, ' ', true); };
    auto num = [](const QByteArray& s, int n) { return s.rightJustified(n, ' ', true); };
    for (int i = 0; i < records; ++i) {
        const Person p = person(i);
        // A space marks the record as not deleted.
        out += ' ';
        out += num(QByteArray::number(p.id), 8);
        out += text(p.first, 20);
        out += text(p.last, 25);
        out += text(p.company, 40);
        out += text(p.street, 40);
        out += text(p.city, 25);
        out += text(p.state, 2);
        out += text(p.zip, 10);
        // Dates are eight digits, year first: 19600517.
        out += QStringLiteral("%1%2%3").arg(p.year, 4, 10, QLatin1Char('0')).arg(p.month, 2, 10, QLatin1Char('0'))
                   .arg(p.day, 2, 10, QLatin1Char('0')).toLatin1();
        out += p.active ? 'T' : 'F';
        out += num(QByteArray::number(p.amount, 'f', 2), 12);
    }
    // The end-of-file mark, the last byte of the reserved size.
    out += '\x1A';
    return out;
}

// ---- Excel 97-2003 (BIFF8 in a compound file) ----------------------------------------------------------

QByteArray le16(quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; }
QByteArray le32(quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; }
QByteArray f64(double v) { QByteArray b(8, '\0'); std::memcpy(b.data(), &v, 8); return b; }

// Writes the frame of a BIFF record: id, body length, body. The length has 16 bits and BIFF8
// limits a body to 8224 bytes, so longer content must be split by the caller.
void record(QByteArray& out, quint16 id, const QByteArray& body)
{
    out += le16(id);
    out += le16(quint16(body.size()));
    out += body;
}

// A BIFF8 unicode string with a 16-bit length: compressed when every character fits in a byte.
QByteArray biffString(const QString& s)
{
    // One character above 255 switches the whole string to two bytes per character, and the flag
    // byte after the length says which form follows. "Eva" becomes 03 00 00 45 76 61.
    bool narrow = true;
    for (QChar c : s) narrow &= c.unicode() < 256;
    QByteArray b = le16(quint16(s.size())) + QByteArray(1, narrow ? '\0' : '\1');
    if (narrow) {
        b += cp1252(s);
    } else {
        for (QChar c : s) b += le16(c.unicode());
    }
    return b;
}

// Builds a workbook in memory. Sheets are first registered with addSheet; compoundFile then
// generates their cells, which fills the shared string table, puts the workbook's global records
// in front and wraps the stream in a compound file.
class XlsWriter {
public:
    // Adds a worksheet of the sample people from first to first + count - 1, under a header row.
    void addSheet(const QString& name, int first, int count) { m_sheets.push_back({name, first, count}); }

    QByteArray compoundFile()
    {
        return wrapInCompoundFile(workbookStream());
    }

private:
    // first is a zero-based person index. count may be at most 65,535, because the header takes
    // row 0 and row numbers are 16 bits wide.
    struct Sheet {
        QString name;
        int first, count;
    };

    // Returns the position of s in m_strings, adding it the first time it is seen. Cells store
    // this number, so entries must not be moved or removed afterwards.
    quint32 sst(const QString& s)
    {
        const auto it = m_index.constFind(s);
        if (it != m_index.constEnd()) return it.value();
        const quint32 i = quint32(m_strings.size());
        m_strings.push_back(s);
        m_index.insert(s, i);
        return i;
    }

    // Produces one worksheet, from its opening record to its end record. As a side effect it adds
    // the sheet's texts to the shared strings, so it must run before that table is written.
    QByteArray sheetStream(const Sheet& sh)
    {
        QByteArray s;
        record(s, 0x0809, le16(0x0600) + le16(0x0010) + QByteArray(12, '\0'));
        // Row, column and format index open all the cell records used here.
        auto cellHead = [](int row, int col, int xf) { return le16(quint16(row)) + le16(quint16(col)) + le16(quint16(xf)); };
        // A text cell holds just its index into the shared strings.
        auto label = [&](int row, int col, const QString& t) { record(s, 0x00FD, cellHead(row, col, 0) + le32(sst(t))); };
        auto number = [&](int row, int col, double v, int xf) { record(s, 0x0203, cellHead(row, col, xf) + f64(v)); };
        const char* header[] = {"ID", "First", "Last", "Company", "Street", "City", "State", "Zip", "Born", "Active", "Amount"};
        for (int c = 0; c < 11; ++c) label(0, c, QString::fromLatin1(header[c]));
        for (int r = 0; r < sh.count; ++r) {
            const Person p = person(sh.first + r);
            const int row = r + 1;
            number(row, 0, p.id, 0);
            label(row, 1, p.first);
            label(row, 2, p.last);
            // Without a company the cell is left out altogether, instead of holding an empty text.
            if (!p.company.isEmpty()) label(row, 3, p.company);
            label(row, 4, p.street);
            label(row, 5, p.city);
            label(row, 6, p.state);
            label(row, 7, p.zip);
            // Excel stores a date as a day count. From this base 1 March 1900 is 61, which agrees
            // with Excel from that day on; the sample dates start in 1930.
            const qint64 serial = QDate(1899, 12, 30).daysTo(QDate(p.year, p.month, p.day));
            // Format 1 is what marks the number as a date; with format 0 it would read as a plain
            // number.
            number(row, 8, double(serial), 1);
            // The first byte is the value, the second says that it is a boolean and not an error
            // code.
            record(s, 0x0205, cellHead(row, 9, 0) + QByteArray(1, p.active ? '\1' : '\0') + QByteArray(1, '\0'));
            number(row, 10, p.amount, 0);
        }
        record(s, 0x000A, {});
        return s;
    }

    QByteArray workbookStream()
    {
        std::vector<QByteArray> sheets;
        // Generated before anything else, since the string table in the tail needs the texts of
        // all sheets.
        for (const Sheet& sh : m_sheets) sheets.push_back(sheetStream(sh));

        QByteArray head;
        record(head, 0x0809, le16(0x0600) + le16(0x0005) + QByteArray(12, '\0'));
        record(head, 0x0042, le16(1252));
        // Cells refer to these formats by their order in the stream, so the order of the two lines
        // must match the 0 and 1 passed in sheetStream.
        record(head, 0x00E0, le16(0) + le16(0) + QByteArray(16, '\0'));  // XF 0: General
        record(head, 0x00E0, le16(0) + le16(14) + QByteArray(16, '\0')); // XF 1: short date
        QByteArray tail;
        // The shared strings: whole strings per record, a CONTINUE record when the next does not fit.
        {
            QByteArray body = le32(quint32(m_strings.size())) + le32(quint32(m_strings.size()));
            quint16 id = 0x00FC;
            for (const QString& str : m_strings) {
                const QByteArray b = biffString(str);
                // Strings are not split across records, so a continuation starts with a fresh
                // string and its own length and flag.
                if (body.size() + b.size() > 8224) {
                    record(tail, id, body);
                    id = 0x003C;
                    body.clear();
                }
                body += b;
            }
            // Writes the remainder; if everything fitted, this is the one and only string record.
            record(tail, id, body);
        }
        record(tail, 0x000A, {});

        // One entry per sheet with its place in the stream. The size does not depend on the
        // offsets, so a first call with zeros can measure it. The name's length takes one byte.
        auto boundsheets = [&](const std::vector<quint32>& offsets) {
            QByteArray b;
            for (size_t i = 0; i < m_sheets.size(); ++i)
                record(b, 0x0085, le32(offsets[i]) + QByteArray(2, '\0') + QByteArray(1, char(m_sheets[i].name.size())) +
                                      QByteArray(1, '\0') + cp1252(m_sheets[i].name));
            return b;
        };
        std::vector<quint32> offsets(m_sheets.size(), 0);
        // The first sheet begins right after the global part. For the one-sheet file that is 74
        // bytes of head, 18 for the entry of "People" and the tail.
        quint32 at = quint32(head.size() + boundsheets(offsets).size() + tail.size());
        for (size_t i = 0; i < sheets.size(); ++i) {
            offsets[i] = at;
            at += quint32(sheets[i].size());
        }
        QByteArray out = head + boundsheets(offsets) + tail;
        // Must append in the order in which the offsets were counted.
        for (const QByteArray& s : sheets) out += s;
        return out;
    }

    // A version 3 compound file (512-byte sectors): the stream's sectors, one directory sector, the
    // allocation table and, for a large stream, its extension (DIFAT) sectors.
    static QByteArray wrapInCompoundFile(const QByteArray& stream)
    {
        // A table sector holds 128 four-byte entries.
        constexpr quint32 kSector = 512, kPerSector = kSector / 4;
        constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
        // Rounds up: 513 bytes need two sectors.
        const quint32 data = quint32((stream.size() + kSector - 1) / kSector);
        quint32 fat = 1, difat = 0;
        // The table must also describe its own sectors, so its size depends on itself; the loop
        // repeats until the figures settle. With 128 data sectors, one table sector gives 130 in
        // total and so needs two; two give 131, which still needs two, and the loop stops.
        for (;;) {
            const quint32 total = data + 1 + fat + difat;
            const quint32 needFat = (total + kPerSector - 1) / kPerSector;
            // The header has room for 109 table sector numbers. An extension sector holds 127 more
            // and a link: 110 to 236 table sectors need one, 237 need two.
            const quint32 needDifat = needFat > 109 ? (needFat - 109 + kPerSector - 2) / (kPerSector - 1) : 0;
            if (needFat == fat && needDifat == difat) break;
            fat = needFat;
            difat = needDifat;
        }
        // Sector order is data, directory, table, extension. The output below must be appended in
        // the same order.
        const quint32 dirSector = data, fatStart = data + 1, difatStart = fatStart + fat;
        std::vector<quint32> table(size_t(fat) * kPerSector, kFree);
        // Chains the stream: each sector's entry names the next sector, and the last one holds the
        // end mark.
        for (quint32 i = 0; i < data; ++i) table[i] = i + 1 < data ? i + 1 : kEnd;
        table[dirSector] = kEnd;
        // The table's and the extension's own sectors carry special marks, so they are not taken
        // for free or for part of a stream.
        for (quint32 i = 0; i < fat; ++i) table[fatStart + i] = kFatSect;
        for (quint32 i = 0; i < difat; ++i) table[difatStart + i] = kDifSect;

        QByteArray header(kSector, '\0');
        header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
        header.replace(0x18, 2, le16(0x003E));
        header.replace(0x1A, 2, le16(3));
        header.replace(0x1C, 2, le16(0xFFFE));
        // Sector sizes are given as powers of two: 9 for 512 bytes, and 6 on the next line for
        // 64-byte mini sectors.
        header.replace(0x1E, 2, le16(9));
        header.replace(0x20, 2, le16(6));
        header.replace(0x2C, 4, le32(fat));
        header.replace(0x30, 4, le32(dirSector));
        // Streams shorter than this are looked up in the mini stream, which is not written here.
        // The workbook stream must therefore be at least 4096 bytes, as both generated ones are by
        // far.
        header.replace(0x38, 4, le32(4096));
        header.replace(0x3C, 4, le32(kEnd));
        header.replace(0x40, 4, le32(0));
        header.replace(0x44, 4, le32(difat ? difatStart : kEnd));
        header.replace(0x48, 4, le32(difat));
        // Unused places are marked free. Sector numbers do not count the header, so sector n
        // starts at byte (n + 1) * 512.
        for (quint32 i = 0; i < 109; ++i) header.replace(0x4C + 4 * int(i), 4, le32(i < fat ? fatStart + i : kFree));

        QByteArray out = header;
        out += stream;
        // Fills the last data sector with zeros, so the directory starts on a sector boundary;
        // adds nothing when the stream already ends on one.
        out += QByteArray(qsizetype(data) * kSector - stream.size(), '\0');
        // Directory: the root entry and the workbook stream.
        auto entry = [](const QString& name, int type, quint32 start, quint32 size, quint32 child) {
            QByteArray e(128, '\0');
            for (int i = 0; i < name.size(); ++i) e.replace(2 * i, 2, le16(name[i].unicode()));
            // The length is in bytes and includes the closing zero: 18 for "Workbook".
            e.replace(0x40, 2, le16(quint16(2 * (name.size() + 1))));
            e[0x42] = char(type);
            e[0x43] = 1; // black
            // No left or right sibling, as the root has a single child.
            e.replace(0x44, 4, le32(0xFFFFFFFF));
            e.replace(0x48, 4, le32(0xFFFFFFFF));
            e.replace(0x4C, 4, le32(child));
            e.replace(0x74, 4, le32(start));
            e.replace(0x78, 4, le32(size));
            return e;
        };
        // The root's child number 1 is the position of the workbook entry, which starts at sector
        // 0. The root has no mini stream, hence the end mark and size 0.
        QByteArray dir = entry(QStringLiteral("Root Entry"), 5, kEnd, 0, 1) +
                         entry(QStringLiteral("Workbook"), 2, 0, quint32(stream.size()), 0xFFFFFFFF);
        // Two unused entries bring the directory to four times 128 bytes, exactly one sector.
        for (int i = 0; i < 2; ++i) {
            QByteArray unused(128, '\0');
            // Sets left, right and child to "none" in one go.
            unused.replace(0x44, 12, QByteArray(12, '\xFF'));
            dir += unused;
        }
        out += dir;
        for (quint32 v : table) out += le32(v);
        for (quint32 d = 0; d < difat; ++d) {
            for (quint32 k = 0; k < kPerSector - 1; ++k) {
                // Continues after the 109 numbers in the header: the second extension sector
                // starts at 236.
                const quint32 idx = 109 + d * (kPerSector - 1) + k;
                out += le32(idx < fat ? fatStart + idx : kFree);
            }
            // The last entry links to the next extension sector or ends the chain.
            out += le32(d + 1 < difat ? difatStart + d + 1 : kEnd);
        }
        return out;
    }

    std::vector<Sheet> m_sheets;
    // Distinct texts in index order; m_index is the reverse lookup and both grow together in sst.
    std::vector<QString> m_strings;
    QHash<QString, quint32> m_index;
};

// ---- running one case ----------------------------------------------------------------------------------

int runCase(const QString& connect, const QString& database, const QString& table)
{
    // Started before the database is opened, so opening, reading and closing are all in the time
    // printed.
    QElapsedTimer timer;
    timer.start();
    qint64 records = 0, fields = 0, chars = 0;
    try {
        auto db = engine::OpenDatabase(database, false, true, connect);
        QStringList tables{table};
        if (table == QLatin1String("*")) {
            // Every table, as the table choice lists them.
            tables.clear();
            for (const QString& t : db->TableDefs())
                if (!t.startsWith(QLatin1String("MSys"))) tables << t;
        }
        for (const QString& t : tables) {
            auto rs = db->OpenRecordset(t);
            // An empty table has nothing to move to, so it is passed over before the jumps.
            if (rs->RecordCount() == 0) continue;
            // Goes to the end and back before the walk, so both jumps are part of the time.
            rs->MoveLast();
            rs->MoveFirst();
            for (; !rs->EOF(); rs->MoveNext()) {
                ++records;
                for (int i = 0; i < rs->FieldCount(); ++i) {
                    const QVariant v = engine::GetFieldText(*rs, i);
                    ++fields;
                    // A field without a value counts as a field but adds no characters.
                    if (v.isValid()) chars += v.toString().size();
                }
            }
            rs->Close();
        }
        db->Close();
    } catch (const engine::DbError& e) {
        std::fprintf(stderr, "error %d: %s\n", e.Number, qPrintable(e.Description));
        // The nonzero code is what makes runInChild print FAILED.
        return 1;
    }
    // Leaves the line open; the parent process completes it with the processor time and memory.
    std::printf("%lld records, %lld fields, %lld characters in %.3f s", records, fields, chars, timer.nsecsElapsed() / 1e9);
    std::fflush(stdout);
    return 0;
}

// sizeOf names the file whose size is printed. It differs from database where that is a folder. A
// table of "*" stands for all tables except the system ones.
struct Case {
    QString label, connect, database, table, sizeOf;
};

// Starts this program again with three arguments, waits for it and prints its resource use. A
// fresh process has its own peak memory, untouched by the generated files held here earlier.
void runInChild(const char* self, const Case& c)
{
    const qint64 bytes = QFileInfo(c.sizeOf).size();
    std::printf("%-44s %9.1f MB  ", qPrintable(c.label), bytes / 1048576.0);
    // The child writes to the same output, so the label must leave the buffer before it starts or
    // it would appear after the child's figures.
    std::fflush(stdout);
    // Converted before the fork, so the child has nothing to do but call execl.
    const QByteArray connect = c.connect.toUtf8(), database = c.database.toUtf8(), table = c.table.toUtf8();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(self, self, connect.constData(), database.constData(), table.constData(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves the buffers and objects copied from the parent
        // alone, and 127 shows up as a failure.
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // Gives the usage of this one child, not a total over the children so far.
    wait4(pid, &status, 0, &usage);
    // User and system time together; ru_maxrss below is in kilobytes.
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    std::printf("  cpu %.3f s, peak RSS %.1f MB%s\n", cpu, usage.ru_maxrss / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  FAILED");
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write gives false as well as a failed open.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    // The child's form returns here, before any source is generated; otherwise each case would
    // build all the files again.
    if (argc == 4) return runCase(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
    QCoreApplication app(argc, argv);

    // Must live until the last case has run, since its destructor deletes the sources.
    QTemporaryDir dir;
    std::printf("generating the sources in %s ...\n", qPrintable(dir.path()));
    std::fflush(stdout);
    QDir(dir.path()).mkpath(QStringLiteral("csv"));
    QDir(dir.path()).mkpath(QStringLiteral("dbf"));
    write(dir.filePath(QStringLiteral("csv/people.csv")), makeCsv(kRecords));
    write(dir.filePath(QStringLiteral("dbf/people.dbf")), makeDbf(kRecords));
    {
        // The block frees both writers and their string tables before the cases start.
        XlsWriter one;
        one.addSheet(QStringLiteral("People"), 0, 65535);
        write(dir.filePath(QStringLiteral("people.xls")), one.compoundFile());
        XlsWriter two;
        two.addSheet(QStringLiteral("People1"), 0, kRecords / 2);
        // Starts at person 50,000, so the ids continue from the first sheet up to 100,000.
        two.addSheet(QStringLiteral("People2"), kRecords / 2, kRecords / 2);
        write(dir.filePath(QStringLiteral("people2.xls")), two.compoundFile());
    }

    // The environment variable takes precedence over the folder compiled in.
    const QString fixtures = qEnvironmentVariableIsSet("MORVELANT_FIXTURES")
                                 ? qEnvironmentVariable("MORVELANT_FIXTURES")
                                 : QDir(QStringLiteral(MORVELANT_FIXTURES_DIR)).absolutePath();
    // For text and dBase the database is a folder and the table a file in it, with # in place of
    // the dot for CSV. For Excel the database is the workbook and the table a sheet name with a
    // dollar sign.
    std::vector<Case> cases = {
        {QStringLiteral("CSV, 100,000 records"), QStringLiteral("Text;HDR=yes;"), dir.filePath(QStringLiteral("csv")),
         QStringLiteral("people#csv"), dir.filePath(QStringLiteral("csv/people.csv"))},
        {QStringLiteral("dBase III, 100,000 records"), QStringLiteral("Dbase III;"), dir.filePath(QStringLiteral("dbf")),
         QStringLiteral("people"), dir.filePath(QStringLiteral("dbf/people.dbf"))},
        {QStringLiteral("Excel BIFF8, one sheet of 65,535 records"), QStringLiteral("Excel 5.0;IMEX=1;"),
         dir.filePath(QStringLiteral("people.xls")), QStringLiteral("People$"), dir.filePath(QStringLiteral("people.xls"))},
        {QStringLiteral("Excel BIFF8, two sheets, 100,000 records"), QStringLiteral("Excel 5.0;IMEX=1;"),
         dir.filePath(QStringLiteral("people2.xls")), QStringLiteral("*"), dir.filePath(QStringLiteral("people2.xls"))},
    };
    if (QFileInfo(fixtures).isDir()) {
        const QString f = fixtures + QLatin1Char('/');
        cases.push_back({QStringLiteral("fixture text/schema-ini/medicine.csv"), QStringLiteral("Text;HDR=yes;"),
                         f + QStringLiteral("text/schema-ini"), QStringLiteral("medicine#csv"),
                         f + QStringLiteral("text/schema-ini/medicine.csv")});
        cases.push_back({QStringLiteral("fixture dbf/dbase_83.dbf (+ .dbt)"), QStringLiteral("Dbase III;"), f + QStringLiteral("dbf"),
                         QStringLiteral("dbase_83"), f + QStringLiteral("dbf/dbase_83.dbf")});
        cases.push_back({QStringLiteral("fixture xls/testEXCEL_4.xls"), QStringLiteral("Excel 4.0;IMEX=1;"),
                         f + QStringLiteral("xls/testEXCEL_4.xls"), QStringLiteral("testEXCEL_4"),
                         f + QStringLiteral("xls/testEXCEL_4.xls")});
        cases.push_back({QStringLiteral("fixture paradox/PCL.DB"), QStringLiteral("Paradox 3.X;"), f + QStringLiteral("paradox"),
                         QStringLiteral("PCL"), f + QStringLiteral("paradox/PCL.DB")});
        cases.push_back({QStringLiteral("fixture mdb/accessLike.mdb (every table)"), QString(),
                         f + QStringLiteral("mdb/accessLike.mdb"), QStringLiteral("*"), f + QStringLiteral("mdb/accessLike.mdb")});
    } else {
        std::printf("shared fixtures not found at %s: their cases are left out\n", qPrintable(fixtures));
    }
    // One case at a time, so they do not compete for processor or memory while being measured.
    for (const Case& c : cases) runInChild(argv[0], c);
    return 0;
}
