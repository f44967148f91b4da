// The text of a double: the shortest decimal that reads back as it, in
// the form std::to_chars writes, held to std::to_chars itself in every
// form of the kernels that makes its digits.
#include "kernels.h"
#include "loop_forms.h"
#include "real_text.h"
#include "words.h"

#include <charconv>
#include <cmath>
#include <cstdint>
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

// Every number below 10^8, against a counter of eight digits: the
// portable form's words, which the other forms are held to
// (kernels_test.cpp).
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
