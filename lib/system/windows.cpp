// The system layer on Windows: ReadFile and WriteFile on the descriptors'
// handles, so that the bytes pass as they are, whatever mode the C
// runtime would give its own streams (its text mode turns CR LF into LF
// and stops at byte 26); GetFileType and GetConsoleMode for what a handle
// is; the volume and file index for the same file; FormatMessage for the
// text of an error. Windows has no pipe sizes to change and no splice.

#include "system.h"

#include <charconv>
#include <cstring>
#include <io.h>
#include <windows.h>

namespace {

// The handle behind a descriptor: the standard ones as the process was
// given them, any other through the C runtime.
HANDLE handle_of(int fd)
{
    switch (fd) {
    case 0:
        return GetStdHandle(STD_INPUT_HANDLE);
    case 1:
        return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
        return GetStdHandle(STD_ERROR_HANDLE);
    default:
        return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    }
}

// ReadFile and WriteFile take a 32-bit count.
DWORD chunk(std::size_t n)
{
    constexpr std::size_t most = std::size_t{1} << 30;
    return static_cast<DWORD>(n < most ? n : most);
}

int last_error()
{
    return static_cast<int>(GetLastError());
}

} // namespace

FileKind system_file_kind(int fd)
{
    HANDLE h = handle_of(fd);
    DWORD mode;
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK:
        return FileKind::regular;
    case FILE_TYPE_CHAR:
        // The null device is a character device too, but no console.
        return GetConsoleMode(h, &mode) ? FileKind::terminal : FileKind::character;
    case FILE_TYPE_PIPE:
        return FileKind::pipe;
    default:
        return FileKind::unknown;
    }
}

std::ptrdiff_t system_read(int fd, char *buf, std::size_t n, int *err)
{
    DWORD got = 0;
    if (ReadFile(handle_of(fd), buf, chunk(n), &got, nullptr))
        return static_cast<std::ptrdiff_t>(got);
    DWORD e = GetLastError();
    // A pipe whose writer has closed it is at its end.
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF)
        return 0;
    *err = static_cast<int>(e);
    return -1;
}

std::ptrdiff_t system_write(int fd, const char *p, std::size_t n, int *err)
{
    DWORD put = 0;
    if (WriteFile(handle_of(fd), p, chunk(n), &put, nullptr))
        return static_cast<std::ptrdiff_t>(put);
    *err = last_error();
    return -1;
}

bool system_readable_now(int fd)
{
    HANDLE h = handle_of(fd);
    if (GetFileType(h) != FILE_TYPE_PIPE)
        return false;
    DWORD held = 0;
    if (PeekNamedPipe(h, nullptr, 0, nullptr, &held, nullptr))
        return held > 0;
    return GetLastError() == ERROR_BROKEN_PIPE; // its end is there to read
}

file_offset system_offset(int fd)
{
    HANDLE h = handle_of(fd);
    LARGE_INTEGER zero{}, at{};
    if (GetFileType(h) != FILE_TYPE_DISK || !SetFilePointerEx(h, zero, &at, FILE_CURRENT))
        return -1;
    return at.QuadPart;
}

void system_seek_back(int fd, file_offset n)
{
    LARGE_INTEGER back{};
    back.QuadPart = -n;
    SetFilePointerEx(handle_of(fd), back, nullptr, FILE_CURRENT); // fails harmlessly on a pipe
}

bool system_same_file_unread(int in_fd, int out_fd)
{
    HANDLE in = handle_of(in_fd), out = handle_of(out_fd);
    if (GetFileType(in) != FILE_TYPE_DISK || GetFileType(out) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    if (!GetFileInformationByHandle(in, &a) || !GetFileInformationByHandle(out, &b))
        return false;
    if (a.dwVolumeSerialNumber != b.dwVolumeSerialNumber || a.nFileIndexHigh != b.nFileIndexHigh ||
        a.nFileIndexLow != b.nFileIndexLow)
        return false;
    file_offset size = (file_offset{a.nFileSizeHigh} << 32) | a.nFileSizeLow;
    file_offset at = system_offset(in_fd);
    return at >= 0 && at < size;
}

bool system_is_terminal(int fd)
{
    DWORD mode;
    return GetConsoleMode(handle_of(fd), &mode) != 0;
}

bool system_close(int fd, int *err)
{
    // A standard handle is the process's own, closed as it ends; a parent
    // may have given one handle as both output and error, so it is not
    // closed here. Windows reports a failed write at the write.
    if (fd <= 2)
        return true;
    HANDLE h = handle_of(fd);
    if (_close(fd) == 0)
        return true;
    *err = h == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : last_error();
    return false;
}

bool system_reader_gone(int err)
{
    // A write to a pipe whose reader has closed its end gets
    // ERROR_NO_DATA ("The pipe is being closed"); under Wine it gets
    // ERROR_PIPE_NOT_CONNECTED.
    return err == ERROR_NO_DATA || err == ERROR_BROKEN_PIPE || err == ERROR_PIPE_NOT_CONNECTED;
}

int system_no_space_error()
{
    return ERROR_DISK_FULL;
}

// A write to a pipe whose reader has gone fails with an error on Windows:
// there is no signal to hold off.
void system_hold_reader_gone() {}

void system_release_reader_gone(bool) {}

const char *system_error_text(int err)
{
    static char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(err), 0, text, sizeof text, nullptr);
    // The system's texts end in a full stop and CR LF.
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.'))
        n--;
    if (n == 0) {
        std::memcpy(text, "error ", 6);
        n = 6 + static_cast<DWORD>(std::to_chars(text + 6, text + 20, static_cast<unsigned>(err)).ptr - (text + 6));
    }
    text[n] = '\0';
    return text;
}

int system_pipe_size(int)
{
    return -1;
}

bool system_set_pipe_size(int, int)
{
    return false;
}

bool system_can_splice(int)
{
    return false;
}

std::ptrdiff_t system_splice(int, file_offset, int, std::size_t, int *)
{
    return 0;
}
