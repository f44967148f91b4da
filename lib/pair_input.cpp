// Pair input. The block reader keeps a line that has no LF yet at the
// front of its buffer across a read, so a line of up to line_chars_max
// characters is always whole in the buffer when it is taken. After each
// read the LFs of the buffer are mapped, a bit a byte (lf_map), so that
// the record loop finds its pairs' line ends by a load rather than a
// search; the lines read here one at a time, at the start of a section
// and where a record's pairs are not in place, find theirs by memchr.

#include "pair_input.h"

#include "group_code.h"
#include "kernels.h"

#include <cstdint>
#include <cstring>

char code_line[line_buffer_size];
char value_line[line_buffer_size];

std::uint64_t lf_map[lf_map_size];

namespace {

// The map's loop, once for each form.
#define DXF_LOOP_FILE "map_lines.inc"
#include "each_form.inc"
#undef DXF_LOOP_FILE

// The taking of a line into a buffer, once for each form.
#define DXF_LOOP_FILE "copy_line.inc"
#include "each_form.inc"
#undef DXF_LOOP_FILE

void map_lines()
{
    DXF_ON_CHOSEN_FORM(map_lines(in_buf, input_end(), lf_map));
}

// Reads more input and maps its LFs; false when none can come. The map
// is made again either way, as the read may have moved the buffer.
bool refill()
{
    bool more = input_refill();
    map_lines();
    return more;
}

bool skip_rest;     // the last line was cut: drop through its LF first
bool section_ended; // pairs_watch_read ended the input

constexpr std::size_t no_lf = SIZE_MAX;

// The place of the first LF in in_buf[from, input_end()), or no_lf.
inline std::size_t next_lf(std::size_t from)
{
    const void *lf = std::memchr(in_buf + from, '\n', input_end() - from);
    return lf == nullptr ? no_lf : static_cast<std::size_t>(static_cast<const char *>(lf) - in_buf);
}

// Copies n bytes of input from the reader's place into buffer and
// terminates them, without an LF: a line cut short, or the last one.
inline void copy_unended(char *buffer, std::size_t n)
{
    std::memcpy(buffer, in_buf + input_pos(), n);
    buffer[n] = '\0';
}

// Drops the rest of a cut line, through its LF. False if the input ends
// first.
bool drop_rest()
{
    std::size_t lf;
    while ((lf = next_lf(input_pos())) == no_lf) {
        input_take_to(input_end());
        if (!refill())
            return false;
    }
    input_take_to(lf + 1);
    skip_rest = false;
    return true;
}

} // namespace

void copy_line(char *buffer, std::size_t from, std::size_t lf)
{
    DXF_ON_CHOSEN_FORM(copy_line(buffer, from, lf));
}

bool read_line(char *buffer)
{
    if (input_stopped())
        return false;
    if (skip_rest && !drop_rest())
        return false;
    for (;;) {
        std::size_t lf = next_lf(input_pos());
        if (lf != no_lf) {
            copy_line(buffer, input_pos(), lf);
            input_take_to(lf + 1);
            return true;
        }
        // No LF in what is buffered. More than line_chars_max bytes
        // without one make a line too long for any buffer, even if a CR
        // LF follows.
        if (input_end() - input_pos() > line_chars_max) {
            copy_unended(buffer, line_chars_max);
            input_take_to(input_end());
            skip_rest = true;
            return true;
        }
        if (!refill()) {
            if (input_end() == input_pos())
                return false;
            copy_unended(buffer, input_end() - input_pos()); // the last line, without an LF
            input_take_to(input_end());
            return true;
        }
    }
}

bool read_pair()
{
    return read_line(code_line) && read_line(value_line);
}

// A pair taken in place has lines of fewer than value_read characters, so
// that the look back for their starts is short.
void hold_pair_before(std::size_t end)
{
    std::size_t value_from = line_start(end - 1, 0);
    std::size_t code_lf = value_from - 1;
    copy_line(code_line, line_start(code_lf, 0), code_lf);
    copy_line(value_line, value_from, end - 1);
}

void pairs_begin(int fd)
{
    input_begin(fd);
    std::memset(lf_map, 0, sizeof lf_map);
    skip_rest = section_ended = false;
    code_line[0] = value_line[0] = '\0';
}

void pairs_here()
{
    map_lines();
    skip_rest = section_ended = false;
    code_line[0] = value_line[0] = '\0';
}

bool pairs_watch_read()
{
    if (!read_pair())
        return false;
    if (!section_ended && is_code_zero_in_buffer(code_line) && is_endsec(value_line)) {
        section_ended = true;
        input_end_at(input_pos(), "0\nEOF\n", 6);
        map_lines();
    }
    return true;
}

bool pairs_section_ended()
{
    return section_ended;
}
