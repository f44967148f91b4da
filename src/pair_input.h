// Pair input: the only reader of the drawing. It cuts the input bytes into
// lines and the lines into pairs, and holds the current pair.
#pragma once

#include <cstddef>

// Each line buffer holds up to 4095 characters, the LF counted, and a NUL.
constexpr std::size_t line_size = 4096;

// The current pair: the group-code line and the value line read last,
// exactly as read (after CR LF became LF), NUL-terminated.
extern char code_line[line_size];
extern char value_line[line_size];

// Reads the next line into buffer. False when not a character is left; the
// buffer is then left as it was.
bool read_line(char *buffer);

// A group-code line, then (only if there was one) a value line. True when
// both were read.
bool read_pair();

// Starts reading the descriptor fd from its current offset, with empty
// buffers. Byte 26 ends the input unless fd is a character device.
void input_begin(int fd);

// Called when the run has stopped on purpose before the end of the input:
// a seekable input is left just past the last line consumed, so that the
// next reader of the descriptor starts there.
void input_leave_offset();

// Ends the input at once: every later read_line returns false. Used when
// the output has failed and reading on would be pointless.
void input_stop();
