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

TEST(Kernels, LineBitsFindEveryLfAndByte26)
{
    std::mt19937_64 rng(7);
    for (int round = 0; round < 20000; round++) {
        std::string block = random_bytes(rng, 64);
        if (round < 256) // every single place, and the full and empty blocks
            block = round < 64 ? std::string(64, 'x') : std::string(64, round < 128 ? '\n' : '\x1a');
        if (round < 64)
            block[static_cast<std::size_t>(round)] = round % 2 ? '\n' : '\x1a';
        std::uint64_t want_lf = 0, want_z = 0;
        for (int i = 0; i < 64; i++) {
            want_lf |= static_cast<std::uint64_t>(block[static_cast<std::size_t>(i)] == '\n') << i;
            want_z |= static_cast<std::uint64_t>(block[static_cast<std::size_t>(i)] == 26) << i;
        }
        std::uint64_t lf, z;
        line_bits_portable(block.data(), lf, z);
        ASSERT_EQ(lf, want_lf) << "portable, round " << round;
        ASSERT_EQ(z, want_z) << "portable, round " << round;
#if DXF_HAVE_SSE2
        line_bits_sse2(block.data(), lf, z);
        ASSERT_EQ(lf, want_lf) << "SSE2, round " << round;
        ASSERT_EQ(z, want_z) << "SSE2, round " << round;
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

// A value line as drawings have it, in a line buffer whose bytes after
// the NUL are left from longer lines.
std::string random_value(std::mt19937_64 &rng)
{
    static const char *const texts[] = {"AcDbLine", "ByLayer", "2A", "-", "e5", ""};
    std::uint64_t r = rng();
    std::string s;
    if (r % 7 == 0)
        return std::string(texts[(r >> 8) % 6]) + "\n";
    if ((r >> 4) % 4 == 0)
        s += '-';
    std::size_t digits = 1 + (r >> 8) % 12;
    for (std::size_t i = 0; i < digits; i++)
        s += static_cast<char>('0' + (rng() % ((r >> 20) % 3 ? 10 : 2)));
    if ((r >> 12) % 3)
        for (s += '.', digits = (r >> 24) % 17; digits > 0; digits--)
            s += static_cast<char>('0' + rng() % 10);
    if ((r >> 30) % 9 == 0)
        s += (r >> 34) % 2 ? "e-016" : "E+3";
    return s + ((r >> 40) % 5 ? "\n" : "\r\n");
}

TEST(Kernels, PutValueCopiesWhatConvertingWrites)
{
    std::mt19937_64 rng(13);
    static char line[4096];
    for (int round = 0; round < 200000; round++) {
        std::string v = random_value(rng);
        std::memset(line, "0123456789e-"[round % 12], 64);
        std::memcpy(line, v.c_str(), v.size() + 1);
        char a[32], b[32];
        std::string want(a, static_cast<std::size_t>(format_int(a, value_to_int(line)) - a));
        ASSERT_EQ(std::string(a, static_cast<std::size_t>(put_value_portable(a, line) - a)), want) << v;
#if DXF_HAVE_SSE2
        ASSERT_EQ(std::string(b, static_cast<std::size_t>(put_value_sse2(b, line) - b)), want) << v;
#else
        (void)b;
#endif
    }
}

} // namespace
