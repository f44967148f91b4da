// The system layer on Windows: ReadFile and WriteFile on the descriptors'
// handles, so that the bytes pass as they are, whatever mode the C
// runtime would give its own streams (its text mode turns CR LF into LF
// and stops at byte 26); GetFileType and GetConsoleMode for what a handle
// is; the volume and file index for the same file; FormatMessage for the
// text of an error. Windows has no pipe sizes to change and no splice.
//
// Names are UTF-8 in the program and UTF-16 in each call that takes one
// (CreateFileW and the rest), so that a name outside the ANSI code page
// reaches its file; the arguments are read from the wide command line.

#include "system.h"

#include "system/name_beside.h"

#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

// After windows.h, whose types it takes.
#include <shellapi.h>

// MinGW-w64's start-up code leaves its argv's wildcards alone: the
// program takes its arguments from system_arguments, which expands them
// from the wide command line.
extern "C" {
int _dowildcard = 0;
}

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

// What tells a file from another, from its handle.
bool id_of(HANDLE h, FileId *id, BY_HANDLE_FILE_INFORMATION *info)
{
    if (!GetFileInformationByHandle(h, info))
        return false;
    *id = {info->dwVolumeSerialNumber, (std::uint64_t{info->nFileIndexHigh} << 32) | info->nFileIndexLow};
    return true;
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
    FileId in_id, out_id;
    if (!id_of(in, &in_id, &a) || !id_of(out, &out_id, &b) || !(in_id == out_id))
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

namespace {

// The longest name the calls below take, in UTF-16 units: the program's
// own names are at most 4096 bytes and a suffix.
constexpr int wide_most = 4096 + 32;

// name, UTF-8, as the wide calls take it: false, with the error in *err,
// when it is no UTF-8 or too long.
bool to_wide(const char *name, wchar_t (&wide)[wide_most], int *err)
{
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, wide_most) > 0)
        return true;
    DWORD e = GetLastError();
    *err = static_cast<int>(e == ERROR_INSUFFICIENT_BUFFER ? ERROR_FILENAME_EXCED_RANGE : e);
    return false;
}

// A handle that CreateFileW opened, as a C runtime descriptor; closed
// again when the runtime has no descriptor left for it.
int descriptor_of(HANDLE h, int flags, int *err)
{
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        CloseHandle(h);
        *err = ERROR_TOO_MANY_OPEN_FILES;
    }
    return fd;
}

// Eight hexadecimal digits that differ from call to call and from one
// process to another, for the names of new files.
void put_unique(char *out)
{
    static std::uint32_t next =
        static_cast<std::uint32_t>(GetCurrentProcessId()) * 2654435761u ^ static_cast<std::uint32_t>(GetTickCount64());
    next = next * 1664525u + 1013904223u;
    const char digits[] = "0123456789abcdef";
    for (int k = 0; k < 8; k++)
        out[k] = digits[(next >> (28 - 4 * k)) & 15];
}

// The tries at a new name before the folder's own error is taken as
// final: another name is tried only where the one made is taken.
constexpr int tries_most = 100;

bool name_taken(DWORD e)
{
    return e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
}

bool is_separator(char c)
{
    return c == '/' || c == '\\' || c == ':';
}

// The length of name's folder part, its last separator included.
std::size_t folder_length(const char *name)
{
    std::size_t n = std::strlen(name);
    while (n > 0 && !is_separator(name[n - 1]))
        n--;
    return n;
}

// The arguments: their UTF-8 text one after another, each ended by a NUL,
// and where each begins.
std::vector<char> argument_text;
std::vector<std::size_t> argument_at;

void add_argument(const std::string &folder, const wchar_t *wide)
{
    std::size_t at = argument_text.size();
    argument_text.insert(argument_text.end(), folder.begin(), folder.end());
    std::size_t from = argument_text.size();
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    argument_text.resize(from + static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, argument_text.data() + from, n, nullptr, nullptr);
    argument_at.push_back(at);
}

// An operand whose last part has a wildcard, as the files it matches
// (not folders), each after the pattern's folder part, in the order the
// folder lists them; the pattern itself when it matches none.
void add_matches(const wchar_t *pattern)
{
    std::size_t at = argument_at.back();
    const char *text = argument_text.data() + at;
    std::size_t dir_n = folder_length(text);
    if (std::strpbrk(text + dir_n, "*?") == nullptr)
        return;
    std::string folder(text, dir_n);
    argument_text.resize(at);
    argument_at.pop_back();
    std::size_t count = argument_at.size();
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(pattern, &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                add_argument(folder, found.cFileName);
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    if (argument_at.size() == count)
        add_argument("", pattern);
}

} // namespace

char **system_arguments(int argc, char **argv, int *count)
{
    static std::vector<char *> list;
    int n = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide == nullptr) {
        *count = argc;
        return argv;
    }
    for (int i = 0; i < n; i++) {
        add_argument("", wide[i]);
        // Options are taken as they are, and so is the program's name.
        if (i > 0 && wide[i][0] != L'-')
            add_matches(wide[i]);
    }
    LocalFree(wide);
    for (std::size_t at : argument_at)
        list.push_back(argument_text.data() + at);
    list.push_back(nullptr);
    *count = static_cast<int>(argument_at.size());
    return list.data();
}

