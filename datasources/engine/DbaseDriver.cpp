/*
 * Reads dBase and FoxPro tables from a folder into TableData, one .dbf file per table. DbaseDriver
 * finds the file by name, loadTable reads it together with its memo file, and parseDbf works on
 * the bytes alone. parseDbf first checks the header and the field descriptions, then decodes the
 * records by the offsets it has checked, so the order of those steps matters. TextCodec turns
 * field bytes into text and remembers whether it had to guess the code page; MemoReader fetches
 * memo text by block number. Damage to the structure raises a DbError, while a single value that
 * cannot be read is left Null.
 */
#include "datasources/engine/DbaseDriver.h"

#include "datasources/engine/CodePages.h"
#include "datasources/engine/Drivers.h"
#include "foundation/VbCompat.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimeZone>
#include <QtEndian>
#include <cstring>

namespace engine {

namespace {

// 2 GiB; a file of exactly this size is still accepted.
constexpr qint64 kMaxFile = qint64(1) << 31;

// These helpers put numbers together byte by byte, so they need no alignment and work the same on
// any host byte order. The caller must know that enough bytes follow p.
quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
// Big-endian order is used by the .fpt memo file: its block size and the length of each memo.
quint32 be32(const uchar* p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]); }
quint16 be16(const uchar* p) { return quint16((p[0] << 8) | p[1]); }
qint64 le64(const uchar* p) { return qint64(quint64(le32(p)) | (quint64(le32(p + 4)) << 32)); }

