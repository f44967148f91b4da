// What the tests share: in-memory files and whole writes, the drawing's
// first pairs and a record as most tests use them, and one of the
// programs' functions run on an input given as text. Standard library,
// and POSIX or the C runtime of Windows, so that every test can include it.
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/types.h>
#ifdef _WIN32
#include <cstdlib>
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#ifdef _WIN32
// The C runtime's calls under their POSIX names, with a count of any size.
inline long long write(int fd, const char *data, std::size_t size)
{
    return _write(fd, data, static_cast<unsigned>(size < (1u << 30) ? size : 1u << 30));
}
inline long long read(int fd, char *data, std::size_t size)
{
    return _read(fd, data, static_cast<unsigned>(size < (1u << 30) ? size : 1u << 30));
}
inline long long lseek(int fd, long long offset, int whence)
{
    return _lseeki64(fd, offset, whence);
}
#endif

// Writes all size bytes to fd, piece by piece; false when a write fails or
// moves nothing.
inline bool write_all(int fd, const char *data, std::size_t size)
{
    for (std::size_t done = 0; done < size;) {
        auto n = write(fd, data + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

inline bool write_all(int fd, const std::string &bytes)
{
    return write_all(fd, bytes.data(), bytes.size());
}

// An in-memory file holding bytes, its offset at the start. On Windows a
// temporary file in binary mode, gone when it is closed.
inline int memfd_with(const std::string &bytes)
{
#ifdef _WIN32
    // Another test program may take the same name first: then the next.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 1000; tries++) {
        char *path = _tempnam(nullptr, "dxfints-test");
        fd = _open(path, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
        std::free(path);
    }
#else
    int fd = memfd_create("dxfints-test", MFD_CLOEXEC);
#endif
    write_all(fd, bytes);
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// All that fd holds from its start (a file) or until its writers are gone
// (a pipe).
inline std::string contents_of(int fd)
{
    std::string out;
    char buf[65536];
    lseek(fd, 0, SEEK_SET);
    long long n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    return out;
}

// The file at path, or "" when it cannot be opened.
inline std::string file_text(const std::string &path)
{
#ifdef _WIN32
    int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
#else
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    std::string s = fd >= 0 ? contents_of(fd) : std::string();
    if (fd >= 0)
        close(fd);
    return s;
}

// The three leading pairs of an entity section, and a record of four
// values ("1, 1, -2, 0,").
inline const char lead[] = "999\nc\n0\nSECTION\n2\nENTITIES\n";
inline const char a_record[] = "0\nLINE\n8\nL\n62\n1\n10\n1.5\n20\n-2.7\n30\n0\n";

// The text with each LF made CR LF.
inline std::string with_crlf(std::string s)
{
    for (std::size_t at = 0; (at = s.find('\n', at)) != std::string::npos; at += 2)
        s.insert(at, "\r");
    return s;
}

// What one of the programs' functions of an input and an output
// descriptor did on an input file: what it wrote, what it returned, and
// where it left the input's offset.
struct Applied {
    std::string out;
    int status = -1;
    long long offset = -1;
};

// Begins a run's messages and status, as each program's main does
// (lib/report.h); declared here, since the process tests include this
// file without the library.
void report_begin(const char *program);

template <class Function>
Applied apply_to(Function function, const std::string &input)
{
    int in = memfd_with(input);
    int out = memfd_with("");
    Applied a;
    report_begin("test");
    a.status = function(in, out);
    a.offset = lseek(in, 0, SEEK_CUR);
    a.out = contents_of(out);
    close(in);
    close(out);
    return a;
}

// apply_to with what the function writes on standard error sent to a
// file of its own and dropped, out of the test's report.
template <class Function>
Applied apply_quietly(Function function, const std::string &input)
{
    int saved = dup(2);
    int err = memfd_with("");
    dup2(err, 2);
    Applied a = apply_to(function, input);
    dup2(saved, 2);
    close(saved);
    close(err);
    return a;
}
