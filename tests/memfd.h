// In-memory files for feeding the converter and catching what it writes.
#pragma once

#include <string>
#include <sys/mman.h>
#include <unistd.h>

// The caller owns the descriptor and must close it; its offset is 0, ready for reading.
inline int memfd_with(const std::string &bytes)
{
    int fd = memfd_create("dxfints-test", MFD_CLOEXEC);
    std::size_t done = 0;
    // One write may take only part of the bytes, so each turn resumes at done.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

inline std::string contents_of(int fd)
{
    std::string out;
    char buf[65536];
    // Writing through this descriptor or a duplicate moves their shared offset past the data,
    // where read would return 0 at once.
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    return out;
}
