// The tests of the format that both programs make on a pair: group code 0
// (or 2), padded with blanks or tabs or bare, and the keywords of a value.
// The tests on every pair are inline: they sit in the programs' hot loops.
#pragma once

#include "kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

inline bool is_pad(char c)
{
    return c == ' ' || c == '\t';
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
inline bool is_code_zero_line(const char *line)
{
    std::uint32_t w;
    std::memcpy(&w, line, 4);
    if (w == 0x0A302020u) // "  0\n"
        return true;
    unsigned tens = ((w >> 8) & 0xFF) - '1';
    unsigned ones = ((w >> 16) & 0xFF) - '1';
    bool other = ((w & 0xFFFF00FFu) == 0x0A300020u && tens < 9) || ((w & 0xFF00FFFFu) == 0x0A002020u && ones < 9);
    return !other && is_code_zero(line);
}

// True if the line is exactly ENDSEC and its LF, the end of a section.
inline bool is_endsec(const char *line)
{
    return std::memcmp(line, "ENDSEC\n", 8) == 0;
}

// On a line's text as the input has it, n bytes with its line end (LF or
// CR LF) taken off. A line longer than max_text characters is read as a
// cut line, without its LF, and so is never one of these.
constexpr std::size_t max_text = 4094;

// True if the text is the one-digit group code code, padded or bare.
bool is_code_text(const char *text, std::size_t n, char code);

// True if the text is word exactly: letter case counts, no blank is
// trimmed.
inline bool is_word_text(const char *text, std::size_t n, const char *word, std::size_t word_n)
{
    return n == word_n && n <= max_text && std::memcmp(text, word, n) == 0;
}

// On a group-code line in the read buffer: n characters without the LF
// (n < 16), a CR before the LF still among them, and 16 bytes readable
// from text. True if it is group code 0 as is_code_zero reads it.
inline bool is_zero_code_portable(const char *text, std::size_t n)
{
    n -= n >= 1 && text[n - 1] == '\r';
    return is_code_text(text, n, '0');
}

#if DXF_HAVE_SSE2
// Without a branch on the line's form, padded or bare, CR or not: every
// byte before the line end is a blank, a tab or a "0", and there is one
// "0". The record loop asks it only of the lines may_be_zero_code lets
// through, mostly the group codes 0 that end records.
inline bool is_zero_code_sse2(const char *text, std::size_t n)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    // A blank and a "0" differ in one bit only, and no other byte becomes
    // a blank without it.
    const __m128i blank_or_zero = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(~0x10)), _mm_set1_epi8(' '));
    const __m128i tab = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
    unsigned allowed = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank_or_zero, tab)));
    unsigned zero = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('0'))));
    unsigned length = static_cast<unsigned>(n) - ((n != 0) & (text[n - (n != 0)] == '\r'));
    unsigned line = (1u << length) - 1;
    unsigned z = zero & line;
    return ((allowed & line) == line) & (z != 0) & ((z & (z - 1)) == 0);
}
#endif

// A quick test that the line is not group code 0 (it holds a digit other
// than "0"), which most group-code lines pass: the record loop makes the
// full test only on the others, mostly the group codes 0 that end records.
inline bool may_be_zero_code_portable(const char *text, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++)
        if (text[i] >= '1' && text[i] <= '9')
            return false;
    return true;
}

#if DXF_HAVE_SSE2
inline bool may_be_zero_code_sse2(const char *text, std::size_t n)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('1'));
    unsigned digit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(8)), d)));
    return (digit & first_bits.of[n]) == 0;
}
#endif

inline bool may_be_zero_code(const char *text, std::size_t n)
{
#if DXF_HAVE_SSE2
    return may_be_zero_code_sse2(text, n);
#else
    return may_be_zero_code_portable(text, n);
#endif
}

inline bool is_zero_code(const char *text, std::size_t n)
{
#if DXF_HAVE_SSE2
    return is_zero_code_sse2(text, n);
#else
    return is_zero_code_portable(text, n);
#endif
}
