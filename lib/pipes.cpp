// Pipe sizes, where the system lets a program change them (Linux).

#include "pipes.h"

#include "system.h"

void fit_pipe(int fd)
{
    int now = system_pipe_size(fd);
    if (now < 0)
        return;
    // A limit below pipe_size (pipe-max-size lowered, or a user's pipes
    // over their share) refuses the full size: a quarter of it still
    // holds two blocks.
    for (int size = pipe_size; size > now && size >= pipe_size / 4; size /= 2)
        if (system_set_pipe_size(fd, size))
            return;
}
