// The system layer on POSIX systems: read(2), write(2), poll(2) for the
// waits of a non-blocking descriptor, fstat(2) for what a descriptor is,
// and, on Linux, fcntl(2)'s pipe sizes and splice(2).

#include "system.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Waits until fd is ready for events; a failed poll is left to the next
// read or write to report.
void wait_for(int fd, short events)
{
    pollfd p{fd, events, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

bool not_yet(int err)
{
    return err == EAGAIN || err == EWOULDBLOCK;
}

} // namespace

FileKind system_file_kind(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return FileKind::unknown;
    if (S_ISREG(st.st_mode))
        return FileKind::regular;
    if (S_ISBLK(st.st_mode))
        return FileKind::device;
    if (S_ISCHR(st.st_mode))
        return isatty(fd) ? FileKind::terminal : FileKind::character;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FileKind::pipe;
    return FileKind::unknown;
}

std::ptrdiff_t system_read(int fd, char *buf, std::size_t n, int *err)
{
    for (;;) {
        ssize_t got = read(fd, buf, n);
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        if (not_yet(errno)) {
            wait_for(fd, POLLIN);
            continue;
        }
        *err = errno;
        return -1;
    }
}

std::ptrdiff_t system_write(int fd, const char *p, std::size_t n, int *err)
{
    for (;;) {
        ssize_t w = write(fd, p, n);
        if (w >= 0)
            return w;
        if (errno == EINTR)
            continue;
        if (not_yet(errno)) {
            wait_for(fd, POLLOUT);
            continue;
        }
        *err = errno;
        return -1;
    }
}

bool system_readable_now(int fd)
{
    pollfd p{fd, POLLIN, 0};
    int n;
    while ((n = poll(&p, 1, 0)) < 0 && errno == EINTR) {
    }
    return n == 1 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

file_offset system_offset(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return lseek(fd, 0, SEEK_CUR);
}

void system_seek_back(int fd, file_offset n)
{
    lseek(fd, static_cast<off_t>(-n), SEEK_CUR); // fails harmlessly on a pipe
}

bool system_same_file_unread(int in_fd, int out_fd)
{
    struct stat in, out;
    if (fstat(in_fd, &in) != 0 || fstat(out_fd, &out) != 0)
        return false;
    if (!S_ISREG(in.st_mode) || in.st_dev != out.st_dev || in.st_ino != out.st_ino)
        return false;
    off_t at = lseek(in_fd, 0, SEEK_CUR);
    return at >= 0 && at < in.st_size;
}

bool system_is_terminal(int fd)
{
    return isatty(fd) != 0;
}

bool system_close(int fd, int *err)
{
    if (close(fd) == 0 || errno == EINTR)
        return true;
    *err = errno;
    return false;
}

bool system_reader_gone(int err)
{
    return err == EPIPE;
}

int system_no_space_error()
{
    return ENOSPC;
}

namespace {

struct sigaction sigpipe_before; // SIGPIPE's action when the hold began
bool sigpipe_held;

} // namespace

void system_hold_reader_gone()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigpipe_held = sigaction(SIGPIPE, &ignore, &sigpipe_before) == 0;
}

void system_release_reader_gone(bool gone)
{
    if (!sigpipe_held)
        return;
    sigpipe_held = false;
    sigaction(SIGPIPE, &sigpipe_before, nullptr);
    // The signal that was held off; a mask that blocks it leaves it
    // pending, as it would have been, and the run goes on to its status.
    if (gone && sigpipe_before.sa_handler == SIG_DFL)
        raise(SIGPIPE);
}

const char *system_error_text(int err)
{
    return std::strerror(err);
}

#ifdef F_SETPIPE_SZ
int system_pipe_size(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return -1;
    return fcntl(fd, F_GETPIPE_SZ);
}

bool system_set_pipe_size(int fd, int size)
{
    return fcntl(fd, F_SETPIPE_SZ, size) >= 0;
}
#else
int system_pipe_size(int)
{
    return -1;
}

bool system_set_pipe_size(int, int)
{
    return false;
}
#endif

#ifdef SPLICE_F_MOVE
bool system_can_splice(int to_fd)
{
    struct stat st;
    return fstat(to_fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

std::ptrdiff_t system_splice(int from_fd, file_offset offset, int to_fd, std::size_t n, int *err)
{
    for (;;) {
        loff_t from = offset;
        ssize_t s = splice(from_fd, &from, to_fd, nullptr, n, 0);
        if (s >= 0)
            return s;
        if (errno == EINTR)
            continue;
        if (not_yet(errno)) {
            wait_for(to_fd, POLLOUT);
            continue;
        }
        *err = errno;
        return -1;
    }
}
#else
bool system_can_splice(int)
{
    return false;
}

std::ptrdiff_t system_splice(int, file_offset, int, std::size_t, int *)
{
    return 0;
}
#endif
