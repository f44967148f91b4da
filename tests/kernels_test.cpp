// Every form of each kernel, held to a plain answer of the test's own on
// random bytes and at every boundary, and, where the answer is a form's
// own choice (which values it takes), to the portable form; and the
// search for byte 26 in every form of its loop. A form this build or
// machine cannot run is reported as skipped.

#include "ctrl_z.h"
#include "kernel_forms.h"
#include "loop_forms.h"
#include "record_line.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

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

class Kernels : public ::testing::TestWithParam<KernelForm> {
protected:
    void SetUp() override
    {
        if (!GetParam().runs)
            GTEST_SKIP() << "the " << GetParam().name << " form is not in this build, or this machine cannot run it";
    }
    const KernelForm &form() const { return GetParam(); }
};

TEST_P(Kernels, LfBitsAndTrailingZerosFindEveryLf)
{
    std::mt19937_64 rng(7);
    for (int round = 0; round < 20000; round++) {
        std::string wide = random_bytes(rng, 64);
        // One LF in each place, every byte an LF but one in each place, and
        // the blocks of none and of LFs alone.
        if (round < 130)
            wide = std::string(64, round < 64 || round == 128 ? 'x' : '\n');
        if (round < 128)
            wide[static_cast<std::size_t>(round % 64)] = round < 64 ? '\n' : 'x';
        std::uint64_t wide_want = 0;
        for (unsigned i = 0; i < 64; i++)
            wide_want |= static_cast<std::uint64_t>(wide[i] == '\n') << i;
        ASSERT_EQ(form().lf_bits64(wide.data()), wide_want) << "64 bytes, round " << round;
        // Where the first LF and the second are, 64 for one that is not there.
        std::uint64_t later = wide_want & (wide_want - 1);
        std::uint64_t first = 64, second = 64;
        for (unsigned i = 64; i-- > 0;) {
            first = (wide_want >> i & 1) != 0 ? i : first;
            second = (later >> i & 1) != 0 ? i : second;
        }
        ASSERT_EQ(form().trailing_zeros(wide_want), first) << "round " << round;
        ASSERT_EQ(form().trailing_zeros(later), second) << "round " << round;
    }
    ASSERT_EQ(form().trailing_zeros(0), 64u);
    ASSERT_EQ(form().trailing_zeros(std::uint64_t{1} << 63), 63u);
}

// The bytes a test for byte 26 may take for it: those next to it, those
// that differ from it in the top bit or in every bit, and NUL.
const char near_ctrl_z[] = {0, 25, 27, static_cast<char>(26 + 128), static_cast<char>(255)};

// Byte 26 in every place of the 64, among bytes that are nearly it, and
// in blocks of them at random: no other byte is taken for it, and no
// carry or borrow from one byte moves another's answer.
TEST_P(Kernels, CtrlZBitsFindEveryByte26)
{
    std::mt19937_64 rng(8);
    for (int round = 0; round < 20000; round++) {
        std::string block = random_bytes(rng, 64);
        for (char &c : block)
            if (rng() % 2 == 0)
                c = rng() % 3 == 0 ? '\x1a' : near_ctrl_z[rng() % sizeof near_ctrl_z];
        std::size_t kind = static_cast<std::size_t>(round / 64);
        // One byte 26 in each place among one of the others, and the other
        // way round.
        if (kind < 2 * sizeof near_ctrl_z) {
            char other = near_ctrl_z[kind % sizeof near_ctrl_z];
            bool lone = kind < sizeof near_ctrl_z;
            block = std::string(64, lone ? other : '\x1a');
            block[static_cast<std::size_t>(round % 64)] = lone ? '\x1a' : other;
        }
        std::uint64_t want = 0;
        for (unsigned i = 0; i < 64; i++)
            want |= static_cast<std::uint64_t>(block[i] == '\x1a') << i;
        ASSERT_EQ(form().ctrl_z_bits64(block.data()), want) << "round " << round;
        // The block's bytes at each place among 128 bytes that hold no
        // byte 26 of their own.
        std::string wide(128, near_ctrl_z[static_cast<std::size_t>(round) % sizeof near_ctrl_z]);
        wide.replace(static_cast<std::size_t>(round % 65), 64, block);
        ASSERT_EQ(form().has_ctrl_z128(wide.data()), want != 0) << "round " << round;
    }
}