// For these versions the field flags and null bits count, and an eight-byte B field holds a
// double.
bool isVisualFoxPro(uchar v) { return v == 0x30 || v == 0x31 || v == 0x32; }
bool isFoxPro(uchar v) { return isVisualFoxPro(v) || v == 0xF5 || v == 0xFB; }
bool knownVersion(uchar v)
{
    switch (v) {
    case 0x02: case 0x03: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63: case 0x83:
    case 0x8B: case 0xCB: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

// Never returns, so code after a failed check can rely on what was checked.
[[noreturn]] void damaged(const QString& label, const QString& what)
{
    throw DbError(ErrUnrecognizedFormat, QStringLiteral("The dBase file '%1' is damaged: %2.").arg(label, what));
}

// One field description of the header. The offset counts from the start of the record, and nullBit
// and varBit are bit numbers within the field of type '0', with -1 for none.
struct DbfField {
    QString name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
    int offset = 0;
    uchar flags = 0;
    int nullBit = -1;
    int varBit = -1;
    bool hidden = false;
    FieldType kind = FieldType::Text;
};

// Decodes field bytes with the table's code page; plain ASCII takes the short way. Whether text had
// to be guessed (a code page this program cannot convert) is remembered for one warning per table.
class TextCodec {
public:
    explicit TextCodec(uchar codePageByte) : m_mark(codePageByte), m_codePage(dbaseCodePage(codePageByte))
    {
        // False both for a mark no format defines (page 0) and for a page without a converter;
        // report tells the two apart.
        m_known = m_codePage > 0 && codePageKnown(m_codePage);
    }
    QString decode(const char* p, qsizetype n)
    {
        bool ascii = true;
        for (qsizetype i = 0; i < n; ++i)
            if (static_cast<uchar>(p[i]) >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) return QString::fromLatin1(p, n);
        // Set only when a byte of 0x80 or above is met, so a table of pure ASCII gives no warning
        // whatever its mark.
        if (!m_known) m_guessed = true;
        return decodeCodePage(QByteArrayView(p, n), m_known ? m_codePage : 1252);
    }
    // Adds the warning for text read without its code page, if any was.
    void report(const QString& label, QStringList* warnings) const
    {
        if (!m_guessed || !warnings) return;
        warnings->append(m_codePage > 0 ? unknownCodePageMessage(label, m_codePage)
                                        : QStringLiteral("The dBase file '%1' marks its code page with 0x%2, which no "
                                                         "dBase format defines; its text is read as Windows-1252 and "
                                                         "accented letters may be wrong.")
                                              .arg(label)
                                              .arg(m_mark, 2, 16, QLatin1Char('0')));
    }

private:
    uchar m_mark;
    int m_codePage;
    bool m_known = true;
    bool m_guessed = false;
};

class MemoReader {
public:
    // The block size depends on the kind of memo file: big-endian at byte 6 in an .fpt,
    // little-endian at byte 20 for dBase IV, and 512 otherwise. A zero, too small or absent value
    // also becomes 512, so the size is never zero.
    MemoReader(const QByteArray& bytes, bool fpt, bool dbase4) : m_bytes(bytes), m_fpt(fpt)
    {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        if (fpt) {
            m_blockSize = bytes.size() >= 8 ? be16(p + 6) : 0;
            if (m_blockSize == 0) m_blockSize = 512;
        } else if (dbase4) {
            m_blockSize = bytes.size() >= 22 ? le16(p + 20) : 0;
            if (m_blockSize < 64) m_blockSize = 512;
        } else {
            m_blockSize = 512;
        }
    }

    // The bytes of memo block n; clipped to the file when the length points past its end.
    QByteArray read(quint32 block) const
    {
        const qint64 size = m_bytes.size();
        // Computed in 64 bits, since a block number near the 32-bit limit times the block size
        // would overflow. Block 8 of 64 bytes starts at 512. Block 0 holds the file header and
        // means no memo.
        const qint64 off = qint64(block) * m_blockSize;
        if (block == 0 || off >= size) return {};
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData()) + off;
        const qint64 avail = size - off;
        if (m_fpt) {
            if (avail < 8) return {};
            // An .fpt block opens with eight bytes, the last four being the text length, which
            // does not count those eight.
            const qint64 len = std::min<qint64>(be32(p + 4), avail - 8);
            return QByteArray(reinterpret_cast<const char*>(p + 8), len);
        }
        // The dBase IV block mark. Here the stored length includes its own eight-byte head: 20
        // means 12 bytes of text, and 8 or less means none.
        if (avail >= 8 && p[0] == 0xFF && p[1] == 0xFF && p[2] == 0x08 && p[3] == 0x00) {
            const qint64 len = std::min<qint64>(qint64(le32(p + 4)) - 8, avail - 8);
            if (len <= 0) return {};
            return QByteArray(reinterpret_cast<const char*>(p + 8), len);
        }
        // Without the mark the text runs to the first 0x1A byte, across block borders if need be,
        // or to the end of the file.
        const void* end = std::memchr(p, 0x1A, static_cast<size_t>(avail));
        const qint64 len = end ? static_cast<const uchar*>(end) - p : avail;
        return QByteArray(reinterpret_cast<const char*>(p), len);
    }

private:
    // Only a reference: the memo bytes must outlive the reader.
    const QByteArray& m_bytes;
    bool m_fpt;
    qint64 m_blockSize = 512;
};

QByteArray trimmedBytes(const char* p, int n)
{
    int b = 0, e = n;
    while (b < e && (p[b] == ' ' || p[b] == '\0')) ++b;
    while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0')) --e;
    // A view into the caller's buffer, not a copy; it must not be kept longer than the record
    // bytes. A field of blanks gives an empty view.
    return QByteArray::fromRawData(p + b, e - b);
}

// Memo block number held by a memo field: 4 binary bytes in Visual FoxPro, digits elsewhere.
quint32 memoBlock(const char* p, int n)
{
    // The width alone decides: four bytes are a binary number, other widths are digits. Blank,
    // malformed or too large digits give 0, which the caller takes as no memo.
    if (n == 4) return le32(reinterpret_cast<const uchar*>(p));
    bool ok = false;
    const qulonglong v = trimmedBytes(p, n).toULongLong(&ok);
    return ok && v <= 0xFFFFFFFFull ? quint32(v) : 0;
}

} // namespace

// Maps the mark in header byte 29 to a code page number. A result of 0 makes TextCodec read high
// bytes as Windows-1252 and report the mark itself.
int dbaseCodePage(unsigned char b)
{
    switch (b) {
    case 0x00: return 1252; // not set: the Windows code page of the machine that wrote it
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18: case 0x19:
    case 0x1B:
        return 437;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A: case 0x1D:
    case 0x25: case 0x37:
        return 850;
    case 0x03: case 0x57: case 0x58: case 0x59: return 1252;
    case 0x04: return 10000;
    case 0x64: case 0x1F: case 0x22: case 0x23: case 0x40: case 0x87: return 852;
    case 0x65: case 0x26: return 866;
    case 0x66: case 0x08: case 0x17: return 865;
    case 0x67: return 861;
    case 0x68: return 895;
    case 0x69: return 620;
    case 0x6A: case 0x86: return 737;
    case 0x6B: case 0x88: return 857;
    case 0x24: return 860;
    case 0x1C: case 0x6C: return 863;
    case 0x13: case 0x7B: return 932;
    case 0x4D: case 0x7A: return 936;
    case 0x4E: case 0x79: return 949;
    case 0x4F: case 0x78: return 950;
    case 0x50: case 0x7C: return 874;
    case 0x7D: return 1255;
    case 0x7E: return 1256;
    case 0x96: return 10007;
    case 0x97: return 10029;
    case 0x98: return 10006;
    case 0xC8: return 1250;
    case 0xC9: return 1251;
    case 0xCA: return 1254;
    case 0xCB: return 1253;
    case 0xCC: return 1257;
    default: return 0; // a mark no format defines
    }
}

