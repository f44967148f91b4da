// The tests of the format that both programs make on a pair: group code 0
// (or 2), padded with blanks or tabs or bare, and the keywords of a value.
// The tests on every pair are inline: they sit in the programs' hot loops.
// The same tests on a line in place in the read buffer, as the record loop
// makes them, are kernels (kernels.h: may_be_code_zero_text,
// is_code_zero_text).
#pragma once

#include "lines.h"
#include "words.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// A blank or a tab, which may pad a group code on either side.
inline bool is_pad(char c)
{
    return c == ' ' || c == '\t';
}

inline bool is_digit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// On a line as a program holds it: NUL-terminated, its line end an LF
// (CR LF read as LF); a line cut for its length has none.

// True if the line is group code 0: "0", possibly padded with blanks or
// tabs on either side, and its LF.
inline bool is_code_zero(const char *line)
{
    while (is_pad(*line))
        line++;
    if (*line++ != '0')
        return false;
    while (is_pad(*line))
        line++;
    return *line == '\n';
}

// The same for a whole line buffer, of which the first 4 bytes may be read
// whatever the line's length. Most writers pad group codes to three
// columns: "  0" ends a record, and " 10" or "  8" are told apart from it
// at once; everything else takes the general test.
inline bool is_code_zero_in_buffer(const char *line)
{
    // The line's first 4 bytes, the first in the lowest bits.
    std::uint32_t w = load_le32(line);
    if (w == word_of("  0\n"))
        return true;
    unsigned tens = ((w >> 8) & 0xFF) - '1';
    unsigned ones = ((w >> 16) & 0xFF) - '1';
    // " ?0\n" with a digit from 1 to 9 at ?, or "  ?\n".
    bool other = ((w & 0xFFFF00FFu) == 0x0A300020u && tens < 9) || ((w & 0xFF00FFFFu) == 0x0A002020u && ones < 9);
    return !other && is_code_zero(line);
}

// True if the line is exactly ENDSEC and its LF, the end of a section.
inline bool is_endsec(const char *line)
{
    return std::memcmp(line, "ENDSEC\n", 8) == 0;
}

// On a line's text as the input has it, n bytes with its line end (LF or
// CR LF) taken off. A line longer than line_text_max characters is read
// as a cut line, without its LF, and so is never one of these.

// True if the text is the one-digit group code code, padded or bare.
bool is_code_text(const char *text, std::size_t n, char code);

// True if the text is group code 0 as writers mostly put it: "0" bare,
// or right-aligned in three characters ("  0"), each perhaps with the CR
// of a CR LF still after it; false for any other text, which may be
// group code 0 all the same (is_code_text says). n is below 16, and 4
// bytes of text are read whatever n is.
struct CommonCodeZeros {
    std::uint32_t mask[16];
    std::uint32_t text[16];
    constexpr CommonCodeZeros() : mask{}, text{}
    {
        for (unsigned n = 0; n < 16; n++)
            text[n] = 1; // no text of n bytes, masked to none, is 1
        mask[1] = 0xFF;
        text[1] = '0';
        mask[2] = 0xFFFF;
        text[2] = '0' | '\r' << 8;
        mask[3] = 0xFFFFFF;
        text[3] = ' ' | ' ' << 8 | '0' << 16;
        mask[4] = 0xFFFFFFFF;
        text[4] = ' ' | ' ' << 8 | '0' << 16 | static_cast<std::uint32_t>('\r') << 24;
    }
};
inline constexpr CommonCodeZeros common_code_zeros{};

inline bool is_common_code_zero_text(const char *text, std::size_t n)
{
    return (load_le32(text) & common_code_zeros.mask[n]) == common_code_zeros.text[n];
}

// True if the text is word exactly: letter case counts, no blank is
// trimmed.
inline bool is_word_text(const char *text, std::size_t n, const char *word, std::size_t word_n)
{
    return n == word_n && n <= line_text_max && std::memcmp(text, word, n) == 0;
}
