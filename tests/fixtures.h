// What the tests share: in-memory files and whole writes, the drawing's
// first pairs and a record as most tests use them, and one of the
// programs' functions run on an input given as text. Standard library
// and POSIX only, so that every test can include it.
#pragma once

#include <string>
#include <sys/mman.h>
#include <sys/types.h>
#include <fcntl.h>
#include <unistd.h>

// Writes all size bytes to fd, piece by piece; false when a write fails or
// moves nothing.
inline bool write_all(int fd, const char *data, std::size_t size)
{
    for (std::size_t done = 0; done < size;) {
        ssize_t n = write(fd, data + done, size - done);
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

// An in-memory file holding bytes, its offset at the start.
inline int memfd_with(const std::string &bytes)
{
    int fd = memfd_create("dxfints-test", MFD_CLOEXEC);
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
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    return out;
}

// The file at path, or "" when it cannot be opened.
inline std::string file_text(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    off_t offset = -1;
};

template <class Function>
Applied apply_to(Function function, const std::string &input)
{
    int in = memfd_with(input);
    int out = memfd_with("");
    Applied a;
    a.status = function(in, out);
    a.offset = lseek(in, 0, SEEK_CUR);
    a.out = contents_of(out);
    close(in);
    close(out);
    return a;
}