TEST_P(Kernels, KeywordBitsFindEveryLfAndFirstLetter)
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
        form().keyword_bits(block.data(), lf, se);
        ASSERT_EQ(lf, want_lf) << "round " << round;
        ASSERT_EQ(se, want_se) << "round " << round;
    }
}

// Lines of a drawing, and some that begin like a keyword and are not:
// 64 bytes of them from a random place, and the bytes after.
std::string random_lines(std::mt19937_64 &rng, bool numbers_only)
{
    static const char *const words[] = {"SECTION",           "ENDSEC",   "SE",       "EN",  "S",    "E",  "SEQEND",
                                        "ENTITIES",          "Existing", "AcDbLine", "ES",  "NE",   "se", "EOF",
                                        "\xc3\x89N",         "0",        "  0",      " 10", "-1.5", "",   " ",
                                        "527549.2379532279", "\t2",      "+3",       "1e5", "12"};
    static const char *const numbers[] = {"0",   "  0", " 10", "-1.5", "",  " ",     "527549.2379532279",
                                          "\t2", "+3",  "12",  "-",    ".", "  330", "99"};
    std::string s;
    while (s.size() < 200) {
        std::uint64_t r = rng();
        if (numbers_only)
            s += numbers[r % (sizeof numbers / sizeof numbers[0])];
        else if (r % 17 == 0)
            s += static_cast<char>(r >> 8);
        else
            s += words[r % (sizeof words / sizeof words[0])];
        s += (r >> 16) % 3 == 0 ? "\r\n" : "\n";
    }
    return s.substr(static_cast<std::size_t>(rng() % 100), 80);
}

// The scan's quick test: the LFs' parity exact, and a line that begins
// with "SE" or "EN" never passed over, one that begins at the last byte
// included; lines of numbers and group codes alone are passed over. The
// last byte's LF is in the answer, but where the block is passed over
// and the line after that LF cannot begin a keyword, which the form may
// say by leaving it out.
TEST_P(Kernels, MayBeginKeywordFindsEveryKeywordStart)
{
    std::mt19937_64 rng(10);
    for (int round = 0; round < 40000; round++) {
        bool numbers_only = round % 3 == 0;
        std::string block = random_lines(rng, numbers_only);
        bool starting = (rng() & 1) != 0;
        const char *p = block.data();
        unsigned lf_count = 0;
        bool keyword = false, plain = true, next_keyword = false;
        for (std::size_t i = 0; i <= 64; i++) {
            lf_count += i < 64 && p[i] == '\n';
            if (i == 0 ? starting : p[i - 1] == '\n') {
                std::string two(p + i, 2);
                (i < 64 ? keyword : next_keyword) |= two == "SE" || two == "EN";
                plain &= two.find_first_not_of(" 0123456789-.+\t\r\n") == std::string::npos;
            }
        }
        std::uint64_t lines = 0;
        bool maybe = form().may_begin_keyword(p, starting, lines);
        ASSERT_EQ(__builtin_popcountll(lines) % 2, static_cast<int>(lf_count % 2)) << "round " << round;
        if (maybe || next_keyword) {
            ASSERT_EQ(lines >> 63, std::uint64_t{p[63] == '\n'}) << "round " << round;
        } else {
            ASSERT_LE(lines >> 63, std::uint64_t{p[63] == '\n'}) << "round " << round;
        }
        if (keyword) {
            ASSERT_TRUE(maybe) << "round " << round;
        }
        if (plain) {
            ASSERT_FALSE(maybe) << "round " << round;
        }
        if (numbers_only) {
            ASSERT_TRUE(plain) << "round " << round;
        }
    }
}

TEST_P(Kernels, ShortLinesAreCopiedWithTheirLfAndNul)
{
    std::mt19937_64 rng(11);
    for (int round = 0; round < 20000; round++) {
        std::string src = random_bytes(rng, 16);
        std::size_t n = 1 + static_cast<std::size_t>(round % 15);
        std::string want = src.substr(0, n - 1) + '\n' + '\0';
        char a[16];
        std::memset(a, '?', sizeof a);
        form().short_line(a, src.data(), n);
        ASSERT_EQ(std::string(a, n + 1), want) << "n " << n;
    }
}

