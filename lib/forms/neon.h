// The neon form of the kernels (kernels.h), for every AArch64 CPU: 16
// bytes a compare. AArch64 has no instruction that gathers one bit of
// each byte, as x86's movemask does: a mask of 64 bytes is folded by
// shifts and inserts, and a question about a line's bytes is answered
// across the register at once, by the lowest or the sum of its bytes.
// The folded masks are read from a vector register as a word, in the
// little-endian order AArch64 Linux runs in; a big-endian build takes the
// portable form.
#pragma once

#if defined(__aarch64__) && defined(__ARM_NEON) && !DXFINTS_PORTABLE_KERNELS && defined(__BYTE_ORDER__) &&             \
    defined(__ORDER_LITTLE_ENDIAN__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <arm_neon.h>
#define DXF_HAVE_NEON 1
#else
#define DXF_HAVE_NEON 0
#endif

#if DXF_HAVE_NEON
namespace neon {

using namespace kernel_data;

// The portable form compiles to rbit and clz, which gives 64 for no bit.
using portable::trailing_zeros;

// The record loop of this form takes a pair's lines one at a time
// (pairs_at_once): the portable kernel gives the pair's bits to the
// tests.
using portable::keep_low_bits;
using portable::pair_bits;
constexpr bool pairs_at_once = false;
using portable::pair_lf_stops;

inline uint8x16_t load16(const char *p)
{
    return vld1q_u8(reinterpret_cast<const std::uint8_t *>(p));
}

// Each byte's place in a register, and the places of the next 16.
inline uint8x16_t places()
{
    return uint8x16_t{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
}

inline uint8x16_t places_after()
{
    return vaddq_u8(places(), vdupq_n_u8(16));
}

// The first place of the 16 whose byte of mask is set, 255 if none: the
// lowest of the places, each one not set made 255.
inline unsigned first_set(uint8x16_t mask)
{
    return vminvq_u8(vornq_u8(places(), mask));
}

// The same for the bytes of mask that are clear.
inline unsigned first_clear(uint8x16_t mask)
{
    return vminvq_u8(vorrq_u8(places(), mask));
}

// The 64 bits of four compares of the 64 bytes that vld4q_u8 dealt out
// (byte 4i + k in byte i of m.val[k]), bit j for byte j: each step
// shifts one mask's bits in under the top bits of another, until every
// byte holds the bits of 8 bytes in a row twice, and a narrowing shift
// keeps the middle 8 bits of each pair of bytes.
inline std::uint64_t dealt_bits(uint8x16_t m0, uint8x16_t m1, uint8x16_t m2, uint8x16_t m3)
{
    uint8x16_t low = vsriq_n_u8(m1, m0, 1);
    uint8x16_t high = vsriq_n_u8(m3, m2, 1);
    uint8x16_t four = vsriq_n_u8(high, low, 2);
    uint8x16_t eight = vsriq_n_u8(four, four, 4);
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(eight), 4)), 0);
}

// Bit i for each of the 64 bytes at p that is c.
inline std::uint64_t byte_bits64(const char *p, std::uint8_t c)
{
    const uint8x16x4_t v = vld4q_u8(reinterpret_cast<const std::uint8_t *>(p));
    const uint8x16_t k = vdupq_n_u8(c);
    return dealt_bits(vceqq_u8(v.val[0], k), vceqq_u8(v.val[1], k), vceqq_u8(v.val[2], k), vceqq_u8(v.val[3], k));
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
    const uint8x16_t k = vdupq_n_u8(26);
    uint8x16_t any = vdupq_n_u8(0);
    for (int i = 0; i < 128; i += 16)
        any = vorrq_u8(any, vceqq_u8(load16(p + i), k));
    return vmaxvq_u8(any) != 0;
}

// The bytes of v that are an S or an E, by one lookup in a table of 16
// bytes at "E": "S" is 14 places after it, and every byte outside the 16
// finds 0, as a lookup past the table gives.
inline uint8x16_t first_letters(uint8x16_t v)
{
    const uint8x16_t table = {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0};
    static_assert('S' - 'E' == 14, "S is 14 places after E");
    return vqtbl1q_u8(table, vsubq_u8(v, vdupq_n_u8('E')));
}

inline void keyword_bits(const char *p, std::uint64_t &lf, std::uint64_t &se)
{
    const uint8x16x4_t v = vld4q_u8(reinterpret_cast<const std::uint8_t *>(p));
    const uint8x16_t k_lf = vdupq_n_u8('\n');
    lf = dealt_bits(vceqq_u8(v.val[0], k_lf), vceqq_u8(v.val[1], k_lf), vceqq_u8(v.val[2], k_lf),
                    vceqq_u8(v.val[3], k_lf));
    se = dealt_bits(first_letters(v.val[0]), first_letters(v.val[1]), first_letters(v.val[2]), first_letters(v.val[3]));
}

// The scan's quick test, from the exact bits: a line that begins with S
// or E may begin a keyword.
inline bool may_begin_keyword(const char *p, bool starting, std::uint64_t &lines)
{
    std::uint64_t se;
    keyword_bits(p, lines, se);
    return (((lines << 1) | static_cast<std::uint64_t>(starting)) & se) != 0;
}

// The line is built in a register and stored at once.
inline void short_line(char *dst, const char *src, std::size_t n)
{
    uint8x16_t v = vandq_u8(load16(src), vld1q_u8(short_line_masks.keep[n]));
    vst1q_u8(reinterpret_cast<std::uint8_t *>(dst), vorrq_u8(v, vld1q_u8(short_line_masks.lf[n])));
}

