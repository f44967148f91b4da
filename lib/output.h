// The writer every program shares: buffered output to one descriptor. A
// failed write is reported (report.h) and ends the output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system.h"

// Starts writing to descriptor fd with an empty buffer.
void output_begin(int fd);

// Appends n bytes to the output.
void output_put(const char *text, std::size_t n);

// Returns space for n bytes (n no more than output_room_max) at the end of
// the buffered output; output_commit then says where the used part ends.
constexpr std::size_t output_room_max = 4096;
char *output_room(std::size_t n);
void output_commit(char *room_end);

// Appends n bytes that are also the bytes at offset of the regular file
// fd (offset -1: not known). Where the output is a pipe and the kernel
// allows it (Linux), a span of at least splice_min bytes goes from the
// file into the pipe by splice(2), without a copy through the program;
// otherwise, or where splice is refused or finds the file shorter, the
// bytes in hand are written, a span of that size straight from text.
constexpr std::size_t splice_min = 16 * 1024;
void output_put_from(const char *text, std::size_t n, int fd, file_offset offset);

// The hook a program gives its reader (input_before_read): writes out
// what the buffer holds when may_wait() says that the next read may wait
// for a writer, so that what a slow producer's input gives comes out as
// it arrives; elsewhere the output goes out as its buffer fills. False
// once the output has failed: there is nothing left to read for.
bool output_before_read(bool (*may_wait)());

// Puts the n bytes at text, the output's last part, which its reader may
// do without (the closing pair of a DXF text, after the pairs it reads),
// and writes everything out. A reader that goes away once it has been
// given everything before text is no failure, and does not end the
// program; one that goes away before that is what it always is.
void output_put_last(const char *text, std::size_t n);

// The bytes put so far, since output_begin.
std::uint64_t output_count();

// Takes back the last n bytes put, if they are still in the buffer: true
// then.
bool output_unput(std::size_t n);

// Writes everything buffered. After a failure further output is dropped.
void output_flush();

// Writes everything buffered and, when the run wrote anything, closes the
// descriptor, reporting a failure there as a failed write. Returns the
// run's status. The last call of a program.
int output_close();

// True once a write has failed: whoever reads the input looks at this and
// stops, since nothing more can be written.
bool output_failed();
