// Pair input: the lines and pairs of the format. It lists the LFs of what
// the block reader reads, reads each line as the format says (CR LF as LF,
// a line cut after 4095 characters), and holds the current pair.
#pragma once

#include "block_reader.h"
#include "kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The current pair: the group-code line and the value line read last,
// exactly as read (after CR LF became LF), NUL-terminated.
extern char code_line[line_size];
extern char value_line[line_size];

// Reads the next line into buffer. False when not a character is left; the
// buffer is then left as it was.
bool read_line(char *buffer);

// A group-code line, then (only if there was one) a value line. True when
// both were read.
bool read_pair();

// Starts reading pairs from the descriptor fd (input_begin), with both
// line buffers empty.
void pairs_begin(int fd);

// The places of the LFs not yet taken, in order, from lf_at[lf_next] to
// lf_at[lf_count - 1]; past the last stands no_lf.
constexpr std::uint32_t no_lf = UINT32_MAX;
extern std::uint32_t lf_at[keep_max + block_size + 64];
extern std::size_t lf_next;
extern std::size_t lf_count;

// Pairs in place. The record loop takes most pairs where they lie in the
// read buffer instead of copying them into code_line and value_line: a
// pair whose two LFs are listed, whose group-code line has under 16
// characters and whose value line under 32, their LFs not counted (a CR
// before an LF is). Such a pair is taken by moving past it; hold_pair then
// copies the last pair taken so into the two buffers, and must be called
// before anything reads them or reads a line, so that outside the record
// loop they always hold the current pair.

// The record loop's own copy of in_pos and lf_next, which it keeps in
// registers: its stores into the record's text could otherwise be the
// globals, and make the compiler load them again after every value. The
// globals are set from it (cursor_store) before any other function runs.
struct line_cursor {
    std::size_t pos;
    std::size_t next;
};

inline line_cursor cursor_load()
{
    return {in_pos, lf_next};
}

inline void cursor_store(line_cursor c)
{
    in_pos = c.pos;
    lf_next = c.next;
}

// Whether the next pair can be taken in place. Its group-code line starts
// at in_buf + c.pos and has code_n characters; its value line starts at
// in_buf + value_at and has value_n. 32 bytes may be loaded from either
// start. When the next LF is not listed the lengths come out too large.
inline bool pair_in_place(const line_cursor &c, std::size_t &value_at, std::size_t &code_n, std::size_t &value_n)
{
    std::size_t code_lf = lf_at[c.next];
    std::size_t value_lf = lf_at[c.next + 1]; // stale if code_lf is no_lf; not used then
    code_n = code_lf - c.pos;
    value_at = code_lf + 1;
    value_n = value_lf - value_at;
    // Seldom false: one compare for both, code_n < 16 and value_n < 32.
    return (code_n | value_n >> 1) < 16;
}

inline void take_pair_in_place(line_cursor &c, std::size_t value_at, std::size_t value_n)
{
    c.pos = value_at + value_n + 1;
    c.next += 2;
}

// Passes over the next two pairs in place if their four LFs are listed,
// whatever the lines' lengths; false if not, when nothing is taken.
inline bool skip_two_pairs_in_place(line_cursor &c)
{
    if (c.next + 4 > lf_count)
        return false;
    c.pos = lf_at[c.next + 3] + std::size_t{1};
    c.next += 4;
    return true;
}

// Copies the line from in_buf + from through the LF at lf into a line
// buffer, as read_line reads it.
void take_line(char *buffer, std::size_t from, std::size_t lf);

// Copies the pair that ends at the LF before c.next into code_line and
// value_line, as read_pair would have read them.
void hold_pair(line_cursor c);

// The same for a pair that pair_in_place let through, from its lines'
// places and lengths: at most 16 and 32 bytes each, copied whole.
inline void hold_short_pair(const char *code, std::size_t code_n, const char *value, std::size_t value_n)
{
    std::size_t n = code_n - ((code_n != 0) & (code[code_n - (code_n != 0)] == '\r'));
    std::memcpy(code_line, code, 16);
    code_line[n] = '\n';
    code_line[n + 1] = '\0';
    n = value_n - ((value_n != 0) & (value[value_n - (value_n != 0)] == '\r'));
    std::memcpy(value_line, value, 32);
    value_line[n] = '\n';
    value_line[n + 1] = '\0';
}
