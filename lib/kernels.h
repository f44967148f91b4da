// The SIMD kernels of the hot paths, all in one place. Each kernel has one
// name and a form in each namespace: portable (plain C++, every machine),
// sse2 (every x86-64) and avx2 (most x86-64 machines in use; compiled by
// target attribute, so that the build still runs everywhere). Every form
// of a kernel takes the same arguments and gives the same answer; the unit
// tests and the fuzz targets hold each form the machine can run to the
// portable one. The programs call the build's form through the namespace
// simd, chosen once below: sse2 where the target has SSE2, portable
// elsewhere and in a build configured with DXFINTS_PORTABLE_KERNELS. The
// loops that gain from the wider form (the LF map, the record loop, the
// cut's scan) are built once more for avx2 and take it where the CPU has
// it (kernels_use_avx2).
#pragma once

#include "group_code.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef DXFINTS_PORTABLE_KERNELS
#define DXFINTS_PORTABLE_KERNELS 0
#endif
#if defined(__SSE2__) && !DXFINTS_PORTABLE_KERNELS
#include <emmintrin.h>
#define DXF_HAVE_SSE2 1
#else
#define DXF_HAVE_SSE2 0
#endif
#ifndef DXFINTS_AVX2
#define DXFINTS_AVX2 1
#endif
#if DXF_HAVE_SSE2 && DXFINTS_AVX2 && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DXF_HAVE_AVX2 1
#else
#define DXF_HAVE_AVX2 0
#endif

// What the forms share: tables, and the byte tests they are built of.
namespace kernel_data {

// The bits of the first n bytes, for n from 0 to 32: a load where a shift
// of a variable count would take three instructions.
struct FirstBits {
    std::uint32_t of[33];
    constexpr FirstBits() : of{}
    {
        for (unsigned n = 0; n <= 32; n++)
            of[n] = n == 32 ? ~0u : (1u << n) - 1;
    }
};
inline constexpr FirstBits first_bits{};

inline bool is_digit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// The letter of an exponent, in either case.
inline bool is_letter_e(char c)
{
    return (c | 0x20) == 'e';
}

// The first bytes of a value that make it more than plain text: digits,
// a point, a sign, and the white space value_to_int passes over (but for
// LF, which in a value line's text can only be the end of an empty line).
constexpr std::uint64_t number_starts = (std::uint64_t{0x3FF} << '0') | std::uint64_t{1} << '.' |
                                        std::uint64_t{1} << '+' | std::uint64_t{1} << '-' |
                                        std::uint64_t{1} << ' ' | std::uint64_t{1} << '\t' |
                                        std::uint64_t{1} << '\v' | std::uint64_t{1} << '\f' |
                                        std::uint64_t{1} << '\r';

// What the first two bytes of a value line make of it. Each byte is one
// of five classes, and each pair of classes one of three kinds: text, a
// number that put_plain_value takes as it stands (a digit, "0" alone, or
// "-" and a digit other than 0), or any other form.
enum ByteClass : unsigned char { byte_text, byte_zero, byte_digit, byte_minus, byte_other };
enum PrefixKind : unsigned char { prefix_text = 1, prefix_minus = 2, prefix_other = 4 };

struct Prefixes {
    unsigned char byte_class[256];
    unsigned char kind[5][5];
    constexpr Prefixes() : byte_class{}, kind{}
    {
        for (unsigned c = 0; c < 256; c++) {
            bool starts = c < 64 && ((number_starts >> c) & 1) != 0;
            byte_class[c] = !starts ? byte_text
                            : c == '0' ? byte_zero
                            : c >= '1' && c <= '9' ? byte_digit
                            : c == '-' ? byte_minus
                                       : byte_other;
        }
        for (unsigned first = 0; first < 5; first++)
            for (unsigned second = 0; second < 5; second++) {
                unsigned char k = prefix_other;
                if (first == byte_text)
                    k = prefix_text;
                else if (first == byte_digit || (first == byte_zero && second != byte_zero && second != byte_digit))
                    k = 0;
                else if (first == byte_minus && second == byte_digit)
                    k = prefix_minus;
                kind[first][second] = k;
            }
    }
};
inline constexpr Prefixes prefixes{};

inline unsigned prefix_kind(const char *text)
{
    return prefixes.kind[prefixes.byte_class[static_cast<unsigned char>(text[0])]]
                        [prefixes.byte_class[static_cast<unsigned char>(text[1])]];
}

// put_plain_value's store: the first 8 bytes of the line, or "0" when it is
// text (is_text 1, end 0), without a branch; the end of what counts.
inline char *put_plain_text(char *p, const char *text, unsigned end, unsigned is_text)
{
    std::uint64_t w;
    std::memcpy(&w, text, 8);
    std::uint64_t zero_mask = 0 - std::uint64_t{is_text};
    w = (w & ~zero_mask) | (zero_mask & '0');
    std::memcpy(p, &w, 8);
    return p + (end | is_text);
}

// The decimal forms of the values an exponent most often gives: 0 and the
// two clamps, each padded so that 11 bytes may be copied.
inline constexpr char exponent_answers[3][16] = {"0", "2147483647", "-2147483648"};
inline constexpr unsigned char exponent_answer_sizes[3] = {1, 10, 11};

// For a line of n characters: which bytes of the input to keep, and the LF
// and NUL that end it.
struct ShortLineMasks {
    alignas(16) unsigned char keep[16][16];
    alignas(16) unsigned char lf[16][16];
    constexpr ShortLineMasks() : keep{}, lf{}
    {
        for (int n = 1; n < 16; n++)
            for (int i = 0; i < 16; i++) {
                keep[n][i] = i < n - 1 ? 0xFF : 0;
                lf[n][i] = i == n - 1 ? '\n' : 0;
            }
    }
};
inline constexpr ShortLineMasks short_line_masks{};

} // namespace kernel_data

