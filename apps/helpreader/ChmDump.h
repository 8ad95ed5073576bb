#pragma once
// The help reader's work: every object of a compiled help file read through chmlib and written out in
// the form of platform/HelpReaderProtocol.h. It runs only in the reader program, never in the program
// itself: chmlib trusts the file's headers, and a damaged file can make it divide by zero, read past
// its buffers or ask for gigabytes. The program starts the reader with limits on time and memory and
// takes nothing from it but a complete answer.
#include <cstdio>

namespace helpreader {

// Writes the answer for the file at `path` to `out`; returns one of the Exit codes.
int dump(const char* path, std::FILE* out);

} // namespace helpreader
