// Pair input: the lines and pairs of the format. It reads each line of
// what the block reader reads as the format says (CR LF as LF, a line cut
// after 4095 characters), and holds the current pair.
#pragma once

#include "block_reader.h"
#include "kernels.h"
#include "words.h"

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

// The LF map: bit i of lf_map[k] for an LF at in_buf[64 * k + i], from the
// start of the buffer to past the zero slack after the data, made again
// at each read (map_lines.inc, a loop of one lf_bits64 and one store for
// each 64 bytes). Each word is stored in little-endian byte order
// (store_le64), so that byte j of the map holds the bits of in_buf[8 * j]
// to in_buf[8 * j + 7] on every machine, and any 8 bytes of it from
// pos / 8 on, loaded in that order, give the LFs of at least the 57 bytes
// from pos.
constexpr std::size_t lf_map_size = (keep_max + block_size + in_slack) / 64 + 2;
extern std::uint64_t lf_map[lf_map_size];

// The LF bits of the 57 bytes from in_buf + pos, bit 0 for pos, from the
// map; the bits past them are 0.
inline std::uint64_t mapped_lfs(std::size_t pos)
{
    return load_le64(reinterpret_cast<const char *>(lf_map) + pos / 8) >> (pos % 8);
}

// Pairs in place. The record loop takes most pairs where they lie in the
// read buffer instead of copying them into code_line and value_line: a
// pair whose group-code line has under 16 characters and whose value line
// under 32, their LFs not counted (a CR before an LF is). It finds both
// LFs at once from the map (mapped_lfs), a load and a shift whatever the
// lines' lengths, so that where the next pair starts waits on no search
// of the bytes. It walks them with a PairWalk, which the pair input hands
// it (pairs_walk_begin) and takes back (pairs_walk_end, or pairs_walk_read
// for a pair that is not in place): the loop keeps the walk in registers,
// where its stores into the record's text cannot be taken for the
// reader's own place. While a walk is out, the reader's place and the
// line buffers are the walk's to set; pairs_walk_end and pairs_walk_read
// set them, code_line and value_line then holding the last pair taken.
struct PairWalk {
    std::size_t pos;  // where the next pair's group-code line begins in in_buf
    std::size_t held; // pos when code_line and value_line last held the pair before it
};

inline PairWalk pairs_walk_begin()
{
    return {input_pos(), input_pos()};
}

// Copies the pair taken in place that ends at in_buf + end, just past its
// value line's LF, into code_line and value_line, as read_pair would have
// read it.
void hold_pair_before(std::size_t end);

// Gives the reader its place again: past the last pair taken, which
// code_line and value_line then hold. Inline, as the walk's other calls
// are, so that the walk stays in the caller's registers.
inline void pairs_walk_end(PairWalk &w)
{
    input_take_to(w.pos);
    if (w.pos != w.held) {
        hold_pair_before(w.pos);
        w.held = w.pos;
    }
}

// read_pair from where the walk stands, the walk then going on after it.
inline bool pairs_walk_read(PairWalk &w)
{
    pairs_walk_end(w);
    bool more = read_pair();
    // The read may have moved the buffer: the walk starts again from it.
    w = pairs_walk_begin();
    return more;
}

// Whether the next pair can be taken in place, from the places of its two
// LFs from w.pos, 64 for one that is not there (lowest_bit of mapped_lfs
// and of the same without its lowest bit). Its group-code line starts at
// in_buf + w.pos and has code_n characters; its value line starts at
// in_buf + value_at and has value_n. 32 bytes may be loaded from either
// start.
inline bool pair_in_place(const PairWalk &w, std::uint64_t code_lf, std::uint64_t value_lf, std::size_t &value_at,
                          std::size_t &code_n, std::size_t &value_n)
{
    // With one LF or none, the lengths come out too large. Each place is
    // at most 64, whatever the width of size_t.
    code_n = static_cast<std::size_t>(code_lf);
    value_at = w.pos + code_n + 1;
    value_n = static_cast<std::size_t>(value_lf) - code_n - 1;
    // Seldom false: one compare for both, code_n < 16 and value_n < 32.
    return (code_n | value_n >> 1) < 16;
}

inline void take_pair_in_place(PairWalk &w, std::size_t value_at, std::size_t value_n)
{
    w.pos = value_at + value_n + 1;
}

// Passes over the next two pairs in place if their four LFs are among
// lf, the mapped_lfs from w.pos, whatever the lines' lengths; false if
// not, when nothing is taken.
inline bool skip_two_pairs_in_place(PairWalk &w, std::uint64_t lf)
{
    for (int i = 0; i < 3; i++)
        lf &= lf - 1;
    if (lf == 0)
        return false;
    w.pos += static_cast<unsigned>(__builtin_ctzll(lf)) + std::size_t{1};
    return true;
}

// Makes the pair just taken in place, which pair_in_place let through,
// the current pair: at most 16 and 32 bytes of its lines are copied whole.
inline void hold_pair_in_place(PairWalk &w, const char *code, std::size_t code_n, const char *value,
                               std::size_t value_n)
{
    std::size_t n = code_n - ((code_n != 0) & (code[code_n - (code_n != 0)] == '\r'));
    std::memcpy(code_line, code, 16);
    code_line[n] = '\n';
    code_line[n + 1] = '\0';
    n = value_n - ((value_n != 0) & (value[value_n - (value_n != 0)] == '\r'));
    std::memcpy(value_line, value, 32);
    value_line[n] = '\n';
    value_line[n + 1] = '\0';
    w.held = w.pos;
}

// Copies the line from in_buf + from through the LF at lf into a line
// buffer, as read_line reads it.
void take_line(char *buffer, std::size_t from, std::size_t lf);
