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
void report_failure(std::initializer_list<const char *> what, int err);

// What the messages call the input and the output: "standard input" and
// "standard output" unless a program that reads and writes named files
// says otherwise (the names are then the caller's to keep).
void report_names(const char *input, const char *output);
const char *input_name();
const char *output_name();

// A hook run before each message goes out (a progress line clearing
// itself); none by default.
void report_before_message(void (*hook)());

// Writes one line on standard error: the program's name, ": ", and the
// parts. The run's status is left as it is.
void report_line(std::initializer_list<const char *> parts);

// Marks the run as failed without a message (a reader that went away).
void mark_failure();

// 0, or 1 once any read, write or memory failure has happened.
int run_status();

// Makes the run's status 0 again: for a program that runs one conversion
// after another, each with a status of its own.
void report_status_clear();
