// dxfints: the records of the first section on standard input as lines of
// integers on standard output. Arguments are ignored, but for --help or
// --version given alone.

#include "output.h"
#include "report.h"
#include "same_file.h"
#include "system.h"
#include "section_driver.h"

#include <cstring>

namespace {

const char usage[] =
    "Usage: dxfints < drawing.dxf\n"
    "  or:  dxfints --help | --version\n"
    "Write each record of the first section of the DXF text on standard input\n"
    "as a line of integers: its count of triples, then its values. A whole\n"
    "drawing is cut to its entities first: dxfsection < drawing.dxf | dxfints\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Either option is taken only alone; any other argument is ignored.\n";

const char version[] = "dxfints " DXFINTS_VERSION "\n";

// Writes text to standard output through the shared writer, so that a
// failure to write it is reported like any other. Returns the exit status.
int say(const char *text, std::size_t n)
{
    output_begin(1);
    output_put(text, n);
    return output_close();
}

} // namespace

int main(int argc, char **argv)
{
    report_begin("dxfints");
    // Only the one word alone: scripts that pass dxfints arguments, which
    // it ignores, keep getting their conversion.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return say(usage, sizeof usage - 1);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return say(version, sizeof version - 1);
    // "dxfints drawing.dxf" typed at a terminal would sit waiting for the
    // keyboard with no word of why.
    if (argc > 1 && system_is_terminal(0))
        report_line({"reading standard input; arguments are ignored (dxfints < FILE)"});
    if (input_is_output(0, 1))
        return 1;
    convert_section(0, 1);
    return output_close();
}
