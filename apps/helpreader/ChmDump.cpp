/*
 * Turns a compiled help file into one flat stream of path and content pairs. dump checks the
 * signature, opens the file with chmlib, gathers the object list through the collect callback,
 * then reads and writes the objects one by one. The stream starts with Magic and closes with
 * EndMark, so a reader can tell a complete answer from one cut short by an error return.
 */
#include "ChmDump.h"

#include "platform/HelpReaderProtocol.h"

#include <chm_lib.h>

#include <cstring>
#include <vector>

namespace helpreader {

namespace {

int collect(chmFile*, chmUnitInfo* ui, void* context)
{
    // The context is the vector that dump passes to chm_enumerate.
    auto* units = static_cast<std::vector<chmUnitInfo>*>(context);
    if (units->size() >= MaxObjects) return CHM_ENUMERATOR_SUCCESS; // stops the walk
    units->push_back(*ui);
    return CHM_ENUMERATOR_CONTINUE;
}

bool put32(std::FILE* out, std::uint32_t v)
{
    // Least significant byte first on any host: 258 becomes 02 01 00 00.
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return std::fwrite(b, 1, 4, out) == 4;
}

bool hasSignature(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char sig[4] = {};
    const bool ok = std::fread(sig, 1, 4, f) == 4 && std::memcmp(sig, "ITSF", 4) == 0;
    std::fclose(f);
    return ok;
}

// Closes the handle on all the return paths of dump after a successful open.
struct Closer {
    chmFile* h;
    ~Closer() { chm_close(h); }
};

} // namespace

int dump(const char* path, std::FILE* out)
{
    if (!hasSignature(path)) return NotAHelpFile;
    chmFile* handle = chm_open(path);
    if (!handle) return NotAHelpFile;
    Closer closer{handle};
    chmUnitInfo system;
    // An archive without this object is refused, even if chmlib could open it.
    if (chm_resolve_object(handle, "/#SYSTEM", &system) != CHM_RESOLVE_SUCCESS) return NotAHelpFile;

    std::vector<chmUnitInfo> units;
    chm_enumerate(handle, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_SPECIAL | CHM_ENUMERATE_FILES, collect, &units);

    if (std::fwrite(Magic, 1, sizeof Magic, out) != sizeof Magic) return WriteFailed;
    std::uint64_t total = sizeof Magic + 4;
    std::vector<unsigned char> buffer;
    for (chmUnitInfo& ui : units) {
        ui.path[CHM_MAX_PATHLEN] = '\0';
        const std::size_t pathLength = std::strlen(ui.path);
        if (pathLength == 0 || pathLength > MaxPathLength) continue;
        // An object over the limit keeps its path but is written with length 0.
        const std::uint64_t wanted = ui.length > MaxObjectSize ? 0 : ui.length;
        // The 8 is the two 32-bit lengths. The sum uses the wanted size, an upper bound on what is
        // written, and is checked before the buffer grows.
        total += 8 + pathLength + wanted;
        if (total > MaxAnswerSize) return TooLarge;
        buffer.resize(static_cast<std::size_t>(wanted));
        LONGINT64 got = wanted ? chm_retrieve_object(handle, &ui, buffer.data(), 0, static_cast<LONGINT64>(wanted)) : 0;
        // A failed read becomes an empty object and the walk goes on.
        if (got < 0) got = 0;
        if (!put32(out, static_cast<std::uint32_t>(pathLength)) || std::fwrite(ui.path, 1, pathLength, out) != pathLength ||
            !put32(out, static_cast<std::uint32_t>(got)) ||
            std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), out) != static_cast<std::size_t>(got))
            return WriteFailed;
    }
    // The flush brings out errors that buffered writes have hidden so far.
    if (!put32(out, EndMark) || std::fflush(out) != 0) return WriteFailed;
    return Ok;
}

} // namespace helpreader
