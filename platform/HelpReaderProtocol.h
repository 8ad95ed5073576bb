#pragma once
// What the help reader (a separate program, see ChmDump.h) writes on its standard output for one help
// file, and the bounds both sides hold to. Plain C++ so the reader needs nothing but chmlib.
//
// The answer: the eight bytes of Magic, then one record per object of the file, in the order the
// container lists them:
//     u32 path length (1 .. MaxPathLength), the path (UTF-8, as the container spells it),
//     u32 data length (0 .. MaxObjectSize), the data;
// then the four bytes 0xFFFFFFFF and nothing after them. Every number is little-endian. An answer
// without its end mark was cut short (the reader died or was stopped) and is refused whole.
#include <cstdint>

namespace helpreader {

inline constexpr char Magic[8] = {'M', 'V', 'C', 'H', 'M', '1', '\r', '\n'};
inline constexpr std::uint32_t EndMark = 0xFFFFFFFFu;

// No object of a help file is this large; a damaged directory entry must not make us allocate it.
// Larger objects are listed with no data.
inline constexpr std::uint64_t MaxObjectSize = 64ull * 1024 * 1024;
// The whole answer; the reader stops and fails beyond it, and the program stops reading there.
inline constexpr std::uint64_t MaxAnswerSize = 128ull * 1024 * 1024;
inline constexpr std::uint32_t MaxObjects = 50000;
inline constexpr std::uint32_t MaxPathLength = 1024;

// The reader's exit codes.
enum Exit : int { Ok = 0, NotAHelpFile = 2, TooLarge = 3, WriteFailed = 4, Usage = 64 };

} // namespace helpreader
