/*
 * Reads Excel workbooks from BIFF2 to BIFF8 into sheet names and flat lists of cells. The
 * constructors hand the file's bytes to load(), which takes the workbook stream out of a compound
 * file where there is one, tells the version from the first record and runs parseGlobals(). That
 * pass fills the tables the cells depend on: code page, sheet offsets, shared strings and the
 * formats that mean a date. readSheet() then walks one sheet's records against those tables
 * without changing them, so sheets can be read in any order and more than once. A damaged
 * container raises DbError naming the file, while a later record that is cut short just ends the
 * walk.
 */
#include "datasources/engine/BiffReader.h"

#include "datasources/engine/CodePages.h"
#include "datasources/engine/Engine.h"
#include "foundation/VbCompat.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace engine {

QString decodeCodepage(const QByteArray& bytes, int codepage)
{
    // Byte strings of a workbook marked UTF-16 (1200) are the low bytes of their characters.
    return decodeCodePage(bytes, codepage == 1200 ? 1252 : codepage);
}

namespace biff {

namespace {

// Put together byte by byte because records start at any offset and the file is little-endian
// whatever the host: bytes 34 12 give 0x1234.
inline quint16 u16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift; a plain byte would be promoted to int, and shifting it by
// 24 could reach the sign bit.
inline quint32 u32(const uchar* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
inline double f64(const uchar* p)
{
    // The low half comes first in the file. The bits are copied with memcpy since reading them
    // through a cast pointer would break the aliasing rules.
    quint64 bits = quint64(u32(p)) | (quint64(u32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
// Unpacks a number squeezed into 32 bits: bit 1 picks integer or shortened double, bit 0 asks for
// a division by 100. 0xC0E7 has both bits set, its upper 30 bits are 12345, so the result is
// 123.45; 0x3FF00000 has neither and is 1.0.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        // Cast to signed before the shift so that the sign is carried down: 0xFFFFFFFE gives -1,
        // not a huge positive number.
        v = double(qint32(rk) >> 2);
    } else {
        // The two flag bits are cleared and the rest becomes the top of the double; its lower 32
        // bits are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100.0 : v;
}

// ---- OLE2 compound file --------------------------------------------------------------------------------

constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
// Both chain walkers stop at this mark just as they do at kEndOfChain.
constexpr quint32 kFreeSect = 0xFFFFFFFFu;

// Takes the workbook stream out of an OLE2 container by following its sector chains. It keeps a
// reference to the file's bytes, which must outlive it. The fail callback has to throw: the code
// after each check goes on as if the check had held. workbookStream() appends to m_fat, so an
// object serves for one call.
class CompoundFile {
public:
    CompoundFile(const QByteArray& file, const std::function<void(const QString&)>& fail) : m_file(file), m_fail(fail) {}

    QByteArray workbookStream()
    {
        // Only an address so far; the size check that follows must stay ahead of the first read
        // through it.
        const uchar* h = data();
        if (m_file.size() < 512) m_fail(QStringLiteral("the compound file header is truncated"));
        const int shift = u16(h + 0x1E);
        if (shift != 9 && shift != 12) m_fail(QStringLiteral("the compound file has an invalid sector size"));
        // A shift of 9 gives sectors of 512 bytes, 12 gives 4096.
        m_sectorSize = 1 << shift;
        const int miniShift = u16(h + 0x20);
        if (miniShift != 6) m_fail(QStringLiteral("the compound file has an invalid mini sector size"));
        // Counts the sectors behind the header, a partial last one included: 1300 bytes with
        // 512-byte sectors give 1299 / 512 = 2. Sector numbers are checked against this count
        // before they are used.
        m_sectorCount = quint32((m_file.size() - qint64(m_sectorSize) + m_sectorSize - 1) / m_sectorSize);
        if (m_file.size() <= m_sectorSize) m_fail(QStringLiteral("the compound file holds no sectors"));

        // FAT sectors: 109 in the header, the rest in the DIFAT chain.
        const quint32 fatSectors = u32(h + 0x2C);
        // A table cannot fill more sectors than the file has, so this also keeps a damaged count
        // from driving the loops and the reservation below.
        if (fatSectors > m_sectorCount) m_fail(QStringLiteral("the compound file's allocation table is damaged"));
        std::vector<quint32> fatIds;
        for (int i = 0; i < 109 && fatIds.size() < fatSectors; ++i) fatIds.push_back(u32(h + 0x4C + 4 * i));
        quint32 difat = u32(h + 0x44);
        quint32 guard = 0;
        // The last entry of a DIFAT sector is the number of the next one, so a 512-byte sector
        // lists 127 FAT sectors and has its link at byte 508.
        const int perDifat = m_sectorSize / 4 - 1;
        // The end marks are larger than a possible sector count, so the range test on difat stops
        // at them too.
        while (fatIds.size() < fatSectors && difat < m_sectorCount) {
            if (++guard > m_sectorCount) m_fail(QStringLiteral("the compound file's allocation table loops"));
            const uchar* s = sector(difat);
            for (int i = 0; i < perDifat && fatIds.size() < fatSectors; ++i) fatIds.push_back(u32(s + 4 * i));
            difat = u32(s + 4 * perDifat);
        }
        m_fat.reserve(fatIds.size() * (m_sectorSize / 4));
        // Entry n of m_fat names the sector that follows sector n, which holds only if the FAT
        // sectors are joined in their listed order: with 512-byte sectors the first covers sectors
        // 0 to 127, the second 128 to 255.
        for (quint32 id : fatIds) {
            if (id >= m_sectorCount) m_fail(QStringLiteral("the compound file's allocation table is damaged"));
            const uchar* s = sector(id);
            for (int i = 0; i < m_sectorSize / 4; ++i) m_fat.push_back(u32(s + 4 * i));
        }

        // The directory's length is not known here, so the chain is followed to its end mark.
        const QByteArray dir = chain(u32(h + 0x30), m_fat, m_sectorSize, std::numeric_limits<qint64>::max(), false);
        const quint32 cutoff = u32(h + 0x38);
        const uchar* d = reinterpret_cast<const uchar*>(dir.constData());
        const int entries = int(dir.size() / 128);
        if (entries == 0) m_fail(QStringLiteral("the compound file has no directory"));
        // Root entry (entry 0) owns the mini stream.
        const quint32 rootStart = u32(d + 0x74);
        const qint64 rootSize = u32(d + 0x78);

        int found = -1;
        // The whole directory is searched for "Workbook" before "Book" is tried, so a file with
        // both gives the first, whichever entry comes earlier. Entries are taken in stored order,
        // without following the storage tree.
        for (const char* wanted : {"Workbook", "Book"}) {
            for (int i = 1; i < entries && found < 0; ++i) {
                const uchar* e = d + 128 * i;
                if (e[0x42] != 2) continue; // stream
                // The length counts the closing null and is capped at the 64 bytes the field has.
                // "Book" is stored as 10 bytes, and 10 / 2 - 1 gives its 4 characters.
                const int nameBytes = qMin<int>(u16(e + 0x40), 64);
                if (nameBytes < 2) continue;
                const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
                if (name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0) found = i;
            }
            if (found >= 0) break;
        }
        if (found < 0) m_fail(QStringLiteral("the compound file holds no workbook stream"));
        const uchar* e = d + 128 * found;
        const quint32 start = u32(e + 0x74);
        const qint64 size = u32(e + 0x78);
        // Streams shorter than the cutoff are kept in 64-byte pieces inside the root entry's
        // stream. With a cutoff of 4096, one of 3000 bytes is read through the mini FAT, one of
        // 4096 bytes through the ordinary FAT.
        if (size < qint64(cutoff)) {
            const QByteArray miniStream = chain(rootStart, m_fat, m_sectorSize, rootSize, false);
            // May come back empty without an error; miniChain() then rejects the first piece it is
            // asked to follow.
            const QByteArray miniFatBytes = chain(u32(h + 0x3C), m_fat, m_sectorSize, std::numeric_limits<qint64>::max(), true);
            std::vector<quint32> miniFat(size_t(miniFatBytes.size() / 4));
            for (size_t i = 0; i < miniFat.size(); ++i)
                miniFat[i] = u32(reinterpret_cast<const uchar*>(miniFatBytes.constData()) + 4 * i);
            return miniChain(start, miniFat, miniStream, size);
        }
        return chain(start, m_fat, m_sectorSize, size, false);
    }

private:
    const uchar* data() const { return reinterpret_cast<const uchar*>(m_file.constData()); }
    // A whole sector; the last one of a short file is read as far as it goes (zero padded).
    const uchar* sector(quint32 id)
    {
        // The header takes up the first sector-sized block, hence id + 1: with 512-byte sectors,
        // sector 0 starts at byte 512. Callers have checked id against m_sectorCount, so the
        // addition cannot wrap.
        const qint64 off = qint64(id + 1) * m_sectorSize;
        if (off + m_sectorSize <= m_file.size()) return data() + off;
        if (off >= m_file.size()) m_fail(QStringLiteral("the compound file is truncated"));
        m_pad = m_file.mid(off);
        m_pad.resize(m_sectorSize, '\0');
        return reinterpret_cast<const uchar*>(m_pad.constData());
    }

    // Joins whole sectors from start until an end mark or until size bytes are there, then cuts
    // the surplus: a size of 1000 reads two 512-byte sectors and drops 24 bytes. A chain that ends
    // early gives what it has; only a wholly empty result is an error, unless allowEmpty is set or
    // size is 0.
    QByteArray chain(quint32 start, const std::vector<quint32>& fat, int unit, qint64 size, bool allowEmpty)
    {
        QByteArray out;
        quint32 id = start;
        quint64 steps = 0;
        while (id != kEndOfChain && id != kFreeSect && out.size() < size) {
            if (id >= m_sectorCount || id >= fat.size()) m_fail(QStringLiteral("a stream of the compound file points outside it"));
            // Sector numbers are below m_sectorCount, so taking more steps than that means one has
            // come up twice.
            if (++steps > m_sectorCount) m_fail(QStringLiteral("a stream of the compound file loops"));
            out.append(reinterpret_cast<const char*>(sector(id)), unit);
            id = fat[id];
        }
        if (out.size() > size) out.truncate(size);
        if (out.isEmpty() && !allowEmpty && size > 0) m_fail(QStringLiteral("a stream of the compound file is empty"));
        return out;
    }

    // Works like chain(), but piece numbers count 64-byte units inside miniStream, not sectors of
    // the file: piece 3 starts at byte 192. An empty result is handed back without an error;
    // load() then finds no first record in it.
    QByteArray miniChain(quint32 start, const std::vector<quint32>& miniFat, const QByteArray& miniStream, qint64 size)
    {
        QByteArray out;
        quint32 id = start;
        quint64 steps = 0;
        // Counts complete pieces only, so the append below cannot run past the end of miniStream.
        const quint64 count = quint64(miniStream.size() / 64);
        while (id != kEndOfChain && id != kFreeSect && out.size() < size) {
            if (id >= count || id >= miniFat.size()) m_fail(QStringLiteral("a stream of the compound file points outside it"));
            if (++steps > count) m_fail(QStringLiteral("a stream of the compound file loops"));
            out.append(miniStream.constData() + qint64(id) * 64, 64);
            id = miniFat[id];
        }
        if (out.size() > size) out.truncate(size);
        return out;
    }

    const QByteArray& m_file;
    std::function<void(const QString&)> m_fail;
    int m_sectorSize = 512;
    quint32 m_sectorCount = 0;
    std::vector<quint32> m_fat;
    // Backing store for a padded last sector. A pointer from sector() may lead here, so it is good
    // only until sector() is called again; callers copy or decode the bytes at once.
    QByteArray m_pad;
};

// ---- BIFF records ------------------------------------------------------------------------------------

struct Record {
    quint16 id = 0;
    // Points into the stream's own bytes, so a Record is usable only while that stream stays alive
    // and unchanged.
    const uchar* data = nullptr;
    int len = 0;
    qint64 next = 0;
};

// Record at pos, or false at the end of the stream (a record cut short ends the stream).
bool recordAt(const QByteArray& s, qint64 pos, Record& r)
{
    // A record is a 2-byte id, a 2-byte length and the data. With a length of 8 at position 100,
    // data starts at 104 and next is 112.
    if (pos < 0 || pos + 4 > s.size()) return false;
    const uchar* p = reinterpret_cast<const uchar*>(s.constData()) + pos;
    r.id = u16(p);
    r.len = u16(p + 2);
    // id and len have already been overwritten here, so callers must go by the result and not by
    // the record's fields.
    if (pos + 4 + r.len > s.size()) return false;
    r.data = p + 4;
    r.next = pos + 4 + r.len;
    return true;
}

// Reads BIFF8 unicode strings from a record and the CONTINUE records after it; at each CONTINUE the
// character data resumes with a fresh option byte.
class SegmentReader {
public:
    // Keeps the pointer, not the bytes. Segments must be added in file order, the first record
    // before its CONTINUE records.
    void add(const uchar* p, int len) { m_segs.push_back({p, len}); }
    // Turns true once reading has moved past the last segment, not when its last byte is taken. At
    // that exact point it is still false, and the next read fails instead.
    bool atEnd() const { return m_seg >= m_segs.size(); }

    bool byte(quint8& v)
    {
        if (!normalize()) return false;
        v = m_segs[m_seg].first[m_pos++];
        return true;
    }
    bool word(quint16& v)
    {
        quint8 a, b;
        if (!byte(a) || !byte(b)) return false;
        v = quint16(a | (b << 8));
        return true;
    }
    bool dword(quint32& v)
    {
        quint16 a, b;
        if (!word(a) || !word(b)) return false;
        v = quint32(a) | (quint32(b) << 16);
        return true;
    }
    bool skip(quint64 n)
    {
        // Crosses segments without expecting an option byte, as only character data starts with a
        // fresh one. normalize() guarantees at least one unread byte, so each round makes
        // progress.
        while (n > 0) {
            if (!normalize()) return false;
            const quint64 take = qMin<quint64>(n, quint64(m_segs[m_seg].second - m_pos));
            m_pos += int(take);
            n -= take;
        }
        return true;
    }
    // A complete BIFF8 string: length (8 or 16 bits), option byte, runs, characters, extension.
    bool string(QString& out, bool longLength)
    {
        // On false, out may hold part of the text and the position is somewhere inside the string,
        // so callers drop or clear the result.
        quint16 count = 0;
        if (longLength) {
            if (!word(count)) return false;
        } else {
            quint8 c;
            if (!byte(c)) return false;
            count = c;
        }
        quint8 flags;
        if (!byte(flags)) return false;
        quint16 runs = 0;
        quint32 ext = 0;
        // The two sizes stand ahead of the characters, but the data they measure comes after them;
        // they are kept for the skip at the end.
        if ((flags & 0x08) && !word(runs)) return false;
        if ((flags & 0x04) && !dword(ext)) return false;
        out.clear();
        out.reserve(count);
        bool wide = flags & 0x01;
        int left = count;
        while (left > 0) {
            if (m_seg >= m_segs.size()) return false;
            // The segment boundary is handled here and not through byte(), which would step over
            // it silently and let the option byte pass as a character.
            if (m_pos >= m_segs[m_seg].second) {
                // The characters go on in the next CONTINUE, which starts with its own option byte.
                ++m_seg;
                m_pos = 0;
                if (m_seg >= m_segs.size() || m_segs[m_seg].second < 1) return false;
                // The width can change at the boundary: a string may begin with one byte per
                // character and go on with two.
                wide = m_segs[m_seg].first[m_pos++] & 0x01;
                continue;
            }
            const auto& seg = m_segs[m_seg];
            const int avail = (seg.second - m_pos) / (wide ? 2 : 1);
            if (avail == 0) return false; // half a wide character
            const int take = qMin(left, avail);
            const uchar* p = seg.first + m_pos;
            if (wide) {
                for (int i = 0; i < take; ++i) out.append(QChar(u16(p + 2 * i)));
            } else {
                // One-byte characters are the low halves of UTF-16 units, which is exactly
                // Latin-1, so the workbook's code page plays no part.
                out.append(QLatin1StringView(reinterpret_cast<const char*>(p), take));
            }
            m_pos += take * (wide ? 2 : 1);
            left -= take;
        }
        // Moves to the start of the next string, which the shared string table relies on: 2 runs
        // and an extension of 10 bytes skip 18 bytes.
        return skip(quint64(runs) * 4 + ext);
    }

private:
    // Moves to the next unread byte, passing over empty segments too, hence the loop. False means
    // that nothing is left.
    bool normalize()
    {
        while (m_seg < m_segs.size() && m_pos >= m_segs[m_seg].second) {
            ++m_seg;
            m_pos = 0;
        }
        return m_seg < m_segs.size();
    }
    std::vector<std::pair<const uchar*, int>> m_segs;
    size_t m_seg = 0;
    int m_pos = 0;
};

// Whether a number format shows a date or time: a d, m, y, h or s outside quotes, escapes and brackets
// (elapsed-time brackets such as [h] count).
bool formatIsDate(const QString& fmt)
{
    // Only the first section, the one for positive numbers, decides.
    const QString f = fmt.section(QLatin1Char(';'), 0, 0);
    if (f.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i].toLower();
        if (c == QLatin1Char('"')) {
            const int end = f.indexOf(QLatin1Char('"'), i + 1);
            // Without a closing quote the rest is literal text, so no date letter can follow.
            if (end < 0) return false;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // These three take the next character as a literal, a width or a filler, so the d in
            // "\d" must not count.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = f.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) return false;
            const QString inner = f.mid(i + 1, end - i - 1).toLower();
            // Brackets with other contents are jumped over whole; otherwise the d in [Red] would
            // turn a coloured number into a date.
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("m") ||
                inner == QLatin1String("mm") || inner == QLatin1String("s") || inner == QLatin1String("ss"))
                return true;
            i = end;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y') || c == QLatin1Char('h') ||
                   c == QLatin1Char('s')) {
            return true;
        }
    }
    return false;
}

// 14 to 22 are the built-in dates and times, 45 to 47 the built-in minute and second formats.
bool builtinIsDate(int index) { return (index >= 14 && index <= 22) || (index >= 45 && index <= 47); }

} // namespace

Workbook::Workbook(const QString& path) : m_path(path)
{
    QFile f(path);
    // Tested ahead of opening so that a missing file gets its own message; a folder is reported as
    // not found as well.
    if (!QFileInfo(path).isFile())
        throw DbError(ErrCannotOpen, QStringLiteral("Could not find file '%1'.").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(ErrCannotOpen, QStringLiteral("Could not open file '%1': %2.").arg(path, f.errorString()));
    load(f.readAll());
}

// Reads bytes already in memory; in this code the path serves only to name the file in messages.
Workbook::Workbook(const QString& path, const QByteArray& bytes) : m_path(path) { load(bytes); }

// Does not return. load() and CompoundFile depend on that, as they carry on without a return after
// calling it.
void Workbook::fail(const QString& what) const
{
    throw DbError(ErrUnrecognizedFormat,
                  QStringLiteral("'%1' cannot be read as an Excel file: %2.").arg(m_path, what));
}

void Workbook::load(const QByteArray& fileBytes)
{
    static const char kOle[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // Bytes without the container signature are taken as a bare record stream. The explicit length
    // of 8 leaves out the literal's closing null.
    if (fileBytes.startsWith(QByteArray::fromRawData(kOle, 8))) {
        CompoundFile cf(fileBytes, [this](const QString& w) { fail(w); });
        m_stream = cf.workbookStream();
    } else {
        m_stream = fileBytes;
    }
    Record bof;
    if (!recordAt(m_stream, 0, bof)) fail(QStringLiteral("the file is empty or truncated"));
    // The id alone tells BIFF2, 3 and 4 apart. BIFF5 and BIFF8 share one, so the version word
    // decides: 0x0600 is 8, anything else is treated as 5.
    switch (bof.id) {
    case 0x0009: m_version = 2; break;
    case 0x0209: m_version = 3; break;
    case 0x0409: m_version = 4; break;
    case 0x0809:
        if (bof.len < 4) fail(QStringLiteral("the workbook's first record is damaged"));
        m_version = u16(bof.data) == 0x0600 ? 8 : 5;
        break;
    default: fail(QStringLiteral("it is not an Excel 2.1 to 2003 (.xls) workbook"));
    }
    if (m_version <= 4) {
        // A first record too short to name its type is taken as a worksheet.
        const quint16 type = bof.len >= 4 ? u16(bof.data + 2) : 0x10;
        if (type == 0x0100) fail(QStringLiteral("Excel 4.0 workbooks are not supported; save the sheet on its own"));
        // Such a file has no workbook globals: the stream itself is the one sheet, which
        // readSheet() serves as index 0.
        m_single = true;
    } else {
        if (bof.len >= 4 && u16(bof.data + 2) != 0x0005) fail(QStringLiteral("the stream does not begin with the workbook globals"));
    }
    // A starting value only; a CODEPAGE record met in parseGlobals() replaces it.
    if (m_version <= 4) m_codepage = 1252;
    parseGlobals();
}

// Collects what readCells() needs in one pass. Byte strings are decoded with the code page known
// at that point, so record order matters. For a single-sheet file the pass covers the whole
// stream, since its formats stand among the sheet's own records.
void Workbook::parseGlobals()
{
    std::vector<std::pair<int, QString>> formats; // index, format string
    int implicitFormat = 0;
    auto byteString = [this](const uchar* p, int avail, int lenBytes) -> QString {
        if (avail < lenBytes) return {};
        const int n = lenBytes == 1 ? p[0] : u16(p);
        // A length larger than the record is cut to the bytes present, so a damaged string gives
        // shortened text and no read past the record.
        const int take = qMin(n, avail - lenBytes);
        return decodeCodepage(QByteArray(reinterpret_cast<const char*>(p + lenBytes), take), m_codepage);
    };

    qint64 pos = 0;
    Record r;
    bool first = true;
    while (recordAt(m_stream, pos, r)) {
        pos = r.next;
        if (first) {
            first = false;
            continue; // the BOF
        }
        if (r.id == 0x000A && !m_single) break; // end of the workbook globals
        switch (r.id) {
        case 0x002F: // FILEPASS: everything after it is encrypted and would read as garbage
            throw DbError(ErrInvalidPassword,
                          QStringLiteral("'%1' is protected by a password and cannot be read. Open it in the "
                                         "spreadsheet program, remove the password, save it and import it again.")
                              .arg(m_path));
        case 0x0042: // CODEPAGE
            if (r.len >= 2) m_codepage = u16(r.data) == 0x8001 ? 1252 : u16(r.data);
            // 1200 is let through because decodeCodepage() deals with it. For an unknown page the
            // warning is built before m_codepage is overwritten, so it names the number found in
            // the file.
            if (m_codepage != 1200 && !codePageKnown(m_codepage))
                m_warnings.append(unknownCodePageMessage(m_path, m_codepage)), m_codepage = 1252;
            break;
        case 0x0022: // DATEMODE
            if (r.len >= 2) m_1904 = u16(r.data) == 1;
            break;
        case 0x001E: // FORMAT (BIFF2, BIFF3): numbered in order
            // The position is the format's index: the third FORMAT record becomes 2.
            formats.emplace_back(implicitFormat++, byteString(r.data, r.len, 1));
            break;
        case 0x041E: // FORMAT (BIFF4: in order; BIFF5/8: own index)
            if (m_version == 4) {
                if (r.len >= 3) formats.emplace_back(implicitFormat++, byteString(r.data + 2, r.len - 2, 1));
            } else if (r.len >= 3) {
                const int index = u16(r.data);
                QString text;
                if (m_version == 8) {
                    SegmentReader sr;
                    sr.add(r.data + 2, r.len - 2);
                    // An unreadable format is still entered, as empty text. It then counts as no
                    // date and hides a built-in format of the same index.
                    if (!sr.string(text, true)) text.clear();
                } else {
                    text = byteString(r.data + 2, r.len - 2, 1);
                }
                formats.emplace_back(index, text);
            }
            break;
        case 0x0043: // XF (BIFF2): the cells carry their format themselves
            break;
        case 0x0243: // XF (BIFF3)
        case 0x0443: // XF (BIFF4)
            // Cells name their XF by position, so this list has to keep stream order. The format
            // index is a single byte here and a 16-bit word at offset 2 in BIFF5 and BIFF8.
            if (r.len >= 2) m_xfFormat.push_back(r.data[1]);
            break;
        case 0x00E0: // XF (BIFF5/8)
            if (r.len >= 4) m_xfFormat.push_back(u16(r.data + 2));
            break;
        case 0x0085: { // BOUNDSHEET
            if (m_single || r.len < 7) break;
            const quint32 offset = u32(r.data);
            const int type = r.data[5];
            QString name;
            if (m_version == 8) {
                SegmentReader sr;
                sr.add(r.data + 6, r.len - 6);
                if (!sr.string(name, false)) name.clear();
            } else {
                name = byteString(r.data + 6, r.len - 6, 1);
            }
            // Only worksheets are kept, so an index given to readSheet() counts these and not the
            // BOUNDSHEET records. The offset is the place in m_stream where the sheet's BOF
            // stands.
            if (type == 0 && !name.isEmpty()) m_sheets.push_back({name, offset});
            break;
        }
        case 0x00FC: { // SST with its CONTINUE records
            if (m_version != 8 || r.len < 8) break;
            SegmentReader sr;
            sr.add(r.data + 8, r.len - 8);
            Record c;
            // Moving pos along takes these CONTINUE records out of the main loop.
            while (recordAt(m_stream, pos, c) && c.id == 0x003C) {
                sr.add(c.data, c.len);
                pos = c.next;
            }
            const quint32 count = u32(r.data + 4);
            // A string needs at least 3 bytes, two for its length and one for its options, so the
            // stream's size bounds the reservation whatever the count claims.
            m_sst.reserve(qMin<quint32>(count, quint32(m_stream.size() / 3)));
            QString s;
            for (quint32 i = 0; i < count && !sr.atEnd(); ++i) {
                // After a bad string the start of the next is unknown, so reading stops. The
                // strings before it keep their indexes.
                if (!sr.string(s, true)) break;
                m_sst.push_back(s);
            }
            break;
        }
        default: break;
        }
    }

    // Done once all formats are in; if an index occurs twice, the later record wins.
    for (const auto& f : formats) m_formatIsDate.insert(f.first, biff::formatIsDate(f.second));
}

bool Workbook::formatIsDate(int format) const
{
    // The file's own entry goes first, so a workbook that defines index 14 as "0.00" gets a number
    // there and not the built-in date.
    const auto it = m_formatIsDate.constFind(format);
    if (it != m_formatIsDate.constEnd()) return it.value();
    // Excel 5 and later leave the built-in formats out of the file.
    return m_version >= 5 && builtinIsDate(format);
}

bool Workbook::xfIsDate(int xf) const
{
    // An XF index outside the list means no date; the cell stays a plain number.
    return xf >= 0 && xf < int(m_xfFormat.size()) && formatIsDate(m_xfFormat[size_t(xf)]);
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const auto& s : m_sheets) names << s.name;
    return names;
}

std::vector<Cell> Workbook::readSheet(int index) const
{
    std::vector<Cell> cells;
    // An index that does not exist gives an empty list, not an error, here as well as below.
    if (m_single) {
        if (index == 0) readCells(0, true, cells);
        return cells;
    }
    if (index < 0 || index >= int(m_sheets.size())) return cells;
    readCells(m_sheets[size_t(index)].offset, false, cells);
    return cells;
}

void Workbook::readCells(quint32 offset, bool wholeStream, std::vector<Cell>& out) const
{
    Record r;
    // The low byte is 0x09 in all four BOF ids (0x0009, 0x0209, 0x0409, 0x0809), so one test
    // covers every version.
    if (!recordAt(m_stream, offset, r) || (r.id & 0xFF) != 0x09) return; // no BOF there: an empty sheet
    if (!wholeStream && r.len >= 4 && u16(r.data + 2) != 0x0010) return;  // not a worksheet
    qint64 pos = r.next;
    int depth = 1;
    const bool b2 = m_version == 2;
    const int head = b2 ? 7 : 6; // row, column and the XF index (BIFF2: three attribute bytes)
    // The cell's XF decides whether a number is a date; BIFF2 cells name their number format directly.
    auto dateOf = [&](const uchar* p) { return b2 ? formatIsDate(p[5] & 0x3F) : xfIsDate(u16(p + 4)); };
    auto text8 = [this](const uchar* p, int avail, int lenBytes) -> QString {
        if (avail < lenBytes) return {};
        const int n = lenBytes == 1 ? p[0] : u16(p);
        return decodeCodepage(QByteArray(reinterpret_cast<const char*>(p + lenBytes), qMin(n, avail - lenBytes)), m_codepage);
    };
    // Row and column stand in the first four bytes of the cell records in every version, which
    // lets the cases share this; MULRK, with several cells to a record, fills them in itself.
    auto push = [&out](const uchar* p, Cell c) {
        c.row = u16(p);
        c.col = u16(p + 2);
        out.push_back(std::move(c));
    };
    qint64 pendingFormula = -1; // index in out of a formula waiting for its STRING record

    while (recordAt(m_stream, pos, r)) {
        pos = r.next;
        const uchar* p = r.data;
        const int n = r.len;
        if (r.id == 0x0009 || r.id == 0x0209 || r.id == 0x0409 || r.id == 0x0809) { // a BOF: an embedded chart
            ++depth;
            continue;
        }
        if (r.id == 0x000A) { // EOF
            if (--depth == 0) break;
            continue;
        }
        // Records of a nested substream are passed over; its EOF only brings depth back to 1, and
        // the sheet's cells go on after it.
        if (depth != 1) continue;
        Cell c;
        switch (r.id) {
        case 0x0002: // INTEGER (BIFF2)
            if (!b2 || n < 9) break;
            c.number = u16(p + 7);
            c.isDate = dateOf(p);
            push(p, c);
            break;
        case 0x0003:   // NUMBER (BIFF2)
        case 0x0203: { // NUMBER
            const int h = r.id == 0x0003 ? 7 : 6;
            // The length must cover the cell head and the 8-byte double, and the BIFF2 form is
            // accepted in BIFF2 files only, because the head is one byte longer there.
            if (n < h + 8 || (r.id == 0x0003) != b2) break;
            c.number = f64(p + h);
            c.isDate = dateOf(p);
            push(p, c);
            break;
        }
        case 0x027E: // RK
            if (n < 10) break;
            c.number = rkValue(u32(p + 6));
            c.isDate = dateOf(p);
            push(p, c);
            break;
        case 0x00BD: { // MULRK
            if (n < 6) break;
            const int row = u16(p);
            const int first = u16(p + 2);
            // The 6 fixed bytes are the row, the first column and, at the end, the last column;
            // between them lies a 6-byte XF and RK pair for each cell. A record of 24 bytes whose
            // first column is 2 gives three cells, in columns 2, 3 and 4.
            const int count = (n - 6) / 6;
            for (int i = 0; i < count; ++i) {
                const uchar* q = p + 4 + 6 * i;
                Cell m;
                m.row = quint32(row);
                m.col = quint16(first + i);
                m.number = rkValue(u32(q + 2));
                m.isDate = xfIsDate(u16(q));
                out.push_back(std::move(m));
            }
            break;
        }
        case 0x0004: // LABEL (BIFF2)
            if (!b2 || n < 8) break;
            c.kind = Cell::Text;
            c.text = text8(p + 7, n - 7, 1);
            push(p, c);
            break;
        case 0x0204:   // LABEL
        case 0x00D6: { // RSTRING
            if (n < 8) break;
            c.kind = Cell::Text;
            if (m_version == 8) {
                SegmentReader sr;
                sr.add(p + 6, n - 6);
                // A string that cannot be read leaves the cell out altogether.
                if (!sr.string(c.text, true)) break;
            } else {
                c.text = text8(p + 6, n - 6, 2);
            }
            push(p, c);
            break;
        }
        case 0x00FD: { // LABELSST
            if (n < 10) break;
            const quint32 i = u32(p + 6);
            c.kind = Cell::Text;
            // An index past the table still gives a text cell, only without text.
            if (i < m_sst.size()) c.text = m_sst[i];
            push(p, c);
            break;
        }
        case 0x0005:   // BOOLERR (BIFF2)
        case 0x0205: { // BOOLERR
            const int h = r.id == 0x0005 ? 7 : 6;
            if (n < h + 2 || (r.id == 0x0005) != b2) break;
            // The second byte tells whether the first is an error code or a truth value.
            c.kind = p[h + 1] ? Cell::Error : Cell::Bool;
            c.number = p[h] ? 1 : 0;
            push(p, c);
            break;
        }
        case 0x0006:   // FORMULA (BIFF2, BIFF5, BIFF8)
        case 0x0206:   // FORMULA (BIFF3)
        case 0x0406: { // FORMULA (BIFF4)
            if (n < head + 8) break;
            const uchar* v = p + head;
            // 0xFFFF in the top two bytes would make the double a NaN, so it serves as the mark of
            // a result that is not a number; byte 0 then gives its kind and byte 2 a Boolean's
            // value.
            if (u16(v + 6) == 0xFFFF && !b2) {
                switch (v[0]) {
                case 0: // text, in the STRING record that follows
                    c.kind = Cell::Text;
                    push(p, c);
                    pendingFormula = qint64(out.size()) - 1;
                    // Goes straight to the next record, past the reset at the foot of the loop
                    // that would make the formula's text get lost.
                    continue;
                case 1: c.kind = Cell::Bool; c.number = v[2] ? 1 : 0; break;
                case 2: c.kind = Cell::Error; break;
                default: c.kind = Cell::EmptyText; break;
                }
            } else if (b2 && u16(v + 6) == 0xFFFF && v[0] == 0) {
                c.kind = Cell::Text;
                push(p, c);
                pendingFormula = qint64(out.size()) - 1;
                continue;
            } else {
                c.number = f64(v);
                c.isDate = dateOf(p);
            }
            push(p, c);
            break;
        }
        case 0x0007:   // STRING (BIFF2)
        case 0x0207: { // STRING
            // A STRING with no formula waiting for it is ignored.
            if (pendingFormula < 0 || pendingFormula >= qint64(out.size())) break;
            QString text;
            if (r.id == 0x0007) {
                text = text8(p, n, 1);
            } else if (m_version == 8) {
                SegmentReader sr;
                sr.add(p, n);
                Record c2;
                // Long results run on in CONTINUE records, which are used up here so that the main
                // loop does not meet them.
                while (recordAt(m_stream, pos, c2) && c2.id == 0x003C) {
                    sr.add(c2.data, c2.len);
                    pos = c2.next;
                }
                if (!sr.string(text, true)) text.clear();
            } else {
                text = text8(p, n, 2);
            }
            // Reached by index because out may have moved its cells to new memory since the
            // formula was added.
            out[size_t(pendingFormula)].text = text;
            break;
        }
        default: break;
        }
        // Anything but the shared-formula records ends the wait for a formula's text.
        if (r.id != 0x04BC && r.id != 0x0221 && r.id != 0x0021 && r.id != 0x0036 && r.id != 0x0236)
            pendingFormula = -1;
    }
}

} // namespace biff
} // namespace engine
