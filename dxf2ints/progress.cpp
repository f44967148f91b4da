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

// The line as it is made: its text after a CR, each part added as far as
// the room goes.
struct Line {
    char text[160] = {'\r'};
    std::size_t n = 1;
};

void clear()
{
    if (width == 0)
        return;
    // The widest line is the room of a Line's text, after its CR.
    char line[sizeof Line::text + 1];
    line[0] = '\r';
    std::memset(line + 1, ' ', width);
    line[width + 1] = '\r';
    put(line, width + 2);
    width = 0;
}

void add(Line &line, const char *text, std::size_t k)
{
    if (k > sizeof line.text - line.n)
        k = sizeof line.text - line.n;
    std::memcpy(line.text + line.n, text, k);
    line.n += k;
}

void add(Line &line, const char *text)
{
    add(line, text, std::strlen(text));
}

void add_number(Line &line, std::uint64_t v)
{
    char digits[24];
    add(line, digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
}

// A count of bytes in megabytes with one decimal.
void add_megabytes(Line &line, std::uint64_t v)
{
    std::uint64_t tenths = (v + 50000) / 100000;
    add_number(line, tenths / 10);
    char decimal[2] = {'.', static_cast<char>('0' + tenths % 10)};
    add(line, decimal, 2);
}

void show(std::uint64_t now)
{
    Line line;
    add(line, "dxf2ints: ");
    add_number(line, static_cast<std::uint64_t>(done));
    add(line, " of ");
    add_number(line, static_cast<std::uint64_t>(all));
    add(line, " drawings, ");
    add_megabytes(line, bytes);
    add(line, " MB, ");
    std::uint64_t ms = now - started;
    add_megabytes(line, ms == 0 ? 0 : bytes * 1000 / ms);
    add(line, " MB/s");
    // Blanks over what is left of a longer line before.
    while (line.n - 1 < width && line.n < sizeof line.text)
        add(line, " ", 1);
    put(line.text, line.n);
    width = line.n - 1;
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