std::shared_ptr<TableData> parseDbf(const QByteArray& dbf, const QByteArray& memo, bool memoIsFpt, bool haveMemo,
                                    const QString& tableName, const QString& label, bool fieldsOnly, QStringList* warnings)
{
    const qint64 size = dbf.size();
    const auto* base = reinterpret_cast<const uchar*>(dbf.constData());
    // Makes the fixed header reads below, up to byte 29, stay inside the file.
    if (size < 32) damaged(label, QStringLiteral("the file is shorter than a dBase header"));
    const uchar version = base[0];
    if (!knownVersion(version))
        throw DbError(ErrUnrecognizedFormat,
                      QStringLiteral("Unrecognized database format '%1' (dBase version byte 0x%2).")
                          .arg(label)
                          .arg(version, 2, 16, QLatin1Char('0')));
    const quint32 recordCount = le32(base + 4);
    const int headerSize = le16(base + 8);
    const int recordSize = le16(base + 10);
    const uchar codePage = base[29];
    // 33 is the 32-byte fixed part plus the byte that ends the field list.
    if (headerSize < 33) damaged(label, QStringLiteral("the header size %1 is too small").arg(headerSize));
    if (headerSize > size) damaged(label, QStringLiteral("the file ends inside its header"));
    if (recordSize < 1) damaged(label, QStringLiteral("the record size is 0"));

    TextCodec codec(codePage);
    QVector<DbfField> fields;
    // Byte 0 of each record is the deletion mark, so the first field starts at 1.
    int offset = 1;
    // One counter for both kinds of bits, running across the fields in file order.
    int bit = 0;
    bool terminated = false;
    // The end mark may be the very last header byte, so one byte is enough to go on here, while a
    // description needs 32. With a header of 65 bytes, one field sits at 32 and the mark at 64.
    for (int pos = 32; pos + 1 <= headerSize; pos += 32) {
        if (base[pos] == 0x0D) {
            terminated = true;
            break;
        }
        if (pos + 32 > headerSize) break;
        const uchar* d = base + pos;
        DbfField f;
        int nameLen = 0;
        while (nameLen < 11 && d[nameLen] != 0) ++nameLen;
        f.name = codec.decode(reinterpret_cast<const char*>(d), nameLen).trimmed();
        f.type = static_cast<char>(d[11]);
        f.length = d[16];
        f.decimals = d[17];
        // Byte 18 is taken as flags only for Visual FoxPro; for other versions it is ignored.
        f.flags = isVisualFoxPro(version) ? d[18] : 0;
        f.offset = offset;
        offset += f.length;
        // Every field takes at least one byte of the record; fields of no length would let a small
        // file claim any number of values per record.
        if (f.length == 0) damaged(label, QStringLiteral("field %1 has no length").arg(fields.size() + 1));
        // This check is what keeps the record loop inside its record. With a record size of 11, a
        // first field of length 10 ends exactly at 11 and passes; one more byte would fail.
        if (offset > recordSize)
            damaged(label, QStringLiteral("field %1 lies beyond the record size %2").arg(f.name).arg(recordSize));
        switch (f.type) {
        case 'C': case 'V': f.kind = FieldType::Text; break;
        case 'N': case 'F': f.kind = FieldType::Double; break;
        case 'D': f.kind = FieldType::Date; break;
        // Binary types count only at their exact width. At another width the column becomes
        // LongBinary and its values stay Null.
        case 'T': f.kind = f.length == 8 ? FieldType::Date : FieldType::LongBinary; break;
        case 'L': f.kind = FieldType::Boolean; break;
        case 'M': f.kind = FieldType::Memo; break;
        case 'I': f.kind = f.length == 4 ? FieldType::Long : FieldType::LongBinary; break;
        case 'Y': f.kind = f.length == 8 ? FieldType::Currency : FieldType::LongBinary; break;
        case 'B':
            f.kind = isVisualFoxPro(version) && f.length == 8 ? FieldType::Double : FieldType::LongBinary;
            break;
        default: f.kind = FieldType::LongBinary; break;
        }
        // Hidden fields give no column, but they stay in the list because their lengths and bits
        // place the fields after them.
        f.hidden = f.type == '0' || (f.flags & 0x01);
        if (isVisualFoxPro(version)) {
            // The order matters: a field that has both takes its length bit first. If it is the
            // first such field, that is bit 0 and its null bit is bit 1. Type Q values are not
            // decoded, yet their bit must be counted or later ones would shift.
            if (f.type == 'V' || f.type == 'Q') f.varBit = bit++;
            if (f.flags & 0x02) f.nullBit = bit++;
        }
        if (f.name.isEmpty()) f.name = QStringLiteral("F%1").arg(fields.size() + 1);
        fields.append(f);
        if (fields.size() > 1024) damaged(label, QStringLiteral("too many fields"));
    }
    // A header without the end mark is accepted as long as it gave at least one field.
    if (!terminated && fields.isEmpty()) damaged(label, QStringLiteral("the header holds no field descriptions"));
    if (fields.isEmpty()) damaged(label, QStringLiteral("the table has no fields"));

    // Points into the fields list, so nothing may be added to that list from here on.
    const DbfField* nullFlags = nullptr;
    for (const DbfField& f : fields)
        if (f.type == '0') nullFlags = &f;

    auto table = std::make_shared<TableData>();
    table->name = tableName;
    // Indexes of the shown fields. Columns and row values both follow this order, which keeps them
    // lined up.
    QVector<int> visible;
    bool hasMemo = false;
    for (int i = 0; i < fields.size(); ++i) {
        const DbfField& f = fields[i];
        if (f.hidden) continue;
        visible.append(i);
        Field out;
        out.Name = f.name;
        out.Type = f.kind;
        out.Size = f.kind == FieldType::Text ? f.length : 0;
        table->fields.append(out);
        if (f.type == 'M') hasMemo = true;
    }
    // Returns before the record count and the memo file are checked, so the columns can be listed
    // even when the records are cut short or the memo file is missing.
    if (fieldsOnly) {
        codec.report(label, warnings);
        return table;
    }

    // Rounds down, so a stray end-of-file byte after the last record does no harm: 101 bytes of
    // records of 20 make 5. A file with more room than the header announces is accepted.
    const qint64 available = (size - headerSize) / recordSize;
    if (qint64(recordCount) > available)
        damaged(label, QStringLiteral("its header announces %1 records but the file holds only %2")
                           .arg(recordCount)
                           .arg(available));
    if (hasMemo && !haveMemo)
        throw DbError(ErrCannotOpen, QStringLiteral("The memo file (.dbt or .fpt) of the dBase file '%1' is missing.").arg(label));

    const MemoReader memoReader(memo, memoIsFpt, version == 0x8B || version == 0xCB);
    // Twice the memo file plus 16 MiB, so a memo file of 1 MiB allows 18 MiB in total. The fixed
    // part leaves room for small files where some records share a block.
    const qint64 memoBudget = 2 * qint64(memo.size()) + (qint64(16) << 20);
    qint64 memoBytes = 0;
    // Comes after the count was checked against the file size, so a false count in the header
    // cannot ask for huge memory.
    table->rows.reserve(recordCount, visible.size());
    const bool vfp = isVisualFoxPro(version);
    for (quint32 r = 0; r < recordCount; ++r) {
        const char* rec = dbf.constData() + headerSize + qint64(r) * recordSize;
        // Deleted records are left out, so there may be fewer rows than the header counts.
        if (rec[0] == '*') continue;
        QVector<QVariant> row;
        row.reserve(visible.size());
        // Bit 10 is bit 2 of byte 1 of the flags field. A field without a bit, a table without
        // flags, or a bit beyond the flags field counts as not set.
        auto flagSet = [&](int b) {
            if (!nullFlags || b < 0 || b / 8 >= nullFlags->length) return false;
            return ((static_cast<uchar>(rec[nullFlags->offset + b / 8]) >> (b % 8)) & 1) != 0;
        };
        for (int idx : visible) {
            const DbfField& f = fields[idx];
            const char* p = rec + f.offset;
            const int n = f.length;
            const auto* u = reinterpret_cast<const uchar*>(p);
            // Stays Null unless a case below sets it; it is appended either way, so a row has one
            // value per column.
            QVariant v;
            if (flagSet(f.nullBit)) {
                row.append(v);
                continue;
            }
            switch (f.type) {
            case 'C': case 'V': {
                int len = n;
                // With its bit set, the last byte of the field holds the length in use: a 10-byte
                // field ending in 3 has 3 bytes of text. The limit n - 1 keeps a wrong length
                // inside the field and leaves the length byte out.
                if (f.type == 'V' && flagSet(f.varBit) && n > 0) len = std::min<int>(u[n - 1], n - 1);
                while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\0')) --len;
                // Text of blanks only ends as Null, not as an empty string.
                if (len > 0) v = codec.decode(p, len);
                break;
            }
            case 'N': case 'F': {
                QByteArray t = trimmedBytes(p, n);
                if (!t.isEmpty() && t[0] != '*' && t[0] != '?') {
                    // Accepts a decimal comma: "12,5" becomes 12.5. A number with both a comma and
                    // a point then fails to convert and stays Null.
                    if (t.contains(',')) t = QByteArray(t).replace(',', '.');
                    bool ok = false;
                    const double d = t.toDouble(&ok);
                    if (ok) v = d;
                }
                break;
            }
            case 'D': {
                // Eight digits, year first: "20240229" is a date, while "20230229" or blanks stay
                // Null.
                if (n == 8) {
                    const QByteArray t(p, 8);
                    bool ok1, ok2, ok3;
                    const QDate date(t.left(4).toInt(&ok1), t.mid(4, 2).toInt(&ok2), t.mid(6, 2).toInt(&ok3));
                    if (ok1 && ok2 && ok3 && date.isValid()) v = date;
                }
                break;
            }
            // Any other character, such as a blank or a question mark, leaves the value Null
            // rather than false.
            case 'L':
                if (n >= 1) {
                    const char c = p[0];
                    if (c == 'T' || c == 't' || c == 'Y' || c == 'y') v = true;
                    else if (c == 'F' || c == 'f' || c == 'N' || c == 'n') v = false;
                }
                break;
            case 'M': {
                const quint32 block = memoBlock(p, n);
                if (block != 0) {
                    const QByteArray bytes = memoReader.read(block);
                    // Each record has memo blocks of its own; records pointing into the same text
                    // over and over are damage, and would make a small file fill any memory.
                    memoBytes += bytes.size();
                    if (memoBytes > memoBudget)
                        damaged(label, QStringLiteral("its records point at the same memo text again and again"));
                    if (!bytes.isEmpty()) v = codec.decode(bytes.constData(), bytes.size());
                }
                break;
            }
            case 'I':
                if (n == 4) v = static_cast<qint32>(le32(u));
                break;
            case 'Y':
                // Stored as a whole number of ten-thousandths: 12345 gives 1.2345.
                if (n == 8) v = static_cast<double>(le64(u)) / 10000.0;
                break;
            case 'T':
                if (n == 8) {
                    const qint32 day = static_cast<qint32>(le32(u));
                    const qint32 ms = static_cast<qint32>(le32(u + 4));
                    // Date-times hold whole seconds; the stored milliseconds may be a hair below one.
                    if (day > 0 && day < 5373484 && ms >= 0 && ms < 86400000) {
                        // Rounds to the nearest second, so 999 ms gives 1. From 86399500 ms on,
                        // rounding would give 86400, which QTime wraps to midnight of the same
                        // day; the limit keeps 23:59:59.
                        const int secs = std::min(86399, (ms + 500) / 1000);
                        v = QDateTime(QDate::fromJulianDay(day), QTime(0, 0).addSecs(secs), QTimeZone::utc());
                    }
                }
                break;
            case 'B':
                if (vfp && n == 8) {
                    double d;
                    // Copied rather than cast, since a field may start at any address. The file is
                    // little-endian, hence the swap on big-endian hosts.
                    std::memcpy(&d, p, 8);
                    if (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
                        quint64 x;
                        std::memcpy(&x, p, 8);
                        x = qFromLittleEndian(x);
                        std::memcpy(&d, &x, 8);
                    }
                    v = d;
                }
                break;
            // Types without a case here, such as general fields, keep their column but give Null.
            default:
                break;
            }
            row.append(v);
        }
        table->rows.push_back(row);
    }
    table->rows.trim();
    // Must follow the record loop, since the codec learns only while decoding whether it had to
    // guess.
    codec.report(label, warnings);
    return table;
}

