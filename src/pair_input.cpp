// Pair input. The block reader keeps a line that has no LF yet at the
// front of its buffer across a read, so a line of up to 4095 characters is
// always whole in the buffer when it is taken.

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

// The next LF in the buffer at or after from, or in_end if there is none.
inline std::size_t next_lf(std::size_t from)
{
    const void *lf = std::memchr(in_buf + from, '\n', in_end - from);
    return lf == nullptr ? in_end : static_cast<std::size_t>(static_cast<const char *>(lf) - in_buf);
}

// Drops the rest of a cut line, through its LF. False if the input ends
// first.
bool drop_rest()
{
    for (;;) {
        std::size_t lf = next_lf(in_pos);
        if (lf < in_end) {
            in_pos = lf + 1;
            skip_rest = false;
            return true;
        }
        in_pos = in_end;
        if (!input_refill())
            return false;
    }
}

} // namespace

void take_line(char *buffer, std::size_t from, std::size_t lf)
{
    std::size_t n = lf + 1 - from;
    bool crlf = n >= 2 && in_buf[lf - 1] == '\r';
    n -= crlf;
    if (n <= 15) {
        short_line(buffer, in_buf + from, n);
    } else if (n <= max_line) {
        std::memcpy(buffer, in_buf + from, n - 1);
        buffer[n - 1] = '\n';
        buffer[n] = '\0';
    } else {
        // Longer than a buffer: its first 4095 characters stand for it,
        // and the rest is dropped with it.
        std::memcpy(buffer, in_buf + from, max_line);
        buffer[max_line] = '\0';
    }
}

bool read_line(char *buffer)
{
    if (input_stopped())
        return false;
    if (skip_rest && !drop_rest())
        return false;
    for (;;) {
        std::size_t lf = next_lf(in_pos);
        if (lf < in_end) {
            take_line(buffer, in_pos, lf);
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

void hold_pair(const line_cursor &c)
{
    std::size_t code_lf = next_lf(c.pair_at);
    take_line(code_line, c.pair_at, code_lf);
    take_line(value_line, code_lf + 1, c.pos - 1);
}

void hold_value(const line_cursor &c)
{
    take_line(value_line, next_lf(c.pair_at) + 1, c.pos - 1);
}

bool read_pair()
{
    return read_line(code_line) && read_line(value_line);
}

void pairs_begin(int fd)
{
    input_begin(fd);
    skip_rest = false;
    code_line[0] = value_line[0] = '\0';
}
