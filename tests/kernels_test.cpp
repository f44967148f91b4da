// Each SIMD kernel beside its portable twin and a plain answer of the
// test's own, on random bytes and at every boundary, so that the form a
// build without SSE2 runs is the form checked here.

#include "kernels.h"
#include "record_line.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Bytes drawn mostly from those the kernels look for.
std::string random_bytes(std::mt19937_64 &rng, std::size_t n)
{
    const char common[] = "\n\n\n\x1a\r 0123456789.-eE";
    std::string s(n, '\0');
    for (char &c : s) {
        std::uint64_t r = rng();
        c = (r & 3) ? common[(r >> 8) % (sizeof common - 1)] : static_cast<char>(r >> 16);
    }
    return s;
}

TEST(Kernels, LfBitsFindEveryLf)
{
    std::mt19937_64 rng(7);
    for (int round = 0; round < 20000; round++) {
        std::string block = random_bytes(rng, 16);
        if (round < 48) // every single place, and the full and empty blocks
            block = std::string(16, round < 32 ? 'x' : '\n');
        if (round < 16)
            block[static_cast<std::size_t>(round)] = '\n';
        unsigned want = 0;
        for (unsigned i = 0; i < 16; i++)
            want |= static_cast<unsigned>(block[i] == '\n') << i;
        ASSERT_EQ(lf_bits_portable(block.data()), want) << "portable, round " << round;
#if DXF_HAVE_SSE2
        ASSERT_EQ(lf_bits_sse2(block.data()), want) << "SSE2, round " << round;
#endif
    }
}

TEST(Kernels, KeywordBitsFindEveryLfAndFirstLetter)
{
    std::mt19937_64 rng(9);
    for (int round = 0; round < 20000; round++) {
        std::string block = random_bytes(rng, 64);
        for (std::size_t i = 0; i < 64; i++)
            if (rng() % 5 == 0)
                block[i] = "SEse"[rng() % 4];
        std::uint64_t want_lf = 0, want_se = 0;
        for (int i = 0; i < 64; i++) {
            char c = block[static_cast<std::size_t>(i)];
            want_lf |= static_cast<std::uint64_t>(c == '\n') << i;
            want_se |= static_cast<std::uint64_t>(c == 'S' || c == 'E') << i;
        }
        std::uint64_t lf, se;
        keyword_bits_portable(block.data(), lf, se);
        ASSERT_EQ(lf, want_lf) << "portable, round " << round;
        ASSERT_EQ(se, want_se) << "portable, round " << round;
#if DXF_HAVE_SSE2
        keyword_bits_sse2(block.data(), lf, se);
        ASSERT_EQ(lf, want_lf) << "SSE2, round " << round;
        ASSERT_EQ(se, want_se) << "SSE2, round " << round;
#endif
    }
}

TEST(Kernels, ShortLinesAreCopiedWithTheirLfAndNul)
{
    std::mt19937_64 rng(11);
    for (int round = 0; round < 20000; round++) {
        std::string src = random_bytes(rng, 16);
        std::size_t n = 1 + static_cast<std::size_t>(round % 15);
        std::string want = src.substr(0, n - 1) + '\n' + '\0';
        char a[16], b[16];
        std::memset(a, '?', sizeof a);
        short_line_portable(a, src.data(), n);
        ASSERT_EQ(std::string(a, n + 1), want) << "portable, n " << n;
#if DXF_HAVE_SSE2
        std::memset(b, '?', sizeof b);
        short_line_sse2(b, src.data(), n);
        ASSERT_EQ(std::string(b, n + 1), want) << "SSE2, n " << n;
#else
        (void)b;
#endif
    }
}

// A value line as the input has it, without its LF: the forms of real
// drawings' values, with the lengths around the kernel's limits.
std::string random_value(std::mt19937_64 &rng)
{
    static const char *const texts[] = {"AcDbLine", "ByLayer", "2A", "-", "e5", "", "-AcDb", ".5", "+3", " 7",
                                        "\t-2", "1F3", "-0", "-0.0", "00", "007", "-01.5", "5e", "1E+20"};
    std::uint64_t r = rng();
    std::string s;
    if (r % 7 == 0)
        s = texts[(r >> 8) % (sizeof texts / sizeof texts[0])];
    else {
        if ((r >> 4) % 4 == 0)
            s += '-';
        std::size_t digits = 1 + (r >> 8) % 12;
        for (std::size_t i = 0; i < digits; i++)
            s += static_cast<char>('0' + (rng() % ((r >> 20) % 3 ? 10 : 2)));
        if ((r >> 12) % 3)
            for (s += '.', digits = (r >> 24) % 20; digits > 0; digits--)
                s += static_cast<char>('0' + rng() % 10);
        if ((r >> 30) % 9 == 0)
            s += (r >> 34) % 2 ? "e-016" : "E+3";
    }
    if ((r >> 36) % 11 == 0) // a NUL, or an "e" at or past the end
        s.insert(s.size() - ((r >> 40) % (s.size() + 1)), 1, (r >> 44) % 2 ? '\0' : 'e');
    if ((r >> 48) % 4 == 0)
        s += '\r';
    return s.substr(0, 31);
}

