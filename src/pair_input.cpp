// Pair input. One read(2) loop over a fixed buffer. After each read the
// new bytes are scanned 64 at a time, and the places of their LFs written
// to a list in order, so that taking a line costs a load from that list
// rather than a search, and no line waits on the search for the one
// before it.
//
// The buffer always holds the unconsumed input [pos, end). A line that has
// no LF yet is moved to the front before the next read, so a line of up to
// 4095 characters is always whole in the buffer when it is taken.

#include "pair_input.h"

#include "output.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

char code_line[line_size];
char value_line[line_size];

namespace {

constexpr std::size_t block_size = 128 * 1024;
// 64 bytes beyond the data may be loaded by the scan and 32 by a short
// line's copy; they are never taken as input.
constexpr std::size_t slack = 64;
constexpr std::size_t max_line = line_size - 1;

alignas(64) char in_buf[line_size + block_size + slack];
int in_fd;
bool ctrl_z_ends;    // byte 26 ends the input (not on a character device)
std::size_t pos;     // first unconsumed byte
std::size_t end;     // end of the input in the buffer (a byte 26 cuts it)
std::size_t filled;  // end of what read(2) put in the buffer
// The places of the LFs in [pos, end), from lf_at[lf_next] to
// lf_at[lf_count - 1]; spare entries take the scan's fixed-size writes.
std::uint32_t lf_at[line_size + block_size + 64];
std::size_t lf_next;
std::size_t lf_count;
constexpr std::uint32_t no_lf = UINT32_MAX;
bool at_eof;         // nothing more will be read
bool stopped;        // the run is over; read nothing more
bool skip_rest;      // the last line was cut: drop through its LF first

// For a line of n characters (n < 16, the LF counted): which bytes of the
// input to keep, and the LF and NUL that end it.
struct ShortLineMasks {
    alignas(16) unsigned char keep[16][16];
    alignas(16) unsigned char lf[16][16];
};

constexpr ShortLineMasks make_short_line_masks()
{
    ShortLineMasks m{};
    for (int n = 1; n < 16; n++)
        for (int i = 0; i < 16; i++) {
            m.keep[n][i] = i < n - 1 ? 0xFF : 0;
            m.lf[n][i] = i == n - 1 ? '\n' : 0;
        }
    return m;
}

constexpr ShortLineMasks short_line = make_short_line_masks();

// The bytes of the 64 at p that equal the LF, and those that equal 26.
inline void chunk_bits(const char *p, std::uint64_t &lf, std::uint64_t &z)
{
#if defined(__SSE2__)
    const __m128i k_lf = _mm_set1_epi8('\n');
    const __m128i k_z = _mm_set1_epi8(26);
    lf = z = 0;
    for (int i = 0; i < 64; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        lf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, k_lf)))) << i;
        z |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, k_z)))) << i;
    }
#else
    lf = z = 0;
    for (int i = 0; i < 64; i++) {
        lf |= static_cast<std::uint64_t>(p[i] == '\n') << i;
        z |= static_cast<std::uint64_t>(p[i] == 26) << i;
    }
#endif
}

inline unsigned count_bits(std::uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

// Lists the LFs of [from, end), which follow every LF listed so far. A
// byte 26 found there ends the input at that byte.
void list_lines(std::size_t from)
{
    for (std::size_t base = from; base < end; base += 64) {
        std::size_t n = end - base;
        std::uint64_t valid = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
        std::uint64_t lf, z;
        chunk_bits(in_buf + base, lf, z);
        z &= valid;
        if (z != 0 && ctrl_z_ends) {
            unsigned first = static_cast<unsigned>(__builtin_ctzll(z));
            end = base + first;
            at_eof = true;
            valid = (std::uint64_t{1} << first) - 1;
        }
        lf &= valid;
        // Twelve places are written whatever the count, which lines of
        // seven or eight characters, the usual, seldom pass; the bit forced
        // in keeps each count of trailing zeros defined once the real ones
        // are used up.
        std::uint32_t *out = lf_at + lf_count;
        unsigned count = count_bits(lf);
        std::uint64_t m = lf;
        for (int i = 0; i < 12; i++) {
            out[i] = static_cast<std::uint32_t>(base + static_cast<unsigned>(__builtin_ctzll(m | std::uint64_t{1} << 63)));
            m &= m - 1;
        }
        for (unsigned i = 12; i < count; i++) {
            out[i] = static_cast<std::uint32_t>(base + static_cast<unsigned>(__builtin_ctzll(m)));
            m &= m - 1;
        }
        lf_count += count;
    }
}

// Moves the unconsumed bytes (they hold no LF) to the front and reads more
// after them. False when no more input can come.
bool refill()
{
    if (at_eof || stopped)
        return false;
    std::size_t keep = end - pos;
    std::memmove(in_buf, in_buf + pos, keep);
    pos = 0;
    end = filled = keep;
    // Whatever has been produced goes out before the read can wait.
    output_flush();
    if (stopped)
        return false;
    for (;;) {
        ssize_t n = read(in_fd, in_buf + keep, block_size);
        if (n > 0) {
            end = filled = keep + static_cast<std::size_t>(n);
            break;
        }
        if (n == 0) {
            at_eof = true;
            return false;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{in_fd, POLLIN, 0};
            while (poll(&p, 1, -1) < 0 && errno == EINTR) {
            }
            continue;
        }
        report_failure("cannot read standard input", errno);
        at_eof = true;
        return false;
    }
    // The kept bytes hold no LF and no byte 26: scan from the new ones.
    lf_next = lf_count = 0;
    list_lines(keep);
    lf_at[lf_count] = no_lf;
    return true;
}

// Copies n bytes of input from the buffer and terminates them.
inline void take(char *buffer, std::size_t n)
{
    std::memcpy(buffer, in_buf + pos, n);
    buffer[n] = '\0';
}

// Takes the line at pos as n characters, the last of them its LF (which
// stands in for a CR LF where there was one), and a NUL. A short line is
// built in a register and stored at once, so that reading it back right
// away does not stall on a mix of wide and narrow stores.
inline void take_with_lf(char *buffer, std::size_t n)
{
#if defined(__SSE2__)
    if (n <= 15) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in_buf + pos));
        v = _mm_and_si128(v, _mm_load_si128(reinterpret_cast<const __m128i *>(short_line.keep[n])));
        v = _mm_or_si128(v, _mm_load_si128(reinterpret_cast<const __m128i *>(short_line.lf[n])));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(buffer), v);
        return;
    }