// The kernels, as each form has them:
//
// lf_bits(p): the bytes of the 16 at p that are an LF, bit i for p[i].
//
// lf_bits64(p): the same for the 64 at p.
//
// lowest_bit(x): the place of the lowest bit of x, 64 if none.
//
// keyword_bits(p, lf, se): the bytes of the 64 at p that are an LF, and
//   those that are an S or an E, the first letters of SECTION and ENDSEC.
//
// short_line(dst, src, n): writes at dst the line of n characters at src
//   (1 <= n <= 15), its last character replaced by an LF (which stands in
//   for a CR LF where there was one), and a NUL. 16 bytes of src may be
//   read, and 16 of dst written: the bytes after the NUL are left as the
//   form makes them.
//
// On a group-code line in the read buffer, n characters without the LF
// (n < 16), a CR before the LF still among them, 16 bytes readable:
// may_be_code_zero_text(text, n): false when the line holds a digit other
//   than "0", so that it cannot be group code 0. Most group-code lines
//   are ruled out by it; the record loop makes the full test only on the
//   others, mostly the group codes 0 that end records.
// is_code_zero_text(text, n): true if the line is group code 0 as
//   is_code_zero reads it.
//
// On a value line in the read buffer, n characters without the LF
// (n < 32), a CR before the LF still among them, and 32 bytes readable
// (37 for put_plain_exponent), each writes at p the decimal form of
// value_to_int of the line and returns its end, or returns nullptr for a
// line it does not take; up to 11 bytes may be stored from p either way:
// put_plain_value(p, text, n): text (a letter first, an empty line, a
//   NUL), which is 0, and an optional "-" with one to eight digits and no
//   "e" or "E" in the line. What follows the digits cannot change the
//   value (a NUL ends the line early, which only hides an exponent), so
//   the decimal form is the sign and the digits as they stand, unless
//   they begin with a zero ("-0", "01"): those are not taken. "0.0" is
//   "0" as it stands.
// put_plain_exponent(p, text, n): a number with an exponent whose value
//   is plainly 0 or a clamp, as some writers put a tiny or a huge
//   coordinate ("1e-016", "-3.5e-015", "1.000000000000000E+20"): an
//   optional "-", an integer part of one to eight digits that does not
//   begin with 0, perhaps a point and fraction digits, and an exponent of
//   one to three digits that takes all the integer digits away or makes
//   more than ten.

