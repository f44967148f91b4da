// The values of a binary drawing to integers straight, held to the text
// path they stand for: the cut's text of the value (binary_value_text, a
// string as it stands), read back as dxfints reads a value line.

#include "binary_cut.h"
#include "binary_records.h"
#include "lines.h"
#include "output.h"
#include "record_line.h"
#include "value_types.h"
#include "words.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The integer dxfints reads from the line the cut writes for the value.
std::int32_t through_text(const BinaryPair &p)
{
    std::string text;
    if (p.type == ValueType::text) {
        text.assign(p.value, p.n);
    } else {
        char out[max_value_text + 8];
        text.assign(out, static_cast<std::size_t>(binary_value_text(p.type, p.value, out) - out));
    }
    // As read_line holds it: a line of more than line_chars_max characters
    // cut there, without its LF.
    std::string line = text.size() < line_chars_max ? text + "\n" : text.substr(0, line_chars_max);
    line.resize(line.size() + 64, '\0');
    return value_to_int(line.data());
}

BinaryPair pair_of(ValueType type, const std::string &bytes)
{
    return {1, type, bytes.data(), bytes.size()};
}

std::string le_bytes(std::uint64_t v, std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; i++)
        s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string real_bytes(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof d);
    return le_bytes(bits, 8);
}

void expect_twins(ValueType type, const std::string &bytes)
{
    BinaryPair p = pair_of(type, bytes);
    ASSERT_EQ(binary_value_to_int(p), through_text(p))
        << "type " << static_cast<int>(type) << ", bytes of length " << bytes.size();
}

void expect_real_twins(double d)
{
    std::string bytes = real_bytes(d);
    BinaryPair p = pair_of(ValueType::real, bytes);
    ASSERT_EQ(binary_value_to_int(p), through_text(p)) << "the double " << d;
    ASSERT_EQ(real_to_int(d), through_text(p)) << "the double " << d;
}

TEST(BinaryValues, DoublesAtTheEdgesAreTheirTextsIntegers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double edges[] = {0.0,
                            -0.0,
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max(),
                            inf,
                            -inf,
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN(),
                            0.5,
                            -0.5,
                            0.9999999999999999,
                            -0.9999999999999999,
                            1e20,
                            -1e20,
                            1e-300,
                            2147483647.0,
                            2147483647.5,
                            2147483648.0,
                            -2147483648.0,
                            -2147483648.5,
                            -2147483649.0,
                            9007199254740992.0,
                            9007199254740993.0,
                            -9007199254740992.0,
                            4503599627370495.5};
    for (double d : edges)
        expect_real_twins(d);
    // The neighbours of each power of two and of 2^31 and 2^53 around them.
    for (int e = -1074; e <= 1023; e++) {
        double d = std::ldexp(1.0, e);
        for (double x : {d, -d, std::nextafter(d, 0.0), std::nextafter(d, inf), -std::nextafter(d, inf)})
            expect_real_twins(x);
    }
    for (double base : {2147483648.0, 9007199254740992.0, 1.0, 10.0, 1e6})
        for (int k = -3; k <= 3; k++)
            for (double x = base + k, i = 0; i < 3; i++, x = std::nextafter(x, inf))
                expect_real_twins(x), expect_real_twins(-x);
}

TEST(BinaryValues, RandomDoublesOfEveryExponentAreTheirTextsIntegers)
{
    std::mt19937_64 random(20270104);
    for (int i = 0; i < 400000; i++) {
        std::uint64_t bits = random();
        // Half of them near the integers a drawing holds: exponents 0 to 40.
        if (i % 2 == 0)
            bits = (bits & 0x800FFFFFFFFFFFFFu) | static_cast<std::uint64_t>(1023 + random() % 41) << 52;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        expect_real_twins(d);
    }
}

