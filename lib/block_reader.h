// Block reader: the one reader of standard input that both programs share.
// It reads the input in large blocks into one fixed buffer, where a
// program takes its lines as positions. What a line means (its cut to a
// buffer's size, CR LF, the pairs) is left to the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// A line of the format: up to 4095 characters, the LF counted, and a NUL.
constexpr std::size_t line_size = 4096;

// Bytes read at a time. Measured with dxfints on a page-cached drawing of
// 512 MiB made of the corpus's entity records and on the benchmark's
// 1 GiB one: every size from 32 KiB to 1 MiB ran within the run-to-run
// noise of this 2-core machine (about 5%) of the others, and callgrind's
// count of instructions moved by less than 0.1%. None was better.
constexpr std::size_t block_size = 128 * 1024;

// The most a program may keep across a read: a partial line, or a few
// whole lines it still has to look back on.
constexpr std::size_t keep_max = 4 * line_size;

// The 64 bytes after the data may be loaded by a program's search for
// its lines; they are zero, so that such a search finds no LF there, and
// are never taken as input.
constexpr std::size_t in_slack = 64;

// The unconsumed input is in_buf[in_pos, in_end); a program moves in_pos
// forward as it takes lines.
extern char in_buf[keep_max + block_size + in_slack];
extern std::size_t in_pos;
extern std::size_t in_end;

// Starts reading the descriptor fd from its current offset, with an empty
// buffer. Byte 26 ends the input unless fd is a character device. A pipe
// is grown to fit the block (fit_pipe).
void input_begin(int fd);

// Called when the program needs more than in_buf[in_pos, in_end). Writes
// out what the output holds when the read may wait (a pipe, a socket or a
// terminal with nothing in it yet; not a regular file), moves in_buf[in_pos,
// in_end) to the front of the buffer (in_pos becomes 0; at most keep_max
// bytes) and reads more after it. False when no more input can come: the
// end of the input, a byte 26, a read error (reported), a binary drawing
// (reported), a failed output, or input_stop.
bool input_refill();

// Called when the run has stopped on purpose before the end of the input:
// a seekable input is left at in_pos, just past the last byte consumed,
// so that the next reader of the descriptor starts there.
void input_leave_offset();

// Where in_buf[pos] lies in a regular file: its offset, or -1 when the
// input is not a regular file or its offset is not known.
off_t input_offset(std::size_t pos);

// Ends the input at once: what is not yet taken is dropped, and
// input_refill returns false.
void input_stop();
bool input_stopped();
