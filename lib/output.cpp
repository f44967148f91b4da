// Output collects in one fixed buffer and goes out in large writes. The
// reader empties it whenever it is about to wait, so that what a slow
// producer's input gives comes out as it arrives.

#include "output.h"

#include "report.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t out_size = 128 * 1024;

char out_buf[out_size];
std::size_t out_len;
int out_fd = 1;
bool out_failed;
bool wrote; // a write to out_fd has been made

// Whether spans of a file may go to out_fd by splice(2): not yet known,
// yes (out_fd is a pipe, and no splice has been refused), or no.
enum Splicing { splice_unknown, splice_yes, splice_no };
Splicing splicing;

// Waits until fd is ready for events; a failed poll is left to the next
// read or write to report.
void wait_for(int fd, short events)
{
    pollfd p{fd, events, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

void fail_output(int err)
{
    out_failed = true;
    out_len = 0;
    // A reader that went away is no error worth a message; the status
    // still says the output is incomplete.
    if (err == EPIPE)
        mark_failure();
    else
        report_failure("cannot write standard output", err);
}

// Out of line, as output_flush is: a write comes once a buffer, and
// inlined into the record loop it would crowd the loop's registers.
__attribute__((noinline)) void write_all(const char *p, std::size_t n)
{
    while (n > 0 && !out_failed) {
        ssize_t w = write(out_fd, p, n);
        wrote = true;
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
        } else if (w == 0) {
            // No progress and no error: taken, as a full device would
            // report it, rather than tried again without end.
            fail_output(ENOSPC);
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait_for(out_fd, POLLOUT);
        } else {
            fail_output(errno);
        }
    }
}

} // namespace

void output_begin(int fd)
{
    out_fd = fd;
    out_len = 0;
    wrote = false;
    out_failed = false;
    splicing = splice_unknown;
}

__attribute__((noinline)) void output_flush()
{
    if (out_len > 0 && !out_failed)
        write_all(out_buf, out_len);
    out_len = 0;
}

char *output_room(std::size_t n)
{
    if (out_size - out_len < n)
        output_flush();
    return out_buf + out_len;
}

void output_commit(char *room_end)
{
    out_len = static_cast<std::size_t>(room_end - out_buf);
}

void output_put(const char *text, std::size_t n)
{
    if (out_size - out_len < n) {
        output_flush();
        // Too large to be worth a copy: straight out.
        if (n >= out_size) {
            if (!out_failed)
                write_all(text, n);
            return;
        }
    }
    std::memcpy(out_buf + out_len, text, n);
    out_len += n;
}

bool output_held()
{
    return out_len > 0;
}

namespace {

// A span of some size goes out from where it is, after what is buffered,
// rather than through a copy into the buffer.
void put_large(const char *text, std::size_t n)
{
    if (n < splice_min) {
        output_put(text, n);
        return;
    }
    output_flush();
    if (!out_failed)
        write_all(text, n);
}

} // namespace

#ifdef SPLICE_F_MOVE
namespace {

bool may_splice()
{
    if (splicing == splice_unknown) {
        struct stat st;
        splicing = fstat(out_fd, &st) == 0 && S_ISFIFO(st.st_mode) ? splice_yes : splice_no;
    }
    return splicing == splice_yes;
}

// Moves n bytes from fd at offset to out_fd by splice(2), as far as the
// kernel will: the count not moved (0 unless splice was refused, the file
// has shrunk, or the output failed).
std::size_t splice_out(int fd, off_t offset, std::size_t n)
{
    while (n > 0 && !out_failed) {
        loff_t from = offset;
        ssize_t s = splice(fd, &from, out_fd, nullptr, n, 0);
        wrote = true;
        if (s > 0) {
            offset += s;
            n -= static_cast<std::size_t>(s);
        } else if (s < 0 && errno == EINTR) {
            continue;
        } else if (s < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_for(out_fd, POLLOUT);
        } else if (s < 0 && errno == EPIPE) {
            fail_output(EPIPE);
        } else {
            // The end of the file where the bytes were (it has shrunk
            // since it was read), or a splice the kernel refuses here (a
            // file system without it, EINVAL): the bytes are in hand, and
            // from now on they are written.
            splicing = splice_no;
            break;
        }
    }
    return n;
}

} // namespace

void output_put_from(const char *text, std::size_t n, int fd, off_t offset)
{
    if (n >= splice_min && offset >= 0 && !out_failed && may_splice()) {
        output_flush();
        std::size_t left = splice_out(fd, offset, n);
        text += n - left;
        n = left;
    }
    put_large(text, n);
}
#else
void output_put_from(const char *text, std::size_t n, int, off_t)
{
    put_large(text, n);
}
#endif

int output_close()
{
    output_flush();
    // Some file systems report a failed write only at close: a run that
    // wrote is not over until its output is closed without an error. A
    // close cut short by a signal has closed the descriptor all the same.
    if (wrote && !out_failed && close(out_fd) != 0 && errno != EINTR)
        fail_output(errno);
    return run_status();
}

bool output_failed()
{
    return out_failed;
}
