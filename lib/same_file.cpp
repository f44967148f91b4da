// The same file as input and output: refused as cat refuses it.

#include "same_file.h"

#include "report.h"

#include <sys/stat.h>
#include <unistd.h>

bool input_is_output(int in_fd, int out_fd)
{
    struct stat in, out;
    if (fstat(in_fd, &in) != 0 || fstat(out_fd, &out) != 0)
        return false;
    if (!S_ISREG(in.st_mode) || in.st_dev != out.st_dev || in.st_ino != out.st_ino)
        return false;
    // Read from its end, or from past it, the file gives nothing to write
    // back into it: as when "> f" has just emptied it.
    off_t at = lseek(in_fd, 0, SEEK_CUR);
    if (at < 0 || at >= in.st_size)
        return false;
    report_failure("standard input is standard output", 0);
    return true;
}