#endif
    std::memcpy(buffer, in_buf + pos, n - 1);
    buffer[n - 1] = '\n';
    buffer[n] = '\0';
}

// Drops the rest of a cut line, through its LF. False if the input ends
// first.
bool drop_rest()
{
    while (lf_next == lf_count) {
        pos = end;
        if (!refill())
            return false;
    }
    pos = lf_at[lf_next++] + std::size_t{1};
    skip_rest = false;
    return true;
}

// Every other case of a line: a long one, one that needs a read first, the
// last one, and the end.
__attribute__((noinline)) bool read_line_slow(char *buffer)
{
    if (stopped)
        return false;
    if (skip_rest && !drop_rest())
        return false;
    for (;;) {
        if (lf_next < lf_count) {
            std::size_t lf = lf_at[lf_next++];
            std::size_t n = lf + 1 - pos;
            bool crlf = n >= 2 && in_buf[lf - 1] == '\r';
            if (n - crlf <= max_line) {
                take_with_lf(buffer, n - crlf);
            } else {
                // Longer than a buffer: its first 4095 characters stand
                // for it, and the rest is dropped with it.
                take(buffer, max_line);
            }
            pos = lf + 1;
            return true;
        }
        // No LF in what is buffered. 4096 bytes without one make a line
        // too long for any buffer, even if a CR LF follows.
        if (end - pos > max_line) {
            take(buffer, max_line);
            pos = end;
            skip_rest = true;
            return true;
        }
        if (!refill()) {
            if (end == pos)
                return false;
            take(buffer, end - pos); // the last line, without an LF
            pos = end;
            return true;
        }
    }
}

// The common case inline: the next LF is listed and the line, without a
// CR before it, is shorter than 16 characters. Past the last LF listed
// stands no_lf, which makes any line look too long.
inline __attribute__((always_inline)) bool next_line(char *buffer)
{
    std::size_t lf = lf_at[lf_next];
    std::size_t n = lf + 1 - pos;
    if (n <= 16) {
        std::size_t crlf = n >= 2 && in_buf[lf - 1] == '\r';
        if (n - crlf <= 15) {
            take_with_lf(buffer, n - crlf);
            pos = lf + 1;
            lf_next++;
            return true;
        }
    }
    return read_line_slow(buffer);
}

} // namespace

bool read_line(char *buffer)
{
    return next_line(buffer);
}

bool read_pair()
{
    return next_line(code_line) && next_line(value_line);
}

void input_begin(int fd)
{
    in_fd = fd;
    struct stat st;
    ctrl_z_ends = !(fstat(fd, &st) == 0 && S_ISCHR(st.st_mode));
    pos = end = filled = 0;
    lf_next = lf_count = 0;
    lf_at[0] = no_lf;
    at_eof = stopped = skip_rest = false;
    code_line[0] = value_line[0] = '\0';
}

void input_leave_offset()
{
    std::size_t unread = filled - pos;
    if (unread > 0)
        lseek(in_fd, -static_cast<off_t>(unread), SEEK_CUR); // fails harmlessly on a pipe
}

void input_stop()
{
    // With no LF listed, every read takes the slow path, which sees that
    // the input has stopped.
    stopped = true;
    lf_next = lf_count = 0;
    lf_at[0] = no_lf;
}
