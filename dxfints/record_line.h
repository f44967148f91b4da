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
// (n < 32), a CR before the LF still among them, and 37 bytes readable
// from text. Writes at p the decimal form of value_to_int of the line as
// read_line would hold it and returns the end; up to 11 bytes may be
// stored from p, whatever the end. The plain forms of real drawings'
// values are copied by the kernels (put_plain_value, put_plain_exponent in
// kernels.h), the rest converted.
char *put_value(char *p, const char *text, std::size_t n);

// Writes the decimal form of v at p and returns the end (at most 11 bytes).
char *format_int(char *p, std::int32_t v);

// Entered with the record's type pair as the current pair. Reads the
// record, writes its line, and returns true with the group-code-0 pair
// that ended it as the current pair; false when the input ended instead.
bool write_record_line();
