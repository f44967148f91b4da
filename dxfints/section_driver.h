// Section driver: walks the first section of the input.
#pragma once

// Converts the section read from in_fd into record lines written to out_fd.
// Returns the exit status: 0, or 1 after a read, write or memory failure.
// The run's messages and status are the caller's to begin (report_begin).
int convert_section(int in_fd, int out_fd);
