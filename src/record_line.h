// Record line: one record of the section as one line of integers.
#pragma once

#include <cstdint>

// The integer of a value line: the integer part of the decimal number it
// begins with, cut toward zero and clamped to 32 bits; 0 if it begins with
// no number.
std::int32_t value_to_int(const char *text);

// The same by the careful path alone, which reads every digit and the
// exponent; value_to_int takes it for all but the common forms.
std::int32_t value_to_int_careful(const char *text);

// Writes at p the decimal form of value_to_int of a whole line buffer
// (line_size bytes, of which the first 16 may be read whatever the line's
// length) and returns the end. The SIMD form copies the common forms
// instead of converting them, and may store up to 8 bytes past the end it
// returns, 11 in all; the portable twin converts every value.
char *put_value_portable(char *p, const char *line);
#if defined(__SSE2__)
char *put_value_sse2(char *p, const char *line);
#endif
inline char *put_value(char *p, const char *line)
{
#if defined(__SSE2__)
    return put_value_sse2(p, line);
#else
    return put_value_portable(p, line);
#endif
}

// Writes the decimal form of v at p and returns the end (at most 11 bytes).
char *format_int(char *p, std::int32_t v);

// Entered with the record's type pair as the current pair. Reads the
// record, writes its line, and returns true with the group-code-0 pair
// that ended it as the current pair; false when the input ended instead.
bool write_record_line();
