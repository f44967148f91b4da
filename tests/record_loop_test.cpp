// The record loop takes most pairs where they lie in the read buffer and
// most values without converting them; this holds the whole conversion to
// a plain line-by-line reading with the careful path, on drawings of the
// forms real ones have and of the forms around each limit of the fast
// paths, shifted against the reads so that every line, CR and LF falls on
// both sides of a read boundary.

#include "fixtures.h"
#include "lines.h"
#include "loop_forms.h"
#include "plain_convert.h"
#include "same_bytes.h"
#include "section_driver.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

DXF_EACH_LOOP_FORM(RecordLoop);

std::string convert(const std::string &input)
{
    return apply_to(convert_section, input).out;
}

std::string digits(std::mt19937_64 &rng, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; i++)
        s += static_cast<char>('0' + rng() % 10);
    return s;
}

// A value line's text: mostly what writers write, now and then a form at
// a limit: 15 to 17 and 31 to 33 characters, exponents, "-0", leading
// zeros, blanks, a NUL, the longest text a line holds whole and more.
std::string value_text(std::mt19937_64 &rng)
{
    static const char *const texts[] = {
        "AcDbEntity", "AcDbLine", "ByLayer", "ByBlock", "CONTINUOUS", "1F3",       "2A",
        "0",          "",         "E5",      "-",       ".5",         "+7",        " 12",
        "\t-3",       "-0",       "-0.0",    "007",     "1e-016",     "-3.5e-015", "1.000000000000000E+20",
        "1.5E+03",    "5e",       "1e5x"};
    std::uint64_t r = rng();
    switch (r % 16) {
    case 0:
    case 1:
    case 2:
    case 3:
        return texts[(r >> 8) % (sizeof texts / sizeof texts[0])];
    case 4:
        return std::string(static_cast<std::size_t>((r >> 8) % 40), "x9e."[(r >> 16) % 4]);
    case 5:
        return r % 997 == 0 ? std::string(line_text_max + static_cast<std::size_t>((r >> 8) % 4), '7')
                            : digits(rng, 1 + static_cast<std::size_t>((r >> 8) % 12));
    case 6:
        return "0." + digits(rng, static_cast<std::size_t>((r >> 8) % 20));
    case 7:
        // clang-format off
        return (r >> 8) % 2 ? std::string("12\0e5", 5) : std::string("4\0" "2", 3);
        // clang-format on
    default: {
        std::string s = (r >> 8) % 3 == 0 ? "-" : "";
        s += static_cast<char>('1' + (r >> 12) % 9) + digits(rng, (r >> 16) % 8);
        return s + "." + digits(rng, (r >> 20) % 2 ? 1 : static_cast<std::size_t>((r >> 24) % 18));
    }
    }
}

std::string code_text(std::mt19937_64 &rng, bool zero)
{
    static const char *const zeros[] = {"0", "  0", " 0", "0 ", "\t0", "  0  ", "               0"};
    static const char *const others[] = {
        "10", " 10", "  8", "100", "330", "  5", "00", "", " ", "1071", "0x", "                0", "ENDSEC"};
    std::uint64_t r = rng();
    return zero ? zeros[r % 4 == 0 ? (r >> 8) % 7 : (r >> 8) % 2] : others[r % 8 == 0 ? (r >> 8) % 13 : (r >> 8) % 6];
}

std::string drawing(std::mt19937_64 &rng, std::size_t size, bool crlf_all)
{
    std::string s = "999\ndrawn\n0\nSECTION\n2\nENTITIES\n";
    auto line = [&](const std::string &text) {
        bool crlf = crlf_all || rng() % 50 == 0;
        s += text + (crlf ? "\r\n" : "\n");
    };
    while (s.size() < size) {
        line(code_text(rng, true));
        line(rng() % 3 ? "LINE" : "LWPOLYLINE");
        std::size_t pairs = 2 + static_cast<std::size_t>(rng() % (rng() % 20 == 0 ? 400 : 25));
        for (std::size_t i = 0; i < pairs; i++) {
            line(code_text(rng, false));
            line(value_text(rng));
        }
    }
    line(code_text(rng, true));
    s += "ENDSEC\n0\nEOF\n";
    return s;
}

TEST_P(RecordLoop, AgreesWithAPlainReading)
{
    std::mt19937_64 rng(11);
    for (int round = 0; round < 12; round++) {
        std::string d = drawing(rng, 300000, round % 3 == 0);
        // Shifted by the comment's length, each read boundary falls on
        // another byte of the records around it.
        for (std::size_t shift = 0; shift < 48; shift += 1 + static_cast<std::size_t>(round % 5)) {
            std::string input = d;
            input.insert(4, std::string(shift, 'c'));
            ASSERT_TRUE(same_bytes(convert(input), plain_convert(input))) << "round " << round << ", shift " << shift;
        }
    }
}

// Records of none to four pairs after the type pair, and types at and
// around ENDSEC, which ends the section wherever it comes: the two pairs
// passed over after a type pair then reach into the next records, and a
// record's end goes on to the next record or leaves it to the section's
// loop by the shapes around it.
std::string short_records(std::mt19937_64 &rng, std::size_t size)
{
    static const char *const types[] = {"LINE", "ENDSEC", "ENDSEC\r", "ENDSE", "ENDSECS", "ENDSEC ", "EN", "0", ""};
    std::string s = "999\ndrawn\n0\nSECTION\n2\nENTITIES\n";
    auto line = [&](const std::string &text) { s += text + (rng() % 8 == 0 ? "\r\n" : "\n"); };
    while (s.size() < size) {
        line(code_text(rng, true));
        std::uint64_t r = rng();
        line(types[r % 64 < 56 ? 0 : (r >> 8) % (sizeof types / sizeof types[0])]);
        for (std::uint64_t i = 0, pairs = (r >> 16) % 5; i < pairs; i++) {
            line(code_text(rng, false));
            line(value_text(rng));
        }
    }
    line("0");
    s += "ENDSEC\n0\nEOF\n";
    return s;
}

TEST_P(RecordLoop, EndsRecordsOfEveryLengthAndTheSectionLikeAPlainReading)
{
    std::mt19937_64 rng(13);
    for (int round = 0; round < 6; round++) {
        std::string d = short_records(rng, 200000);
        for (std::size_t shift = 0; shift < 48; shift += 1 + static_cast<std::size_t>(round % 5)) {
            std::string input = d;
            input.insert(4, std::string(shift, 'c'));
            ASSERT_TRUE(same_bytes(convert(input), plain_convert(input))) << "round " << round << ", shift " << shift;
        }
    }
}

// The end of the input at every place of a last record's lines.
TEST_P(RecordLoop, EndsLikeAPlainReadingWhereverTheInputEnds)
{
    std::mt19937_64 rng(12);
    std::string d = drawing(rng, 2000, false);
    for (std::size_t n = 0; n <= d.size(); n++) {
        std::string input = d.substr(0, n);
        ASSERT_TRUE(same_bytes(convert(input), plain_convert(input))) << "cut at " << n;
    }
}

} // namespace
