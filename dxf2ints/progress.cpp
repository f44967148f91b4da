// The progress line, written with a CR before it so that each one takes
// the place of the one before, and cleared with blanks.

#include "progress.h"

#include "report.h"
#include "system.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

bool shown;            // the terminal gets a progress line
int all;               // the drawings of the run
int done;              // the drawings done
std::uint64_t bytes;   // the bytes of the drawings done
std::uint64_t pending; // the size of the drawing being read
std::uint64_t started; // when the run began, in milliseconds
std::uint64_t next;    // when the line is put right next
std::size_t width;     // the length of the line on the terminal

constexpr std::uint64_t first_after = 1000;
constexpr std::uint64_t every = 250;

void put(const char *text, std::size_t n)
{
    int err = 0;
    while (n > 0) {
        std::ptrdiff_t w = system_write(2, text, n, &err);
        if (w <= 0)
            return;
        text += w;
        n -= static_cast<std::size_t>(w);
    }
}

void clear()
{
    if (width == 0)
        return;
    char line[128];
    line[0] = '\r';
    std::memset(line + 1, ' ', width);
    line[width + 1] = '\r';
    put(line, width + 2);
    width = 0;
}

char *number(char *p, char *end, std::uint64_t v)
{
    return std::to_chars(p, end, v).ptr;
}

// A count of bytes in megabytes with one decimal.
char *megabytes(char *p, char *end, std::uint64_t v)
{
    std::uint64_t tenths = (v + 50000) / 100000;
    p = number(p, end, tenths / 10);
    *p++ = '.';
    *p++ = static_cast<char>('0' + tenths % 10);
    return p;
}

void show(std::uint64_t now)
{
    char line[128];
    char *end = line + sizeof line - 8;
    char *p = line;
    *p++ = '\r';
    std::memcpy(p, "dxf2ints: ", 10);
    p += 10;
    p = number(p, end, static_cast<std::uint64_t>(done));
    std::memcpy(p, " of ", 4);
    p = number(p + 4, end, static_cast<std::uint64_t>(all));
    std::memcpy(p, " drawings, ", 11);
    p = megabytes(p + 11, end, bytes);
    std::memcpy(p, " MB, ", 5);
    std::uint64_t ms = now - started;
    p = megabytes(p + 5, end, ms == 0 ? 0 : bytes * 1000 / ms);
    std::memcpy(p, " MB/s", 5);
    p += 5;
    std::size_t n = static_cast<std::size_t>(p - line) - 1;
    // Blanks over what is left of a longer line before.
    while (n < width)
        line[++n] = ' ';
    put(line, n + 1);
    width = n;
}

} // namespace

void progress_begin(int drawings)
{
    shown = system_is_terminal(2);
    all = drawings;
    done = 0;
    bytes = pending = 0;
    width = 0;
    if (shown) {
        started = system_clock_ms();
        next = started + first_after;
        report_before_message(clear);
    }
}

void progress_drawing_begins(int fd)
{
    if (!shown)
        return;
    file_offset size = system_file_size(fd);
    pending = size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

void progress_drawing_done()
{
    done++;
    bytes += pending;
    pending = 0;
    if (!shown)
        return;
    std::uint64_t now = system_clock_ms();
    if (now >= next) {
        show(now);
        next = now + every;
    }
}

void progress_end()
{
    if (shown)
        clear();
    report_before_message(nullptr);
}
