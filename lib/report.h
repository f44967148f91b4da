// Messages on standard error and the run's status, for every program: a
// message is the program's name, ": " and what happened; any failure
// reported makes the status 1.
#pragma once

#include <initializer_list>

// Starts a run of the program named program: its messages begin with that
// name, and its status is 0.
void report_begin(const char *program);

// Reports a failure on standard error (the program's name, ": ", what, and
// the system's text for err when err is not 0) and makes the run's status 1.
void report_failure(const char *what, int err);

// Writes one line on standard error: the program's name, ": ", and the
// parts. The run's status is left as it is.
void report_line(std::initializer_list<const char *> parts);

// Marks the run as failed without a message (a reader that went away).
void mark_failure();

// 0, or 1 once any read, write or memory failure has happened.
int run_status();
