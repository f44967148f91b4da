// The same file as input and output: refused as cat refuses it.

#include "same_file.h"

#include "report.h"

#include "system.h"

bool input_is_output(int in_fd, int out_fd)
{
    // Read from its end, or from past it, the file gives nothing to write
    // back into it: as when "> f" has just emptied it.
    if (!system_same_file_unread(in_fd, out_fd))
        return false;
    report_failure({input_name(), " is ", output_name()}, 0);
    return true;
}