// The first digit other than "0" lies at or past the line's end.
inline bool may_be_code_zero_text(const char *text, std::size_t n)
{
    const uint8x16_t d = vsubq_u8(load16(text), vdupq_n_u8('1'));
    return first_set(vcleq_u8(d, vdupq_n_u8(8))) >= n;
}

// Without a branch on the line's shape, padded or bare, CR or not: each
// byte of the line counts 1 for a "0", 0 for a blank or a tab and 16 for
// anything else, and the line is group code 0 when they add up to 1. At
// most 15 bytes count, so that the sum cannot pass 255 and wrap.
inline bool is_code_zero_text(const char *text, std::size_t n)
{
    const uint8x16_t v = load16(text);
    // A blank and a "0" differ in one bit only, and no other byte becomes
    // a blank without it.
    const uint8x16_t blank_or_zero = vceqq_u8(vbicq_u8(v, vdupq_n_u8(0x10)), vdupq_n_u8(' '));
    const uint8x16_t allowed = vorrq_u8(blank_or_zero, vceqq_u8(v, vdupq_n_u8('\t')));
    const uint8x16_t zero = vceqq_u8(v, vdupq_n_u8('0'));
    const uint8x16_t count = vsubq_u8(vbicq_u8(vdupq_n_u8(16), allowed), zero);
    const uint8x16_t line = vcltq_u8(places(), vdupq_n_u8(static_cast<std::uint8_t>(without_cr(text, n))));
    return vaddvq_u8(vandq_u8(count, line)) == 1;
}

// What put_plain_value makes of a value's first two bytes: for a first
// byte c, plain_shapes[c] is twice its row of plain_ends, and
// plain_ends[row * 2 + z], z 1 when the second byte is a "0", has bit i
// set when a value of i bytes of sign and digits is taken as it stands,
// and all 32 bits for text, which is taken whatever follows.
struct PlainShapes {
    unsigned char of[256];
    constexpr PlainShapes() : of{}
    {
        for (unsigned c = 0; c < 256; c++) {
            unsigned k = prefixes.byte_class[c];
            of[c] = static_cast<unsigned char>(2 * (k == byte_text    ? 4
                                                    : k == byte_digit ? 1
                                                    : k == byte_zero  ? 2
                                                    : k == byte_minus ? 3
                                                                      : 0));
        }
    }
};
inline constexpr PlainShapes plain_shapes{};
inline constexpr std::uint32_t plain_ends[10] = {0, 0, 0x1FE, 0x1FE, 0x002, 0x002, 0x1FC, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};

// The place of the first "e" or "E" among the 32 bytes lo and hi, 255
// for none.
inline unsigned letter_e_place(uint8x16_t lo, uint8x16_t hi)
{
    const uint8x16_t k_case = vdupq_n_u8(0x20);
    const uint8x16_t k_e = vdupq_n_u8('e');
    const uint8x16_t e_lo = vornq_u8(places(), vceqq_u8(vorrq_u8(lo, k_case), k_e));
    const uint8x16_t e_hi = vornq_u8(places_after(), vceqq_u8(vorrq_u8(hi, k_case), k_e));
    return vminvq_u8(vminq_u8(e_lo, e_hi));
}

// The whole line in two registers. The length of sign and digits is the
// first place that is not a digit, or a sign at place 0 (where a point or
// a "/" counts too, but the rows of the first bytes that are one take no
// length); a letter of an exponent before the line's end moves it to 16
// or more, where only text is taken. Text is told apart from a number
// without a branch, as in sse2.
inline __attribute__((always_inline)) char *put_plain_value(char *p, const char *text, std::size_t n)
{
    const uint8x16_t lo = load16(text);
    const uint8x16_t hi = load16(text + 16);
    unsigned exponent_at = letter_e_place(lo, hi);
    const uint8x16_t from = {'-', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
    const uint8x16_t span = {'9' - '-', 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    unsigned end = first_clear(vcleq_u8(vsubq_u8(lo, from), span)); // 255 for 16 digits
    std::size_t row = plain_shapes.of[static_cast<unsigned char>(text[0])] + std::size_t{text[1] == '0'};
    std::uint32_t ends = plain_ends[row];
    unsigned length = exponent_at < n ? 16 : end;
    if (((ends >> (length & 31)) & 1) == 0)
        return nullptr;
    bool is_text = (ends >> 31) != 0;
    std::uint64_t w = is_text ? '0' : load_le64(text);
    store_le64(p, w);
    return p + (is_text ? 1 : end);
}

// 32 bits of a compare of 32 bytes, bit i for byte i.
inline std::uint32_t compare_bits32(uint8x16_t lo, uint8x16_t hi)
{
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t b = vpaddq_u8(vandq_u8(lo, weights), vandq_u8(hi, weights));
    b = vpaddq_u8(b, b);
    b = vpaddq_u8(b, b);
    return vgetq_lane_u32(vreinterpretq_u32_u8(b), 0);
}

// Most values that put_plain_value leaves have no exponent, and are
// left at once; on the others, as in sse2, on the bits of the digits.
inline char *put_plain_exponent(char *p, const char *text, std::size_t n)
{
    const uint8x16_t lo = load16(text);
    const uint8x16_t hi = load16(text + 16);
    unsigned at = letter_e_place(lo, hi); // the exponent's letter
    if (__builtin_expect(at >= n, 1))
        return nullptr;
    const uint8x16_t k_zero = vdupq_n_u8('0');
    const uint8x16_t k_nine = vdupq_n_u8(9);
    unsigned digit = compare_bits32(vcleq_u8(vsubq_u8(lo, k_zero), k_nine), vcleq_u8(vsubq_u8(hi, k_zero), k_nine));
    return put_exponent_answer(p, text, digit, at);
}

} // namespace neon
#endif