// A value line as the input has it, without its LF: the forms of real
// drawings' values, with the lengths around the kernel's limits.
std::string random_value(std::mt19937_64 &rng)
{
    static const char *const texts[] = {"AcDbLine", "ByLayer", "2A", "-",    "e5", "",    "-AcDb", ".5", "+3",   " 7",
                                        "\t-2",     "1F3",     "-0", "-0.0", "00", "007", "-01.5", "5e", "1E+20"};
    std::uint64_t r = rng();
    std::string s;
    if (r % 7 == 0)
        s = texts[(r >> 8) % (sizeof texts / sizeof texts[0])];
    else {
        if ((r >> 4) % 4 == 0)
            s += '-';
        std::size_t digits = 1 + static_cast<std::size_t>((r >> 8) % 12);
        for (std::size_t i = 0; i < digits; i++)
            s += static_cast<char>('0' + (rng() % ((r >> 20) % 3 ? 10 : 2)));
        if ((r >> 12) % 3)
            for (s += '.', digits = static_cast<std::size_t>((r >> 24) % 20); digits > 0; digits--)
                s += static_cast<char>('0' + rng() % 10);
        if ((r >> 30) % 9 == 0)
            s += (r >> 34) % 2 ? "e-016" : "E+3";
    }
    if ((r >> 36) % 11 == 0) // a NUL, or an "e" at or past the end
        s.insert(s.size() - static_cast<std::size_t>((r >> 40) % (s.size() + 1)), 1, (r >> 44) % 2 ? '\0' : 'e');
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

// A form's two copies of values, as the record loop tries them.
char *put_plain(const KernelForm &form, char *out, const char *text, std::size_t n)
{
    char *end = form.put_plain_value(out, text, n);
    return end != nullptr ? end : form.put_plain_exponent(out, text, n);
}

// What a form takes it writes as converting would, and it takes the
// values the portable form takes; put_value, which converts what the
// kernels leave, writes every value so.
TEST_P(Kernels, PutValueWritesWhatConvertingWrites)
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
        ASSERT_EQ(std::string(a, static_cast<std::size_t>(put_value(a, buffer, v.size()) - a)), want) << v;
        char *end = put_plain(form(), b, buffer, v.size());
        char *portable_end = put_plain(kernel_forms()[0], a, buffer, v.size());
        ASSERT_EQ(end == nullptr, portable_end == nullptr) << v;
        if (end != nullptr) {
            ASSERT_EQ(std::string(b, static_cast<std::size_t>(end - b)), want) << v;
        }
    }
}

// The kernels take the forms of real drawings and leave the rest, each
// limit on both sides.
TEST_P(Kernels, PutValueTakesTheCommonForms)
{
    // clang-format off
    const std::pair<const char *, const char *> taken[] = {
        {"AcDbLine", "0"}, {"ByLayer", "0"}, {"", "0"}, {"/5", "0"}, {"0.0", "0"}, {"0", "0"}, {"1.0\r", "1"},
        {"12345678", "12345678"}, {"-1234567", "-1234567"}, {"-1234567.5", "-1234567"},
        {"527549.2379532279", "527549"}, {"1F3", "1"}, {"1234567.12345678901234567890123", "1234567"},
        // exponents whose answer is plainly 0 or a clamp
        {"1e-016", "0"}, {"-3.5e-015", "0"}, {"2.4492935982947064e-16", "0"}, {"1.23457E-1", "0"},
        {"12.5e-2", "0"}, {"1.000000000000000E+20", "2147483647"}, {"-1.0E+20\r", "-2147483648"},
        {"1e+10", "2147483647"}, {"12e9", "2147483647"}, {"1.e-5x", "0"},
        {"1234567.12345678901234567890e5", "2147483647"},
    };
    // clang-format on
    for (auto &[text, want] : taken) {
        std::size_t n = std::strlen(text);
        static char buffer[64];
        std::memset(buffer, 'e', sizeof buffer);
        std::memcpy(buffer, text, n);
        buffer[n] = '\n';
        char out[32];
        char *end = put_plain(form(), out, buffer, n);
        ASSERT_NE(end, nullptr) << text;
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(end - out)), want) << text;
    }
    for (const char *text :
         {"123456789", "-12345678", "1e5",    "1.5E+03",  "-0.5",    "-0",      "00",    "01.5",   "+1",
          " 1",        ".5",        "-",      "-x",       "-0123",   "12.5e-1", "1e9",   "1e+9",   "1.5e",
          "1e-0",      "1e0016",    "0.5e-3", "1.5x3e-5", "-0.1e-5", "1ee-5",   "1e--5", "1.5e+-5"}) {
        static char buffer[64];
        std::size_t n = std::strlen(text);
        std::memset(buffer, 'x', sizeof buffer);
        std::memcpy(buffer, text, n);
        buffer[n] = '\n';
        char out[32];
        EXPECT_EQ(put_plain(form(), out, buffer, n), nullptr) << text;
    }
}

