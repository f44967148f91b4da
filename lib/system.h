// The operating system, as the programs see it: what reads and writes a
// descriptor, what it is, whether two are one file, and the text for an
// error. Each system has its own unit in system/ (POSIX, Windows), and
// nothing above this header knows which one it runs on.
//
// A descriptor is the C runtime's number for a standard stream or an open
// file: 0, 1 and 2 for the standard ones. An error is the system's own
// code, as system_error_text names it: errno on POSIX, GetLastError() on
// Windows.
#pragma once

#include <cstddef>
#include <cstdint>

// An offset in a file, 64 bits on every target.
using file_offset = std::int64_t;

// What a descriptor reads from or writes to.
enum class FileKind : unsigned char {
    regular,   // a file on a disk: reads never wait, and it has offsets
    device,    // a block device: reads never wait
    terminal,  // a console or a terminal: byte 26 is only a character
    character, // another character device (the null device)
    pipe,      // a pipe or a socket: reads wait for a writer
    unknown,   // anything else, or a descriptor that cannot be looked at
};
FileKind system_file_kind(int fd);

// Reads up to n bytes into buf, taking interruptions and a non-blocking
// descriptor's "not yet" in its stride: the count read, 0 at the end of
// the input, or -1 with the error in *err.
std::ptrdiff_t system_read(int fd, char *buf, std::size_t n, int *err);

// Writes up to n bytes from p, as system_read reads: the count written
// (0 only when the system takes nothing and says nothing), or -1 with
// the error in *err.
std::ptrdiff_t system_write(int fd, const char *p, std::size_t n, int *err);

// True when a read of fd would not wait: it holds input, or its end.
// False when it would, or when that cannot be told.
bool system_readable_now(int fd);

// The offset of a regular file's descriptor, or -1.
file_offset system_offset(int fd);

// Moves a file's offset back by n bytes; fails in silence elsewhere.
void system_seek_back(int fd, file_offset n);

// True when in_fd and out_fd are one regular file and in_fd's offset is
// before its end. False when they differ, or either cannot be told.
bool system_same_file_unread(int in_fd, int out_fd);

// True when fd is a terminal (a console on Windows, not the null device).
bool system_is_terminal(int fd);

// Closes fd: true, or false with the error in *err. An interrupted close
// has closed the descriptor all the same, and counts as done.
bool system_close(int fd, int *err);

// The error a writer gets when its reader has gone away, and the one
// that stands for a write of nothing (a full device).
bool system_reader_gone(int err);
int system_no_space_error();

// While held, a reader that goes away makes a write fail with the error
// system_reader_gone takes, rather than end the program as POSIX's
// SIGPIPE does. system_release_reader_gone ends the hold; with gone true
// (a write failed so while held) it then ends the program as the signal
// would have ended it, where the program's start left the signal so.
void system_hold_reader_gone();
void system_release_reader_gone(bool gone);

// The system's text for err, one line without a closing full stop.
const char *system_error_text(int err);

// A pipe's size in bytes, or -1 when fd is not a pipe whose size the
// system tells; and a request that it be size bytes, true when granted.
int system_pipe_size(int fd);
bool system_set_pipe_size(int fd, int size);

// Moves up to n bytes from the regular file from_fd at offset to the
// pipe to_fd without a copy through the program (Linux's splice): the
// count moved, 0 when the kernel moves nothing (the file is shorter, or
// such a move is refused there), or -1 with the error in *err.
// system_can_splice says whether to_fd can take such moves at all.
bool system_can_splice(int to_fd);
std::ptrdiff_t system_splice(int from_fd, file_offset offset, int to_fd, std::size_t n, int *err);

// Files named on a command line (dxf2ints). A name is the command line's
// own: its bytes on POSIX, UTF-8 on Windows, where system_arguments makes
// them from the wide command line and each call here turns them back.

// The arguments as the program takes them: argv on POSIX; on Windows the
// wide command line as UTF-8, each operand with a wildcard (* or ?)
// expanded to the files it matches, in the folder's order, or left as it
// is when it matches none. *count is set to their number; the list, the
// program's name first, lives as long as the program.
char **system_arguments(int argc, char **argv, int *count);

// Opens a file to read: its descriptor, or -1 with the error in *err.
int system_open_read(const char *name, int *err);

// Makes a new empty file for writing in the folder that name is in (the
// current one when name has none), under a name of its own that begins
// with a full stop and name's last part, and writes that name to temp
// (temp_size bytes, enough for name and 16 more). Its descriptor, or -1
// with the error in *err.
int system_create_beside(const char *name, char *temp, std::size_t temp_size, int *err);

// Gives the file named from the name to, replacing any file of that name.
bool system_rename(const char *from, const char *to, int *err);

// Removes the file named name, in silence.
void system_remove(const char *name);

// A new file without a name, to write and read back, gone once closed:
// its descriptor, or -1 with the error in *err.
int system_temp_file(int *err);

// Moves a file's offset to its start and makes it empty: true when done.
bool system_rewind(int fd);
bool system_truncate_to_start(int fd);

// What tells one file from another: its device and its number there (on
// Windows its volume and file index).
struct FileId {
    std::uint64_t device;
    std::uint64_t file;
};
bool operator<(const FileId &a, const FileId &b);
bool operator==(const FileId &a, const FileId &b);

// The file a descriptor, or a name, stands for: false when it cannot be
// told (for a name: no such file).
bool system_file_id(int fd, FileId *id);
bool system_name_id(const char *name, FileId *id);

// True when name is a folder.
bool system_is_folder(const char *name);

// Milliseconds from some fixed time, for a progress line's pace.
std::uint64_t system_clock_ms();

// The size of the regular file fd, or -1.
file_offset system_file_size(int fd);

// While name is set, a signal that ends the program (an interrupt, a
// hang-up, a termination; a console's Ctrl-C on Windows) first removes
// the file of that name: a partial output under its temporary name. The
// name is the caller's to keep until it is set again, or to nullptr.
void system_remove_on_exit_signal(const char *name);