namespace portable {

using namespace kernel_data;

inline unsigned lf_bits(const char *p)
{
    unsigned bits = 0;
    for (unsigned i = 0; i < 16; i++)
        bits |= static_cast<unsigned>(p[i] == '\n') << i;
    return bits;
}

inline std::uint64_t lf_bits64(const char *p)
{
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 64; i++)
        bits |= static_cast<std::uint64_t>(p[i] == '\n') << i;
    return bits;
}

inline std::uint64_t lowest_bit(std::uint64_t x)
{
    return x == 0 ? 64 : static_cast<unsigned>(__builtin_ctzll(x));
}

inline void keyword_bits(const char *p, std::uint64_t &lf, std::uint64_t &se)
{
    lf = se = 0;
    for (int i = 0; i < 64; i++) {
        lf |= static_cast<std::uint64_t>(p[i] == '\n') << i;
        se |= static_cast<std::uint64_t>(p[i] == 'S' || p[i] == 'E') << i;
    }
}

inline void short_line(char *dst, const char *src, std::size_t n)
{
    std::memcpy(dst, src, n - 1);
    dst[n - 1] = '\n';
    dst[n] = '\0';
}

inline bool may_be_code_zero_text(const char *text, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++)
        if (text[i] >= '1' && text[i] <= '9')
            return false;
    return true;
}

inline bool is_code_zero_text(const char *text, std::size_t n)
{
    n -= n >= 1 && text[n - 1] == '\r';
    return is_code_text(text, n, '0');
}

inline char *put_plain_value(char *p, const char *text, std::size_t n)
{
    unsigned kind = prefix_kind(text);
    bool negative = (kind & prefix_minus) != 0;
    if ((kind & prefix_text) != 0) {
        std::memcpy(p, "0\0\0\0\0\0\0", 8);
        return p + 1;
    }
    std::size_t end = negative;
    while (end < 16 && is_digit(text[end]))
        end++;
    bool exponent = false;
    for (std::size_t i = 0; i < n; i++)
        exponent |= is_letter_e(text[i]);
    if ((kind & prefix_other) != 0 || end == 0 || end > 8 || exponent)
        return nullptr;
    std::memcpy(p, text, 8);
    return p + end;
}

inline char *put_plain_exponent(char *p, const char *text, std::size_t n)
{
    std::size_t negative = text[0] == '-';
    std::size_t end = negative;
    while (end < 32 && is_digit(text[end]))
        end++;
    std::size_t k = end - negative; // integer digits
    if (k < 1 || k > 8 || text[negative] == '0')
        return nullptr;
    std::size_t at = 0; // the exponent's letter
    while (at < n && !is_letter_e(text[at]))
        at++;
    if (at == n)
        return nullptr;
    // Right after the integer digits, or after a point and fraction
    // digits only.
    bool mantissa = at == end;
    if (at > end && text[end] == '.') {
        mantissa = true;
        for (std::size_t i = end + 1; i < at; i++)
            mantissa &= is_digit(text[i]);
    }
    if (!mantissa)
        return nullptr;
    bool down = text[at + 1] == '-';
    std::size_t from = at + 1 + (down || text[at + 1] == '+');
    std::size_t count = 0;
    unsigned e = 0;
    while (from + count < 32 && is_digit(text[from + count]))
        e = e * 10 + static_cast<unsigned>(text[from + count++] - '0');
    if (count < 1 || count > 3)
        return nullptr;
    bool zero = down && e >= k;
    bool clamp = !down && e + k >= 11;
    if (!zero && !clamp)
        return nullptr;
    unsigned answer = zero ? 0 : 1 + static_cast<unsigned>(negative);
    std::memcpy(p, exponent_answers[answer], 11);
    return p + exponent_answer_sizes[answer];
}

} // namespace portable

