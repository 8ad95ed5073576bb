/*
 * Turns bytes of a numbered code page into text and tells whether the number could be handled.
 * decodeCodePage picks the way: built-in tables for 437, 620 and 895, Qt for the Unicode pages,
 * and iconv for the remaining numbers it can open. A single-byte page goes through iconv once,
 * byte by byte, to fill a table that later calls reuse; a multi-byte page is converted by iconv as
 * a whole. The tables and the answers about converters are kept in static maps behind mutexes.
 * What finds no converter falls back to Windows-1252 with known set to false.
 */
#include "datasources/engine/CodePages.h"

#include "foundation/VbCompat.h"

#include <QHash>
#include <QMutex>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace engine {

namespace {

using HighHalf = std::array<char16_t, 128>;

// Code page 437 above 0x7F: the base of the two Central European DOS pages below.
constexpr HighHalf kCp437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Works on a copy, so kCp437 itself stays as it is. Each byte listed must lie in 0x80..0xFF,
// because it is turned into an index without a check: 0x86 changes slot 6.
HighHalf patched437(std::initializer_list<std::pair<int, char16_t>> changes)
{
    HighHalf t = kCp437;
    for (const auto& [byte, ch] : changes) t[byte - 0x80] = ch;
    return t;
}

// Mazovia (620), the Polish DOS page: 437 with the Polish letters in some of its places.
const HighHalf& mazovia()
{
    // Built on the first call and kept, so the reference returned stays valid. Bytes not listed
    // keep their 437 character.
    static const HighHalf t = patched437({
        {0x86, 0x0105}, {0x8D, 0x0107}, {0x8F, 0x0104}, {0x90, 0x0118}, {0x91, 0x0119}, {0x92, 0x0142},
        {0x95, 0x0106}, {0x98, 0x015A}, {0x9C, 0x0141}, {0x9E, 0x015B}, {0xA0, 0x0179}, {0xA1, 0x017B},
        {0xA2, 0x00F3}, {0xA3, 0x00D3}, {0xA4, 0x0144}, {0xA5, 0x0143}, {0xA6, 0x017A}, {0xA7, 0x017C},
    });
    return t;
}

// Kamenický (895), the Czech and Slovak DOS page: 437 with 0x80..0xAF replaced.
const HighHalf& kamenicky()
{
    // The list stops at 0xAF; from 0xB0 on the 437 values remain, so 0xE1 still gives 0x00DF.
    static const HighHalf t = patched437({
        {0x80, 0x010C}, {0x81, 0x00FC}, {0x82, 0x00E9}, {0x83, 0x010F}, {0x84, 0x00E4}, {0x85, 0x010E},
        {0x86, 0x0164}, {0x87, 0x010D}, {0x88, 0x011B}, {0x89, 0x011A}, {0x8A, 0x0139}, {0x8B, 0x00CD},
        {0x8C, 0x013E}, {0x8D, 0x013A}, {0x8E, 0x00C4}, {0x8F, 0x00C1}, {0x90, 0x00C9}, {0x91, 0x017E},
        {0x92, 0x017D}, {0x93, 0x00F4}, {0x94, 0x00F6}, {0x95, 0x00D3}, {0x96, 0x016F}, {0x97, 0x00DA},
        {0x98, 0x00FD}, {0x99, 0x00D6}, {0x9A, 0x00DC}, {0x9B, 0x0160}, {0x9C, 0x013D}, {0x9D, 0x00DD},
        {0x9E, 0x0158}, {0x9F, 0x0165}, {0xA0, 0x00E1}, {0xA1, 0x00ED}, {0xA2, 0x00F3}, {0xA3, 0x00FA},
        {0xA4, 0x0148}, {0xA5, 0x0147}, {0xA6, 0x016E}, {0xA7, 0x00D4}, {0xA8, 0x0161}, {0xA9, 0x0159},
        {0xAA, 0x0155}, {0xAB, 0x0154}, {0xAC, 0x00BC}, {0xAD, 0x00A7}, {0xAE, 0x00AB}, {0xAF, 0x00BB},
    });
    return t;
}

// Gives exactly one UTF-16 unit per byte, which is why the output can be sized beforehand. Bytes
// below 0x80 never reach the table, so this suits only pages that extend ASCII. With the Mazovia
// table, byte 0xA5 reads slot 0x25 and gives 0x0143.
QString decodeHigh(QByteArrayView bytes, const HighHalf& table)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = static_cast<uchar>(bytes[i]);
        d[i] = c < 0x80 ? QChar(c) : QChar(table[c - 0x80]);
    }
    return out;
}

// These pages use two bytes for some characters, so a table with one entry per byte cannot decode
// them.
bool multiByte(int cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950 || cp == 1361; }

QByteArray iconvName(int cp)
{
    if (cp == 10000 || cp == kMacRomanAlias) return "MACINTOSH";
    return "CP" + QByteArray::number(cp);
}

