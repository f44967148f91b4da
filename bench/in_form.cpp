// Runs one of the programs' conversions in a form of the kernels chosen
// by name, for the benchmarks that set the forms side by side in one
// build: the programs themselves always run the widest form their CPU
// has, and take no option to change it.
//
//   in_form --list                     the forms this build has and this machine runs
//   in_form FORM dxfints < IN > OUT    dxfints's conversion in FORM
//   in_form FORM dxfsection [NAME]     dxfsection's cut of NAME (ENTITIES) in FORM

#include "kernels.h"
#include "output.h"
#include "report.h"
#include "section_cut.h"
#include "section_driver.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (unsigned i = 0; i < form_count; i++)
            if (form_runs(static_cast<Form>(i)))
                std::printf("%s\n", form_name(static_cast<Form>(i)));
        return 0;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: in_form --list | FORM dxfints | FORM dxfsection [NAME]\n");
        return 2;
    }
    unsigned i = 0;
    while (i < form_count && std::strcmp(argv[1], form_name(static_cast<Form>(i))) != 0)
        i++;
    if (i == form_count || !kernels_choose(static_cast<Form>(i))) {
        std::fprintf(stderr, "in_form: no form %s runs here\n", argv[1]);
        return 2;
    }
    report_begin(argv[2]);
    if (std::strcmp(argv[2], "dxfints") == 0 && argc == 3) {
        convert_section(0, 1);
        return output_close();
    }
    if (std::strcmp(argv[2], "dxfsection") == 0) {
        cut_section(0, 1, argc == 4 ? argv[3] : "ENTITIES");
        return output_close();
    }
    std::fprintf(stderr, "in_form: no program %s\n", argv[2]);
    return 2;
}
