// A test-only library, loaded with LD_PRELOAD into the real program, that
// makes read(2) on descriptor 0 and write(2) on descriptor 1 misbehave as
// DXFINTS_FAULT says:
//
//   one-byte    every call moves at most one byte
//   short       every call moves a random part of what was asked, under 1000 bytes
//   eintr       every other call fails with EINTR
//   eagain      every call that would succeed fails with EAGAIN first
//   eio:N       reads fail with EIO once N bytes have been read
//   enospc:N    writes fail with ENOSPC once N bytes have been written
//   zero        writes return 0, moving nothing, with no error
//   close-eio   closing descriptor 1 fails with EIO (it is closed all the
//               same), as a file system that reports a failed write late
//   count       nothing misbehaves; the calls are counted
//
// With DXFINTS_FAULT_FILES=1 the writes and closes of every descriptor
// above 2 misbehave as descriptor 1's do: the files a program opens for
// its output, on a disk that is full or fails.
//
// splice(2) from descriptor 0 to descriptor 1 is a write as the modes
// have it (moved part of the way, interrupted, made to wait, failed with
// ENOSPC past the limit), and fails with EIO where a read would. With
// DXFINTS_SPLICE=refuse every such splice fails with EINVAL instead, as on
// a file system that cannot splice; with DXFINTS_SPLICE=file-end it moves
// nothing and returns 0, as when the file has shrunk since it was read.
// With DXFINTS_PIPE_SIZE=refuse,
// fcntl(F_SETPIPE_SZ) fails with EPERM, as past pipe-max-size.
//
// When the program exits, the numbers of calls it made to each are written
// to the file DXFINTS_FAULT_COUNT names, as "reads writes splices", so
// that a test can tell that the library was in the way at all.

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using io_fn = ssize_t (*)(int, void *, size_t);
using write_fn = ssize_t (*)(int, const void *, size_t);
using close_fn = int (*)(int);
using splice_fn = ssize_t (*)(int, loff_t *, int, loff_t *, size_t, unsigned);
using fcntl_fn = int (*)(int, int, ...);

enum Mode { none, one_byte, short_count, eintr, eagain, eio, enospc, zero, close_eio, count };

Mode mode = none;
std::uint64_t limit;
std::uint64_t moved[2];
unsigned long calls[2];
unsigned long splices;
bool fail_next[2] = {true, true};
std::uint64_t seed = 12345;
bool refuse_splice;
bool splice_at_file_end;
bool refuse_pipe_size;
bool fault_files;

io_fn real_read;
write_fn real_write;
close_fn real_close;
splice_fn real_splice;
fcntl_fn real_fcntl;
fcntl_fn real_fcntl64;

void setup()
{
    if (real_read)
        return;
    real_read = reinterpret_cast<io_fn>(dlsym(RTLD_NEXT, "read"));
    real_write = reinterpret_cast<write_fn>(dlsym(RTLD_NEXT, "write"));
    real_close = reinterpret_cast<close_fn>(dlsym(RTLD_NEXT, "close"));
    real_splice = reinterpret_cast<splice_fn>(dlsym(RTLD_NEXT, "splice"));
    real_fcntl = reinterpret_cast<fcntl_fn>(dlsym(RTLD_NEXT, "fcntl"));
    real_fcntl64 = reinterpret_cast<fcntl_fn>(dlsym(RTLD_NEXT, "fcntl64"));
    const char *refuse = getenv("DXFINTS_SPLICE");
    refuse_splice = refuse != nullptr && std::strcmp(refuse, "refuse") == 0;
    splice_at_file_end = refuse != nullptr && std::strcmp(refuse, "file-end") == 0;
    refuse = getenv("DXFINTS_PIPE_SIZE");
    refuse_pipe_size = refuse != nullptr && std::strcmp(refuse, "refuse") == 0;
    const char *files = getenv("DXFINTS_FAULT_FILES");
    fault_files = files != nullptr && std::strcmp(files, "1") == 0;
    const char *m = getenv("DXFINTS_FAULT");
    if (m == nullptr)
        return;
    const struct {
        const char *name;
        Mode mode;
    } modes[] = {{"one-byte", one_byte}, {"short", short_count},   {"eintr", eintr}, {"eagain", eagain},
                 {"zero", zero},         {"close-eio", close_eio}, {"count", count}};
    for (const auto &named : modes)
        if (std::strcmp(m, named.name) == 0)
            mode = named.mode;
    if (std::strncmp(m, "eio:", 4) == 0)
        mode = eio, limit = std::strtoull(m + 4, nullptr, 10);
    else if (std::strncmp(m, "enospc:", 7) == 0)
        mode = enospc, limit = std::strtoull(m + 7, nullptr, 10);
}

