// libFuzzer target: the whole conversion, as the program runs it, on the
// fuzzer's bytes as standard input. Besides the sanitizers' checks, it
// holds the output to what no input may break:
//   - every line is a record line: the triple count, ", " and an integer
//     for each value, then "," and CR LF; integers in plain 32-bit decimal;
//   - the count is the number of values divided by 3;
//   - nothing after the ENDSEC pair counts: where the run stopped before
//     the end of the input, the input cut there gives the same output;
//   - the output is what a plain line-by-line reading of the same bytes
//     gives, each value by the careful path alone;
//   - every form of every kernel this machine runs agrees with the portable
//     one on these bytes: the scans for line ends and for byte 26, the
//     places of the first two line ends in each 64 bytes (and the cut's
//     scan for keywords' first letters, whose quick test has the same LF
//     parity and last byte and never passes over a line that begins with
//     "SE" or "EN"), the short-line copy, the group-code tests
//     and the value copies on every line they may be given; what a value
//     copy takes it writes as converting would; and the fast and careful
//     readings of every line as a value agree;
//   - the conversion in every other form of the loops that this machine
//     runs gives the same.

#include "../tests/fixtures.h"
#include "../tests/kernel_forms.h"
#include "../tests/plain_convert.h"
#include "block_reader.h"
#include "group_code.h"
#include "record_line.h"
#include "report.h"
#include "section_driver.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Whether the bytes begin with a binary drawing's title, which dxfints
// refuses.
bool is_binary(const std::uint8_t *data, std::size_t size)
{
    return size >= binary_title_size && may_be_binary_title(reinterpret_cast<const char *>(data), size);
}

// Converts size bytes; returns the output and where reading stopped.
std::string convert(const std::uint8_t *data, std::size_t size, off_t *stopped_at)
{
    int in = memfd_with(std::string(reinterpret_cast<const char *>(data), size));
    int out = memfd_create("dxfints-fuzz-out", MFD_CLOEXEC);
    report_begin("dxfints");
    int status = convert_section(in, out);
    *stopped_at = lseek(in, 0, SEEK_CUR);
    std::string s = contents_of(out);
    // In-memory files do not fail: the one failure left is a binary
    // drawing, which writes nothing.
    bool binary = is_binary(data, size);
    if (status != (binary ? 1 : 0) || (binary && !s.empty()))
        abort();
    close(in);
    close(out);
    return s;
}

[[noreturn]] void broken(const char *what, const std::string &line)
{
    std::fprintf(stderr, "record line broken: %s: \"%.200s\"\n", what, line.c_str());
    abort();
}

// Reads a plain decimal at p (a "-" only before a digit other than 0, no
// leading zeros, no more than 19 digits); false if there is none.
bool integer(const char *&p, long long &v)
{
    bool negative = *p == '-';
    const char *d = p + negative;
    if (*d < '0' || *d > '9' || (*d == '0' && (negative || (d[1] >= '0' && d[1] <= '9'))))
        return false;
    v = 0;
    int digits = 0;
    for (; *d >= '0' && *d <= '9'; d++)
        if (++digits > 19)
            return false;
        else
            v = v * 10 + (*d - '0');
    v = negative ? -v : v;
    p = d;
    return true;
}

void check_record_lines(const std::string &out)
{
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find("\r\n", start);
        if (end == std::string::npos)
            broken("no CR LF at the end", out.substr(start));
        std::string line = out.substr(start, end - start);
        const char *p = line.c_str();
        long long count;
        if (!integer(p, count) || count < 0)
            broken("no triple count", line);
        long long values = 0, v;
        while (p[0] == ',' && p[1] == ' ') {
            p += 2;
            if (!integer(p, v) || v < INT32_MIN || v > INT32_MAX)
                broken("a value that is not a 32-bit integer", line);
            values++;
        }
        if (std::strcmp(p, ",") != 0)
            broken("not ended by a comma", line);
        if (count != values / 3)
            broken("a wrong triple count", line);
        start = end + 2;
    }
}

