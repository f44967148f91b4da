// Pair input. Lines are taken from the block reader's list of LFs: the
// reader keeps a line that has no LF yet at the front of its buffer across
// a read, so a line of up to 4095 characters is always whole in the buffer
// when it is taken.

#include "pair_input.h"

#include "kernels.h"

#include <cstdint>
#include <cstring>

char code_line[line_size];
char value_line[line_size];

namespace {

constexpr std::size_t max_line = line_size - 1;

bool skip_rest; // the last line was cut: drop through its LF first

// Copies n bytes of input from the buffer and terminates them.
inline void take(char *buffer, std::size_t n)
{
    std::memcpy(buffer, in_buf + in_pos, n);
    buffer[n] = '\0';
}

// Takes the line at in_pos as n characters, the last of them its LF (which
// stands in for a CR LF where there was one), and a NUL.
inline void take_with_lf(char *buffer, std::size_t n)
{
    if (n <= 15) {
        short_line(buffer, in_buf + in_pos, n);
        return;
    }
    std::memcpy(buffer, in_buf + in_pos, n - 1);
    buffer[n - 1] = '\n';
    buffer[n] = '\0';
}

// Drops the rest of a cut line, through its LF. False if the input ends
// first.
bool drop_rest()
{
    while (in_lf_next == in_lf_count) {
        in_pos = in_end;
        if (!input_refill())
            return false;
    }
    in_pos = in_lf_at[in_lf_next++] + std::size_t{1};
    skip_rest = false;
    return true;
}

// Every other case of a line: a long one, one that needs a read first, the
// last one, and the in_end.
__attribute__((noinline)) bool read_line_slow(char *buffer)
{
    if (input_stopped())
        return false;
    if (skip_rest && !drop_rest())
        return false;
    for (;;) {
        if (in_lf_next < in_lf_count) {
            std::size_t lf = in_lf_at[in_lf_next++];
            std::size_t n = lf + 1 - in_pos;
            bool crlf = n >= 2 && in_buf[lf - 1] == '\r';
            if (n - crlf <= max_line) {
                take_with_lf(buffer, n - crlf);
            } else {
                // Longer than a buffer: its first 4095 characters stand
                // for it, and the rest is dropped with it.
                take(buffer, max_line);
            }
            in_pos = lf + 1;
            return true;
        }
        // No LF in what is buffered. 4096 bytes without one make a line
        // too long for any buffer, even if a CR LF follows.
        if (in_end - in_pos > max_line) {
            take(buffer, max_line);
            in_pos = in_end;
            skip_rest = true;
            return true;
        }
        if (!input_refill()) {
            if (in_end == in_pos)
                return false;
            take(buffer, in_end - in_pos); // the last line, without an LF
            in_pos = in_end;
            return true;
        }
    }
}

// The common case inline: the next LF is listed and the line, without a
// CR before it, is shorter than 16 characters, which one SSE2 register
// holds with its NUL: 86% of the lines of the corpus's entity sections
// (most of the rest are full-precision decimals of 16 to 20 characters)
// and 99.9% of the benchmark's. Past the last LF listed stands no_lf,
// which makes any line look too long.
inline __attribute__((always_inline)) bool next_line(char *buffer)
{
    std::size_t lf = in_lf_at[in_lf_next];
    std::size_t n = lf + 1 - in_pos;
    if (n <= 16) {
        std::size_t crlf = n >= 2 && in_buf[lf - 1] == '\r';
        if (n - crlf <= 15) {
            take_with_lf(buffer, n - crlf);
            in_pos = lf + 1;
            in_lf_next++;
            return true;
        }
    }
    return read_line_slow(buffer);
}

} // namespace

bool read_line(char *buffer)
{
    return next_line(buffer);
}

bool read_pair()
{
    return next_line(code_line) && next_line(value_line);
}

void pairs_begin(int fd)
{
    input_begin(fd);
    skip_rest = false;
    code_line[0] = value_line[0] = '\0';
}
