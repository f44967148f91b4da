// A binary drawing's pairs as ASCII DXF text: the types of the group
// codes looked up, the sizes of their values, and the lines of the group
// codes, which the binary cut (binary_cut.cpp) and its copy loop
// (copy_run.inc) share.
#pragma once

#include "real_text.h"
#include "value_types.h"
#include "words.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The types of the group codes that have one, 0 to 1071, as a table to
// look each code up in.
struct CodeTypes {
    ValueType of[typed_codes];
};
constexpr CodeTypes make_code_types()
{
    CodeTypes t{};
    for (unsigned c = 0; c < typed_codes; c++)
        t.of[c] = type_in_ranges(c);
    return t;
}
inline constexpr CodeTypes code_types = make_code_types();

// The bytes a value of a number type or a boolean takes.
constexpr std::size_t fixed_size(ValueType type)
{
    return type == ValueType::real || type == ValueType::int64 ? 8
           : type == ValueType::int32                          ? 4
           : type == ValueType::int16                          ? 2
                                                               : 1;
}

// The most bytes a value other than a string takes as text: a chunk of
// 255 bytes in hex.
constexpr std::size_t max_value_text = 2 * 255;
static_assert(max_value_text >= real_text_room, "a double's text fits the room of a value");

// The most bytes a group code's line takes: five digits and its LF.
constexpr std::size_t max_code_text = 6;

// The bytes code_text may write: a code's line is stored as one word.
constexpr std::size_t code_text_room = 8;

// The most bytes of input a pair other than a string takes: three bytes
// of group code and a chunk of 255 bytes after its count.
constexpr std::size_t max_pair_input = 3 + 1 + 255;

// The group-code lines of the codes that have a type, each as the eight
// bytes code_text stores: the code right-aligned in three columns (four
// digits from 1000) and its LF, then the line's length in the last byte.
struct CodeLines {
    char of[typed_codes][code_text_room];
};
constexpr CodeLines make_code_lines()
{
    CodeLines t{};
    for (unsigned c = 0; c < typed_codes; c++) {
        char *line = t.of[c];
        unsigned n = c < 1000 ? 3 : 4;
        for (unsigned i = 0, d = c; i < n; i++, d /= 10)
            line[n - 1 - i] = d == 0 && i > 0 ? ' ' : static_cast<char>('0' + d % 10);
        line[n] = '\n';
        line[code_text_room - 1] = static_cast<char>(n + 1);
    }
    return t;
}
inline constexpr CodeLines code_lines = make_code_lines();
static_assert(max_code_text < code_text_room, "a line and its length fit a word");

// Writes the group code's line at out, where code_text_room bytes are
// free, the code right-aligned in three columns: its end.
inline char *code_text(unsigned code, char *out)
{
    if (code < typed_codes) {
        std::memcpy(out, code_lines.of[code], code_text_room);
        return out + code_lines.of[code][code_text_room - 1];
    }
    out = std::to_chars(out, out + max_code_text, code).ptr;
    *out++ = '\n';
    return out;
}

// Where a string value may end, 8 bytes at a time: the offset of the
// first NUL, LF, CR or byte 26 among the 8 bytes at p, or 8 when there is
// none. A byte is zero in x when (x - ones) & ~x & highs has its high
// bit; that test may mark bytes after the first zero too, never one
// before it, so the lowest bit marked is the first of the four bytes in
// the word. LF (0A) and byte 26 (1A) differ only in the bit 10, which is
// set in both before one test finds either.
inline unsigned string_end_in_word(const char *p)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    std::uint64_t w = load_le64(p);
    std::uint64_t nul = (w - ones) & ~w & highs;
    std::uint64_t x = (w | ones * 0x10) ^ (ones * 0x1A);
    std::uint64_t lf_or_eof = (x - ones) & ~x & highs;
    std::uint64_t cr = ((w ^ ones * '\r') - ones) & ~(w ^ ones * '\r') & highs;
    std::uint64_t ends = nul | lf_or_eof | cr;
    return ends != 0 ? static_cast<unsigned>(__builtin_ctzll(ends)) >> 3 : 8;
}

// The group code of the pair at at, in one byte (255 and two more for a
// larger code) or in two: where its value begins.
inline __attribute__((always_inline)) const char *read_code_at(const char *at, bool one_byte_codes, unsigned *code)
{
    const auto *u = reinterpret_cast<const unsigned char *>(at);
    if (!one_byte_codes) {
        *code = u[0] | static_cast<unsigned>(u[1]) << 8;
        return at + 2;
    }
    if (u[0] != 255) {
        *code = u[0];
        return at + 1;
    }
    *code = u[1] | static_cast<unsigned>(u[2]) << 8;
    return at + 3;
}