// What read_line would hold of the line, and what converting writes.
std::string converted(const std::string &text)
{
    std::string held = text;
    if (!held.empty() && held.back() == '\r')
        held.pop_back();
    held += '\n';
    char out[32];
    return std::string(out, static_cast<std::size_t>(format_int(out, value_to_int(held.c_str())) - out));
}

#if DXF_HAVE_SSE2
// The SIMD forms, as the record loop tries them.
char *simd_forms(char *out, const char *text, std::size_t n)
{
    char *end = put_value_sse2(out, text, n);
    return end != nullptr ? end : put_exponent_sse2(out, text, n);
}
#endif

TEST(Kernels, PutValueWritesWhatConvertingWrites)
{
    std::mt19937_64 rng(13);
    static char buffer[64];
    for (int round = 0; round < 300000; round++) {
        std::string v = random_value(rng);
        // What follows the line: its LF, and then the next lines' bytes.
        std::memset(buffer, "0123456789e-\n"[round % 13], sizeof buffer);
        std::memcpy(buffer, v.data(), v.size());
        buffer[v.size()] = '\n';
        std::string want = converted(v);
        char a[32], b[32];
        ASSERT_EQ(std::string(a, static_cast<std::size_t>(put_value_portable(a, buffer, v.size()) - a)), want) << v;
#if DXF_HAVE_SSE2
        if (char *end = simd_forms(b, buffer, v.size())) {
            ASSERT_EQ(std::string(b, static_cast<std::size_t>(end - b)), want) << v;
        }
#else
        (void)b;
#endif
    }
}

// The SIMD form takes the forms of real drawings and leaves the rest,
// each limit on both sides.
TEST(Kernels, PutValueTakesTheCommonForms)
{
#if DXF_HAVE_SSE2
    const std::pair<const char *, const char *> taken[] = {
        {"AcDbLine", "0"}, {"ByLayer", "0"}, {"", "0"}, {"0.0", "0"}, {"0", "0"}, {"1.0\r", "1"},
        {"12345678", "12345678"}, {"-1234567", "-1234567"}, {"-1234567.5", "-1234567"},
        {"527549.2379532279", "527549"}, {"1F3", "1"}, {"1234567.12345678901234567890123", "1234567"},
        // exponents whose answer is plainly 0 or a clamp
        {"1e-016", "0"}, {"-3.5e-015", "0"}, {"2.4492935982947064e-16", "0"}, {"1.23457E-1", "0"},
        {"12.5e-2", "0"}, {"1.000000000000000E+20", "2147483647"}, {"-1.0E+20\r", "-2147483648"},
        {"1e+10", "2147483647"}, {"12e9", "2147483647"}, {"1.e-5x", "0"}, {"1234567.12345678901234567890e5", "2147483647"},
    };
    for (auto &[text, want] : taken) {
        std::size_t n = std::strlen(text);
        static char buffer[64];
        std::memset(buffer, 'e', sizeof buffer);
        std::memcpy(buffer, text, n);
        buffer[n] = '\n';
        char out[32];
        char *end = simd_forms(out, buffer, n);
        ASSERT_NE(end, nullptr) << text;
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(end - out)), want) << text;
    }
    for (const char *text : {"123456789", "-12345678", "1e5", "1.5E+03", "-0.5", "-0", "00", "01.5", "+1", " 1", ".5",
                             "-", "-x", "-0123", "12.5e-1", "1e9", "1e+9", "1.5e", "1e-0", "1e0016", "0.5e-3", "1.5x3e-5",
                             "-0.1e-5", "1ee-5", "1e--5", "1.5e+-5"}) {
        static char buffer[64];
        std::size_t n = std::strlen(text);
        std::memset(buffer, 'x', sizeof buffer);
        std::memcpy(buffer, text, n);
        buffer[n] = '\n';
        char out[32];
        EXPECT_EQ(simd_forms(out, buffer, n), nullptr) << text;
    }
#endif
}

} // namespace
