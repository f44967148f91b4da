// Pair input: dxfints's lines and pairs. It takes the lines that the block
// reader lists, reads each as the format says (CR LF as LF, a line cut
// after 4095 characters), and holds the current pair.
#pragma once

#include "block_reader.h"
#include "kernels.h"

#include <cstddef>
#include <cstdint>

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

// Pairs in place. The record loop takes most pairs where they lie in the
// read buffer instead of copying them into code_line and value_line: a
// pair whose two LFs are in the buffer, whose group-code line has under 16
// characters and whose value line under 32, their LFs not counted (a CR
// before an LF is). Such a pair is taken by moving past it; hold_pair then
// copies the last pair taken so into the two buffers, and must be called
// before anything reads them or reads a line, so that outside the record
// loop they always hold the current pair.

// The record loop's own copy of in_pos, which it keeps in a register: its
// stores into the record's text could otherwise be the global, and make
// the compiler load it again after every value. The global is set
// from it (cursor_store) before any other function runs. pair_at is where
// the last pair taken in place begins.
struct line_cursor {
    std::size_t pos;
    std::size_t pair_at;
};

inline line_cursor cursor_load()
{
    return {in_pos, 0};
}

inline void cursor_store(const line_cursor &c)
{
    in_pos = c.pos;
}

// Whether the next pair can be taken in place. Its group-code line starts
// at in_buf + c.pos and has code_n characters; its value line starts at
// in_buf + value_at and has value_n. No LF is found past the end of the
// data, where the slack is zero. 32 bytes may be loaded from either
// start.
inline bool pair_in_place(const line_cursor &c, std::size_t &value_at, std::size_t &code_n, std::size_t &value_n)
{
    // The two LFs are found at once among the 48 bytes that a pair taken in
    // place fits in, so that the next pair's place waits on one search,
    // not two in turn.
    const char *p = in_buf + c.pos;
    std::uint64_t lfs = lf_bits(p) | std::uint64_t{lf_bits(p + 16)} << 16 |
                        std::uint64_t{lf_bits(p + 32)} << 32 | std::uint64_t{1} << 48;
    code_n = static_cast<std::size_t>(__builtin_ctzll(lfs));
    std::size_t value_lf = static_cast<std::size_t>(__builtin_ctzll((lfs & (lfs - 1)) | std::uint64_t{1} << 48));
    value_at = c.pos + code_n + 1;
    value_n = value_lf - code_n - 1;
    // Seldom false, so branches that are learnt.
    return code_n < 16 && value_n < 32;
}

inline void take_pair_in_place(line_cursor &c, std::size_t value_at, std::size_t value_n)
{
    c.pair_at = c.pos;
    c.pos = value_at + value_n + 1;
}

// Passes over the next two pairs in place if they lie in the 64 bytes
// ahead; false if not, when nothing is taken.
inline bool skip_two_pairs_in_place(line_cursor &c)
{
    const char *p = in_buf + c.pos;
    std::uint64_t lfs = lf_bits(p) | std::uint64_t{lf_bits(p + 16)} << 16 |
                        std::uint64_t{lf_bits(p + 32)} << 32 | std::uint64_t{lf_bits(p + 48)} << 48;
    std::uint64_t after_1 = lfs & (lfs - 1);
    std::uint64_t after_2 = after_1 & (after_1 - 1);
    std::uint64_t after_3 = after_2 & (after_2 - 1);
    if (after_3 == 0)
        return false;
    std::size_t end = c.pos + static_cast<unsigned>(__builtin_ctzll(after_3));
    c.pair_at = c.pos + static_cast<unsigned>(__builtin_ctzll(after_1)) + 1;
    c.pos = end + 1;
    return true;
}

// Copies the line from in_buf + from through the LF at lf into a line
// buffer, as read_line reads it.
void take_line(char *buffer, std::size_t from, std::size_t lf);

// Copies the last pair taken in place into code_line and value_line, or
// its value line alone into value_line, as read_pair would have read them.
void hold_pair(const line_cursor &c);
void hold_value(const line_cursor &c);
