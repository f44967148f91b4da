// dxfsection: one section of the DXF drawing on standard input, ASCII or
// binary, as a DXF text that dxfints reads; or the names of its sections.

#include "output.h"
#include "report.h"
#include "same_file.h"
#include "section_cut.h"
#include "system.h"
#include "usage.h"

#include <cstring>

namespace {

const char usage[] =
    "Usage: dxfsection [--] [NAME] < drawing.dxf\n"
    "  or:  dxfsection -l | --list < drawing.dxf\n"
    "Write the section NAME (ENTITIES when none is given) of the DXF drawing\n"
    "on standard input, ASCII or binary, as a DXF text that dxfints reads.\n"
    "\n"
    "  -l, --list     write the name of every section instead, one a line\n"
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Full documentation: man dxfsection (dxfsection.txt in the ZIP for Windows)\n";

const char try_help[] = "Try 'dxfsection --help' for more information.\n";

} // namespace

int main(int argc, char **argv)
{
    report_begin("dxfsection");
    const char *name = nullptr;
    bool list = false;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (options && a[0] == '-' && a[1] != '\0') {
            if (std::strcmp(a, "--") == 0)
                options = false;
            else if (std::strcmp(a, "-l") == 0 || std::strcmp(a, "--list") == 0)
                list = true;
            else if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0)
                return say(1, usage, sizeof usage - 1);
            else if (std::strcmp(a, "--version") == 0)
                return say_version("dxfsection " DXFINTS_VERSION "\n");
            else
                return misused({"unknown option '", a, "'"}, try_help);
        } else if (name != nullptr) {
            return misused({"more than one section name"}, try_help);
        } else {
            name = a;
        }
    }
    if (list && name != nullptr)
        return misused({"--list takes no section name"}, try_help);
    // "dxfsection drawing.dxf" typed at a terminal would sit waiting for
    // the keyboard with no word of why, and then find no such section.
    if (name != nullptr && system_is_terminal(0))
        report_line({"reading the drawing from standard input; '", name,
                     "' is the name of the section to write (dxfsection NAME < FILE)"});
    if (input_is_output(0, 1))
        return 1;
    if (list)
        list_sections(0, 1);
    else
        cut_section(0, 1, name != nullptr ? name : "ENTITIES");
    return output_close();
}
