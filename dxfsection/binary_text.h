// A binary drawing's pairs as ASCII DXF text: the types of the group
// codes looked up, the sizes of their values, and the lines of the group
// codes, which the binary cut (binary_cut.cpp) and its copy loop
// (copy_run.inc) share.
#pragma once

#include "real_text.h"
#include "value_types.h"

#include <charconv>
#include <cstddef>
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
