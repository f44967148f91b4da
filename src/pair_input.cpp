// Pair input. One read(2) loop over a fixed buffer; line ends are found 64
// bytes at a time as a bit mask, so that the cost of a short line is a few
// instructions rather than a call.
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
std::size_t scan;    // start of the 64-byte chunk that mask describes
std::uint64_t mask;  // LFs of that chunk not yet consumed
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

// The LFs of the chunk at base, limited to the input. A byte 26 found there
// ends the input at that byte.
inline std::uint64_t chunk_mask(std::size_t base)
{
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
    return lf & valid;
}

// Position of the next LF at or after pos, or -1 if [pos, end) has none.
inline std::ptrdiff_t next_lf()
{
    while (mask == 0) {
        scan += 64;
        if (scan >= end)
            return -1;
        mask = chunk_mask(scan);
    }
    return static_cast<std::ptrdiff_t>(scan + static_cast<unsigned>(__builtin_ctzll(mask)));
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
    scan = keep;
    mask = chunk_mask(scan);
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
    for (;;) {
        std::ptrdiff_t lf = next_lf();
        if (lf >= 0) {
            pos = static_cast<std::size_t>(lf) + 1;
            mask &= mask - 1;
            skip_rest = false;
            return true;
        }
        pos = end;
        if (!refill())
            return false;
    }
}

// Every case of a line: a chunk to scan, a long line, a refill, the end.
__attribute__((noinline)) bool read_line_slow(char *buffer)
{
    if (stopped)
        return false;
    if (skip_rest && !drop_rest())
        return false;
    for (;;) {
        std::ptrdiff_t lf = next_lf();
        if (lf >= 0) {
            std::size_t n = static_cast<std::size_t>(lf) + 1 - pos;
            bool crlf = n >= 2 && in_buf[lf - 1] == '\r';
            if (n - crlf <= max_line) {
                take_with_lf(buffer, n - crlf);
            } else {
                // Longer than a buffer: its first 4095 characters stand
                // for it, and the rest is dropped with it.
                take(buffer, max_line);
            }
            pos = static_cast<std::size_t>(lf) + 1;
            mask &= mask - 1;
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

// The common case inline: the next LF is known and the line is short.
inline __attribute__((always_inline)) bool next_line(char *buffer)
{
    while (mask == 0 && scan + 64 < end) {
        scan += 64;
        mask = chunk_mask(scan);
    }
    if (mask == 0)
        return read_line_slow(buffer);
    std::size_t lf = scan + static_cast<unsigned>(__builtin_ctzll(mask));
    std::size_t n = lf + 1 - pos;
    if (n > 16)
        return read_line_slow(buffer);
    bool crlf = n >= 2 && in_buf[lf - 1] == '\r';
    take_with_lf(buffer, n - crlf);
    pos = lf + 1;
    mask &= mask - 1;
    return true;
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
    pos = end = filled = scan = 0;
    mask = 0;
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
    // With no LF known and nothing left to scan, every read takes the slow
    // path, which sees that the input has stopped.
    stopped = true;
    mask = 0;
    scan = end = pos;
}
