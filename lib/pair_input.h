// Pair input: the lines and pairs of the format. It reads each line of
// what the block reader reads as the format says (CR LF as LF, a line cut
// after line_chars_max characters), and holds the current pair.
#pragma once

#include "block_reader.h"
#include "kernel_reads.h"
#include "lines.h"
#include "words.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The current pair: the group-code line and the value line read last,
// exactly as read (after CR LF became LF), NUL-terminated.
extern char code_line[line_buffer_size];
extern char value_line[line_buffer_size];

// Reads the next line into buffer. False when not a character is left; the
// buffer is then left as it was.
bool read_line(char *buffer);

// A group-code line, then (only if there was one) a value line. True when
// both were read.
bool read_pair();

// Starts reading pairs from the descriptor fd (input_begin), with both
// line buffers empty.
void pairs_begin(int fd);

// Starts reading pairs from where the block reader, begun and read from
// by someone else, stands: the buffer is mapped, both line buffers empty.
void pairs_here();

// A section converted where it lies in a whole drawing (dxf2ints) ends,
// as the cut finds its end, at its first "0 ENDSEC" pair (group code 0
// padded or bare, the value exactly ENDSEC), wherever that lies: among
// the two pairs after a type pair too, which the record loop passes over
// unseen. So those pairs are read by read_pair through this call, which
// ends the input just past such a pair, as the cut's text ends, with the
// "0 EOF" pair after it (input_end_at); pairs_section_ended then says so.
// The two tests are the record loop's own, and so the cut's: padded
// group codes, CR LF as LF, a line too long for a buffer never a match.
bool pairs_watch_read();
bool pairs_section_ended();

// The LF map: bit i of lf_map[k] is set for an LF at in_buf[64 * k + i].
// It covers the buffer from its start to past the zero slack after the
// data, and is made again at each read (map_lines.inc: one lf_bits64 and
// one store for each 64 bytes). Each word is stored in little-endian byte
// order (store_le64), so that byte j of the map holds the bits of
// in_buf[8 * j] to in_buf[8 * j + 7] on every machine, and the 8 bytes of
// the map from pos / 8 on, loaded in that order, give the LFs of at least
// the mapped_span bytes from pos. The map has a word more than the
// buffer's last block needs, so that such a load from any place in the
// buffer stays in the map.
constexpr std::size_t mapped_span = 64 - 7;
constexpr std::size_t lf_map_size = sizeof in_buf / 64 + 2;
static_assert(sizeof in_buf % 64 == 0, "the map has a word for each 64 bytes of the buffer");
static_assert(sizeof in_buf / 8 + 8 <= lf_map_size * 8,
              "a load of the map from any place in the buffer stays in the map");
static_assert(mapped_span <= in_slack, "the bits of a load past the data are the zero slack's");
extern std::uint64_t lf_map[lf_map_size];

// The LF bits of the mapped_span bytes from in_buf + pos, bit 0 for pos,
// from the map; the bits past them are 0.
inline std::uint64_t mapped_lfs(std::size_t pos)
{
    return load_le64(reinterpret_cast<const char *>(lf_map) + pos / 8) >> (pos % 8);
}

