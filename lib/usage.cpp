// The programs' help and version texts and their complaint about a
// command line.

#include "usage.h"

#include "output.h"
#include "report.h"

#include <cstring>

namespace {

// Sends fixed texts through the shared writer, each between an output_begin and a close or flush,
// and hands back an exit status for the program to end with.
const char licence[] =
    "Copyright (C) 2026 the dxfints developers\n"
    "License MIT <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

} // namespace

// Only descriptor 1 is closed here; any other is flushed, and the status is then the run's so far.
int say(int fd, const char *text, std::size_t n)
{
    output_begin(fd);
    output_put(text, n);
    return fd == 1 ? output_close() : (output_flush(), run_status());
}

int say_version(const char *first_line)
{
    output_begin(1);
    output_put(first_line, std::strlen(first_line));
    output_put(licence, sizeof licence - 1);
    return output_close();
}

// The status from say is dropped, so the result is 2 even when try_help cannot be written.
int misused(std::initializer_list<const char *> complaint, const char *try_help)
{
    report_line(complaint);
    say(2, try_help, std::strlen(try_help));
    return 2;
}
