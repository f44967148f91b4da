// The text of a double: the shortest decimal that reads back as it, in
// the shape std::to_chars writes, held to std::to_chars itself in every
// form of the kernels that makes its digits; and each form's sixteen
// digits (sixteen_digits.h) held to printf's.
#include "kernels.h"
#include "loop_forms.h"
#include "real_text.h"
#include "sixteen_digits.h"
#include "words.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

#define DXF_LOOP_FILE "real_text_forms.inc"
#include "each_form.inc"
#undef DXF_LOOP_FILE

// put_real in the chosen form.
char *put_real_in_form(char *out, double d)
{
    DXF_ON_CHOSEN_FORM(form_put_real(out, d));
}

// put_sixteen_digits in the chosen form.
unsigned put_sixteen_digits_in_form(char *dst, std::uint32_t high, std::uint32_t low)
{
    DXF_ON_CHOSEN_FORM(form_put_sixteen_digits(dst, high, low));
}

double of_bits(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// put_real's text of d beside to_chars's: the bits of the first double
// on which they differ, or 0.
struct Compared {
    std::uint64_t count = 0, first_bad = 0;
    std::string want, got;
};

void compare(Compared &c, double d)
{
    char want[40], got[real_text_room + 8];
    char *w = std::to_chars(want, want + real_text_max, d).ptr;
    char *g = put_real_in_form(got, d);
    c.count++;
    if (c.want.empty() && (w - want != g - got || std::memcmp(want, got, static_cast<std::size_t>(w - want)) != 0)) {
        std::memcpy(&c.first_bad, &d, sizeof d);
        c.want.assign(want, w);
        c.got.assign(got, g);
    }
}

#define EXPECT_NONE_DIFFER(c)                                                                                          \
    EXPECT_TRUE((c).want.empty()) << "bits " << std::hex << (c).first_bad << ": to_chars writes " << (c).want          \
                                  << ", put_real " << (c).got << " (" << std::dec << (c).count << " compared)"

} // namespace

DXF_EACH_LOOP_FORM(RealText);

// Doubles of any bits, and the decimals of a few digits to 17 at every
// scale that writers put in drawings.
TEST_P(RealText, IsToCharsOnRandomDoublesAndDecimals)
{
    Compared c;
    std::mt19937_64 rng(24);
    for (int round = 0; round < 1000000; round++) {
        double any = of_bits(rng());
        if (std::isfinite(any))
            compare(c, any);
        std::uint64_t digits = rng() % 100000000000000000ull >> (rng() % 57);
        double d = static_cast<double>(digits) * std::pow(10.0, static_cast<int>(rng() % 60) - 30);
        compare(c, rng() % 2 ? d : -d);
        compare(c, static_cast<double>(static_cast<std::int64_t>(rng() % 20000000) - 10000000) / 1000.0);
    }
    EXPECT_NONE_DIFFER(c);
}

// The edges of the method: every binary exponent at the ends of its
// significands (where the lower neighbour may be nearer, at 2^52), the
// subnormals of small significands (the narrowest scaled intervals), the
// whole numbers about 2^52 and 2^53 and past them, powers of ten and two,
// zeros and the extremes.
TEST_P(RealText, IsToCharsAtTheEdges)
{
    Compared c;
    for (std::uint64_t e = 0; e < 2047; e++)
        for (std::uint64_t f : {0ull, 1ull, 2ull, 3ull, (1ull << 52) - 1, (1ull << 52) - 2, 1ull << 51})
            for (std::uint64_t sign : {0ull, 1ull << 63})
                compare(c, of_bits(sign | e << 52 | f));
    for (std::uint64_t bits = 1; bits < 200000; bits++)
        compare(c, of_bits(bits));
    for (double base : {4503599627370496.0, 9007199254740992.0, 1e16, 1e17, 1e21, 1e22, 1e23})
        for (int i = -2000; i <= 2000; i++)
            compare(c, std::nextafter(base, i < 0 ? 0.0 : 1e300) + i);
    for (int e = -325; e <= 309; e++)
        for (double m : {1.0, 1.5, 2.0, 5.0, 9.99, 12.0, 120.0, 123456789.0})
            compare(c, m * std::pow(10.0, e));
    for (int e = -1074; e <= 1023; e++)
        compare(c, std::ldexp(1.0, e));
    for (double d : {0.0, -0.0, 0.1, 0.30000000000000004, 2.5e-5, 1e-5, 1e-4, 123456.0, 12345678901234.5,
                     std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        compare(c, d);
    EXPECT_NONE_DIFFER(c);
}

// The sixteen digits of two numbers below 10^8, against printf's, and
// the count of those that lead before the first that is not 0.
TEST_P(RealText, SixteenDigitsAreBothNumbersInFull)
{
    std::mt19937_64 rng(16);
    const std::uint32_t edges[] = {0, 1, 9, 10, 99, 100, 9999, 10000, 65535, 65536, 9999999, 10000000, 99999999};
    for (int round = 0; round < 200000; round++) {
        std::uint32_t high, low;
        if (round < 169) {
            high = edges[round / 13];
            low = edges[round % 13];
        } else {
            high = static_cast<std::uint32_t>(rng() % 100000000 >> (rng() % 27));
            low = static_cast<std::uint32_t>(rng() % 100000000 >> (rng() % 27));
        }
        char want[17], got[17] = {};
        std::snprintf(want, sizeof want, "%08u%08u", static_cast<unsigned>(high), static_cast<unsigned>(low));
        unsigned leading = put_sixteen_digits_in_form(got, high, low);
        ASSERT_EQ(std::string(got, 16), std::string(want, 16)) << high << " " << low;
        unsigned want_leading = 0;
        while (want_leading < 16 && want[want_leading] == '0')
            want_leading++;
        ASSERT_EQ(leading, want_leading) << high << " " << low;
    }
}

// Every number below 10^8, against a counter of eight digits: the
// portable form's words, of which its sixteen digits are made.
TEST(EightDigitWord, WritesEveryEightDigitNumber)
{
    char counter[9] = "00000000", got[9] = {};
    std::uint32_t first_bad = 0;
    bool bad = false;
    for (std::uint32_t x = 0; x < 100000000; x++) {
        store_le64(got, portable::eight_digit_word(x));
        if (!bad && std::memcmp(got, counter, 8) != 0) {
            bad = true;
            first_bad = x;
        }
        for (int i = 7; i >= 0 && ++counter[i] > '9'; i--)
            counter[i] = '0';
    }
    EXPECT_FALSE(bad) << "first wrong at " << first_bad;
}