// Pairs in place. The record loop takes most pairs where they lie in the
// read buffer instead of copying them into code_line and value_line: a
// pair whose group-code line has fewer than code_read characters and
// whose value line fewer than value_read, their LFs not counted (a CR
// before an LF is). It finds both LFs at once from the map (mapped_lfs),
// a load and a shift whatever the lines' lengths, so that where the next
// pair starts waits on no search of the bytes.
//
// The loop walks such pairs with a PairWalk, which the pair input hands
// it (pairs_walk_begin) and takes back (pairs_walk_end, or
// pairs_walk_read for a pair that is not in place). The loop keeps the
// walk in registers, where its stores into the record's text cannot be
// taken for the reader's own place. While a walk is out, the reader's
// place and the line buffers are the walk's to set; pairs_walk_end and
// pairs_walk_read set them, code_line and value_line then holding the
// last pair taken.
struct PairWalk {
    std::size_t pos;         // where the next pair's group-code line begins in in_buf
    std::size_t current_end; // where the current pair, in code_line and value_line, ends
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
inline void pairs_walk_end(PairWalk &walk)
{
    input_take_to(walk.pos);
    if (walk.pos != walk.current_end) {
        hold_pair_before(walk.pos);
        walk.current_end = walk.pos;
    }
}

// read_pair from where the walk stands, the walk then going on after it.
inline bool pairs_walk_read(PairWalk &walk)
{
    pairs_walk_end(walk);
    bool more = read_pair();
    // The read may have moved the buffer: the walk starts again from it.
    walk = pairs_walk_begin();
    return more;
}

// Where the next pair's lines lie: the group-code line at in_buf +
// code_at, code_n characters before its LF, and the value line at in_buf
// + value_at, value_n characters before its LF.
struct PairPlace {
    std::size_t code_at;
    std::size_t code_n;
    std::size_t value_at;
    std::size_t value_n;
};

// The next pair's place from the bit indices of its two LFs from
// walk.pos (the trailing zeros of mapped_lfs and of the same without its
// lowest bit), 64 for one that is not among the mapped bits. With one LF
// or none, the lengths come out too large for a pair in place. Each
// index is at most 64, whatever the width of size_t.
inline PairPlace place_pair(std::size_t pos, std::uint64_t code_lf, std::uint64_t value_lf)
{
    std::size_t code_n = static_cast<std::size_t>(code_lf);
    return {pos, code_n, pos + code_n + 1, static_cast<std::size_t>(value_lf) - code_n - 1};
}

inline PairPlace place_pair(const PairWalk &walk, std::uint64_t code_lf, std::uint64_t value_lf)
{
    return place_pair(walk.pos, code_lf, value_lf);
}

// Whether the pair can be taken in place: code_n < code_read and value_n
// < value_read, in one compare. Seldom false. code_read bytes may then be
// loaded from the group-code line's start and value_read bytes (or
// exponent_read) from the value line's.
static_assert(code_read == 16 && value_read == 2 * code_read, "one compare tests both lengths");
static_assert(code_read + value_read <= mapped_span, "a pair in place lies within a load of the map");
inline bool fits_in_place(const PairPlace &pair)
{
    return (pair.code_n | pair.value_n >> 1) < code_read;
}

// Whether the pair is in place and lies, its two LFs among it, within
// the pair_read bytes from its start, which pair_bits loads, from the bit
// indices of its LFs (place_pair): code_n < code_read and the value
// line's LF before pair_read, in one compare.
static_assert(2 * code_read == pair_read && pair_read <= value_read, "one compare tests both lengths");
inline bool fits_at_once(std::uint64_t code_lf, std::uint64_t value_lf)
{
    return ((code_lf << 1) | value_lf) < pair_read;
}

// Takes the pair: the walk moves past its value line's LF.
inline void take_pair_in_place(PairWalk &walk, const PairPlace &pair)
{
    walk.pos = pair.value_at + pair.value_n + 1;
}

// Passes over the next two pairs in place if their four LFs are among
// lf, the mapped_lfs from walk.pos, whatever the lines' lengths; false
// if not, when nothing is taken.
inline bool skip_two_pairs_in_place(PairWalk &walk, std::uint64_t lf)
{
    for (int i = 0; i < 3; i++)
        lf &= lf - 1;
    if (lf == 0)
        return false;
    walk.pos += static_cast<unsigned>(__builtin_ctzll(lf)) + std::size_t{1};
    return true;
}

// 1 when the line at in_buf + at begins with EN, as "ENDSEC" does; 0 if
// not. A number, so that two of them are tested with one branch.
inline unsigned begins_en(std::size_t at)
{
    return static_cast<unsigned>(in_buf[at] == 'E') & static_cast<unsigned>(in_buf[at + 1] == 'N');
}

// skip_two_pairs_in_place for a section converted where it lies in a
// whole drawing: false too, nothing taken, when either value line begins
// with EN, so that the pair input reads such a pair (pairs_watch_read).
inline __attribute__((always_inline)) bool skip_two_watched_pairs_in_place(PairWalk &walk, std::uint64_t lf)
{
    std::uint64_t value1 = lf & (lf - 1);
    std::uint64_t code2 = value1 & (value1 - 1);
    std::uint64_t value2 = code2 & (code2 - 1);
    if (value2 == 0)
        return false;
    std::size_t first = walk.pos + static_cast<unsigned>(__builtin_ctzll(lf)) + 1;
    std::size_t second = walk.pos + static_cast<unsigned>(__builtin_ctzll(code2)) + 1;
    if ((begins_en(first) | begins_en(second)) != 0)
        return false;
    walk.pos += static_cast<unsigned>(__builtin_ctzll(value2)) + std::size_t{1};
    return true;
}

// Makes the pair just taken in place, which fits_in_place let through,
// the current pair: code_read and value_read bytes of its lines are
// copied whole, and the LF and the NUL put in after the text.
inline void hold_pair_in_place(PairWalk &walk, const PairPlace &pair)
{
    const char *code = in_buf + pair.code_at;
    const char *value = in_buf + pair.value_at;
    std::size_t n = without_cr(code, pair.code_n);
    std::memcpy(code_line, code, code_read);
    code_line[n] = '\n';
    code_line[n + 1] = '\0';
    n = without_cr(value, pair.value_n);
    std::memcpy(value_line, value, value_read);
    value_line[n] = '\n';
    value_line[n + 1] = '\0';
    walk.current_end = walk.pos;
}

// Copies the line from in_buf + from through the LF at lf into a line
// buffer, as read_line reads it.
void copy_line(char *buffer, std::size_t from, std::size_t lf);