int system_open_read(const char *name, int *err)
{
    wchar_t wide[wide_most];
    if (!to_wide(name, wide, err))
        return -1;
    HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *err = last_error();
        return -1;
    }
    return descriptor_of(h, _O_RDONLY, err);
}

int system_create_beside(const char *name, char *temp, std::size_t temp_size, int *err)
{
    std::size_t n = name_beside(name, folder_length(name), ".00000000", temp, temp_size);
    if (n == 0) {
        *err = ERROR_FILENAME_EXCED_RANGE;
        return -1;
    }
    for (int k = 0; k < tries_most; k++) {
        put_unique(temp + n + 2);
        wchar_t wide[wide_most];
        if (!to_wide(temp, wide, err))
            return -1;
        // Shared for deletion, so that a Ctrl-C can remove it while open.
        HANDLE h = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            return descriptor_of(h, _O_WRONLY, err);
        *err = last_error();
        if (!name_taken(GetLastError()))
            return -1;
    }
    return -1;
}

bool system_rename(const char *from, const char *to, int *err)
{
    wchar_t wide_from[wide_most], wide_to[wide_most];
    if (!to_wide(from, wide_from, err) || !to_wide(to, wide_to, err))
        return false;
    if (MoveFileExW(wide_from, wide_to, MOVEFILE_REPLACE_EXISTING))
        return true;
    *err = last_error();
    return false;
}

void system_remove(const char *name)
{
    int err = 0;
    wchar_t wide[wide_most];
    if (to_wide(name, wide, &err))
        DeleteFileW(wide);
}

int system_temp_file(int *err)
{
    wchar_t wide[MAX_PATH + 32];
    DWORD n = GetTempPathW(MAX_PATH + 1, wide);
    if (n == 0 || n > MAX_PATH) {
        *err = n == 0 ? last_error() : ERROR_FILENAME_EXCED_RANGE;
        return -1;
    }
    const wchar_t head[] = L"dxf2ints-";
    std::memcpy(wide + n, head, sizeof head - sizeof head[0]);
    n += static_cast<DWORD>(sizeof head / sizeof head[0] - 1);
    for (int k = 0; k < tries_most; k++) {
        char digits[8];
        put_unique(digits);
        for (int d = 0; d < 8; d++)
            wide[n + static_cast<DWORD>(d)] = static_cast<wchar_t>(digits[d]);
        std::memcpy(wide + n + 8, L".tmp", 5 * sizeof(wchar_t));
        HANDLE h = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            return descriptor_of(h, _O_RDWR, err);
        *err = last_error();
        if (!name_taken(GetLastError()))
            return -1;
    }
    return -1;
}

bool system_rewind(int fd)
{
    LARGE_INTEGER zero{};
    return SetFilePointerEx(handle_of(fd), zero, nullptr, FILE_BEGIN) != 0;
}

bool system_truncate_to_start(int fd)
{
    return system_rewind(fd) && SetEndOfFile(handle_of(fd));
}

bool operator<(const FileId &a, const FileId &b)
{
    return a.device != b.device ? a.device < b.device : a.file < b.file;
}

bool operator==(const FileId &a, const FileId &b)
{
    return a.device == b.device && a.file == b.file;
}

bool system_file_id(int fd, FileId *id)
{
    BY_HANDLE_FILE_INFORMATION info;
    return id_of(handle_of(fd), id, &info);
}

bool system_name_id(const char *name, FileId *id)
{
    int err = 0;
    wchar_t wide[wide_most];
    if (!to_wide(name, wide, &err))
        return false;
    // No access asked: the file's information is open to anyone who may
    // see it, and a folder opens with backup semantics.
    HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool told = id_of(h, id, &info);
    CloseHandle(h);
    return told;
}

bool system_is_folder(const char *name)
{
    int err = 0;
    wchar_t wide[wide_most];
    if (!to_wide(name, wide, &err))
        return false;
    DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::uint64_t system_clock_ms()
{
    return GetTickCount64();
}

file_offset system_file_size(int fd)
{
    HANDLE h = handle_of(fd);
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size))
        return -1;
    return size.QuadPart;
}

namespace {

// The file a console's Ctrl-C removes, as the wide calls name it; held
// by the lock while it is set or removed.
SRWLOCK remove_lock = SRWLOCK_INIT;
wchar_t remove_name[wide_most];
bool remove_set;

// Ctrl-C, Ctrl-Break, the console closed, a logoff or shutdown: the file
// is removed, and the handlers after this one (the system's, which ends
// the process) do the rest. The lock stays held: nothing sets another
// name as the program ends.
BOOL WINAPI remove_and_end(DWORD)
{
    AcquireSRWLockExclusive(&remove_lock);
    if (remove_set)
        DeleteFileW(remove_name);
    return FALSE;
}

} // namespace

void system_remove_on_exit_signal(const char *name)
{
    static bool caught;
    if (!caught && name != nullptr) {
        caught = true;
        SetConsoleCtrlHandler(remove_and_end, TRUE);
    }
    int err = 0;
    AcquireSRWLockExclusive(&remove_lock);
    remove_set = name != nullptr && to_wide(name, remove_name, &err);
    ReleaseSRWLockExclusive(&remove_lock);
}