// A pair's bits, each byte of 32 random ones in every place, as the
// byte tests give them, where the form gives them exactly.
TEST_P(Kernels, PairBitsMarkEveryDigitZeroAndLetterE)
{
    std::mt19937_64 rng(19);
    for (int round = 0; round < 20000; round++) {
        std::string bytes = random_bytes(rng, pair_read);
        kernel_data::PairBits want{0, 0, 0};
        for (unsigned i = 0; i < pair_read; i++) {
            char c = bytes[i];
            want.nonzero |= std::uint32_t{c >= '1' && c <= '9'} << i;
            want.zero |= std::uint32_t{c == '0'} << i;
            want.letter_e |= std::uint32_t{c == 'e' || c == 'E'} << i;
        }
        kernel_data::PairBits bits = form().pair_bits(bytes.data());
        // The first code_read bytes exactly, and those after them exactly
        // or all marked digits other than 0.
        const std::uint32_t near = (std::uint32_t{1} << code_read) - 1;
        ASSERT_EQ(bits.nonzero & near, want.nonzero & near);
        ASSERT_EQ(bits.zero & near, want.zero & near);
        bool exact = bits.nonzero == want.nonzero && bits.zero == want.zero;
        bool marked = (bits.nonzero | near) == ~0u && (bits.zero & ~near) == 0;
        ASSERT_TRUE(exact || marked);
        ASSERT_EQ(bits.letter_e, want.letter_e);
    }
}

// The record loop's test of a whole pair (pair_bits, then put_plain_bits
// on its value line's bits) takes what put_plain_value takes of the value
// line and writes what converting writes, after a group-code line of
// every length that leaves the pair within pair_read bytes.
TEST_P(Kernels, PairAtOnceTakesWhatTheLineKernelsTake)
{
    std::mt19937_64 rng(23);
    const char *const codes[] = {"8", "10", " 10", "  10", "330\r", "1071", "  5\r", "   1000", "100000000000001"};
    static char buffer[64];
    for (int round = 0; round < 300000; round++) {
        std::string code = codes[static_cast<std::size_t>(round) % (sizeof codes / sizeof codes[0])];
        std::string v = random_value(rng);
        std::size_t skip = code.size() + 1;
        std::size_t value_lf = skip + v.size();
        if (value_lf >= pair_read)
            continue;
        std::memset(buffer, "0123456789e-\n"[round % 13], sizeof buffer);
        std::memcpy(buffer, code.data(), code.size());
        buffer[code.size()] = '\n';
        std::memcpy(buffer + skip, v.data(), v.size());
        buffer[value_lf] = '\n';
        kernel_data::PairBits bits = form().pair_bits(buffer);
        std::uint32_t letter_e = bits.letter_e & kernel_data::low_masks.of[value_lf];
        char a[32], b[32];
        char *end = kernel_data::put_plain_bits(a, buffer + skip, bits.nonzero >> skip, bits.zero >> skip, letter_e);
        char *line_end = kernel_forms()[0].put_plain_value(b, buffer + skip, v.size());
        // A form that marks the bytes after the first code_read all digits
        // leaves a value whose sign and digits reach them to the careful
        // path.
        std::size_t run = v.size() > 0 && v[0] == '-';
        while (run < v.size() && v[run] >= '0' && v[run] <= '9')
            run++;
        if (end == nullptr && line_end != nullptr && skip + run >= code_read && (bits.nonzero >> code_read) == 0xFFFF)
            continue;
        ASSERT_EQ(end == nullptr, line_end == nullptr) << code << " " << v;
        if (end != nullptr) {
            ASSERT_EQ(std::string(a, static_cast<std::size_t>(end - a)), converted(v)) << v;
        }
    }
}

