// The digits of a double's text (real_text.inc), sixteen at a time: a
// kernel of the binary cut's copy loop in each form of the list
// (kernels.h, DXF_FORMS), beside the portable words it is built of. Each
// form's kernel is in that form's namespace, so that the copy loop built
// for a form calls it as the form's own (form::put_sixteen_digits).
//
// put_sixteen_digits(dst, high, low): writes at dst the eight digits of
//   high then the eight of low (each below 10^8), leading zeros and all,
//   16 bytes, and returns how many of the 16 digits lead before the first
//   that is not 0 (16 when all are).
#pragma once

#include "kernels.h"
#include "words.h"

#include <cstdint>

namespace portable {

// The eight digits of x, below 10^8, leading zeros and all, as the bytes
// of a word: the first digit in bits 0 to 7, so that store_le64 puts them
// in order. x is split into two halves of four digits, each half into two
// of two digits, and each of those into two digits, the parts side by
// side in lanes of 32, 16 and 8 bits: each step divides every lane at
// once by one multiply, as n * 10486 >> 20 is n / 100 for n below 10^4
// and n * 103 >> 10 is n / 10 for n below 100, and no lane's product
// reaches the next lane.
inline std::uint64_t eight_digit_word(std::uint32_t x)
{
    std::uint64_t v = x / 10000 | std::uint64_t{x % 10000} << 32;
    std::uint64_t hundreds = (v * 10486) >> 20 & 0x0000007f0000007f;
    v = hundreds | (v - hundreds * 100) << 16;
    std::uint64_t tens = (v * 103) >> 10 & 0x000f000f000f000f;
    v = tens | (v - tens * 10) << 8;
    return v + 0x3030303030303030;
}

// How many digits x has, from 1 to 8 (x from 1 to 10^8 - 1).
inline unsigned digit_count(std::uint32_t x)
{
    if (x >= 10000)
        return x >= 1000000 ? (x >= 10000000 ? 8 : 7) : (x >= 100000 ? 6 : 5);
    return x >= 100 ? (x >= 1000 ? 4 : 3) : (x >= 10 ? 2 : 1);
}

inline unsigned put_sixteen_digits(char *dst, std::uint32_t high, std::uint32_t low)
{
    store_le64(dst, eight_digit_word(high));
    store_le64(dst + 8, eight_digit_word(low));
    return high != 0 ? 8 - digit_count(high) : low != 0 ? 16 - digit_count(low) : 16;
}

} // namespace portable

#if DXF_HAVE_SSE2
DXF_SSE2_BEGIN
namespace sse2 {

// The digits of a number below 10^8 in one word, as the portable form
// makes them: no lanes are faster for one number.
using portable::digit_count;
using portable::eight_digit_word;

// Each step works on every lane at once: the two numbers of eight digits
// in 64-bit lanes divided by 10^4 (x * ceil(2^45 / 10^4) >> 45, exact
// below 10^8), the four numbers of four digits so made in 32-bit lanes
// divided by 100 (n * 5243 >> 19) and the eight of two digits in 16-bit
// lanes by 10 (n * 6554 >> 16), each remainder shifted up beside its
// quotient, so that the sixteen digits come out in the bytes in order.
inline unsigned put_sixteen_digits(char *dst, std::uint32_t high, std::uint32_t low)
{
    const __m128i x = _mm_set_epi64x(low, high);
    const __m128i q4 = _mm_srli_epi64(_mm_mul_epu32(x, _mm_set1_epi32(static_cast<int>(0xd1b71759u))), 45);
    const __m128i r4 = _mm_sub_epi32(x, _mm_mul_epu32(q4, _mm_set1_epi32(10000)));
    const __m128i fours = _mm_or_si128(q4, _mm_slli_epi64(r4, 32));
    const __m128i q2 = _mm_srli_epi16(_mm_mulhi_epu16(fours, _mm_set1_epi16(5243)), 3);
    const __m128i r2 = _mm_sub_epi16(fours, _mm_mullo_epi16(q2, _mm_set1_epi16(100)));
    const __m128i twos = _mm_or_si128(q2, _mm_slli_epi32(r2, 16));
    const __m128i q1 = _mm_mulhi_epu16(twos, _mm_set1_epi16(6554));
    const __m128i r1 = _mm_sub_epi16(twos, _mm_mullo_epi16(q1, _mm_set1_epi16(10)));
    const __m128i digits = _mm_add_epi8(_mm_or_si128(q1, _mm_slli_epi16(r1, 8)), _mm_set1_epi8('0'));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), digits);
    unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(digits, _mm_set1_epi8('0'))));
    return static_cast<unsigned>(__builtin_ctz(~zeros)); // 16 when all are zeros
}

} // namespace sse2
DXF_SSE2_END
#endif

#if DXF_HAVE_AVX2
namespace avx2 {

// 32 bytes a step gain nothing on 16 digits.
using sse2::digit_count;
using sse2::eight_digit_word;
using sse2::put_sixteen_digits;

} // namespace avx2
#endif

#if DXF_HAVE_NEON
namespace neon {

using portable::digit_count;
using portable::eight_digit_word;

// The steps of the sse2 form: two numbers of eight digits divided by 10^4
// in 64-bit products, the four of four digits by 100 in 32-bit lanes and
// the eight of two digits by 10 in 16-bit lanes (n * 103 >> 10, exact
// below 100), each remainder beside its quotient. The leading zeros come
// from the compare's mask narrowed to four bits a byte.
inline unsigned put_sixteen_digits(char *dst, std::uint32_t high, std::uint32_t low)
{
    const uint32x2_t x = vset_lane_u32(low, vdup_n_u32(high), 1);
    const uint32x2_t q4 = vmovn_u64(vshrq_n_u64(vmull_u32(x, vdup_n_u32(0xd1b71759u)), 45));
    const uint32x2_t r4 = vmls_u32(x, q4, vdup_n_u32(10000));
    const uint32x2x2_t pairs = vzip_u32(q4, r4);
    const uint32x4_t fours = vcombine_u32(pairs.val[0], pairs.val[1]);
    const uint32x4_t q2 = vshrq_n_u32(vmulq_n_u32(fours, 5243), 19);
    const uint32x4_t r2 = vmlsq_n_u32(fours, q2, 100);
    const uint16x8_t twos = vreinterpretq_u16_u32(vorrq_u32(q2, vshlq_n_u32(r2, 16)));
    const uint16x8_t q1 = vshrq_n_u16(vmulq_n_u16(twos, 103), 10);
    const uint16x8_t r1 = vmlsq_n_u16(twos, q1, 10);
    const uint8x16_t digits = vaddq_u8(vreinterpretq_u8_u16(vorrq_u16(q1, vshlq_n_u16(r1, 8))), vdupq_n_u8('0'));
    vst1q_u8(reinterpret_cast<std::uint8_t *>(dst), digits);
    const uint8x16_t zeros = vceqq_u8(digits, vdupq_n_u8('0'));
    std::uint64_t mask = vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(zeros), 4)), 0);
    return ~mask == 0 ? 16 : static_cast<unsigned>(__builtin_ctzll(~mask)) >> 2;
}

} // namespace neon
#endif
