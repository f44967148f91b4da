// Record line: one record of the section as one line of integers.
#pragma once

#include <cstddef>
#include <cstdint>

// The integer of a value line: the integer part of the decimal number it
// begins with, cut toward zero and clamped to 32 bits; 0 if it begins with
// no number.
std::int32_t value_to_int(const char *text);

// The same by the careful path alone, which reads every digit and the
// exponent; value_to_int takes it for all but the common forms.
std::int32_t value_to_int_careful(const char *text);

// On a value line in the read buffer: n characters without the LF
// (n < 32), a CR before the LF still among them, and 32 bytes readable
// from text. Writes at p the decimal form of value_to_int of the line as
// read_line would hold it and returns the end; up to 8 bytes may be
// stored past the end, 11 in all. The SIMD form takes the forms of real
// drawings' values without converting them: text, and up to eight digits
// without an exponent, the fraction of a full-precision decimal left
// unread. It returns nullptr for the rest, which the caller converts from
// a line buffer. The portable twin takes every line.
char *put_value_portable(char *p, const char *text, std::size_t n);
#if defined(__SSE2__)
char *put_value_sse2(char *p, const char *text, std::size_t n);
// The same for the numbers with an exponent whose value is plainly 0 or a
// clamp, as some writers put a tiny or a huge coordinate ("1e-016",
// "-3.5e-015", "1.000000000000000E+20"): a nonzero integer part of k
// digits, perhaps a fraction, and an exponent of one to three digits that
// takes all k away or makes more than ten; nullptr for the rest. The
// record loop tries it on the lines put_value leaves, before the careful
// path. It may read 37 bytes from text.
char *put_exponent_sse2(char *p, const char *text, std::size_t n);
#endif
inline char *put_value(char *p, const char *text, std::size_t n)
{
#if defined(__SSE2__)
    return put_value_sse2(p, text, n);
#else
    return put_value_portable(p, text, n);
#endif
}

// Writes the decimal form of v at p and returns the end (at most 11 bytes).
char *format_int(char *p, std::int32_t v);

// Entered with the record's type pair as the current pair. Reads the
// record, writes its line, and returns true with the group-code-0 pair
// that ended it as the current pair; false when the input ended instead.
bool write_record_line();
