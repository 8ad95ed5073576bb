/*
 * Loads Paradox tables from a folder of .db files into memory. pxlib delivers the raw bytes of
 * each record, and the code here cuts them into fields, decodes them and fetches long memo and
 * binary values from the .mb file itself. A table is read in a fixed order: the file is picked by
 * name, its header and block chain are checked on the raw bytes, and only then does pxlib open it,
 * since pxlib relies on both. Numbers in the header and the .mb file are little-endian, while
 * field values are big-endian. A damaged file ends in a DbError; an unknown code page or an
 * unreadable memo only gives a warning.
 */
#include "datasources/engine/ParadoxDriver.h"

#include "datasources/engine/BiffReader.h"
#include "datasources/engine/CodePages.h"
#include "datasources/engine/Drivers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstring>

extern "C" {
#include <paradox.h>
}

namespace engine {

namespace {

inline quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
inline quint32 le32(const uchar* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
// Joins n bytes, the first one the most significant; n may be at most 8, or the leading bytes are
// shifted out.
inline quint64 be(const uchar* p, int n)
{
    quint64 v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Paradox counts days from 1 January of year 1 (day 1).
QDate paradoxDate(qint64 days) { return QDate::fromJulianDay(days + 1721425); }

// Numeric, date and time fields whose bytes are all zero are Null. The test must come before
// decoding, because zero bytes would otherwise decode to a real number: for two bytes, -32768.
bool allZero(const uchar* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// Signed integers are stored big-endian with the sign bit flipped.
qint64 paradoxInt(const uchar* p, int n)
{
    // Flipping the top bit restores two's complement in the low n bytes; shifting up and back down
    // then extends the sign to 64 bits. With n = 2, the bytes 80 05 give 0x0005 = 5, and 7F FF
    // give 0xFFFF, which becomes -1. n must be 1 to 8.
    const quint64 raw = be(p, n) ^ (quint64(1) << (8 * n - 1));
    const int shift = 64 - 8 * n;
    return qint64(raw << shift) >> shift;
}

// Doubles are stored big-endian; positive values with the sign bit set, negative ones inverted.
double paradoxDouble(const uchar* p)
{
    // 1.0 is stored as BF F0 00.. and becomes 3F F0 00.. once the sign bit is cleared. -1.0 is
    // stored as 40 0F FF.. and becomes BF F0 00.. when all bits are inverted.
    quint64 raw = be(p, 8);
    if (raw & (quint64(1) << 63)) raw &= ~(quint64(1) << 63);
    else raw = ~raw;
    double d;
    // Copying the bytes reinterprets the bit pattern without breaking the aliasing rules, as a
    // pointer cast would.
    std::memcpy(&d, &raw, sizeof d);
    return d;
}

// The result also steers reading: a Memo or LongBinary column makes read() load the .mb file and
// count the bytes against its budget. BLOB, OLE and graphic fields take the default, and so does a
// type not listed here, for which value() gives Null.
FieldType fieldType(int t)
{
    switch (t) {
    case pxfAlpha: return FieldType::Text;
    case pxfDate:
    case pxfTime:
    case pxfTimestamp: return FieldType::Date;
    case pxfShort: return FieldType::Integer;
    case pxfLong:
    case pxfAutoInc: return FieldType::Long;
    case pxfCurrency: return FieldType::Currency;
    case pxfNumber:
    case pxfBCD: return FieldType::Double;
    case pxfLogical: return FieldType::Boolean;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: return FieldType::Memo;
    case pxfBytes: return FieldType::Binary;
    default: return FieldType::LongBinary;
    }
}

// pxlib's error callback. data is the QStringList handed to PX_new3, so the list must outlive the
// document.
void collectError(pxdoc_t*, int, const char* msg, void* data)
{
    if (data && msg) static_cast<QStringList*>(data)->append(QString::fromLocal8Bit(msg).trimmed());
}

// Cuts at the first dot, so "a.b.db" becomes table "a", whereas companion() keeps "a.b" to find
// the .mb file.
QString baseName(const QString& fileName)
{
    const int dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

// Only the folder is kept. Each call lists it anew and readTable opens the file afresh, so changes
// on disk show up at the next call.
class ParadoxDriver : public Driver {
public:
    explicit ParadoxDriver(const QString& folder) : m_folder(folder)
    {
        if (!QFileInfo(folder).isDir())
            throw DbError(ErrCannotOpen, QStringLiteral("'%1' is not a valid path.").arg(folder));
    }

    QStringList tableNames() override
    {
        QStringList names;
        for (const QString& f : tableFiles()) {
            const QString n = baseName(f);
            // Names differing only in case are listed once, with the spelling that sorts first,
            // because readTable also falls back to a match that ignores case.
            if (!names.contains(n, Qt::CaseInsensitive)) names << n;
        }
        return names;
    }

    std::shared_ptr<TableData> readTable(const QString& name) override
    {
        // An exact spelling wins over one that differs in case, which matters where the file
        // system can hold both "Orders.db" and "ORDERS.DB". The table is then named after the file
        // found, not after the spelling asked for.
        QString file;
        for (const QString& f : tableFiles())
            if (baseName(f) == name) file = f;
        if (file.isEmpty())
            for (const QString& f : tableFiles())
                if (baseName(f).compare(name, Qt::CaseInsensitive) == 0) file = f;
        if (file.isEmpty())
            throw DbError(ErrTableNotFound, QStringLiteral("Could not find the Paradox table '%1' in '%2'.").arg(name, m_folder));
        return read(QDir(m_folder).filePath(file), baseName(file));
    }

private:
    QStringList tableFiles() const
    {
        QStringList out;
        const QStringList all = QDir(m_folder).entryList(QDir::Files | QDir::Readable, QDir::Name);
        // The size test drops a file called just ".db", which would give a table without a name.
        for (const QString& f : all)
            if (f.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) && f.size() > 3) out << f;
        return out;
    }

    QString companion(const QString& dbFile, const QString& ext) const
    {
        const QFileInfo info(dbFile);
        const QString wanted = info.completeBaseName() + ext;
        const QString exact = info.dir().filePath(wanted);
        // The exact name is tried first to save a directory scan; the scan finds "Orders.MB" for
        // "Orders.db" on a case-sensitive file system. An empty result means there is no such
        // file.
        if (QFileInfo(exact).isFile()) return exact;
        for (const QString& f : info.dir().entryList(QDir::Files))
            if (f.compare(wanted, Qt::CaseInsensitive) == 0) return info.dir().filePath(f);
        return {};
    }

    [[noreturn]] static void fail(const QString& path, const QString& what)
    {
        throw DbError(ErrUnrecognizedFormat, QStringLiteral("'%1' cannot be read as a Paradox table: %2.").arg(path, what));
    }

    // The header fields pxlib trusts, checked first so that a damaged file ends in a message.
    static void checkHeader(const QString& path, const QByteArray& head, qint64 fileSize)
    {
        // 0x58 bytes cover every fixed offset read before the version is known, the highest being
        // the version byte at 0x39.
        if (head.size() < 0x58) fail(path, QStringLiteral("the header is truncated"));
        const uchar* h = reinterpret_cast<const uchar*>(head.constData());
        const int recordSize = le16(h);
        const int headerSize = le16(h + 2);
        const int fileType = h[4];
        const int blockKb = h[5];
        const quint32 records = le32(h + 6);
        const int fields = le16(h + 0x21);
        const int version = h[0x39];
        if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB)
            fail(path, QStringLiteral("it is not a data table (file type %1)").arg(fileType));
        if (blockKb < 1 || blockKb > 32) fail(path, QStringLiteral("the block size is invalid"));
        if (recordSize < 1 || fields < 1 || fields > 255) fail(path, QStringLiteral("the record layout is invalid"));
        if (headerSize < 0x58 || headerSize > fileSize) fail(path, QStringLiteral("the header size is invalid"));
        if (version < 3 || version > 12) fail(path, QStringLiteral("the file version %1 is unknown").arg(version));
        // The product is taken in 64 bits: a 32-bit count times a 16-bit size could overflow 32
        // bits and slip past the comparison.
        if (quint64(records) * quint64(recordSize) > quint64(fileSize))
            fail(path, QStringLiteral("the header counts more records than the file holds"));
        // Field descriptors (type, length) follow the fixed header: they must add up to the record size.
        const int descOffset = version >= 5 ? 0x78 : 0x58;
        // With the 255 fields allowed above, the list ends at 0x78 + 510 = 630 bytes at most, well
        // inside the 0x800 bytes that read() passes in. A failure here therefore means a short
        // file.
        if (head.size() < descOffset + 2 * fields) fail(path, QStringLiteral("the field list is truncated"));
        int total = 0;
        for (int i = 0; i < fields; ++i) {
            const int len = h[descOffset + 2 * i + 1];
            if (len < 1) fail(path, QStringLiteral("field %1 has no length").arg(i + 1));
            total += len;
        }
        if (total != recordSize) fail(path, QStringLiteral("the field lengths do not match the record size"));
        // A password-protected table has its data blocks scrambled; Paradox 4 and later mark the
        // header with FF00FF00 and keep the key in the second header. Without the password nothing in
        // the blocks can be trusted (the engine, too, refuses such a table without its password).
        quint32 key = le32(h + 0x25);
        // Reading at 0x5C stays within head, because for version 5 and later the field list check
        // has already required more than 0x78 bytes.
        if (key == 0xFF00FF00u && version >= 5) key = le32(h + 0x5C);
        if (key != 0)
            throw DbError(ErrInvalidPassword,
                          QStringLiteral("'%1' cannot be read: the Paradox table is protected by a password.").arg(path));
    }

    // pxlib follows the chain of data blocks from the first one without looking back: a block that
    // points at one already visited would keep it reading for ever. Every block of the chain must lie
    // in the file, be visited once and hold no more records than it has room for.
    static void checkBlockChain(const QString& path, QFile& file, const QByteArray& head)
    {
        // checkHeader must have passed before this runs: the offsets are read without a length
        // test, and the block and record sizes are taken as valid.
        const uchar* h = reinterpret_cast<const uchar*>(head.constData());
        const int recordSize = le16(h);
        const qint64 headerSize = le16(h + 2);
        const qint64 blockSize = qint64(h[5]) * 1024;
        const qint64 fileSize = file.size();
        QSet<int> visited;
        // Blocks are numbered from 1 and 0 ends the chain. With a header of 2048 bytes and blocks
        // of 4 KB, block 3 starts at 2048 + 2 * 4096 = 10240. Block numbers have 16 bits and none
        // may repeat, so the loop must end.
        for (int block = le16(h + 0x0E); block != 0;) {
            const qint64 offset = headerSize + qint64(block - 1) * blockSize;
            if (offset + 6 > fileSize) fail(path, QStringLiteral("data block %1 lies beyond the end of the file").arg(block));
            if (visited.contains(block)) fail(path, QStringLiteral("its chain of data blocks runs in a circle"));
            visited.insert(block);
            uchar b[6];
            if (!file.seek(offset) || file.read(reinterpret_cast<char*>(b), 6) != 6)
                fail(path, QStringLiteral("data block %1 cannot be read").arg(block));
            // The offset is signed because an empty block holds a negative one, down to minus one
            // record. With records of 100 bytes in a 2048-byte block, 1900 passes (2000 of the
            // 2042 bytes after the block header), while 2000 would need 2100 and fails.
            const int lastRecord = qint16(le16(b + 4)); // offset of the block's last record
            if (lastRecord < -recordSize || lastRecord + recordSize > blockSize - 6)
                fail(path, QStringLiteral("data block %1 claims more records than it can hold").arg(block));
            // The first two bytes of a block name the next one.
            block = le16(b);
        }
    }

    std::shared_ptr<TableData> read(const QString& path, const QString& tableName)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(ErrCannotOpen, QStringLiteral("Could not open file '%1': %2.").arg(path, f.errorString()));
        const qint64 fileSize = f.size();
        // One read of the first 2 KB serves both checks; the header itself may be longer.
        const QByteArray head = f.read(qMin<qint64>(fileSize, 0x800));
        checkHeader(path, head, fileSize);
        checkBlockChain(path, f, head);
        f.close();

        // Declared before the guard, and so destroyed after it: pxlib still holds a pointer to
        // this list while PX_delete runs.
        QStringList errors;
        pxdoc_t* doc = PX_new3(collectError, nullptr, nullptr, nullptr, &errors);
        if (!doc) fail(path, QStringLiteral("out of memory"));
        // Frees the document on every way out, including the exceptions thrown by fail() further
        // down.
        struct DocGuard {
            pxdoc_t* d;
            ~DocGuard() { PX_delete(d); }
        } guard{doc};
        if (PX_open_file(doc, QFile::encodeName(path).constData()) < 0)
            fail(path, errors.isEmpty() ? QStringLiteral("pxlib cannot open it") : errors.join(QLatin1String("; ")));

        pxhead_t* ph = doc->px_head;
        // The code page from the header decodes field names, text and memos alike. 437 stands in
        // when the header gives none, and 1252, with a warning, when the one it gives is not
        // known.
        int codepage = ph->px_doscodepage > 0 ? ph->px_doscodepage : 437;
        if (!codePageKnown(codepage)) {
            warn(unknownCodePageMessage(QDir::toNativeSeparators(path), codepage));
            codepage = 1252;
        }
        const int nf = PX_get_num_fields(doc);
        pxfield_t* pf = PX_get_fields(doc);
        const int recordSize = PX_get_recordsize(doc);
        if (!pf || nf < 1 || recordSize < 1) fail(path, QStringLiteral("it has no fields"));

        auto data = std::make_shared<TableData>();
        data->name = tableName;
        bool hasBlob = false;
        int total = 0;
        for (int i = 0; i < nf; ++i) {
            Field fd;
            fd.Name = decodeCodepage(QByteArray(pf[i].px_fname ? pf[i].px_fname : ""), codepage);
            fd.Type = fieldType(pf[i].px_ftype);
            if (pf[i].px_ftype == pxfAlpha) fd.Size = pf[i].px_flen;
            data->fields.push_back(fd);
            total += pf[i].px_flen;
            hasBlob |= fd.Type == FieldType::Memo || fd.Type == FieldType::LongBinary;
        }
        // The record loop steps through the buffer by pxlib's field lengths, so these too must add
        // up to the record size; otherwise value() would read past its end.
        if (total != recordSize) fail(path, QStringLiteral("the field lengths do not match the record size"));

        QByteArray mb;
        QString mbPath;
        // The whole .mb file is held in memory for the run, so it is loaded only when a column can
        // point into it. A missing or unreadable file is no error yet: short values may still sit
        // in the records.
        if (hasBlob) {
            mbPath = companion(path, QStringLiteral(".mb"));
            QFile mf(mbPath);
            if (!mbPath.isEmpty() && mf.open(QIODevice::ReadOnly)) mb = mf.readAll();
            if (mbPath.isEmpty()) {
                // Nothing was found, so this path only gives the warning below a file name to
                // show.
                const QFileInfo fi(path);
                mbPath = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".MB");
            }
        }
        bool lost = false; // a memo value not read whole

        // Allows twice the .mb file, plus all the record bytes, plus 16 MiB. With a 1 MiB .mb file
        // and 1000 records of 100 bytes that is 2097152 + 100000 + 16777216 = 18974368. The sum is
        // done in 64 bits.
        const qint64 blobBudget = 2 * qint64(mb.size()) + qint64(recordSize) * PX_get_num_records(doc) + (qint64(16) << 20);
        qint64 blobBytes = 0;
        const int count = PX_get_num_records(doc);
        QByteArray record(recordSize, '\0');
        for (int r = 0; r < count; ++r) {
            int deleted = 0;
            pxdatablockinfo_t info;
            if (!PX_get_record2(doc, r, record.data(), &deleted, &info)) {
                // errors gathers messages over the whole run, so the last one is the closest to
                // this record.
                fail(path, QStringLiteral("record %1 cannot be read%2").arg(r + 1).arg(
                               errors.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(errors.last())));
            }
            // Deleted records are skipped, so the table can have fewer rows than count.
            if (deleted) continue;
            QVector<QVariant> row(nf);
            int off = 0;
            for (int i = 0; i < nf; ++i) {
                row[i] = value(doc, pf[i], reinterpret_cast<const uchar*>(record.constData()) + off, codepage, mb, lost);
                off += pf[i].px_flen;
                // Each record has blob blocks of its own; records pointing at the same long text over
                // and over are damage, and would make a small file fill any memory.
                if (data->fields[i].Type == FieldType::Memo || data->fields[i].Type == FieldType::LongBinary) {
                    // Text counts in characters after decoding, other values in bytes; Null adds
                    // nothing.
                    blobBytes += row[i].typeId() == QMetaType::QString ? row[i].toString().size() : row[i].toByteArray().size();
                    if (blobBytes > blobBudget) fail(path, QStringLiteral("its records point at the same memo text again and again"));
                }
            }
            data->rows.push_back(row);
        }
        data->rows.trim();
        // The record holds only the first bytes of a long memo; shown as the value they would look
        // complete on an envelope, so such values are Null and the user is told once.
        if (lost)
            warn(mb.isEmpty() ? QStringLiteral("The memo file '%1' of the Paradox table '%2' is missing; its long memo "
                                               "values are left empty.")
                                    .arg(QDir::toNativeSeparators(mbPath), QDir::toNativeSeparators(path))
                              : QStringLiteral("The memo file '%1' of the Paradox table '%2' is damaged; the memo "
                                               "values it cannot give whole are left empty.")
                                    .arg(QDir::toNativeSeparators(mbPath), QDir::toNativeSeparators(path)));
        return data;
    }

    // Turns the raw bytes of one field into a value, with an invalid QVariant for Null.
    // Fixed-width types whose length in the file is not the expected one are Null too, which keeps
    // the decoding inside the field. lost is only ever set here, never cleared, so one bad memo is
    // remembered for the whole table.
    static QVariant value(pxdoc_t* doc, const pxfield_t& fd, const uchar* p, int codepage, const QByteArray& mb,
                          bool& lost)
    {
        const int len = fd.px_flen;
        switch (fd.px_ftype) {
        case pxfAlpha: {
            // Text is padded with zero bytes, but a value that fills the field has no terminator,
            // hence the bound. "Ann" in a field of 10 gives n = 3, and an empty field is Null.
            int n = 0;
            while (n < len && p[n]) ++n;
            if (n == 0) return {};
            return decodeCodepage(QByteArray(reinterpret_cast<const char*>(p), n), codepage);
        }
        case pxfShort:
            if (len != 2 || allZero(p, 2)) return {};
            return int(paradoxInt(p, 2));
        case pxfLong:
        case pxfAutoInc:
            if (len != 4 || allZero(p, 4)) return {};
            return int(paradoxInt(p, 4));
        case pxfDate: {
            if (len != 4 || allZero(p, 4)) return {};
            const QDate d = paradoxDate(paradoxInt(p, 4));
            // Stored as midnight of the day, which MergeText prints as the date alone.
            return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
        }
        case pxfTime: {
            if (len != 4 || allZero(p, 4)) return {};
            // Milliseconds since midnight: 34200000 is 9:30. Anything outside one day is Null.
            const qint64 ms = paradoxInt(p, 4);
            if (ms < 0 || ms >= 86400000) return {};
            // A time of day alone sits on the engine's zero date, as the engine shows times.
            return QDateTime(QDate(1899, 12, 30), QTime::fromMSecsSinceStartOfDay(int(ms)));
        }
        case pxfTimestamp: {
            if (len != 8 || allZero(p, 8)) return {};
            const double ms = paradoxDouble(p);
            // Written as a negation so that NaN, which fails both comparisons, is turned away as
            // well. The upper bound keeps the conversion to qint64 in range.
            if (!(ms >= 0 && ms < 3.2e17)) return {};
            const qint64 total = qint64(ms);
            // The value is the day number times 86400000 plus the time of day. 63082389600000
            // gives day 730120, which is 1 January 2000, and a remainder of 21600000, which is
            // 6:00.
            const QDate d = paradoxDate(total / 86400000);
            if (!d.isValid()) return {};
            return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(total % 86400000)));
        }
        case pxfCurrency:
        case pxfNumber:
            if (len != 8 || allZero(p, 8)) return {};
            return paradoxDouble(p);
        case pxfLogical:
            // Three states in one byte: 0 is Null, 0x80 is false and 0x81 is true.
            if (len != 1 || p[0] == 0) return {};
            return bool((p[0] ^ 0x80) != 0);
        case pxfBCD: {
            if (len != 17 || allZero(p, 17)) return {};
            char* text = nullptr;
            // pxlib writes the decimal digits out as text, which is then parsed as a double. If
            // either step fails the value stays Null.
            const int ok = PX_get_data_bcd(doc, const_cast<uchar*>(p), fd.px_fdc, &text);
            QVariant v;
            if (ok > 0 && text) {
                bool good = false;
                const double d = QByteArray(text).toDouble(&good);
                if (good) v = d;
            }
            // pxlib allocated the text, so it goes back through the document's own free function,
            // and only after it has been parsed.
            if (text) doc->free(doc, text);
            return v;
        }
        case pxfBytes:
            // No byte pattern counts as Null here, since zeros may be real data in a fixed-width
            // binary field.
            return QByteArray(reinterpret_cast<const char*>(p), len);
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb:
        case pxfBLOb:
        case pxfOLE:
        case pxfGraphic: {
            QByteArray bytes;
            bool complete = false;
            // Either outcome makes the value Null: a reference that does not hold up, or only the
            // leading part being available. An empty memo comes back complete and so does not set
            // lost.
            if (!readParadoxBlob(reinterpret_cast<const char*>(p), len, mb, bytes, complete) || !complete) {
                lost = true;
                return {};
            }
            if (bytes.isEmpty()) return {};
            if (fd.px_ftype == pxfMemoBLOb || fd.px_ftype == pxfFmtMemoBLOb) {
                while (bytes.endsWith('\0')) bytes.chop(1);
                return decodeCodepage(bytes, codepage);
            }
            return bytes;
        }
        default: return {};
        }
    }

