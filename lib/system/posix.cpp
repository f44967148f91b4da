// The system layer on POSIX systems: read(2), write(2), poll(2) for the
// waits of a non-blocking descriptor, fstat(2) for what a descriptor is,
// and, on Linux, fcntl(2)'s pipe sizes and splice(2).

#include "system.h"

#include "system/name_beside.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Waits until fd is ready for events; a failed poll is left to the next
// read or write to report.
void wait_for(int fd, short events)
{
    // The timeout of -1 waits without limit. A hang-up or an error on fd ends the wait too, so
    // coming back from here does not mean data is ready: the caller must try its read or write
    // again and let that tell.
    pollfd p{fd, events, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

bool not_yet(int err)
{
    // POSIX lets these two be one value or two, so both are tested.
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
    // Sockets count as pipes here, while system_pipe_size and system_can_splice take only a true
    // FIFO.
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FileKind::pipe;
    return FileKind::unknown;
}

std::ptrdiff_t system_read(int fd, char *buf, std::size_t n, int *err)
{
    for (;;) {
        ssize_t got = read(fd, buf, n);
        // A short count goes back as it is, and 0 is the end of the input; only an interruption or
        // "not yet" goes round again.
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
        // The system may take fewer than n bytes, so a caller with more to send loops over the
        // rest, as put_message does.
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
    // A writer's hang-up counts as readable, since a read then gives the end at once. A bad
    // descriptor also makes poll return 1, but with POLLNVAL alone, and so gives false.
    return n == 1 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

file_offset system_offset(int fd)
{
    struct stat st;
    // The kind is checked first because lseek can succeed on some devices, where its result is no
    // place in a file.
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
    // Only the input's kind is tested: with device and inode equal, the output is the same file.
    if (!S_ISREG(in.st_mode) || in.st_dev != out.st_dev || in.st_ino != out.st_ino)
        return false;
    off_t at = lseek(in_fd, 0, SEEK_CUR);
    // In a file of 100 bytes, offset 40 gives true and offset 100 gives false.
    return at >= 0 && at < in.st_size;
}

bool system_is_terminal(int fd)
{
    return isatty(fd) != 0;
}

bool system_close(int fd, int *err)
{
    // An interrupted close is not tried again: the number may by then belong to another open file,
    // which a second close would shut.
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
    // If the action cannot be changed, the flag stays false and the release does nothing. Holds do
    // not nest: a second one before the release would save "ignore" as the action to put back.
    sigpipe_held = sigaction(SIGPIPE, &ignore, &sigpipe_before) == 0;
}

void system_release_reader_gone(bool gone)
{
    if (!sigpipe_held)
        return;
    sigpipe_held = false;
    // The old action goes back before the raise below, which would otherwise be ignored.
    sigaction(SIGPIPE, &sigpipe_before, nullptr);
    // The signal that was held off; a mask that blocks it leaves it
    // pending, as it would have been, and the run goes on to its status.
    if (gone && sigpipe_before.sa_handler == SIG_DFL)
        raise(SIGPIPE);
}

const char *system_error_text(int err)
{
    // The text may be overwritten by the next call, so it is to be used before then.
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
    // The kernel may grant more than size; system_pipe_size tells what the pipe really has.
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
        // The kernel advances this copy and leaves the descriptor's own offset alone, so each try
        // starts again at offset and the caller adds the count moved.
        loff_t from = offset;
        ssize_t s = splice(from_fd, &from, to_fd, nullptr, n, 0);
        if (s >= 0)
            return s;
        if (errno == EINTR)
            continue;
        if (not_yet(errno)) {
            // The source is a regular file, so only the pipe can be what is not ready.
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

char **system_arguments(int argc, char **argv, int *count)
{
    *count = argc;
    return argv;
}

int system_open_read(const char *name, int *err)
{
    int fd;
    do
        fd = open(name, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        *err = errno;
    return fd;
}

int system_create_beside(const char *name, char *temp, std::size_t temp_size, int *err)
{
    const char *slash = std::strrchr(name, '/');
    // For "out/a.txt" the folder part is 4 bytes and n is 9: temp becomes "out/.a.txt.XXXXXX", its
    // six places starting at index n + 2 = 11. Staying in one folder keeps a later system_rename
    // within one file system, which rename(2) requires.
    std::size_t folder_n = slash != nullptr ? static_cast<std::size_t>(slash - name) + 1 : 0;
    std::size_t n = name_beside(name, folder_n, ".XXXXXX", temp, temp_size);
    if (n == 0) {
        *err = ENAMETOOLONG;
        return -1;
    }
    // Six letters and digits from the process and a count of the names it
    // has tried, the next on a name taken: the mode is the one the umask
    // gives any new file, as open(2) makes it.
    static std::uint64_t tried;
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int attempt = 0; attempt < 1000; attempt++) {
        // The arithmetic wraps at 64 bits, which does no harm here. The count is static, so a
        // later call goes on with new names instead of repeating the earlier ones.
        std::uint64_t v = static_cast<std::uint64_t>(getpid()) * 0x9E3779B97F4A7C15u + ++tried * 0xD1B54A32D192ED03u;
        // Base 62, lowest digit first: a v of 63 would give "110000".
        for (std::size_t k = 0; k < 6; k++, v /= 62)
            temp[n + 2 + k] = letters[v % 62];
        // O_EXCL makes the open fail on a name that exists, even a symbolic link, so no file
        // already there is opened or emptied.
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST && errno != EINTR) {
            *err = errno;
            return -1;
        }
    }
    *err = EEXIST;
    return -1;
}

bool system_rename(const char *from, const char *to, int *err)
{
    if (rename(from, to) == 0)
        return true;
    *err = errno;
    return false;
}

void system_remove(const char *name)
{
    unlink(name);
}

int system_temp_file(int *err)
{
    const char *dir = std::getenv("TMPDIR");
    if (dir == nullptr || dir[0] == '\0')
        dir = "/tmp";
#ifdef O_TMPFILE
    // Not every file system takes O_TMPFILE; a failure is not reported but falls through to a
    // named file.
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    char name[4096];
    std::size_t n = std::strlen(dir);
    // The tail copied below takes 17 bytes with its NUL, so "/tmp" needs 21 in all.
    if (n + 20 > sizeof name) {
        *err = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(name, dir, n);
    std::memcpy(name + n, "/dxf2ints.XXXXXX", 17);
    int made = mkostemp(name, O_CLOEXEC);
    if (made < 0) {
        *err = errno;
        return -1;
    }
    // The open descriptor keeps the file alive without its name, and its space is freed at the
    // last close, however the program ends.
    unlink(name);
    return made;
}

bool system_rewind(int fd)
{
    return lseek(fd, 0, SEEK_SET) == 0;
}

bool system_truncate_to_start(int fd)
{
    // ftruncate leaves the offset where it was; without the seek, the next write would land past
    // the new end and leave zeros before it.
    return lseek(fd, 0, SEEK_SET) == 0 && ftruncate(fd, 0) == 0;
}

bool operator<(const FileId &a, const FileId &b)
{
    // The device decides first, so {1, 9} comes before {2, 3}. Neither of two ids is less exactly
    // when operator== holds.
    return a.device != b.device ? a.device < b.device : a.file < b.file;
}

bool operator==(const FileId &a, const FileId &b)
{
    return a.device == b.device && a.file == b.file;
}

bool system_file_id(int fd, FileId *id)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    *id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool system_name_id(const char *name, FileId *id)
{
    struct stat st;
    // stat follows symbolic links, so a link gives its target's id, the same that system_file_id
    // gives once the file is open.
    if (stat(name, &st) != 0)
        return false;
    *id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool system_is_folder(const char *name)
{
    struct stat st;
    return stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

std::uint64_t system_clock_ms()
{
    timespec t{};
    // This clock does not jump when the time of day is set; only differences between two readings
    // mean anything.
    clock_gettime(CLOCK_MONOTONIC, &t);
    // 5 s and 250900000 ns give 5250; the part of a millisecond is dropped.
    return static_cast<std::uint64_t>(t.tv_sec) * 1000 + static_cast<std::uint64_t>(t.tv_nsec) / 1000000;
}

file_offset system_file_size(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<file_offset>(st.st_size);
}

namespace {

// The pointer itself is volatile, as the handler may read it between any two steps of the program.
const char *volatile remove_on_signal;

// Runs as a signal handler, so it may call only async-signal-safe functions, as unlink, signal and
// raise are.
void remove_and_end(int sig)
{
    const char *name = remove_on_signal;
    if (name != nullptr)
        unlink(name);
    signal(sig, SIG_DFL);
    // The signal is blocked while its handler runs, so this one stays pending until the return and
    // then ends the program by default, letting the parent see which signal it was.
    raise(sig);
}

} // namespace

void system_remove_on_exit_signal(const char *name)
{
    static bool caught;
    // The handlers go in once, at the first real name, and stay; with nullptr set later they just
    // end the program.
    if (!caught && name != nullptr) {
        caught = true;
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            // A signal the program was started to ignore stays ignored.
            if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
                continue;
            struct sigaction sa {};
            sa.sa_handler = remove_and_end;
            sigemptyset(&sa.sa_mask);
            sigaction(sig, &sa, nullptr);
        }
    }
    // Set after the handlers are in place: a signal that comes before this line finds the earlier
    // name or none.
    remove_on_signal = name;
}
