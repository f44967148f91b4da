// Pair input: dxfints's lines and pairs. It takes the lines that the block
// reader lists, reads each as the format says (CR LF as LF, a line cut
// after 4095 characters), and holds the current pair.
#pragma once

#include "block_reader.h"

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

// Starts reading pairs from the descriptor fd (input_begin), with both
// line buffers empty.
void pairs_begin(int fd);
