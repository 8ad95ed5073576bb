/*
 * Turns a tracking and a routing code into the letters a barcode font draws. BarcodeGlyphText
 * decides from the font name and the text whether to pass the text on or encode it.
 * EncodeIntelligentMail checks the digits, packs them into one number with a CRC, cuts that number
 * into codewords, looks up a character for each and reads every bar from two character bits. The
 * steps after the checks rely on plain digits and known lengths. The character tables are built on
 * first use and then shared.
 */
#include "document/IntelligentMail.h"

#include <array>
#include <cstdint>

namespace {

using u128 = unsigned __int128;

// The n-of-13 character tables: the 13-bit values with n bits set, a value and its bit-reversal side by
// side from the front, the values that read the same both ways from the back.
template <std::size_t Size>
std::array<uint16_t, Size> buildTable(int bits)
{
    // Size must be the exact count of such values: 13 choose 5 is 1287 and 13 choose 2 is 78. Then
    // front and back meet without a gap or an overlap.
    std::array<uint16_t, Size> table{};
    std::size_t front = 0, back = Size;
    for (int value = 0; value < 8192; ++value) {
        if (__builtin_popcount(value) != bits) continue;
        int reversed = 0;
        for (int b = 0; b < 13; ++b)
            if (value & (1 << b)) reversed |= 1 << (12 - b);
        // The pair was stored when its smaller member came up: with five bits, 31 also places its
        // reversal 7936, so 7936 is skipped later.
        if (reversed < value) continue;
        if (reversed == value) {
            table[--back] = static_cast<uint16_t>(value);
        } else {
            table[front++] = static_cast<uint16_t>(value);
            table[front++] = static_cast<uint16_t>(reversed);
        }
    }
    return table;
}

const std::array<uint16_t, 1287>& table5of13()
{
    static const auto table = buildTable<1287>(5);
    return table;
}

const std::array<uint16_t, 78>& table2of13()
{
    static const auto table = buildTable<78>(2);
    return table;
}

// For each bar: (character, bit) of its descender, then of its ascender. Characters A..J are 0..9.
struct BarSource {
    uint8_t descChar, descBit, ascChar, ascBit;
};

// Ten characters of 13 bits give 130 bits, two for each bar. The first bar's descender is bit 2 of
// character 7, its ascender bit 3 of character 4.
constexpr std::array<BarSource, 65> kBars = {{
    {7, 2, 4, 3},  {1, 10, 0, 0}, {9, 12, 2, 8}, {5, 5, 6, 11}, {8, 9, 3, 1},  {0, 1, 5, 12}, {2, 5, 1, 8},
    {4, 4, 9, 11}, {6, 3, 8, 10}, {3, 9, 7, 6},  {5, 11, 1, 4}, {8, 5, 2, 12}, {9, 10, 0, 2}, {7, 1, 6, 7},
    {3, 6, 4, 9},  {0, 3, 8, 6},  {6, 4, 2, 7},  {1, 1, 9, 9},  {7, 10, 5, 2}, {4, 0, 3, 8},  {6, 2, 0, 4},
    {8, 11, 1, 0}, {9, 8, 3, 12}, {2, 6, 7, 7},  {5, 1, 4, 10}, {1, 12, 6, 9}, {7, 3, 8, 0},  {5, 8, 9, 7},
    {4, 6, 2, 10}, {3, 4, 0, 5},  {8, 4, 5, 7},  {7, 11, 1, 9}, {6, 0, 9, 6},  {0, 6, 4, 8},  {2, 1, 3, 2},
    {5, 9, 8, 12}, {4, 11, 6, 1}, {9, 5, 7, 4},  {3, 3, 1, 2},  {0, 7, 2, 0},  {1, 3, 4, 1},  {6, 10, 3, 5},
    {8, 7, 9, 4},  {2, 11, 5, 6}, {0, 8, 7, 12}, {4, 2, 8, 1},  {5, 10, 3, 0}, {9, 3, 0, 9},  {6, 5, 2, 4},
    {7, 8, 1, 7},  {5, 0, 4, 5},  {2, 3, 0, 10}, {6, 12, 9, 2}, {3, 11, 1, 6}, {8, 8, 7, 9},  {5, 4, 0, 11},
    {1, 5, 2, 2},  {9, 1, 4, 12}, {8, 3, 6, 6},  {7, 0, 3, 7},  {4, 7, 7, 5},  {0, 12, 1, 11}, {2, 9, 9, 0},
    {6, 8, 5, 3},  {3, 10, 8, 2},
}};

bool allDigits(const QString& text)
{
    // Digits of other scripts must fail, since digitAt subtracts '0'. Empty text passes, as an
    // absent routing code needs.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

int digitAt(const QString& text, int i) { return text.at(i).unicode() - '0'; }

// CRC-11 over the 102 value bits, most significant first.
unsigned crc11(u128 value)
{
    unsigned fcs = 0x7FF;
    for (int bit = 101; bit >= 0; --bit) {
        const unsigned data = static_cast<unsigned>(value >> bit) & 1u;
        if (((fcs >> 10) & 1u) != data)
            fcs = ((fcs << 1) ^ 0x0F35u) & 0x7FFu;
        else
            fcs = (fcs << 1) & 0x7FFu;
    }
    return fcs;
}

} // namespace

QString EncodeIntelligentMail(const QString& tracking, const QString& routing)
{
    if (tracking.size() != 20 || !allDigits(tracking) || !allDigits(routing)) return {};
    // This digit is packed in base 5 below, so a larger one would spill into the digit before it.
    if (digitAt(tracking, 1) > 4) return {};
    const qsizetype rl = routing.size();
    if (rl != 0 && rl != 5 && rl != 9 && rl != 11) return {};

    u128 value = 0;
    for (int i = 0; i < rl; ++i) value = value * 10 + static_cast<unsigned>(digitAt(routing, i));
    // The offsets keep the lengths apart: no code is 0, five digits give 1 to 100000, nine give
    // 100001 to 1000100000, eleven start at 1000100001.
    if (rl == 5) value += 1;
    else if (rl == 9) value += 100001;
    else if (rl == 11) value += 1000100001;
    value = value * 10 + static_cast<unsigned>(digitAt(tracking, 0));
    value = value * 5 + static_cast<unsigned>(digitAt(tracking, 1));
    for (int i = 2; i < 20; ++i) value = value * 10 + static_cast<unsigned>(digitAt(tracking, i));

    const unsigned fcs = crc11(value);

    std::array<unsigned, 10> codewords{};
    codewords[9] = static_cast<unsigned>(value % 636);
    value /= 636;
    for (int i = 8; i >= 1; --i) {
        codewords[i] = static_cast<unsigned>(value % 1365);
        value /= 1365;
    }
    codewords[0] = static_cast<unsigned>(value); // 0..658
    // At most 635 * 2 = 1270, so this codeword stays even and within the 5-of-13 table.
    codewords[9] *= 2;
    // CRC bit 10 travels here; 658 + 659 = 1317 is still below 1365.
    if (fcs & 0x400u) codewords[0] += 659;

    std::array<unsigned, 10> characters{};
    for (int i = 0; i < 10; ++i) {
        const unsigned c = codewords[i];
        characters[i] = c < 1287 ? table5of13()[c] : table2of13()[c - 1287];
        // CRC bits 0 to 9 each invert one character. Five set bits become eight and two become
        // eleven, so an inverted character stays recognizable.
        if (fcs & (1u << i)) characters[i] ^= 0x1FFFu;
    }

    QString bars;
    bars.reserve(imb::BarCount);
    for (const BarSource& b : kBars) {
        const bool descender = characters[b.descChar] & (1u << b.descBit);
        const bool ascender = characters[b.ascChar] & (1u << b.ascBit);
        bars += QLatin1Char(descender ? (ascender ? 'F' : 'D') : (ascender ? 'A' : 'T'));
    }
    return bars;
}

QString BarcodeGlyphText(const QString& fontName, const QString& text)
{
    if (fontName != QLatin1String("USPSIMBStandard")) return text;
    if (text == QLatin1String(" ")) return text;
    if (text.size() == imb::BarCount) {
        bool letters = true;
        for (QChar c : text)
            if (c != QLatin1Char('A') && c != QLatin1Char('D') && c != QLatin1Char('F') && c != QLatin1Char('T'))
                letters = false;
        if (letters) return text;
    }
    // Letters stay in here and are refused by the encoder's digit check.
    QString digits;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('-')) digits += c;
    switch (digits.size()) {
    case 20: case 25: case 29: case 31:
        return EncodeIntelligentMail(digits.left(20), digits.mid(20));
    default:
        return {};
    }
}