#if DXF_HAVE_SSE2
namespace sse2 {

using namespace kernel_data;
using portable::lowest_bit;

// Bit i for each of the 16 bytes at v that is a decimal digit.
inline unsigned digit_bits(__m128i v)
{
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)));
}

// Bit i for each of the 16 bytes at v that is an "e" or an "E".
inline unsigned letter_e_bits(__m128i v)
{
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('e'))));
}

// n, less one for a CR at its end: the length of a line's text in place.
inline unsigned without_cr(const char *text, std::size_t n)
{
    return static_cast<unsigned>(n) - ((n != 0) & (text[n - (n != 0)] == '\r'));
}

inline unsigned lf_bits(const char *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
}

inline std::uint64_t lf_bits64(const char *p)
{
    return lf_bits(p) | std::uint64_t{lf_bits(p + 16)} << 16 | std::uint64_t{lf_bits(p + 32)} << 32 |
           std::uint64_t{lf_bits(p + 48)} << 48;
}

inline void keyword_bits(const char *p, std::uint64_t &lf, std::uint64_t &se)
{
    const __m128i k_lf = _mm_set1_epi8('\n');
    const __m128i k_s = _mm_set1_epi8('S');
    const __m128i k_e = _mm_set1_epi8('E');
    lf = se = 0;
    for (int i = 0; i < 64; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        lf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, k_lf)))) << i;
        __m128i letter = _mm_or_si128(_mm_cmpeq_epi8(v, k_s), _mm_cmpeq_epi8(v, k_e));
        se |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(letter))) << i;
    }
}

// The line is built in a register and stored at once, so that reading it
// back right away does not stall on a mix of wide and narrow stores.
inline void short_line(char *dst, const char *src, std::size_t n)
{
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    v = _mm_and_si128(v, _mm_load_si128(reinterpret_cast<const __m128i *>(short_line_masks.keep[n])));
    v = _mm_or_si128(v, _mm_load_si128(reinterpret_cast<const __m128i *>(short_line_masks.lf[n])));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), v);
}

inline bool may_be_code_zero_text(const char *text, std::size_t n)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('1'));
    unsigned digit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(8)), d)));
    return (digit & first_bits.of[n]) == 0;
}

// Without a branch on the line's form, padded or bare, CR or not: every
// byte before the line end is a blank, a tab or a "0", and there is one
// "0".
inline bool is_code_zero_text(const char *text, std::size_t n)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    // A blank and a "0" differ in one bit only, and no other byte becomes
    // a blank without it.
    const __m128i blank_or_zero = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(~0x10)), _mm_set1_epi8(' '));
    const __m128i tab = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
    unsigned allowed = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank_or_zero, tab)));
    unsigned zero = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('0'))));
    unsigned line = (1u << without_cr(text, n)) - 1;
    unsigned z = zero & line;
    return ((allowed & line) == line) & (z != 0) & ((z & (z - 1)) == 0);
}

// The two forms are told apart without a branch, since they come at
// random.
inline __attribute__((always_inline)) char *put_plain_value(char *p, const char *text, std::size_t n)
{
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
    unsigned exponent = (letter_e_bits(lo) | letter_e_bits(hi) << 16) & first_bits.of[n];
    unsigned digit = digit_bits(lo);
    unsigned kind = prefix_kind(text);
    unsigned is_text = kind & prefix_text;
    unsigned negative = (kind >> 1) & 1;
    unsigned end = static_cast<unsigned>(__builtin_ctz(~(digit | negative))); // sign and digits
    // Set for any other form of number: more than eight characters of
    // sign and digits, an exponent, or another beginning. A number seldom
    // has one, and the test is made only once, on all of them.
    unsigned other = (kind & prefix_other) | ((((end - 1) >> 3) | exponent) & (is_text - 1));
    if (other != 0)
        return nullptr;
    return put_plain_text(p, text, end, is_text);
}

