// Block reader. One read(2) loop over a fixed buffer. After each read the
// new bytes are scanned 64 at a time, and the places of their LFs written
// to a list in order, so that taking a line costs a load from that list
// rather than a search, and no line waits on the search for the one
// before it.

#include "block_reader.h"

#include "kernels.h"
#include "output.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

alignas(64) char in_buf[keep_max + block_size + in_slack];
std::uint32_t in_lf_at[keep_max + block_size + 64];
std::size_t in_pos;
std::size_t in_end;
std::size_t in_lf_next;
std::size_t in_lf_count;

namespace {

int in_fd;
bool ctrl_z_ends;   // byte 26 ends the input (not on a character device)
std::size_t filled; // end of what read(2) put in the buffer (a byte 26 may cut in_end short of it)
bool at_eof;        // nothing more will be read
bool stopped;       // the run is over; read nothing more
bool sniffing;      // the first bytes are still to be checked for a binary drawing
bool listing;       // the LFs of each block are listed

// A binary drawing begins with a title line of 18 characters that ends in
// " Binary DXF", then CR, LF, byte 26 and NUL: bytes 7 to 21 are fixed,
// and no ASCII drawing begins so.
constexpr std::size_t binary_from = 7;
constexpr std::size_t binary_size = 22;
constexpr char binary_tail[] = " Binary DXF\r\n\x1a"; // and the NUL after it

// The bytes read so far agree with the start of a binary drawing.
bool may_be_binary()
{
    std::size_t n = filled < binary_size ? filled : binary_size;
    return n <= binary_from || std::memcmp(in_buf + binary_from, binary_tail, n - binary_from) == 0;
}

inline unsigned count_bits(std::uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

// Lists the LFs of [from, in_end), which follow every LF listed so far. A
// byte 26 found there ends the input at that byte.
void list_lines(std::size_t from)
{
    for (std::size_t base = from; base < in_end; base += 64) {
        std::size_t n = in_end - base;
        std::uint64_t valid = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
        std::uint64_t lf, z;
        line_bits(in_buf + base, lf, z);
        z &= valid;
        if (z != 0 && ctrl_z_ends) {
            unsigned first = static_cast<unsigned>(__builtin_ctzll(z));
            in_end = base + first;
            at_eof = true;
            valid = (std::uint64_t{1} << first) - 1;
        }
        lf &= valid;
        // Twelve places are written whatever the count, which lines of
        // seven or eight characters, the usual, seldom pass; the bit forced
        // in keeps each count of trailing zeros defined once the real ones
        // are used up. By callgrind on 10 MiB of the corpus's records and
        // of the benchmark's drawing: eight saves 1% and 3% of the
        // instructions, but the loop after it mispredicts 8% more on the
        // corpus and twice as often on the benchmark (0.047 to 0.100 a
        // line); sixteen costs 3% and 4% more, for 3% fewer mispredictions
        // on the corpus and none fewer on the benchmark.
        std::uint32_t *out = in_lf_at + in_lf_count;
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
        in_lf_count += count;
    }
}

// One read of up to n bytes after filled, retrying what may be retried:
// the bytes read, 0 at the end of the input, -1 after a reported error.
ssize_t read_once(std::size_t n)
{
    for (;;) {
        ssize_t got = read(in_fd, in_buf + filled, n);
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{in_fd, POLLIN, 0};
            while (poll(&p, 1, -1) < 0 && errno == EINTR) {
            }
            continue;
        }
        report_failure("cannot read standard input", errno);
        return -1;
    }
}

} // namespace

bool input_refill()
{
    if (at_eof || stopped)
        return false;
    std::size_t keep = in_end - in_pos;
    std::memmove(in_buf, in_buf + in_pos, keep);
    in_pos = 0;
    in_end = filled = keep;
    in_lf_next = in_lf_count = 0;
    in_lf_at[0] = no_lf;
    // Whatever has been produced goes out before the read can wait, and
    // once the output has failed there is nothing left to read for.
    output_flush();
    if (output_failed()) {
        input_stop();
        return false;
    }
    // The first read is followed by more while the bytes could still be
    // a binary drawing's first 22.
    do {
        ssize_t got = read_once(keep + block_size - filled);
        if (got <= 0) {
            at_eof = true;
            break;
        }
        filled += static_cast<std::size_t>(got);
    } while (sniffing && filled < binary_size && may_be_binary());
    if (sniffing && filled > 0) {
        sniffing = false;
        if (filled >= binary_size && may_be_binary()) {
            report_failure("standard input is a binary DXF drawing; only ASCII DXF is read", 0);
            input_stop();
            in_pos = in_end = filled = 0;
            return false;
        }
    }
    if (filled == keep)
        return false;
    in_end = filled;
    if (!listing) {
        // The program finds its own lines: only a byte 26 is looked for.
        const void *z = ctrl_z_ends ? std::memchr(in_buf + keep, 26, in_end - keep) : nullptr;
        if (z != nullptr) {
            in_end = static_cast<std::size_t>(static_cast<const char *>(z) - in_buf);
            at_eof = true;
        }
        return true;
    }
    // The kept bytes hold no LF waiting to be taken: scan from the new ones.
    list_lines(keep);
    in_lf_at[in_lf_count] = no_lf;
    return true;
}

void input_begin(int fd, bool list_lfs)
{
    in_fd = fd;
    listing = list_lfs;
    struct stat st;
    ctrl_z_ends = !(fstat(fd, &st) == 0 && S_ISCHR(st.st_mode));
    in_pos = in_end = filled = 0;
    in_lf_next = in_lf_count = 0;
    in_lf_at[0] = no_lf;
    at_eof = stopped = false;
    sniffing = true;
}

void input_leave_offset()
{
    std::size_t unread = filled - in_pos;
    if (unread > 0)
        lseek(in_fd, -static_cast<off_t>(unread), SEEK_CUR); // fails harmlessly on a pipe
}

void input_stop()
{
    stopped = true;
    in_lf_next = in_lf_count = 0;
    in_lf_at[0] = no_lf;
}

bool input_stopped()
{
    return stopped;
}
