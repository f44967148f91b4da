// dxfints: the records of the first section on standard input as lines of
// integers on standard output. Arguments are ignored, with a note on
// standard error, but for --help or --version given alone.

#include "output.h"
#include "report.h"
#include "same_file.h"
#include "section_driver.h"
#include "usage.h"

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
    "Either option is taken only alone; any other argument is ignored, with a\n"
    "note on standard error.\n"
    "\n"
    "Full documentation: man dxfints (dxfints.txt in the ZIP for Windows)\n";

} // namespace

int main(int argc, char **argv)
{
    report_begin("dxfints");
    // Only the one word alone: scripts that pass dxfints arguments, which
    // it ignores, keep getting their conversion.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return say(1, usage, sizeof usage - 1);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return say_version("dxfints " DXFINTS_VERSION "\n");
    // A file named on the command line is never read: "dxfints drawing.dxf"
    // would convert whatever standard input holds (nothing, from xargs) and
    // pass for success, or sit waiting on the keyboard at a terminal.
    if (argc > 1)
        report_line({"reading standard input; arguments are ignored (dxfints < FILE)"});
    if (input_is_output(0, 1))
        return 1;
    convert_section(0, 1);
    return output_close();
}
