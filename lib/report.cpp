// Messages and the run's status.

#include "report.h"

#include "system.h"

#include <cstring>

namespace {

const char *program_name = "";
int status;
const char *in_name = "standard input";
const char *out_name = "standard output";
void (*before_message)();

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
    // One write, so that the line is not split by another writer's. A
    // line too long for it has its longest part (a section name, say)
    // shortened, its end given as "...", so that the sentence stays whole.
    char line[512];
    constexpr std::size_t room = sizeof line - 1; // the LF after it
    constexpr char cut_mark[] = "...";
    std::size_t total = std::strlen(program_name) + 2;
    const char *longest = "";
    for (const char *part : parts) {
        total += std::strlen(part);
        if (std::strlen(part) > std::strlen(longest))
            longest = part;
    }
    std::size_t over = total > room ? total - room + (sizeof cut_mark - 1) : 0;
    std::size_t n = 0;
    auto add = [&](const char *s, std::size_t k) {
        if (k > room - n)
            k = room - n;
        std::memcpy(line + n, s, k);
        n += k;
    };
    add(program_name, std::strlen(program_name));
    add(": ", 2);
    for (const char *part : parts) {
        std::size_t k = std::strlen(part);
        if (part == longest && over > 0 && over < k) {
            add(part, k - over);
            add(cut_mark, sizeof cut_mark - 1);
        } else {
            add(part, k);
        }
    }
    line[n++] = '\n';
    if (before_message != nullptr)
        before_message();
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

void report_failure(std::initializer_list<const char *> what, int err)
{
    // At most three parts, the error's text among them.
    const char *p[4] = {"", "", "", ""};
    std::size_t k = 0;
    for (const char *part : what)
        if (k < 3)
            p[k++] = part;
    if (err != 0)
        report_line({p[0], p[1], p[2], ": ", system_error_text(err)});
    else
        report_line({p[0], p[1], p[2]});
    status = 1;
}

void report_names(const char *input, const char *output)
{
    in_name = input;
    out_name = output;
}

const char *input_name()
{
    return in_name;
}

const char *output_name()
{
    return out_name;
}

void report_before_message(void (*hook)())
{
    before_message = hook;
}

void mark_failure()
{
    status = 1;
}

int run_status()
{
    return status;
}

void report_status_clear()
{
    status = 0;
}
