// The limits of a line of the format, as both programs read it. A line
// is at most line_chars_max characters, its LF counted; a longer physical
// line is cut there, and the rest of it, through its LF, is dropped.
#pragma once

#include <cstddef>

// A line buffer: the most characters of a line, and a NUL.
constexpr std::size_t line_buffer_size = 4096;

// The most characters of a line as a program holds it, its LF counted.
constexpr std::size_t line_chars_max = line_buffer_size - 1;

// The most characters of a line's text, its line end not counted, for
// the line to be read whole: with its LF it fills line_chars_max. A
// longer line is read cut, without its LF, and so is never a group code
// or a keyword.
constexpr std::size_t line_text_max = line_chars_max - 1;

// The most bytes a whole line takes in the input: its text, a CR and its
// LF.
constexpr std::size_t line_input_max = line_text_max + 2;

// n, less one for a CR at its end: the length of the text of a line of n
// bytes before its LF, without the CR of a CR LF line end. Without a
// branch, as the record loop calls it on every pair.
inline std::size_t without_cr(const char *text, std::size_t n)
{
    return n - ((n != 0) & (text[n - (n != 0)] == '\r'));
}
