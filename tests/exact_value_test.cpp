// value_to_int and its careful path against an answer of the tests' own,
// plain_value: the decimal text read slowly, as a string of digits whose
// point the exponent moves, then cut to its integer part and clamped.
// Nothing of the program's reading is used for it.

#include "plain_convert.h"
#include "record_line.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Texts built from the parts numbers are made of, leaning to the forms
// where a reading goes wrong: leading zeros (in the exponent too), long
// digit runs, exponents near the 32-bit range and past it.
std::string random_number(std::mt19937_64 &rng)
{
    auto pick = [&](std::uint64_t n) { return static_cast<std::size_t>(rng() % n); };
    auto run = [&](std::size_t n, bool zeros) {
        std::string s;
        for (std::size_t k = 0; k < n; k++)
            s += static_cast<char>('0' + (zeros && pick(3) ? 0 : pick(10)));
        return s;
    };
    std::string s;
    if (pick(6) == 0)
        s += std::string(1 + pick(3), " \t"[pick(2)]);
    if (pick(3) == 0)
        s += "+-"[pick(2)];
    std::size_t long_run = pick(8) == 0 ? 30 + pick(60) : 12;
    s += run(pick(long_run), pick(3) == 0);
    if (pick(2))
        s += "." + run(pick(long_run), pick(3) == 0);
    if (pick(2)) {
        s += "eE"[pick(2)];
        if (pick(2))
            s += "+-"[pick(2)];
        s += std::string(pick(4) == 0 ? pick(15) : 0, '0');
        s += std::to_string(pick(4) == 0 ? pick(1000000) : pick(25));
    }
    if (pick(4) == 0)
        s += "x.5e9 "[pick(6)];
    return s + "\n";
}

TEST(ExactValue, AgreesWithASlowReadingOfTheDigits)
{
    for (const char *text : {"5e0000000000001\n", "2147483647e0\n", "2147483648e-0\n", "21474836.47e2\n",
                             "21474836.48e2\n", "-21474836.48e2\n", "-21474836.49e2\n", "0.2147483647e10\n",
                             "0.02147483648e11\n", "214748364799e-2\n", "-214748364800e-2\n", "-214748364801e-2\n",
                             "1e9\n", "1e10\n", "9.999999999e9\n", "00000.00001e5\n", "1e0000000000000000000009\n"}) {
        EXPECT_EQ(value_to_int(text), plain_value(text)) << text;
        EXPECT_EQ(value_to_int_careful(text), plain_value(text)) << text;
    }
    std::mt19937_64 rng(17);
    for (int round = 0; round < 300000; round++) {
        std::string text = random_number(rng);
        std::int32_t want = plain_value(text);
        ASSERT_EQ(value_to_int(text.c_str()), want) << text;
        ASSERT_EQ(value_to_int_careful(text.c_str()), want) << text;
    }
}

} // namespace
