// The sse2 form of the kernels (kernels.h): 16 bytes a compare. Every
// x86-64 CPU has SSE2, and so it is the baseline there; a 32-bit x86
// build, whose baseline does not have it, compiles the form by target
// attribute (DXF_SSE2_BEGIN and DXF_SSE2_END around it and its loops) and
// takes it where the CPU has SSE2, as nearly every one in use has.
#pragma once

#if !DXFINTS_PORTABLE_KERNELS && defined(__SSE2__)
#include <emmintrin.h>
#define DXF_HAVE_SSE2 1
#define DXF_SSE2_BY_ATTRIBUTE 0
#define DXF_SSE2_BEGIN
#define DXF_SSE2_END
#elif !DXFINTS_PORTABLE_KERNELS && defined(__i386__) && defined(__GNUC__)
#include <emmintrin.h>
#define DXF_HAVE_SSE2 1
#define DXF_SSE2_BY_ATTRIBUTE 1
#if defined(__clang__)
#define DXF_SSE2_BEGIN _Pragma("clang attribute push (__attribute__((target(\"sse2\"))), apply_to = function)")
#define DXF_SSE2_END _Pragma("clang attribute pop")
#else
#define DXF_SSE2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"sse2\")")
#define DXF_SSE2_END _Pragma("GCC pop_options")
#endif
#else
#define DXF_HAVE_SSE2 0
#define DXF_SSE2_BY_ATTRIBUTE 0
#endif

#if DXF_HAVE_SSE2
DXF_SSE2_BEGIN
namespace sse2 {

using namespace kernel_data;
using portable::trailing_zeros;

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

// Bit i for each of the 16 bytes at p that is c, and the same for 64.
inline unsigned byte_bits(const char *p, char c)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

inline std::uint64_t byte_bits64(const char *p, char c)
{
    return byte_bits(p, c) | std::uint64_t{byte_bits(p + 16, c)} << 16 | std::uint64_t{byte_bits(p + 32, c)} << 32 |
           std::uint64_t{byte_bits(p + 48, c)} << 48;
}

inline std::uint64_t lf_bits64(const char *p)
{
    return byte_bits64(p, '\n');
}

inline std::uint64_t ctrl_z_bits64(const char *p)
{
    return byte_bits64(p, 26);
}

// The programs' search for byte 26 runs on the kernels below.
constexpr bool ctrl_z_by_memchr = false;

inline bool has_ctrl_z128(const char *p)
{
    const __m128i k = _mm_set1_epi8(26);
    __m128i any = _mm_setzero_si128();
    for (int i = 0; i < 128; i += 16)
        any = _mm_or_si128(any, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), k));
    return _mm_movemask_epi8(any) != 0;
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

// The scan's quick test, from the exact bits: a line that begins with S
// or E may begin a keyword.
inline bool may_begin_keyword(const char *p, bool starting, std::uint64_t &lines)
{
    std::uint64_t se;
    keyword_bits(p, lines, se);
    return (((lines << 1) | static_cast<std::uint64_t>(starting)) & se) != 0;
}

// Builds the line in a register and stores it at once, so that reading
// it back right away does not stall on a mix of wide and narrow stores.
inline void short_line(char *dst, const char *src, std::size_t n)
{
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    v = _mm_and_si128(v, _mm_load_si128(reinterpret_cast<const __m128i *>(short_line_masks.keep[n])));
    v = _mm_or_si128(v, _mm_load_si128(reinterpret_cast<const __m128i *>(short_line_masks.lf[n])));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), v);
}

// The n lowest bits of bits (n <= 32), the rest cleared.
inline std::uint32_t keep_low_bits(std::uint32_t bits, std::size_t n)
{
    return bits & low_masks.of[n];
}

// Bit i for each of the 16 bytes of v less "1" (d) that is a digit other
// than "0": d from 0 to 8.
inline unsigned nonzero_digit_bits(__m128i d)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(8)), d)));
}

inline bool may_be_code_zero_text(const char *text, std::size_t n)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    return (nonzero_digit_bits(_mm_sub_epi8(v, _mm_set1_epi8('1'))) & low_masks.of[n]) == 0;
}

// Without a branch on the line's shape, padded or bare, CR or not: every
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

// Tells text from a number without a branch, since the two come at
// random.
inline __attribute__((always_inline)) char *put_plain_value(char *p, const char *text, std::size_t n)
{
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
    unsigned exponent = (letter_e_bits(lo) | letter_e_bits(hi) << 16) & low_masks.of[n];
    unsigned digit = digit_bits(lo);
    unsigned kind = prefix_kind(text);
    unsigned is_text = kind & prefix_text;
    unsigned negative = (kind >> 1) & 1;
    unsigned end = static_cast<unsigned>(__builtin_ctz(~(digit | negative))); // sign and digits
    // Set for any other shape of number: more than eight characters of
    // sign and digits, an exponent, or another beginning. A number seldom
    // has one, and the test is made only once, on all of them.
    unsigned other = (kind & prefix_other) | ((((end - 1) >> 3) | exponent) & (is_text - 1));
    if (other != 0)
        return nullptr;
    return put_plain_text(p, text, end, is_text);
}

// The digits and "0"s of the pair's first 16 bytes, where its group-code
// line and a short value's digits lie, and every byte after them marked
// a digit, which leaves a value whose digits reach them to the careful
// path; the letters e of all 32.
inline PairBits pair_bits(const char *p)
{
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    const __m128i d = _mm_sub_epi8(lo, _mm_set1_epi8('1'));
    unsigned nonzero = nonzero_digit_bits(d);
    unsigned zero = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_set1_epi8(-1))));
    return {nonzero | 0xFFFF0000u, zero, letter_e_bits(lo) | letter_e_bits(hi) << 16};
}
// On x86-64, whose 16 registers hold the loop that takes the pair at
// once; 32-bit x86 has 8, and tests a line at a time.
#if defined(__x86_64__)
constexpr bool pairs_at_once = true;
#else
constexpr bool pairs_at_once = false;
#endif
constexpr std::uint64_t pair_lf_stops = std::uint64_t{3} << pair_read;

// A line without an exponent is left at once; most that put_plain_value
// leaves have one.
inline char *put_plain_exponent(char *p, const char *text, std::size_t n)
{
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
    unsigned exponent = (letter_e_bits(lo) | letter_e_bits(hi) << 16) & low_masks.of[n];
    if (exponent == 0)
        return nullptr;
    unsigned digit = digit_bits(lo) | digit_bits(hi) << 16;
    return put_exponent_answer(p, text, digit, static_cast<unsigned>(__builtin_ctz(exponent)));
}

} // namespace sse2
DXF_SSE2_END
#endif