DbaseDriver::DbaseDriver(QString folder) : m_folder(std::move(folder)) {}

// Only the last extension is dropped, so "a.b.dbf" is listed as "a.b", and fileForTable finds it
// again by adding ".dbf".
QStringList DbaseDriver::tableNames()
{
    QStringList names;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : entries)
        if (fi.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0) names.append(fi.completeBaseName());
    return names;
}

// Tries the name with ".dbf" added first and the name as given second. An empty result means not
// found, which the callers turn into an error.
QString DbaseDriver::fileForTable(const QString& name) const
{
    QString path = findFileNoCase(m_folder, name + QStringLiteral(".dbf"));
    if (path.isEmpty() && name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive)) path = findFileNoCase(m_folder, name);
    return path;
}

namespace {

QByteArray readWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(ErrCannotOpen, QStringLiteral("Could not open the file '%1': %2")
                                         .arg(QDir::toNativeSeparators(path), f.errorString()));
    // Checked before reading, so an oversized file is never loaded into memory.
    if (f.size() > kMaxFile)
        throw DbError(ErrCannotOpen, QStringLiteral("The file '%1' is too large to open.").arg(QDir::toNativeSeparators(path)));
    return f.readAll();
}

std::shared_ptr<TableData> loadTable(const QString& folder, const QString& path, const QString& tableName, bool fieldsOnly,
                                     QStringList* warnings)
{
    const QByteArray dbf = readWhole(path);
    const QString label = QDir::toNativeSeparators(path);
    const QString base = QFileInfo(path).completeBaseName();
    // An empty file has no version byte to look at; it passes as not FoxPro and parseDbf then
    // refuses it.
    const bool fox = !dbf.isEmpty() && isFoxPro(static_cast<uchar>(dbf[0]));
    QString memoPath = findFileNoCase(folder, base + (fox ? QStringLiteral(".fpt") : QStringLiteral(".dbt")));
    bool fpt = fox;
    if (memoPath.isEmpty()) {
        // The other extension serves as a second choice. The memo layout then follows the file
        // found, not the table's version byte.
        memoPath = findFileNoCase(folder, base + (fox ? QStringLiteral(".dbt") : QStringLiteral(".fpt")));
        fpt = !fox;
    }
    QByteArray memo;
    // With fieldsOnly the memo file is not read, as parseDbf returns before it needs one.
    if (!memoPath.isEmpty() && !fieldsOnly) memo = readWhole(memoPath);
    return parseDbf(dbf, memo, fpt, !memoPath.isEmpty(), tableName, label, fieldsOnly, warnings);
}

} // namespace

