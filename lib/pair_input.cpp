// Pair input. After each read, the new bytes are scanned 64 at a time and
// the places of their LFs written to a list in order, so that a line's end
// is a load from that list rather than a search, and no line waits on the
// search for the one before it. The block reader keeps a line that has no
// LF yet at the front of its buffer across a read, so a line of up to 4095
// characters is always whole in the buffer when it is taken.

#include "pair_input.h"

#include "kernels.h"

#include <cstdint>
#include <cstring>

char code_line[line_size];
char value_line[line_size];
std::uint32_t lf_at[keep_max + block_size + 64];
std::size_t lf_next;
std::size_t lf_count;

namespace {

constexpr std::size_t max_line = line_size - 1;

bool skip_rest; // the last line was cut: drop through its LF first

inline unsigned count_bits_swar(std::uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

// The line-end list (list_lines.inc) lists the LFs of in_buf[from,
// input_end()); the bytes before from hold none not taken.
//
// listed_places of the places are written whatever the count, which lines
// of seven or eight characters, the usual, seldom pass; the bit forced in
// keeps each count of trailing zeros defined once the real ones are used
// up. Fewer places take fewer instructions and more mispredicted
// branches, more the other way; 12 ran fastest, though within the noise
// (2026-12-20, 15 cores, a shared host, the avx2 list; bench/constant
// listed_places 8 12 16). Instructions and mispredicted branches a line
// of 10 MiB of the corpus's records, the mixed and the regular drawing,
// then dxfints on 1 GiB of the mixed one and the pipeline from the whole
// drawing:
//
//   8    50.72/0.0858  51.76/0.1581  55.33/0.0834  1.152 s  1.234 s
//   12   51.71/0.0630  52.65/0.0945  57.74/0.0290  1.089 s  1.157 s
//   16   53.82/0.0495  54.50/0.0651  60.26/0.0282  1.114 s  1.206 s
constexpr int listed_places = 12;

// The list's loop, once in the build's form and once for avx2, where the
// count of bits and of trailing zeros are single instructions.
namespace with_simd {
namespace form = simd;
inline unsigned count_bits(std::uint64_t x)
{
    return count_bits_swar(x);
}
#include "list_lines.inc"
} // namespace with_simd

#if DXF_HAVE_AVX2
DXF_AVX2_BEGIN
namespace with_avx2 {
namespace form = avx2;
inline unsigned count_bits(std::uint64_t x)
{
    return static_cast<unsigned>(__builtin_popcountll(x));
}
#include "list_lines.inc"
} // namespace with_avx2
DXF_AVX2_END
#endif

void list_lines(std::size_t from)
{
#if DXF_HAVE_AVX2
    if (kernels_use_avx2()) {
        with_avx2::list_lines(from);
        return;
    }
#endif
    with_simd::list_lines(from);
}

// Reads more input and lists its LFs; false when none can come.
bool refill()
{
    std::size_t keep = input_end() - input_pos();
    if (!input_refill()) {
        lf_next = lf_count = 0;
        lf_at[0] = no_lf;
        return false;
    }
    list_lines(keep);
    return true;
}

// Copies n bytes of input from the buffer and terminates them.
inline void take(char *buffer, std::size_t n)
{
    std::memcpy(buffer, in_buf + input_pos(), n);
    buffer[n] = '\0';
}

// Drops the rest of a cut line, through its LF. False if the input ends
// first.
bool drop_rest()
{
    while (lf_next == lf_count) {
        input_take_to(input_end());
        if (!refill())
            return false;
    }
    input_take_to(lf_at[lf_next++] + std::size_t{1});
    skip_rest = false;
    return true;
}

} // namespace

void take_line(char *buffer, std::size_t from, std::size_t lf)
{
    std::size_t n = lf + 1 - from;
    bool crlf = n >= 2 && in_buf[lf - 1] == '\r';
    n -= crlf;
    if (n <= 15) {
        simd::short_line(buffer, in_buf + from, n);
    } else if (n <= max_line) {
        std::memcpy(buffer, in_buf + from, n - 1);
        buffer[n - 1] = '\n';
        buffer[n] = '\0';
    } else {
        // Longer than a buffer: its first 4095 characters stand for it,
        // and the rest is dropped with it.
        std::memcpy(buffer, in_buf + from, max_line);
        buffer[max_line] = '\0';
    }
}

bool read_line(char *buffer)
{
    if (input_stopped())
        return false;
    if (skip_rest && !drop_rest())
        return false;
    for (;;) {
        if (lf_next < lf_count) {
            std::size_t lf = lf_at[lf_next++];
            take_line(buffer, input_pos(), lf);
            input_take_to(lf + 1);
            return true;
        }
        // No LF in what is buffered. 4096 bytes without one make a line
        // too long for any buffer, even if a CR LF follows.
        if (input_end() - input_pos() > max_line) {
            take(buffer, max_line);
            input_take_to(input_end());
            skip_rest = true;
            return true;
        }
        if (!refill()) {
            if (input_end() == input_pos())
                return false;
            take(buffer, input_end() - input_pos()); // the last line, without an LF
            input_take_to(input_end());
            return true;
        }
    }
}

bool read_pair()
{
    return read_line(code_line) && read_line(value_line);
}

// The pair's group-code line starts after the LF listed three before
// next or, when the pair came first after a read, at the start of the
// buffer, where the kept bytes begin with a line.
void hold_pair_before(std::size_t next)
{
    std::size_t code_lf = lf_at[next - 2];
    take_line(code_line, next >= 3 ? lf_at[next - 3] + std::size_t{1} : 0, code_lf);
    take_line(value_line, code_lf + 1, lf_at[next - 1]);
}

void pairs_begin(int fd)
{
    input_begin(fd);
    skip_rest = false;
    lf_next = lf_count = 0;
    lf_at[0] = no_lf;
    code_line[0] = value_line[0] = '\0';
}
