// The avx2 form of the kernels (kernels.h), for the x86-64 CPUs that have
// AVX2 and the bit instructions that come with it (BMI, BMI2, POPCNT):
// compiled by target attribute, so that the build runs on every x86-64,
// and taken where the CPU has them (kernels.cpp). A build configured with
// -DDXFINTS_AVX2=OFF leaves it out, as a machine without AVX2 runs.
#pragma once

#ifndef DXFINTS_AVX2
#define DXFINTS_AVX2 1
#endif
#if DXF_HAVE_SSE2 && DXFINTS_AVX2 && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DXF_HAVE_AVX2 1
#else
#define DXF_HAVE_AVX2 0
#endif

#if DXF_HAVE_AVX2
// The wider form of the scans; the kernels that do not gain from 32 bytes
// a compare are the sse2 ones.
namespace avx2 {

using namespace kernel_data;
using sse2::is_code_zero_text;
using sse2::put_plain_exponent;
using sse2::short_line;

__attribute__((target("avx2"))) inline std::uint32_t byte_bits(__m256i v, char c)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
}

// BMI's count of trailing zeros gives 64 for no bit.
__attribute__((target("bmi"))) inline std::uint64_t trailing_zeros(std::uint64_t x)
{
    return _tzcnt_u64(x);
}

// Bit i for each of the 64 bytes at p that is c.
__attribute__((target("avx2"))) inline std::uint64_t byte_bits64(const char *p, char c)
{
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    return byte_bits(lo, c) | std::uint64_t{byte_bits(hi, c)} << 32;
}

__attribute__((target("avx2"))) inline std::uint64_t lf_bits64(const char *p)
{
    return byte_bits64(p, '\n');
}

__attribute__((target("avx2"))) inline std::uint64_t ctrl_z_bits64(const char *p)
{
    return byte_bits64(p, 26);
}

// The programs' search for byte 26 runs on the kernels below.
constexpr bool ctrl_z_by_memchr = false;

__attribute__((target("avx2"))) inline bool has_ctrl_z128(const char *p)
{
    const __m256i k = _mm256_set1_epi8(26);
    __m256i any = _mm256_setzero_si256();
    for (int i = 0; i < 128; i += 32)
        any = _mm256_or_si256(any, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i)), k));
    return _mm256_movemask_epi8(any) != 0;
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

// The scan's quick test, from the exact bits: a line that begins with S
// or E may begin a keyword.
__attribute__((target("avx2"))) inline bool may_begin_keyword(const char *p, bool starting, std::uint64_t &lines)
{
    std::uint64_t se;
    keyword_bits(p, lines, se);
    return (((lines << 1) | static_cast<std::uint64_t>(starting)) & se) != 0;
}

// The n lowest bits of bits, the rest cleared (n < 32), in one
// instruction: the mask of a line's first n bytes.
__attribute__((target("bmi2"))) inline std::uint32_t keep_low_bits(std::uint32_t bits, std::size_t n)
{
    return _bzhi_u32(bits, static_cast<unsigned>(n));
}

__attribute__((target("avx2,bmi2"))) inline bool may_be_code_zero_text(const char *text, std::size_t n)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('1'));
    unsigned digit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(8)), d)));
    return keep_low_bits(digit, n) == 0;
}

// The whole line in one register, and the number's shape from its first
// byte and its digits' bits. first_class says of each byte whether it is
// a "-" (bit 8) and whether a value that begins with it is text (bit 9),
// and holds in its low byte the first byte written for such a value:
// the byte itself, or the "0" of text; plain_ends gives, for a number
// with a zero first or not (2) and a "-" or not (1), the lengths of sign
// and digits that put_plain_value takes as it stands, a bit each. Text
// is told apart from a number without a branch, as in sse2.
struct PlainShapes {
    std::uint16_t first_class[256];
    std::uint16_t plain_ends[4];
    constexpr PlainShapes() : first_class{}, plain_ends{0x1FE, 0x1FC, 0x002, 0}
    {
        for (unsigned c = 0; c < 256; c++) {
            bool text = prefixes.byte_class[c] == byte_text;
            unsigned first = text ? unsigned{'0'} : c;
            first_class[c] = static_cast<std::uint16_t>(unsigned{c == '-'} << 8 | unsigned{text} << 9 | first);
        }
    }
};
inline constexpr PlainShapes plain_shapes{};

__attribute__((target("avx2,bmi,bmi2"))) inline char *put_plain_value(char *p, const char *text, std::size_t n)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
    const __m256i letter_e = _mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('e'));
    std::uint32_t exponent = keep_low_bits(static_cast<std::uint32_t>(_mm256_movemask_epi8(letter_e)), n);
    // The digits of the first 16 bytes, those other than "0" by the
    // constants of may_be_code_zero_text, which the loop holds already,
    // and the "0"s apart.
    const __m128i t = _mm_sub_epi8(_mm256_castsi256_si128(v), _mm_set1_epi8('1'));
    unsigned nonzero = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(8)), t)));
    unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(t, _mm_set1_epi8(-1))));
    unsigned digit = nonzero | zeros;
    unsigned first = plain_shapes.first_class[static_cast<unsigned char>(text[0])];
    unsigned negative = (first >> 8) & 1;
    unsigned is_text = first >> 9;
    unsigned end = _tzcnt_u32(~(digit | negative)); // sign and digits, at most 16
    unsigned zero_first = (zeros >> negative) & 1;
    unsigned plain = (std::uint32_t{plain_shapes.plain_ends[zero_first * 2 + negative]} >> end) & 1;
    // Text is 0 whatever follows; a number is plain without an exponent.
    if ((is_text | (plain > exponent)) == 0)
        return nullptr;
    // The line's first 8 bytes, its first byte that of first_class: "0"
    // for text, whose end is 0.
    store_le64(p, (load_le64(text) & ~std::uint64_t{0xFF}) | (first & 0xFF));
    return p + (end | is_text);
}

// The pair's 32 bytes in one register: its digits other than "0" by the
// constants of may_be_code_zero_text, its "0"s and its letters e.
__attribute__((target("avx2"))) inline PairBits pair_bits(const char *p)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i t = _mm256_sub_epi8(v, _mm256_set1_epi8('1'));
    const __m256i letter_e = _mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('e'));
    return {
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(t, _mm256_set1_epi8(8)), t))),
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(t, _mm256_set1_epi8(-1)))),
        static_cast<std::uint32_t>(_mm256_movemask_epi8(letter_e))};
}
constexpr bool pairs_at_once = true;
constexpr std::uint64_t pair_lf_stops = 0;

} // namespace avx2

// Between these brackets, functions are compiled for AVX2 and those bit
// instructions: the loops that are built once more for the avx2 form.
#if defined(__clang__)
#define DXF_AVX2_BEGIN                                                                                                 \
    _Pragma("clang attribute push (__attribute__((target(\"avx2,bmi,bmi2,popcnt\"))), apply_to = function)")
#define DXF_AVX2_END _Pragma("clang attribute pop")
#else
#define DXF_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2,popcnt\")")
#define DXF_AVX2_END _Pragma("GCC pop_options")
#endif
#endif
