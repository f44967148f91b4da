// A double as ASCII DXF text: the shortest decimal that reads back as the
// same double, in the form std::to_chars(first, last, d) writes it.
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

// Writes d at out, where real_text_room bytes are free, as
// std::to_chars(out, out + real_text_max, d) does, and returns its end.

// The shortest decimal in the interval of reals that round to a positive
// finite double, and of those the nearest to it (the even one of two as
// near): digits * 10^exponent, digits without trailing zeros.
struct Decimal {
    std::uint64_t digits;
    int exponent;
};

// The eight digits of x, below 10^8, leading zeros and all, as the
// bytes of a word: the first digit in bits 0 to 7, so that store_le64
// puts them in order. x is split into two halves of four digits, each
// half into two of two digits, and each of those into two digits, the
// parts side by side in lanes of 32, 16 and 8 bits: each step divides
// every lane at once by one multiply, as n * 10486 >> 20 is n / 100 for
// n below 10^4 and n * 103 >> 10 is n / 10 for n below 100, and no lane's
// product reaches the next lane.
inline std::uint64_t eight_digit_word(std::uint32_t x)
{
    std::uint64_t v = x / 10000 | std::uint64_t{x % 10000} << 32;
    std::uint64_t hundreds = (v * 10486) >> 20 & 0x0000007f0000007f;
    v = hundreds | (v - hundreds * 100) << 16;
    std::uint64_t tens = (v * 103) >> 10 & 0x000f000f000f000f;
    v = tens | (v - tens * 10) << 8;
    return v + 0x3030303030303030;
}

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

// How many digits x has, from 1 to 8 (x below 10^8).
inline int digit_count(std::uint32_t x)
{
    if (x >= 10000)
        return x >= 1000000 ? (x >= 10000000 ? 8 : 7) : (x >= 100000 ? 6 : 5);
    return x >= 100 ? (x >= 1000 ? 4 : 3) : (x >= 10 ? 2 : 1);
}

// Writes m, below 10^17, as 17 digits with leading zeros at out (or, for
// m below 10^8, its last eight places): how many digits m has without
// them.
inline int put_seventeen_digits(char *out, std::uint64_t m)
{
    // Most short decimals have eight digits or fewer: only the last eight
    // places, which are all that is read of them, are written.
    if (m < 100000000) {
        store_le64(out + 9, eight_digit_word(static_cast<std::uint32_t>(m)));
        return digit_count(static_cast<std::uint32_t>(m));
    }
    std::uint64_t high = m / 100000000;
    auto low = static_cast<std::uint32_t>(m - high * 100000000);
    auto top = static_cast<std::uint32_t>(high / 100000000);
    auto middle = static_cast<std::uint32_t>(high - std::uint64_t{top} * 100000000);
    out[0] = static_cast<char>('0' + top);
    store_le64(out + 1, eight_digit_word(middle));
    store_le64(out + 9, eight_digit_word(low));
    // m is 10^8 or more here, so that middle is not 0 when top is.
    return top != 0 ? 17 : 8 + digit_count(middle);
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

inline __attribute__((always_inline)) char *put_real(char *out, double d)
{
    using namespace real_text_detail;
    static_assert(real_text_room >= 1 + 22 + 20, "the fixed-size copies stay inside the room");
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
    constexpr std::uint64_t infinity = std::uint64_t{0x7ff} << 52;
    if (magnitude == 0) {
        out[0] = '-';
        out[bits >> 63] = '0';
        return out + 1 + (bits >> 63);
    }
    if (magnitude >= infinity)
        return std::to_chars(out, out + real_text_max, d).ptr; // infinities and NaNs
    Decimal dec = shortest_decimal(magnitude);

    // The digits end at text + 17; up to 20 bytes are copied from any of
    // them, so that every copy is of a fixed size.
    char text[17 + 20];
    int n = put_seventeen_digits(text, dec.digits);
    const char *first = text + 17 - n;
    int e = dec.exponent;
    // to_chars writes the shorter of the fixed form and the exponent form,
    // the fixed one when they are as long.
    int point_at = n + e; // digits before the point in the fixed form
    int fixed = e >= 0 ? point_at : point_at > 0 ? n + 1 : 2 - e;
    int x = point_at - 1;
    int x_digits = x >= 100 || x <= -100 ? 3 : 2;
    int scientific = n + (n > 1) + 2 + x_digits;
    // A whole number of 16 digits or more may be past 2^53, where the
    // fixed form's digits after the shortest ones are the double's own.
    if (fixed <= scientific && e > 0 && point_at >= 16)
        return std::to_chars(out, out + real_text_max, d).ptr;
    if (bits >> 63)
        *out++ = '-';
    if (fixed <= scientific) {
        if (e >= 0) {
            std::memcpy(out, first, 20);
            out += n;
            std::memcpy(out, "00000000000000000000", 20);
            return out + e;
        }
        if (point_at > 0) {
            std::memcpy(out, first, 20);
            out += point_at;
            *out++ = '.';
            std::memcpy(out, first + point_at, 20);
            return out - e;
        }
        std::memcpy(out, "0.00000000000000000000", 22);
        out += 2 - point_at;
        std::memcpy(out, first, 20);
        return out + n;
    }
    *out++ = first[0];
    *out = '.';
    std::memcpy(out + 1, first + 1, 20);
    out += n > 1 ? n : 0;
    *out++ = 'e';
    *out++ = x < 0 ? '-' : '+';
    unsigned magnitude_x = static_cast<unsigned>(x < 0 ? -x : x);
    if (x_digits == 3) {
        *out++ = static_cast<char>('0' + magnitude_x / 100);
        magnitude_x %= 100;
    }
    out[0] = static_cast<char>('0' + magnitude_x / 10);
    out[1] = static_cast<char>('0' + magnitude_x % 10);
    return out + 2;
}