// Converts with the C library; bytes it cannot convert become U+FFFD and the conversion goes on.
// Returns false when the library has no converter for the code page.
bool iconvDecode(int cp, QByteArrayView bytes, QString* out)
{
    // UTF-16LE is named with its byte order so that iconv writes no byte order mark into the text.
    iconv_t cd = iconv_open("UTF-16LE", iconvName(cp).constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Closes the converter on each return below, including the early one that only probes.
    std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);
    // Without an output the call only asks whether a converter exists; singleByteTable and
    // converterExists use it so.
    if (!out) return true;
    QByteArray buf(bytes.size() * 4 + 8, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* dst = buf.data();
    size_t dstLeft = static_cast<size_t>(buf.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break; // cannot happen: four bytes out per byte in are enough
        // An invalid or cut-off sequence: one replacement character, then on with the next byte.
        if (dstLeft < 2) break;
        *dst++ = char(0xFD), *dst++ = char(0xFF), dstLeft -= 2;
        // Skips only one byte, so a valid character right after a bad byte is still found. The
        // call that follows clears any state the failed sequence left in the converter.
        ++in, --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Pages with combining marks (1255, 1258) hold the last letter back until told the text ended.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    *out = QString(reinterpret_cast<const QChar*>(buf.constData()), (dst - buf.data()) / 2);
    return true;
}

// Single-byte pages are turned into tables once, so a big table decodes at table speed.
const HighHalf* singleByteTable(int cp)
{
    // The lock is held while a table is built, so two threads cannot build the same one. Entries
    // are never removed or replaced, which keeps the returned pointer valid after the lock is
    // released.
    static QMutex mutex;
    static QHash<int, std::shared_ptr<HighHalf>> tables;
    QMutexLocker lock(&mutex);
    if (auto it = tables.constFind(cp); it != tables.constEnd()) return it->get();
    std::shared_ptr<HighHalf> t;
    if (iconvDecode(cp, {}, nullptr)) {
        t = std::make_shared<HighHalf>();
        // Each byte is converted on its own. One that does not give exactly one UTF-16 unit is
        // stored as U+FFFD, which keeps the one-unit-per-byte rule of decodeHigh.
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char c = char(b);
            QString s;
            iconvDecode(cp, QByteArrayView(&c, 1), &s);
            (*t)[b - 0x80] = s.size() == 1 ? s[0].unicode() : char16_t(0xFFFD);
        }
    }
    // A page without a converter is stored as a null pointer, so iconv is not asked for it again.
    tables.insert(cp, t);
    return t.get();
}

// Remembers both answers, so iconv is probed once per page.
bool converterExists(int cp)
{
    static QMutex mutex;
    static QHash<int, bool> exists;
    QMutexLocker lock(&mutex);
    if (auto it = exists.constFind(cp); it != exists.constEnd()) return *it;
    const bool e = iconvDecode(cp, {}, nullptr);
    exists.insert(cp, e);
    return e;
}

bool ascii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<uchar>(c) >= 0x80) return false;
    return true;
}

} // namespace

QString decodeCodePage(QByteArrayView bytes, int cp, bool* known)
{
    // Assumed true until the fallback at the end is reached; the returns in between need not touch
    // it.
    if (known) *known = true;
    switch (cp) {
    case 1252: return vb::fromCp1252(bytes.toByteArray());
    case 437: return decodeHigh(bytes, kCp437);
    case 620: return decodeHigh(bytes, mazovia());
    case 895: return decodeHigh(bytes, kamenicky());
    case 65001: return QString::fromUtf8(bytes);
    case 1200: return QStringDecoder(QStringConverter::Utf16LE).decode(bytes);
    case 1201: return QStringDecoder(QStringConverter::Utf16BE).decode(bytes);
    default: break;
    }
    if (multiByte(cp) && converterExists(cp)) {
        // A second byte of a character may lie below 0x80, but its first byte does not. Bytes
        // without a high one are therefore plain single characters and need no converter.
        if (ascii(bytes)) return QString::fromLatin1(bytes);
        QString s;
        if (iconvDecode(cp, bytes, &s)) return s;
    } else if (cp > 0 && cp < 65536) {
        // Null means iconv has no such page; control then drops to the Windows-1252 fallback. A
        // multi-byte page without a converter passes here too and ends the same way.
        if (const HighHalf* t = singleByteTable(cp)) return decodeHigh(bytes, *t);
    }
    if (known) *known = false;
    return vb::fromCp1252(bytes.toByteArray());
}

bool codePageKnown(int cp)
{
    bool known = false;
    // Runs the real decoder on one letter, so this answer cannot drift from what decodeCodePage
    // does.
    decodeCodePage(QByteArrayView("A", 1), cp, &known);
    return known;
}

QString unknownCodePageMessage(const QString& file, int cp)
{
    return QStringLiteral("The file '%1' is written in code page %2, which this program cannot convert; its text is "
                          "read as Windows-1252 and accented letters may be wrong.")
        .arg(file)
        .arg(cp);
}

} // namespace engine
