// Pipe sizes: fcntl(F_SETPIPE_SZ) where the system has it, nothing where
// it has not.

#include "pipes.h"

#include <fcntl.h>
#include <sys/stat.h>

void fit_pipe(int fd)
{
#ifdef F_SETPIPE_SZ
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return;
    int now = fcntl(fd, F_GETPIPE_SZ);
    if (now < 0)
        return;
    // A limit below pipe_size (pipe-max-size lowered, or a user's pipes
    // over their share) refuses the full size: a quarter of it still
    // holds two blocks.
    for (int size = pipe_size; size > now && size >= pipe_size / 4; size /= 2)
        if (fcntl(fd, F_SETPIPE_SZ, size) >= 0)
            return;
#else
    (void)fd;
#endif
}