    QString m_folder;
};

} // namespace

bool readParadoxBlob(const char* field, int fieldLength, const QByteArray& mb, QByteArray& out, bool& complete)
{
    out.clear();
    complete = false;
    if (fieldLength < 10) return false;
    const int leader = fieldLength - 10;
    const uchar* tail = reinterpret_cast<const uchar*>(field) + leader;
    const quint32 pointer = le32(tail);
    const quint32 length = le32(tail + 4);
    if (length == 0) {
        complete = true;
        return true;
    }
    // Short texts live in the record's leader as a whole.
    if (length <= quint32(leader) && (pointer & 0xFFFFFF00u) == 0) {
        out = QByteArray(field, int(length));
        complete = true;
        return true;
    }
    if (mb.isEmpty()) {
        out = QByteArray(field, leader);
        return true;
    }
    // The low byte of the pointer is the entry number and the rest is the block's offset: 0x1203
    // means entry 3 of the block at 0x1200 (4608).
    const qint64 block = pointer & 0xFFFFFF00u;
    const int index = int(pointer & 0xFF);
    const uchar* m = reinterpret_cast<const uchar*>(mb.constData());
    const qint64 size = mb.size();
    // Even a block's first 12 bytes must lie in the file before its type byte is read. Offsets are
    // 64-bit, so a huge pointer cannot wrap round.
    if (block + 12 > size || length > quint32(size)) return false;
    qint64 start = 0;
    if (index == 0xFF) {
        // A block of its own: type 2, chunk count, length, modification number, then the data.
        if (m[block] != 2) return false;
        // The data follows 1 + 2 + 4 + 2 = 9 header bytes.
        start = block + 9;
    } else {
        // A block shared by small blobs: type 3, then 64 entries of 5 bytes (offset and length in
        // 16-byte units, modification number, length modulo 16).
        if (m[block] != 3 || index >= 64) return false;
        // Entry 3 of the block at 4608 lies at 4608 + 12 + 15 = 4635. If it holds offset 21 and
        // length 2, the data starts at 4608 + 21 * 16 = 4944 and may be up to 32 bytes long.
        const qint64 entry = block + 12 + qint64(index) * 5;
        if (entry + 5 > size) return false;
        const int units = m[entry + 1];
        if (m[entry] == 0 || units == 0 || length > quint32(units) * 16) return false;
        start = block + qint64(m[entry]) * 16;
    }
    // Covers both block kinds: the length comes from the record, and nothing before this has
    // compared the end of the data with the file size.
    if (start + qint64(length) > size) return false;
    out = QByteArray(mb.constData() + start, int(length));
    complete = true;
    return true;
}

// Raises ErrCannotOpen through the constructor when folder is not a directory.
std::unique_ptr<Driver> makeParadoxDriver(const QString& folder) { return std::make_unique<ParadoxDriver>(folder); }

} // namespace engine
