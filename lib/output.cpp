// Output collects in one fixed buffer and goes out in large writes, and
// whenever the program's reader is about to wait (output_before_read).

#include "output.h"

#include "report.h"
#include "system.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t out_size = 128 * 1024;

char out_buf[out_size];
std::size_t out_len;
int out_fd = 1;
bool out_failed;
bool wrote; // a write to out_fd has been made

// The bytes out_fd has taken, and, while the output's last part goes out
// (output_put_last), how many of them make the output whole.
std::uint64_t out_taken;
bool last_part;
std::uint64_t whole_at;
bool gone_before_whole; // the reader went away before the output was whole

// Whether spans of a file may go to out_fd by splice(2): not yet known,
// yes (out_fd is a pipe, and no splice has been refused), or no.
enum Splicing { splice_unknown, splice_yes, splice_no };
Splicing splicing;

void fail_output(int err)
{
    out_failed = true;
    out_len = 0;
    // A reader that goes away once it has had the whole output leaves the
    // run as good as one that read the last part too.
    if (last_part && system_reader_gone(err)) {
        gone_before_whole = out_taken < whole_at;
        if (gone_before_whole)
            mark_failure();
        return;
    }
    // A reader that went away is no error worth a message; the status
    // still says the output is incomplete.
    if (system_reader_gone(err))
        mark_failure();
    else
        report_failure({"cannot write ", output_name()}, err);
}

// Out of line, as output_flush is: a write comes once a buffer, and
// inlined into the record loop it would crowd the loop's registers.
__attribute__((noinline)) void write_all(const char *p, std::size_t n)
{
    while (n > 0 && !out_failed) {
        int err = 0;
        std::ptrdiff_t w = system_write(out_fd, p, n, &err);
        wrote = true;
        if (w > 0) {
            out_taken += static_cast<std::uint64_t>(w);
            p += w;
            n -= static_cast<std::size_t>(w);
        } else if (w == 0) {
            // No progress and no error: taken, as a full device would
            // report it, rather than tried again without end.
            fail_output(system_no_space_error());
        } else {
            fail_output(err);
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
    out_taken = 0;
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

bool output_before_read(bool (*may_wait)())
{
    if (out_len > 0 && may_wait())
        output_flush();
    return !out_failed;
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

namespace {

bool may_splice()
{
    if (splicing == splice_unknown)
        splicing = system_can_splice(out_fd) ? splice_yes : splice_no;
    return splicing == splice_yes;
}

// Moves n bytes from fd at offset to out_fd without a copy, as far as the
// system will: the count not moved (0 unless such a move was refused, the
// file has shrunk, or the output failed).
std::size_t splice_out(int fd, file_offset offset, std::size_t n)
{
    while (n > 0 && !out_failed) {
        int err = 0;
        std::ptrdiff_t s = system_splice(fd, offset, out_fd, n, &err);
        wrote = true;
        if (s > 0) {
            out_taken += static_cast<std::uint64_t>(s);
            offset += s;
            n -= static_cast<std::size_t>(s);
        } else if (s < 0 && system_reader_gone(err)) {
            fail_output(err);
        } else {
            // The end of the file where the bytes were (it has shrunk
            // since it was read), or a move the kernel refuses here (a
            // file system without it): the bytes are in hand, and from
            // now on they are written.
            splicing = splice_no;
            break;
        }
    }
    return n;
}

} // namespace

void output_put_from(const char *text, std::size_t n, int fd, file_offset offset)
{
    if (n >= splice_min && offset >= 0 && !out_failed && may_splice()) {
        output_flush();
        std::size_t left = splice_out(fd, offset, n);
        text += n - left;
        n = left;
    }
    put_large(text, n);
}

void output_put_last(const char *text, std::size_t n)
{
    if (out_failed)
        return;
    whole_at = out_taken + out_len;
    gone_before_whole = false;
    last_part = true;
    system_hold_reader_gone();
    output_put(text, n);
    output_flush();
    last_part = false;
    system_release_reader_gone(gone_before_whole);
}

int output_close()
{
    output_flush();
    // Some file systems report a failed write only at close: a run that
    // wrote is not over until its output is closed without an error. A
    // close cut short by a signal has closed the descriptor all the same.
    int err = 0;
    if (wrote && !out_failed && !system_close(out_fd, &err))
        fail_output(err);
    return run_status();
}

std::uint64_t output_count()
{
    return out_taken + out_len;
}

bool output_unput(std::size_t n)
{
    if (out_len < n)
        return false;
    out_len -= n;
    return true;
}

bool output_failed()
{
    return out_failed;
}