// Every form of every kernel this machine runs, against the portable one.
void check_kernels(const std::uint8_t *data, std::size_t size)
{
    const std::vector<KernelForm> &forms = kernel_forms();
    const KernelForm &base = forms[0];
    static char block[64 + 64];
    for (std::size_t at = 0; at < size; at += 64) {
        // The 64 bytes from at, and the two after them, which the cut's
        // quick test may read.
        std::size_t n = size - at < 66 ? size - at : 66;
        std::memset(block, 'x', 66);
        std::memcpy(block, data + at, n);
        // And the 128 from there, for the byte-26 search's block test.
        char wide[128];
        std::memset(wide, 'x', sizeof wide);
        std::memcpy(wide, data + at, size - at < sizeof wide ? size - at : sizeof wide);
        std::uint64_t lf, se;
        base.keyword_bits(block, lf, se);
        for (const KernelForm &form : forms) {
            if (!form.runs)
                continue;
            if (form.lf_bits64(block) != base.lf_bits64(block) ||
                form.ctrl_z_bits64(block) != base.ctrl_z_bits64(block) ||
                form.has_ctrl_z128(wide) != base.has_ctrl_z128(wide))
                abort();
            std::uint64_t later = lf & (lf - 1);
            if (form.trailing_zeros(lf) != base.trailing_zeros(lf) ||
                form.trailing_zeros(later) != base.trailing_zeros(later))
                abort();
            // The first code_read bytes exactly; those after them exactly,
            // or all marked digits other than 0.
            kernel_data::PairBits bits = form.pair_bits(block), base_bits = base.pair_bits(block);
            const std::uint32_t near = (std::uint32_t{1} << code_read) - 1;
            bool exact = bits.nonzero == base_bits.nonzero && bits.zero == base_bits.zero;
            bool marked = ((bits.nonzero ^ base_bits.nonzero) & near) == 0 && (bits.nonzero | near) == ~0u &&
                          bits.zero == (base_bits.zero & near);
            if (!(exact || marked) || bits.letter_e != base_bits.letter_e)
                abort();
            std::uint64_t lf2, se2;
            form.keyword_bits(block, lf2, se2);
            if (lf != lf2 || se != se2)
                abort();
            for (bool starting : {false, true}) {
                std::uint64_t lines;
                bool maybe = form.may_begin_keyword(block, starting, lines);
                if (__builtin_parityll(lines) != __builtin_parityll(lf) || (lines >> 63) > (lf >> 63))
                    abort();
                // The last byte's LF left out only where the line after it
                // cannot begin a keyword, which the form has looked at.
                bool next_keyword = (block[64] == 'S' && block[65] == 'E') || (block[64] == 'E' && block[65] == 'N');
                if ((maybe || next_keyword) && (lines >> 63) != (lf >> 63))
                    abort();
                std::uint64_t starts = (lf << 1) | static_cast<std::uint64_t>(starting);
                for (unsigned i = 0; i < 64; i++)
                    if ((starts >> i & 1) != 0 && !maybe &&
                        ((block[i] == 'S' && block[i + 1] == 'E') || (block[i] == 'E' && block[i + 1] == 'N')))
                        abort(); // a keyword's line passed over
            }
        }
    }
    // Each line, as the program holds a value line (NUL-terminated in a
    // buffer whose bytes after it are left from before) and as it lies in
    // the input (its text, then its LF and the bytes after it).
    static char line[4096];
    static char in_place[64 + 64];
    for (std::size_t start = 0; start < size;) {
        const void *lf = std::memchr(data + start, '\n', size - start);
        std::size_t end = lf ? static_cast<std::size_t>(static_cast<const std::uint8_t *>(lf) - data) + 1 : size;
        std::size_t n = end - start < 4095 ? end - start : 4095;
        std::memcpy(line, data + start, n);
        line[n] = '\0';
        if (value_to_int(line) != value_to_int_careful(line))
            abort(); // the fast path gave what the careful one did not
        std::size_t text_n = lf ? end - 1 - start : 64;
        if (text_n < 32) {
            std::memset(in_place, '9', sizeof in_place);
            std::memcpy(in_place, data + start, text_n + 1);
            char want[32];
            std::size_t want_n = static_cast<std::size_t>(put_value(want, in_place, text_n) - want);
            for (const KernelForm &form : forms) {
                if (!form.runs)
                    continue;
                char got[32], base_got[32];
                for (auto put : {&KernelForm::put_plain_value, &KernelForm::put_plain_exponent}) {
                    char *e = (form.*put)(got, in_place, text_n);
                    char *b = (base.*put)(base_got, in_place, text_n);
                    if ((e == nullptr) != (b == nullptr))
                        abort(); // the forms take different values
                    if (e != nullptr &&
                        (static_cast<std::size_t>(e - got) != want_n || std::memcmp(got, want, want_n) != 0))
                        abort(); // what a form takes it writes as converting would
                }
                if (text_n + 2 < pair_read) {
                    // The line as the value of a pair whose group code is
                    // "1", as the record loop of a form that takes the
                    // whole pair at once tests it.
                    static char pair[64 + 64];
                    std::memset(pair, '9', sizeof pair);
                    std::memcpy(pair, "1\n", 2);
                    std::memcpy(pair + 2, in_place, text_n + 1);
                    kernel_data::PairBits bits = form.pair_bits(pair);
                    char *e = kernel_data::put_plain_bits(got, pair + 2, bits.nonzero >> 2, bits.zero >> 2,
                                                          bits.letter_e & kernel_data::low_masks.of[text_n + 2]);
                    char *b = base.put_plain_value(base_got, in_place, text_n);
                    if ((e == nullptr) != (b == nullptr) ||
                        (e != nullptr && (e - got != b - base_got ||
                                          std::memcmp(got, base_got, static_cast<std::size_t>(e - got)) != 0)))
                        abort(); // the pair's test takes what the line's takes
                }
                if (text_n < 16) {
                    bool zero = form.is_code_zero_text(in_place, text_n);
                    bool may = form.may_be_code_zero_text(in_place, text_n);
                    if (zero != base.is_code_zero_text(in_place, text_n) ||
                        may != base.may_be_code_zero_text(in_place, text_n) || (zero && !may))
                        abort();
                }
            }
        }
        if (n >= 1 && n <= 15) {
            char s1[16];
            base.short_line(s1, line, n);
            for (const KernelForm &form : forms) {
                char s2[16];
                if (form.runs && (form.short_line(s2, line, n), std::memcmp(s1, s2, n + 1) != 0))
                    abort();
            }
        }
        start = end;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    off_t stopped_at = 0;
    std::string out = convert(data, size, &stopped_at);
    check_record_lines(out);
    bool binary = is_binary(data, size);
    if (!binary && out != plain_convert(std::string(reinterpret_cast<const char *>(data), size)))
        abort(); // the fast conversion and the plain reading differ
    check_kernels(data, size);
    // The loops' every other form that runs here gives the same.
    Form chosen = kernels_form();
    for (unsigned i = 0; i < form_count; i++) {
        Form other_form = static_cast<Form>(i);
        if (other_form == chosen || !kernels_choose(other_form))
            continue;
        off_t other_stop = 0;
        std::string other = convert(data, size, &other_stop);
        kernels_choose(chosen);
        if (other != out || other_stop != stopped_at)
            abort();
    }
    if (stopped_at >= 0 && static_cast<std::size_t>(stopped_at) < size) {
        off_t again = 0;
        if (convert(data, static_cast<std::size_t>(stopped_at), &again) != out)
            abort(); // something after the end of the section changed the output
    }
    return 0;
}
