// helpreader FILE: writes every object of a compiled help file to standard output for the program's
// help window (see ChmDump.h). The program starts it with limits on time and memory.
#include "ChmDump.h"

#include "platform/HelpReaderProtocol.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: helpreader FILE\n", stderr);
        return helpreader::Usage;
    }
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return helpreader::dump(argv[1], stdout);
}