std::shared_ptr<TableData> DbaseDriver::readTable(const QString& name)
{
    const QString path = fileForTable(name);
    if (path.isEmpty())
        throw DbError(ErrTableNotFound, QStringLiteral("Could not find the dBase table '%1' in '%2'.")
                                            .arg(name, QDir::toNativeSeparators(m_folder)));
    QStringList warnings;
    auto table = loadTable(m_folder, path, name, false, &warnings);
    // Passed on only after the table was read; if reading throws, the error goes out alone.
    for (const QString& w : warnings) warn(w);
    return table;
}

QVector<Field> DbaseDriver::fields(const QString& name)
{
    const QString path = fileForTable(name);
    if (path.isEmpty())
        throw DbError(ErrTableNotFound, QStringLiteral("Could not find the dBase table '%1' in '%2'.")
                                            .arg(name, QDir::toNativeSeparators(m_folder)));
    // No warning list is given, so asking for the columns does not repeat what readTable reports.
    // The whole .dbf file is read even so.
    return loadTable(m_folder, path, name, true, nullptr)->fields;
}

std::unique_ptr<Driver> makeDbaseDriver(const QString& folder, const QString& connect)
{
    Q_UNUSED(connect); // every dBase and FoxPro flavour is read by the file's own version byte
    return std::make_unique<DbaseDriver>(folder);
}

} // namespace engine