inline char *put_plain_exponent(char *p, const char *text, std::size_t n)
{
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
    unsigned digit = digit_bits(lo) | digit_bits(hi) << 16;
    unsigned exponent = (letter_e_bits(lo) | letter_e_bits(hi) << 16) & first_bits.of[n];
    unsigned negative = text[0] == '-';
    unsigned end = static_cast<unsigned>(__builtin_ctz(~(digit | negative))); // sign and integer digits
    unsigned k = end - negative;
    unsigned leading = (k - 1 < 8) & (static_cast<unsigned char>(text[negative]) != '0');
    // The exponent's letter right after the integer digits, or after a
    // point and fraction digits only.
    unsigned at = static_cast<unsigned>(__builtin_ctz(exponent | 1u << 31));
    unsigned fraction = ((1u << at) - 1) & ~((2u << end) - 1);
    unsigned mantissa = (at == end) | ((text[end] == '.') & ((digit & fraction) == fraction) & (at > end));
    unsigned char sign = static_cast<unsigned char>(text[at + 1]);
    unsigned down = sign == '-';
    unsigned from = at + 1 + (down | (sign == '+'));
    unsigned count = static_cast<unsigned>(__builtin_ctzll(~(std::uint64_t{digit} >> from))); // from <= 33
    // Up to three exponent digits, right-aligned in three bytes.
    std::uint32_t w;
    std::memcpy(&w, text + from, 4);
    w = (w - 0x30303030u) << (8 * ((3 - count) & 3));
    unsigned e = (w & 0xFF) * 100 + ((w >> 8) & 0xFF) * 10 + ((w >> 16) & 0xFF);
    unsigned zero = down & (e >= k);
    unsigned clamp = (down ^ 1) & (e + k >= 11);
    unsigned plain = (exponent != 0) & leading & mantissa & (count - 1 < 3) & (zero | clamp);
    if (plain == 0)
        return nullptr;
    unsigned answer = (zero ^ 1) * (1 + negative);
    std::memcpy(p, exponent_answers[answer], 11);
    return p + exponent_answer_sizes[answer];
}

} // namespace sse2
#endif

#if DXF_HAVE_AVX2
// The wider form of the scans; the kernels that do not gain from 32 bytes
// a compare are the sse2 ones.
namespace avx2 {

using namespace kernel_data;
using sse2::is_code_zero_text;
using sse2::lf_bits;
using sse2::put_plain_exponent;
using sse2::short_line;

__attribute__((target("avx2"))) inline std::uint32_t byte_bits(__m256i v, char c)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
}

// The count of trailing zeros that BMI has gives 64 for no bit.
__attribute__((target("bmi"))) inline std::uint64_t lowest_bit(std::uint64_t x)
{
    return _tzcnt_u64(x);
}

__attribute__((target("avx2"))) inline std::uint64_t lf_bits64(const char *p)
{
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    return byte_bits(lo, '\n') | std::uint64_t{byte_bits(hi, '\n')} << 32;
}

// The bytes of v that are an S or an E, by one lookup of each byte's low
// half: the table holds "S" at 3 and "E" at 5, and at every other place a
// byte whose low half is not that place, so that no other byte finds
// itself there (and a byte with its top bit set finds 0).
__attribute__((target("avx2"))) inline std::uint32_t first_letter_bits(__m256i v)
{
    const __m256i table = _mm256_setr_epi8(-1, -1, -1, 'S', -1, 'E', -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1,
                                           'S', -1, 'E', -1, -1, -1, -1, -1, -1, -1, -1, -1, 0);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v)));
}

__attribute__((target("avx2"))) inline void keyword_bits(const char *p, std::uint64_t &lf, std::uint64_t &se)
{
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    lf = byte_bits(lo, '\n') | std::uint64_t{byte_bits(hi, '\n')} << 32;
    se = first_letter_bits(lo) | std::uint64_t{first_letter_bits(hi)} << 32;
}