// How much of n this call moves, or -1 with errno set for a failure.
ssize_t decide(int which, size_t n)
{
    switch (mode) {
    case one_byte:
        return n > 0 ? 1 : 0;
    case short_count:
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return n > 0 ? static_cast<ssize_t>(1 + (seed >> 33) % (n < 997 ? n : 997)) : 0;
    case eintr:
    case eagain:
        fail_next[which] = !fail_next[which];
        if (!fail_next[which]) {
            errno = mode == eintr ? EINTR : EAGAIN;
            return -1;
        }
        return static_cast<ssize_t>(n);
    case zero:
        return which == 1 ? 0 : static_cast<ssize_t>(n);
    case eio:
    case enospc:
        if ((mode == eio) == (which == 0)) {
            if (moved[which] >= limit) {
                errno = mode == eio ? EIO : ENOSPC;
                return -1;
            }
            return static_cast<ssize_t>(n < limit - moved[which] ? n : limit - moved[which]);
        }
        return static_cast<ssize_t>(n);
    default:
        return static_cast<ssize_t>(n);
    }
}

__attribute__((destructor)) void report()
{
    const char *path = getenv("DXFINTS_FAULT_COUNT");
    if (path == nullptr || real_write == nullptr)
        return;
    char text[96];
    int len = 0;
    const unsigned long counts[3] = {calls[0], calls[1], splices};
    for (int which = 0; which < 3; which++) {
        char digits[24];
        int k = 0;
        unsigned long v = counts[which];
        do
            digits[k++] = static_cast<char>('0' + v % 10);
        while ((v /= 10) != 0);
        while (k > 0)
            text[len++] = digits[--k];
        text[len++] = which < 2 ? ' ' : '\n';
    }
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        real_write(fd, text, static_cast<size_t>(len));
        close(fd);
    }
}

} // namespace

namespace {

// Whether a call on fd is one that misbehaves: a read on descriptor 0
// (which 0), a write on descriptor 1 (which 1), or a write on a file's
// descriptor with DXFINTS_FAULT_FILES.
bool faulted(int which, int fd)
{
    return fd == which || (which == 1 && fault_files && fd > 2);
}

// read or write, as the mode has it where the call is faulted; every
// other call is passed on as it is.
template <class Buffer, class Real>
ssize_t faulty(int which, Real real, int fd, Buffer buf, size_t n)
{
    if (!faulted(which, fd) || mode == none)
        return real(fd, buf, n);
    calls[which]++;
    ssize_t k = decide(which, n);
    if (k < 0)
        return -1;
    ssize_t r = real(fd, buf, static_cast<size_t>(k));
    if (r > 0)
        moved[which] += static_cast<std::uint64_t>(r);
    return r;
}

} // namespace

extern "C" ssize_t read(int fd, void *buf, size_t n)
{
    setup();
    return faulty(0, real_read, fd, buf, n);
}

extern "C" ssize_t write(int fd, const void *buf, size_t n)
{
    setup();
    return faulty(1, real_write, fd, buf, n);
}

extern "C" int close(int fd)
{
    setup();
    int r = real_close(fd);
    if (faulted(1, fd) && mode == close_eio && r == 0) {
        errno = EIO;
        return -1;
    }
    return r;
}

extern "C" ssize_t splice(int fd_in, loff_t *off_in, int fd_out, loff_t *off_out, size_t n, unsigned flags)
{
    setup();
    if (fd_in != 0 || fd_out != 1)
        return real_splice(fd_in, off_in, fd_out, off_out, n, flags);
    splices++;
    if (refuse_splice) {
        errno = EINVAL;
        return -1;
    }
    if (splice_at_file_end)
        return 0;
    if (mode == eio && moved[0] >= limit) {
        errno = EIO;
        return -1;
    }
    ssize_t k = mode == eio ? static_cast<ssize_t>(n) : decide(1, n);
    if (k < 0)
        return -1;
    if (k == 0 && n > 0)
        return 0;
    ssize_t r = real_splice(fd_in, off_in, fd_out, off_out, static_cast<size_t>(k), flags);
    if (r > 0)
        moved[1] += static_cast<std::uint64_t>(r);
    return r;
}

namespace {

int pass_fcntl(fcntl_fn real, int fd, int cmd, va_list ap)
{
    // Every command this program and the C library use takes an int, a
    // pointer or nothing; all travel as one word.
    void *arg = va_arg(ap, void *);
    if (cmd == F_SETPIPE_SZ && refuse_pipe_size) {
        errno = EPERM;
        return -1;
    }
    return real(fd, cmd, arg);
}

} // namespace

extern "C" int fcntl(int fd, int cmd, ...)
{
    setup();
    va_list ap;
    va_start(ap, cmd);
    int r = pass_fcntl(real_fcntl, fd, cmd, ap);
    va_end(ap);
    return r;
}

extern "C" int fcntl64(int fd, int cmd, ...)
{
    setup();
    va_list ap;
    va_start(ap, cmd);
    int r = pass_fcntl(real_fcntl64 ? real_fcntl64 : real_fcntl, fd, cmd, ap);
    va_end(ap);
    return r;
}
