#include "lines.h"
#include "plain_convert.h"
#include "record_line.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    const char *text;
    std::int32_t want;
};

// Value lines as they stand in drawings (each with its LF), and the
// integers they must give.
// clang-format off
const Case cases[] = {
    // plain decimals: the fraction is cut toward zero
    {"1.9\n", 1}, {"-2.7\n", -2}, {"-0.5\n", 0}, {"  42\n", 42}, {"+7\n", 7},
    {"\t\v\f\r 8\n", 8}, {"0\n", 0}, {"-0\n", 0}, {"007\n", 7},
    // not numbers, or numbers that stop early
    {"0x1A\n", 0}, {"Layer\n", 0}, {"\n", 0}, {"", 0}, {"2A\n", 2}, {"- 5\n", 0},
    {"+-5\n", 0}, {".\n", 0}, {"-\n", 0}, {"inf\n", 0}, {"nan\n", 0},
    {"12 34\n", 12},
    // exponents: only with a digit before them and digits of their own
    {"1e3\n", 1000}, {"1e-016\n", 0}, {"-6e-016\n", 0}, {"1.5E+3\n", 1500},
    {"-.5e1\n", -5}, {"1e\n", 1}, {"1e+\n", 1}, {"1e-\n", 1}, {"e5\n", 0},
    {".e5\n", 0}, {".5\n", 0}, {"5.\n", 5}, {"5.e1\n", 50}, {"2E5\n", 200000},
    {"123e-2\n", 1}, {"-123e-2\n", -1}, {"1.7763568394e-15\n", 0},
    {"0.000123e5\n", 12}, {"0e99999\n", 0}, {"1e00000000000000000009\n", 1000000000},
    {"1000000000000000000000000000000e-30\n", 1},
    // exact from the digits, never through a floating-point type
    {"0.99999999999999999999\n", 0}, {"2.9999999999999999999\n", 2},
    {"9007199254740993\n", INT32_MAX}, {"2147483646.99999999999999999\n", 2147483646},
    // the 32-bit boundaries, and the switch between the two paths
    {"999999999\n", 999999999}, {"1000000000\n", 1000000000}, {"-999999999.5\n", -999999999},
    {"2147483647\n", INT32_MAX}, {"2147483647.9\n", INT32_MAX}, {"2147483648\n", INT32_MAX},
    {"-2147483648\n", INT32_MIN}, {"-2147483648.5\n", INT32_MIN}, {"-2147483649\n", INT32_MIN},
    {"99999999999\n", INT32_MAX}, {"-99999999999\n", INT32_MIN},
    {"0000000000000000000000000000001\n", 1}, {"00000000002147483648\n", INT32_MAX},
    {"1.000000000000000E+20\n", INT32_MAX}, {"-1.000000000000000E+20\n", INT32_MIN},
    {"9E9\n", INT32_MAX}, {"2.147483647e9\n", INT32_MAX}, {"2.147483648e9\n", INT32_MAX},
    {"-2.147483648e9\n", INT32_MIN}, {"1e999999999999999999\n", INT32_MAX},
    {"-1e999999999999999999\n", INT32_MIN}, {"1e-999999999999999999\n", 0},
};
// clang-format on

// The plain reading that the record loop's and the fuzz target's answers
// are made with is held to the same cases.
TEST(ValueToInt, ReadsEachFormExactly)
{
    for (const Case &c : cases) {
        EXPECT_EQ(value_to_int(c.text), c.want) << "value line \"" << c.text << "\"";
        EXPECT_EQ(plain_value(c.text), c.want) << "plain reading of \"" << c.text << "\"";
    }
}

// put_value copies the common forms instead of converting them; what it
// writes, or what the record loop writes when it declines, must be what
// converting would write. The line lies in the input as its text and its
// LF, and the bytes after those are digits, which must not count.
std::string converted(const std::string &line)
{
    char out[16];
    return std::string(out, static_cast<std::size_t>(format_int(out, value_to_int(line.c_str())) - out));
}

std::string copied(const std::string &line)
{
    std::string text = line.substr(0, line.find('\n'));
    if (text.size() >= 32)
        return converted(line); // never taken in place
    static char buffer[64];
    std::memset(buffer, '9', sizeof buffer);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\n';
    char out[32];
    char *end = put_value(out, buffer, text.size());
    if (end == nullptr)
        end = format_int(out, value_to_int(line.c_str()));
    return std::string(out, static_cast<std::size_t>(end - out));
}

TEST(PutValue, WritesWhatConvertingWrites)
{
    for (const Case &c : cases)
        EXPECT_EQ(copied(c.text), converted(c.text)) << "value line \"" << c.text << "\"";
    for (const char *text :
         {"-0\n", "-0.0\n", "-00000\n", "00000001\n", "-0000001\n", "12345678\n", "-1234567\n", "-12345678\n",
          "123456789\n", "0.0\n", "-0.000001\n", "-2829.453500\n", "7.395230e-04\n", "1234567\r\n", "12\t\n", "-\n"})
        EXPECT_EQ(copied(text), converted(text)) << "value line \"" << text << "\"";
    // Random lines from the characters numbers are made of.
    const char alphabet[] = "0123456789000-+.eE \n";
    std::uint32_t seed = 1;
    for (int i = 0; i < 200000; i++) {
        std::string line;
        seed = seed * 1103515245 + 12345;
        int len = static_cast<int>((seed >> 16) % 34);
        for (int k = 0; k < len; k++) {
            seed = seed * 1103515245 + 12345;
            line += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        line = line.substr(0, line.find('\n')) + "\n";
        ASSERT_EQ(copied(line), converted(line)) << "value line \"" << line << "\"";
    }
}

TEST(ValueToInt, StopsAtNul)
{
    // clang-format off
    EXPECT_EQ(value_to_int("4\0" "2\n"), 4);
    EXPECT_EQ(value_to_int("1e\0" "5\n"), 1);
    EXPECT_EQ(value_to_int("\0" "55\n"), 0);
    // clang-format on
}

TEST(ValueToInt, ReadsAllDigitsOfALongLine)
{
    std::string many(line_text_max, '7');
    EXPECT_EQ(value_to_int(many.c_str()), INT32_MAX);
    std::string tiny = "0." + std::string(4000, '0') + "1e4001";
    EXPECT_EQ(value_to_int(tiny.c_str()), 1);
}

TEST(FormatInt, WritesPlainDecimal)
{
    const std::pair<std::int32_t, const char *> rows[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {10, "10"},
        {99, "99"},
        {100, "100"},
        {-100, "-100"},
        {1000, "1000"},
        {10001, "10001"},
        {12345678, "12345678"},
        {-99999999, "-99999999"},
        {100000000, "100000000"},
        {-100000001, "-100000001"},
        {-1000000000, "-1000000000"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
        {INT32_MIN + 1, "-2147483647"},
    };
    for (auto &[v, want] : rows) {
        char buf[16];
        *format_int(buf, v) = '\0';
        EXPECT_STREQ(buf, want);
    }
}

} // namespace