// The first n bits, n < 32, in one instruction.
__attribute__((target("bmi2"))) inline std::uint32_t first_bits_of(std::uint32_t bits, std::size_t n)
{
    return _bzhi_u32(bits, static_cast<unsigned>(n));
}

__attribute__((target("avx2,bmi2"))) inline bool may_be_code_zero_text(const char *text, std::size_t n)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('1'));
    unsigned digit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(8)), d)));
    return first_bits_of(digit, n) == 0;
}

// The whole line in one register, and the number's form from its first
// byte and its digits' bits. first_class says of each byte whether it is
// a "-" (bit 0) and whether a value that begins with it is text (bit 1);
// plain_ends gives, for a number with a zero first or not (2) and a "-"
// or not (1), the lengths of sign and digits that put_plain_value takes
// as it stands, a bit each. Text is told apart from a number without a
// branch, as in sse2.
struct PlainForms {
    unsigned char first_class[256];
    std::uint16_t plain_ends[4];
    constexpr PlainForms() : first_class{}, plain_ends{0x1FE, 0x1FC, 0x002, 0}
    {
        for (unsigned c = 0; c < 256; c++)
            first_class[c] = static_cast<unsigned char>((c == '-') | (prefixes.byte_class[c] == byte_text) << 1);
    }
};
inline constexpr PlainForms plain_forms{};

__attribute__((target("avx2,bmi,bmi2"))) inline char *put_plain_value(char *p, const char *text, std::size_t n)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
    std::uint32_t exponent = first_bits_of(
        static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('e')))),
        n);
    // The digits of the first 16 bytes, those other than "0" by the
    // constants of may_be_code_zero_text, which the loop holds already,
    // and the "0"s apart.
    const __m128i t = _mm_sub_epi8(_mm256_castsi256_si128(v), _mm_set1_epi8('1'));
    unsigned nonzero = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(8)), t)));
    unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(t, _mm_set1_epi8(-1))));
    unsigned digit = nonzero | zeros;
    unsigned first = plain_forms.first_class[static_cast<unsigned char>(text[0])];
    unsigned negative = first & 1;
    unsigned is_text = first >> 1;
    unsigned end = _tzcnt_u32(~(digit | negative)); // sign and digits, at most 16
    unsigned zero_first = (zeros >> negative) & 1;
    unsigned plain = (std::uint32_t{plain_forms.plain_ends[zero_first * 2 + negative]} >> end) & 1;
    // Text is 0 whatever follows; a number is plain without an exponent.
    if ((is_text | (plain > exponent)) == 0)
        return nullptr;
    return put_plain_text(p, text, end, is_text);
}

} // namespace avx2

// Whether this machine runs the avx2 forms, as its CPU says: AVX2, and
// the bit instructions every CPU with AVX2 has, which the loops built for
// it use too.
inline bool avx2_runs()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}

// Between these brackets, functions are compiled for AVX2 and those bit
// instructions: the loops that are built once more for the avx2 form.
#if defined(__clang__)
#define DXF_AVX2_BEGIN _Pragma("clang attribute push (__attribute__((target(\"avx2,bmi,bmi2,popcnt\"))), apply_to = function)")
#define DXF_AVX2_END _Pragma("clang attribute pop")
#else
#define DXF_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2,popcnt\")")
#define DXF_AVX2_END _Pragma("GCC pop_options")
#endif
#else
inline bool avx2_runs()
{
    return false;
}
#endif

// Whether the loops built for avx2 are taken: where the machine runs them,
// unless a test has chosen otherwise.
bool kernels_use_avx2();

// For the tests, which run each loop's every form: true takes the avx2
// loops where the machine runs them, false the build's simd form.
void kernels_choose_avx2(bool avx2);

// The build's form of every kernel.
#if DXF_HAVE_SSE2
namespace simd = sse2;
#else
namespace simd = portable;
#endif