// The group-code-0 tests on a line in place agree with is_code_zero on
// the line as read_line holds it, with an LF or a CR LF after it, and the
// quick test lets every group code 0 through.
TEST_P(Kernels, CodeZeroTextAgreesWithTheHeldLine)
{
    std::mt19937_64 rng(17);
    const char *const fixed[] = {"0",   "  0", " 0 ", "\t0", "0\t ", "00", "+0",  "0x", "10",
                                 " 10", "  8", "100", " 00", "",     " ",  "0 0", "O"};
    for (int round = 0; round < 40000; round++) {
        std::string code;
        if (round < 17 * 2) {
            code = fixed[round / 2];
        } else {
            std::size_t n = static_cast<std::size_t>(rng() % 15);
            for (std::size_t i = 0; i < n; i++)
                code += " \t0001289\r"[rng() % 11];
        }
        std::string end = round % 2 ? "\r\n" : "\n";
        if (code.size() + end.size() - 1 >= 16)
            continue;
        std::string text = code + end + "0\n0\n" + std::string(16, '9');
        std::size_t len = code.size() + end.size() - 1;
        std::string held = text.substr(0, len);
        if (!held.empty() && held.back() == '\r')
            held.pop_back(); // as read_line holds a CR LF
        bool want = is_code_zero((held + "\n").c_str());
        ASSERT_EQ(form().is_code_zero_text(text.data(), len), want) << "\"" << code << "\"";
        bool may = form().may_be_code_zero_text(text.data(), len);
        ASSERT_EQ(may, kernel_forms()[0].may_be_code_zero_text(text.data(), len)) << "\"" << code << "\"";
        if (want) {
            ASSERT_TRUE(may) << "\"" << code << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, Kernels, ::testing::ValuesIn(kernel_forms()),
                         [](const ::testing::TestParamInfo<KernelForm> &p) { return std::string(p.param.name); });

DXF_EACH_LOOP_FORM(FindCtrlZ);

// The n bytes of a search and the 63 after them, which it may read, at
// the end of an allocation of their own, so that a sanitized build stops
// at a read past them; they begin at n % 64 (search_start), each place in
// a block of 64 in turn.
std::vector<char> search_bytes(std::mt19937_64 &rng, std::size_t n)
{
    std::vector<char> bytes(n % 64 + n + 63);
    for (char &c : bytes)
        c = rng() % 4 == 0 ? 'x' : near_ctrl_z[rng() % sizeof near_ctrl_z];
    return bytes;
}

char *search_start(std::vector<char> &bytes, std::size_t n)
{
    return bytes.data() + n % 64;
}

// The first byte 26 of the n, for every n up to 200 and each place of
// one among them and among the 63 after them (which are never taken),
// alone and with another after it.
TEST_P(FindCtrlZ, FindsTheFirstByte26OfTheN)
{
    std::mt19937_64 rng(19);
    for (std::size_t n = 0; n <= 200; n++) {
        std::vector<char> bytes = search_bytes(rng, n);
        char *p = search_start(bytes, n);
        ASSERT_EQ(find_ctrl_z(p, n), n) << "none, n " << n;
        for (std::size_t at = 0; at < n + 63; at++) {
            std::size_t later = at + 1 + static_cast<std::size_t>(rng() % 80);
            bool two = at % 2 == 1 && later < n + 63;
            char was = p[at], later_was = two ? p[later] : 0;
            p[at] = '\x1a';
            if (two)
                p[later] = '\x1a';
            ASSERT_EQ(find_ctrl_z(p, n), at < n ? at : n) << "n " << n << ", at " << at << (two ? " and later" : "");
            p[at] = was;
            if (two)
                p[later] = later_was;
        }
    }
    // A long buffer: none, at each end, past the end, and in the middle.
    const std::size_t n = (std::size_t{1} << 20) + 5;
    std::vector<char> bytes = search_bytes(rng, n);
    char *p = search_start(bytes, n);
    ASSERT_EQ(find_ctrl_z(p, n), n);
    p[n] = '\x1a';
    ASSERT_EQ(find_ctrl_z(p, n), n);
    p[n - 1] = '\x1a';
    ASSERT_EQ(find_ctrl_z(p, n), n - 1);
    p[777777] = '\x1a';
    ASSERT_EQ(find_ctrl_z(p, n), 777777u);
    p[0] = '\x1a';
    ASSERT_EQ(find_ctrl_z(p, n), 0u);
}

} // namespace
