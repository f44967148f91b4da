// What the programs' command lines share: the help and version texts
// written through the shared writer, and the complaint about a wrong
// command line.
#pragma once

#include <cstddef>
#include <initializer_list>

// Writes text to fd through the shared writer, so that a failure to write
// it is reported like any other. Returns the exit status.
int say(int fd, const char *text, std::size_t n);

// The version text on standard output: first_line (the program's name and
// version, and its LF), then the copyright and the licence. Returns the
// exit status.
int say_version(const char *first_line);

// A complaint about the command line in one line, then try_help, where to
// look: status 2.
int misused(std::initializer_list<const char *> complaint, const char *try_help);
