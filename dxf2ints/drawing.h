// One drawing, ASCII or binary, to the record lines of one of its
// sections: what "dxfsection NAME < drawing | dxfints" writes, in one
// process.
#pragma once

// Reads the drawing from in_fd and writes the record lines of its first
// section named section to out_fd; with types, each line begins with its
// record's type and ", ". The messages are those of the two programs'
// run, the input and output named as report_names says. Returns the
// status: 0, or 1 when the cut would have failed (no such section, the
// input ending inside it, a bad binary pair) or a read or write failed.
// The run's messages and status are the caller's to begin (report_begin);
// the status is left as returned.
int convert_drawing(int in_fd, int out_fd, const char *section, bool types);
