// Block reader: the one reader of standard input that both programs share.
// It reads the input in large blocks into one fixed buffer, where a
// program takes its lines as positions. What a line means (its cut to a
// buffer's size, CR LF, the pairs) is left to the program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lines.h"
#include "system.h"

// Bytes read at a time: 256 KiB, measured against 64, 128, 512 KiB and
// 1 MiB (bench/constant block_size '64 * 1024' '128 * 1024' '256 * 1024'
// '512 * 1024' '1024 * 1024', and bench/README.md's runs of small
// drawings). A larger block gains most in the pipeline from dxfsection,
// where dxfints makes fewer reads from the pipe, and costs a larger
// buffer and LF map to start every small drawing with.
constexpr std::size_t block_size = 256 * 1024;

// The most a program may keep across a read: a partial line, or a few
// whole lines it still has to look back on, each of at most
// line_input_max bytes. A program that kept more would have less than a
// block read after them, never a read past the buffer.
constexpr std::size_t keep_lines_max = 4;
constexpr std::size_t keep_max = keep_lines_max * line_buffer_size;
static_assert(keep_lines_max * line_input_max <= keep_max, "the lines kept fit what may be kept");

// The bytes after the data that a program's search for its lines may
// load (the kernels' over-read, kernel_reads.h), in whole blocks of 64
// (the LF map has a word for each). They are zero, so that such a search
// finds no LF there, and they are never taken as input.
constexpr std::size_t in_slack = 128;

// The read buffer. The unconsumed input is in_buf[input_pos(),
// input_end()); a program takes what it has used by moving the position
// forward (input_take_to), and the reader moves the rest to the front at
// each read.
extern char in_buf[keep_max + block_size + in_slack];
std::size_t input_pos();
std::size_t input_end();
void input_take_to(std::size_t pos);

// The start of the line that holds in_buf[pos - 1]: just past the last
// LF in in_buf[lo, pos), or lo when there is none there.
inline std::size_t line_start(std::size_t pos, std::size_t lo)
{
    while (pos > lo && in_buf[pos - 1] != '\n')
        pos--;
    return pos;
}

// Starts reading the descriptor fd from its current offset, with an empty
// buffer and no hook. Byte 26 ends the input unless fd is a character
// device. A pipe is grown to fit the block (fit_pipe).
void input_begin(int fd);

// The program's hook, run before each read: it may write out what it
// holds when input_may_wait says the read may wait, and returns false
// when there is nothing left to read for (its output has failed), which
// stops the input. Set after input_begin; none by default.
void input_before_read(bool (*hook)());

// Ends the data at end, at or past the read position, as if the input
// ended there after the n bytes at tail (at most in_slack): what was read
// after end is let go, and nothing more is read. The data may move to the
// front of the buffer for it. input_leave_offset then
// leaves a seekable input at end.
void input_end_at(std::size_t end, const char *tail, std::size_t n);

// Whether the next read may wait for a writer: a pipe, a socket or a
// terminal with nothing in it yet. Never on a regular file or a block
// device. Asks the system, and so is called only when it matters.
bool input_may_wait();

// Called when the program needs more than the unconsumed input. Moves the
// unconsumed input to the front of the buffer (the position becomes 0; at
// most keep_max bytes), runs the hook, and reads more after it. False
// when no more input can come: the end of the input, a byte 26, a read
// error (reported), a binary drawing refused (reported), the hook's
// refusal, or input_stop.
bool input_refill();

// A binary drawing begins with a title of 22 bytes: 18 characters that
// end in " Binary DXF", then CR, LF, byte 26 and NUL. Bytes 7 to 21 are
// fixed, and no ASCII drawing begins so.
constexpr std::size_t binary_title_size = 22;

// Whether the n bytes at p agree with a binary drawing's title as far as
// they go: its first binary_title_size bytes when n is more.
bool may_be_binary_title(const char *p, std::size_t n);

// A binary drawing (its title first) is reported, with the word that
// dxfsection converts it, and ends the input at once; unless the program
// reads binary drawings itself and said so after input_begin by
// input_take_binary. Then the reader only marks it (input_binary, true
// from the read that has the title in), and byte 26 ends nothing in it.
// Such a program's input that begins with a NUL is taken for the rest of
// a binary drawing, read on from where a run before stopped inside it
// (input_binary true, input_binary_titled false): no ASCII drawing
// begins with a NUL.
void input_take_binary();
bool input_binary();
bool input_binary_titled();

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
