// value_to_int and its careful path against an answer of the test's own:
// the decimal text read slowly, as a string of digits whose point the
// exponent moves, then cut to its integer part and clamped. Nothing of
// the program's reading is used for it.

#include "record_line.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

std::int32_t slow_value(const std::string &text)
{
    std::size_t i = 0;
    while (i < text.size() && std::string(" \t\n\v\f\r").find(text[i]) != std::string::npos && text[i] != '\0')
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string whole, fraction;
    while (i < text.size() && digit(text[i]))
        whole += text[i++];
    if (i < text.size() && text[i] == '.')
        for (i++; i < text.size() && digit(text[i]); i++)
            fraction += text[i];
    if (whole.empty() && fraction.empty())
        return 0;
    // The exponent, as digits without their leading zeros: past 9 of them
    // it moves the point further than any line has digits.
    long long shift = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        bool down = false;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            down = text[k++] == '-';
        std::string e;
        while (k < text.size() && digit(text[k]))
            e += text[k++];
        if (!e.empty()) {
            e.erase(0, e.find_first_not_of('0'));
            shift = e.size() > 9 ? 1000000000LL : (e.empty() ? 0 : std::stoll(e));
            if (down)
                shift = -shift;
        }
    }
    // Move the point: the integer part is the first whole.size() + shift
    // digits of whole and fraction together, padded with zeros.
    std::string digits = whole + fraction;
    if (digits.find_first_not_of('0') == std::string::npos)
        return 0;
    long long point = static_cast<long long>(whole.size()) + shift;
    if (point <= 0)
        return 0;
    std::string integer;
    if (point > 4200)
        integer = "1" + std::string(20, '0'); // beyond any clamp
    else
        integer = digits.substr(0, static_cast<std::size_t>(std::min<long long>(point, static_cast<long long>(digits.size()))));
    if (point <= 4200 && point > static_cast<long long>(digits.size()))
        integer += std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    integer.erase(0, integer.find_first_not_of('0'));
    if (integer.empty())
        return 0;
    if (integer.size() > 10)
        return negative ? INT32_MIN : INT32_MAX;
    long long v = std::stoll(integer);
    v = negative ? -v : v;
    return static_cast<std::int32_t>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
}

// Texts built from the parts numbers are made of, leaning to the forms
// where a reading goes wrong: leading zeros (in the exponent too), long
// digit runs, exponents near the 32-bit range and past it.
std::string random_number(std::mt19937_64 &rng)
{
    auto pick = [&](std::uint64_t n) { return rng() % n; };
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
        EXPECT_EQ(value_to_int(text), slow_value(text)) << text;
        EXPECT_EQ(value_to_int_careful(text), slow_value(text)) << text;
    }
    std::mt19937_64 rng(17);
    for (int round = 0; round < 300000; round++) {
        std::string text = random_number(rng);
        std::int32_t want = slow_value(text);
        ASSERT_EQ(value_to_int(text.c_str()), want) << text;
        ASSERT_EQ(value_to_int_careful(text.c_str()), want) << text;
    }
}

} // namespace
