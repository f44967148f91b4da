// Block reader: the one reader of standard input that both programs share.
// It reads the input in large blocks into one fixed buffer, where a
// program takes its lines as positions. What a line means (its cut to a
// buffer's size, CR LF, the pairs) is left to the program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system.h"

// A line of the format: up to 4095 characters, the LF counted, and a NUL.
constexpr std::size_t line_size = 4096;

// Bytes read at a time. From 64 KiB to 512 KiB callgrind's counts moved by
// under 0.1%, and the wall times by no more than the host's noise: in this
// run dxfints alone, which reads a file whatever the size, moved by a
// quarter between 128 and 256 KiB (2026-12-20, 15 cores, a shared host,
// the avx2 loops; bench/constant block_size '64 * 1024' '128 * 1024'
// '256 * 1024' '512 * 1024'). Instructions and mispredicted branches a
// line of 10 MiB of the corpus's records, the mixed and the regular
// drawing, then dxfints on 1 GiB of the mixed one and the pipeline from
// the whole drawing; medians of 5:
//
//   64 KiB    41.28/0.0483  42.86/0.0669  45.37/0.0294  0.821 s  0.956 s
//   128 KiB   41.25/0.0476  42.83/0.0661  45.33/0.0289  0.837 s  0.878 s
//   256 KiB   41.24/0.0472  42.82/0.0656  45.32/0.0285  0.637 s  0.779 s
//   512 KiB   41.25/0.0470  42.84/0.0653  45.34/0.0284  0.694 s  0.786 s
//
// The block and its LF map (a bit a byte) are most of the programs'
// memory; no larger size ran faster beyond that noise, and 64 KiB makes
// twice the reads.
constexpr std::size_t block_size = 128 * 1024;

// The most a program may keep across a read: a partial line, or a few
// whole lines it still has to look back on.
constexpr std::size_t keep_max = 4 * line_size;

// The 64 bytes after the data may be loaded by a program's search for
// its lines; they are zero, so that such a search finds no LF there, and
// are never taken as input.
constexpr std::size_t in_slack = 64;

// The read buffer. The unconsumed input is in_buf[input_pos(),
// input_end()); a program takes what it has used by moving the position
// forward (input_take_to), and the reader moves the rest to the front at
// each read.
extern char in_buf[keep_max + block_size + in_slack];
std::size_t input_pos();
std::size_t input_end();
void input_take_to(std::size_t pos);

// Starts reading the descriptor fd from its current offset, with an empty
// buffer. Byte 26 ends the input unless fd is a character device. A pipe
// is grown to fit the block (fit_pipe).
void input_begin(int fd);

// Called when the program needs more than the unconsumed input. Writes
// out what the output holds when the read may wait (a pipe, a socket or a
// terminal with nothing in it yet; not a regular file), moves the
// unconsumed input to the front of the buffer (the position becomes 0; at
// most keep_max bytes) and reads more after it. False when no more input can come: the
// end of the input, a byte 26, a read error (reported), a binary drawing
// refused (reported), a failed output, or input_stop.
bool input_refill();

// A binary drawing (its 22-byte title first) is reported, with the word
// that dxfsection converts it, and ends the input at once; unless the
// program reads binary drawings itself and said so after input_begin by
// input_take_binary. Then the reader only marks it (input_binary, true
// from the read that has the title in), and byte 26 ends nothing in it.
void input_take_binary();
bool input_binary();

// Called when the run has stopped on purpose before the end of the input:
// a seekable input is left at the position, just past the last byte
// consumed, so that the next reader of the descriptor starts there.
void input_leave_offset();

// Where in_buf[pos] lies in a regular file: its offset, or -1 when the
// input is not a regular file or its offset is not known.
file_offset input_offset(std::size_t pos);

// Ends the input at once: what is not yet taken is dropped, and
// input_refill returns false.
void input_stop();
bool input_stopped();
