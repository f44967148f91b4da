// Messages and the run's status.

#include "report.h"

#include "system.h"

#include <cstring>

namespace {

const char *program_name = "";
int status;

void put_message(const char *text, std::size_t n)
{
    while (n > 0) {
        int err = 0;
        std::ptrdiff_t w = system_write(2, text, n, &err);
        if (w <= 0)
            return; // nowhere left to complain
        text += w;
        n -= static_cast<std::size_t>(w);
    }
}

} // namespace

void report_begin(const char *program)
{
    program_name = program;
    status = 0;
}

void report_line(std::initializer_list<const char *> parts)
{
    // One write, so that the line is not split by another writer's; a
    // very long part (a section name, say) is cut to fit.
    char line[512];
    std::size_t n = 0;
    auto add = [&](const char *s) {
        std::size_t k = std::strlen(s);
        if (k > sizeof line - 1 - n)
            k = sizeof line - 1 - n;
        std::memcpy(line + n, s, k);
        n += k;
    };
    add(program_name);
    add(": ");
    for (const char *part : parts)
        add(part);
    line[n++] = '\n';
    put_message(line, n);
}

void report_failure(const char *what, int err)
{
    if (err != 0)
        report_line({what, ": ", system_error_text(err)});
    else
        report_line({what});
    status = 1;
}

void mark_failure()
{
    status = 1;
}

int run_status()
{
    return status;
}