TEST(BinaryValues, IntegersBooleansChunksAndStringsAreTheirTextsIntegers)
{
    std::mt19937_64 random(7);
    const std::uint64_t ends[] = {0,
                                  1,
                                  0x7F,
                                  0x80,
                                  0xFF,
                                  0x7FFF,
                                  0x8000,
                                  0xFFFF,
                                  0x7FFFFFFF,
                                  0x80000000,
                                  0xFFFFFFFF,
                                  0x7FFFFFFFFFFFFFFF,
                                  0x8000000000000000,
                                  0xFFFFFFFFFFFFFFFF};
    for (int i = 0; i < 20000; i++) {
        std::uint64_t v = i < 14 ? ends[i] : random() >> (random() % 64);
        expect_twins(ValueType::int64, le_bytes(v, 8));
        expect_twins(ValueType::int32, le_bytes(v, 4));
        expect_twins(ValueType::int16, le_bytes(v, 2));
        expect_twins(ValueType::boolean, le_bytes(v, 1));
    }
    // Chunks: the count, then the bytes, whose hex text may begin with
    // decimal digits, or run to many of them.
    for (int i = 0; i < 5000; i++) {
        std::size_t n = static_cast<std::size_t>(random() % 256);
        std::string chunk(1, static_cast<char>(n));
        bool digits = i % 2 == 0;
        for (std::size_t k = 0; k < n; k++)
            chunk += static_cast<char>(digits ? (random() % 10) << 4 | random() % 10 : random());
        expect_twins(ValueType::chunk, chunk);
    }
    // Strings of what begins a number and what does not, short and about
    // a line's length.
    const char alphabet[] = " \t+-.0123456789eEAZaz,_\x7f\xc3";
    for (int i = 0; i < 20000; i++) {
        std::size_t n = static_cast<std::size_t>(i % 100 == 0 ? line_chars_max - 3 + random() % 6 : random() % 24);
        std::string s;
        bool blanks = i % 200 == 0;
        for (std::size_t k = 0; k < n; k++)
            s += blanks && k + 2 < n ? ' ' : alphabet[static_cast<std::size_t>(random() % (sizeof alphabet - 1))];
        expect_twins(ValueType::text, s);
    }
}

// The lines themselves, from the pairs a cut hands on, as dxfints writes
// them from the cut's text: the first type pair's ENDSEC ends them, the
// two pairs after each type pair are passed over whatever they hold, and
// a record cut short by the end is written after its first value only.
std::string lines_of(const std::vector<std::pair<unsigned, std::string>> &pairs, bool types = false)
{
    // Into a file of its own, which the writer reaches on every system
    // (on Windows the standard output's handle is not the C runtime's).
    std::FILE *file = std::tmpfile();
    if (file == nullptr)
        return "no temporary file";
    output_begin(fileno(file));
    binary_records_begin(types);
    for (const auto &[code, text] : pairs)
        binary_records_take({code, ValueType::text, text.data(), text.size()});
    binary_records_end();
    output_flush();
    std::rewind(file);
    std::string lines;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0)
        lines.append(buf, n);
    std::fclose(file);
    return lines;
}

TEST(BinaryRecords, WriteTheLinesOfTheCutsText)
{
    EXPECT_EQ(lines_of({{2, "ENTITIES"}, {0, "ENDSEC"}, {0, "LINE"}}), "");
    EXPECT_EQ(lines_of({{2, "ENTITIES"}, {0, "LINE"}, {5, "7"}, {0, "ENDSEC"}, {1, "3"}, {0, "EOF"}}), "0, 3,\r\n");
    EXPECT_EQ(lines_of({{2, "E"}, {0, "LINE"}, {5, "1"}, {8, "2"}, {0, "CIRCLE"}, {0, "ENDSEC"}}), "0,\r\n");
    EXPECT_EQ(lines_of({{2, "E"}, {0, "A"}, {5, "1"}, {8, "2"}, {1, "1"}, {1, "2"}, {1, "3"}, {1, "-4.5"}}),
              "1, 1, 2, 3, -4,\r\n");
    EXPECT_EQ(lines_of({{2, "E"}, {0, "A"}, {5, "1"}, {8, "2"}}), "");
    EXPECT_EQ(lines_of({{2, "E"}, {0, "LINE"}, {5, "1"}, {8, "2"}, {10, "5"}, {0, "ENDSEC"}}, true), "LINE, 0, 5,\r\n");
}

} // namespace
