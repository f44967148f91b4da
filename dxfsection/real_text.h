// A double as ASCII DXF text: the shortest decimal that reads back as the
// same double, as std::to_chars(first, last, d) writes it. The
// decimal is found here; put_real, which lays out its text, is in
// real_text.inc, built for each form of the kernels with the form's
// digits.
#pragma once

#include "words.h"

#include <charconv>
#include <cstdint>
#include <cstring>

// The most bytes put_real writes: a sign, 17 digits, a point and a
// four-byte exponent ("-2.2250738585072014e-308").
constexpr unsigned real_text_max = 24;

// The bytes put_real may write at out: it writes each part of the text in
// copies of a fixed size, some of them past the text's end.
constexpr unsigned real_text_room = 64;

// The shortest decimal in the interval of reals that round to a positive
// finite double, and of those the nearest to it (the even one of two as
// near): digits * 10^exponent, digits without trailing zeros, below
// 10^17.
struct Decimal {
    std::uint64_t digits;
    int exponent;
};

namespace real_text_detail {

#include "powers_of_ten.inc"

constexpr std::uint64_t hidden_bit = std::uint64_t{1} << 52;
constexpr int exponent_bias = 1075; // q = biased exponent - 1075
constexpr int q_min = -1074;        // the exponent of the subnormals
constexpr std::uint64_t low_63 = (std::uint64_t{1} << 63) - 1;

// The high 64 bits of the 128-bit product a * b.
inline std::uint64_t high_product(std::uint64_t a, std::uint64_t b)
{
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 uint128;
    return static_cast<std::uint64_t>(static_cast<uint128>(a) * b >> 64);
#else
    std::uint64_t a_low = a & 0xffffffff, a_high = a >> 32;
    std::uint64_t b_low = b & 0xffffffff, b_high = b >> 32;
    std::uint64_t low_low = a_low * b_low, high_low = a_high * b_low;
    std::uint64_t low_high = a_low * b_high, high_high = a_high * b_high;
    std::uint64_t middle = (low_low >> 32) + (high_low & 0xffffffff) + low_high;
    return high_high + (high_low >> 32) + (middle >> 32);
#endif
}

// floor(x / 2^s), for x of either sign.
constexpr std::int64_t floor_shift(std::int64_t x, int s)
{
    return x >= 0 ? x >> s : -((-x - 1) >> s) - 1;
}

// floor(log10(2^q)), floor(log10(3/4 2^q)) and floor(log2(10^e)), exact
// over the exponents of doubles (powers_of_ten.py checks every one).
inline int floor_log10_pow2(int q)
{
    return static_cast<int>(floor_shift(q * std::int64_t{661971961083}, 41));
}
inline int floor_log10_three_quarters_pow2(int q)
{
    return static_cast<int>(floor_shift(q * std::int64_t{661971961083} - std::int64_t{274743187321}, 41));
}
inline int floor_log2_pow10(int e)
{
    return static_cast<int>(floor_shift(e * std::int64_t{913124641741}, 38));
}

// g * x / 2^127, g = high * 2^63 + low, rounded down and then to odd: the
// last bit set when the product was not a whole number.
inline std::uint64_t scaled(const std::uint64_t *g, std::uint64_t x)
{
    std::uint64_t low_part = high_product(g[1], x);
    std::uint64_t high_low = g[0] * x;
    std::uint64_t high_high = high_product(g[0], x);
    std::uint64_t middle = (high_low >> 1) + low_part;
    std::uint64_t whole = high_high + (middle >> 63);
    return whole | ((middle & low_63) + low_63) >> 63;
}

// digits * 10^exponent with the trailing zeros of digits, which is not 0,
// taken into the exponent: sixteen, eight, four, two and one at a time
// (digits is below 10^17), once it ends in a zero at all.
inline Decimal without_trailing_zeros(std::uint64_t digits, int exponent)
{
    if (digits % 10 != 0)
        return {digits, exponent};
    struct Step {
        std::uint64_t power;
        int zeros;
    };
    constexpr Step steps[] = {{10000000000000000, 16}, {100000000, 8}, {10000, 4}, {100, 2}, {10, 1}};
    for (const Step &step : steps) {
        if (digits % step.power == 0) {
            digits /= step.power;
            exponent += step.zeros;
        }
    }
    return {digits, exponent};
}

} // namespace real_text_detail

inline __attribute__((always_inline)) Decimal shortest_decimal(std::uint64_t bits)
{
    using namespace real_text_detail;
    std::uint64_t fraction = bits & (hidden_bit - 1);
    int biased = static_cast<int>(bits >> 52);
    std::uint64_t c = fraction;
    int q = q_min;
    if (biased != 0) {
        c |= hidden_bit;
        q = biased - exponent_bias;
        // A whole number below 2^53 with a fraction bit to spare: its
        // interval is at most 1/2 wide, so the number is its own shortest
        // decimal.
        if (q < 0 && q > -53) {
            std::uint64_t whole = c >> -q;
            if (whole << -q == c)
                return without_trailing_zeros(whole, 0);
        }
    }
    std::uint64_t odd = c & 1; // the interval's ends are not in it
    std::uint64_t four_c = c << 2;
    std::uint64_t four_right = four_c + 2, four_left;
    int k;
    if (c != hidden_bit || q == q_min) {
        four_left = four_c - 2;
        k = floor_log10_pow2(q);
    } else {
        four_left = four_c - 1;
        k = floor_log10_three_quarters_pow2(q);
    }
    int h = q + floor_log2_pow10(-k) + 2; // 2 to 5
    const std::uint64_t *g = powers_of_ten[k - powers_k_min];
    std::uint64_t v4 = scaled(g, four_c << h);
    std::uint64_t left4 = scaled(g, four_left << h);
    std::uint64_t right4 = scaled(g, four_right << h);

    std::uint64_t s = v4 >> 2;
    std::uint64_t tens_below = s / 10 * 10, tens_above = tens_below + 10;
    bool below_in = left4 + odd <= tens_below << 2;
    bool above_in = (tens_above << 2) + odd <= right4;
    if (below_in != above_in)
        return without_trailing_zeros(below_in ? tens_below : tens_above, k);

    std::uint64_t t = s + 1;
    bool s_in = left4 + odd <= s << 2;
    bool t_in = (t << 2) + odd <= right4;
    if (s_in != t_in)
        return without_trailing_zeros(s_in ? s : t, k);
    // Both inside: the nearer to v, s on a tie when it is even. v4 and
    // 2(s + t) are four times v 10^-k and the midpoint of s and t.
    std::uint64_t middle = (s + t) << 1;
    bool take_s = v4 < middle || (v4 == middle && (s & 1) == 0);
    return without_trailing_zeros(take_s ? s : t, k);
}
