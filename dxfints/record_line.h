// Record line: one record of the section as one line of integers.
#pragma once

#include <cstddef>
#include <cstdint>

// The integer of a value line: the integer part of the decimal number it
// begins with, cut toward zero and clamped to 32 bits; 0 if it begins with
// no number.
std::int32_t value_to_int(const char *text);

// The same by the careful path alone, which reads every digit and the
// exponent; value_to_int takes it for all but the common shapes.
std::int32_t value_to_int_careful(const char *text);

// On a value line in the read buffer: n characters without the LF
// (n < value_read), a CR before the LF still among them, and
// exponent_read bytes readable from text (kernel_reads.h). Writes at p
// the decimal text of value_to_int of the line as read_line would hold
// it and returns the end; up to value_store_max bytes (kernels.h) may be
// stored from p, whatever the end. The plain shapes of real drawings'
// values are copied by the kernels (put_plain_value, put_plain_exponent
// in kernels.h), the rest converted.
char *put_value(char *p, const char *text, std::size_t n);

// Writes the decimal text of v at p and returns the end; up to
// value_store_max bytes (kernels.h) may be stored from p.
char *format_int(char *p, std::int32_t v);

// The values between the checks of a record's room: the record loop makes
// sure of room for room_period more values each time its count of values
// reaches a multiple of it, so that the loop keeps no limit of its own. A
// fixed buffer holds the first room_period values; a longer record's text
// moves to the heap, and doubles there as it needs.
constexpr std::size_t room_period = 256;

// Entered with the record's type pair as the current pair. Reads the
// record, writes its line, and returns true with the group-code-0 pair
// that ended it as the current pair; false when the input ended instead.
bool write_record_line();

// The same for a section converted where it lies in a whole drawing
// (dxf2ints), the two pairs after the type pair watched for the end of
// the section as a cut finds it (pairs_watch_read in pair_input.h).
bool write_watched_record_line();

// write_record_line and write_watched_record_line for a section whose
// type pairs write nothing: the records that follow in the common shape
// (a group-code-0 pair, a type other than ENDSEC and two pairs, all in
// the read buffer) are written too, and each returns as its one-record
// form would return after the last of them.
bool write_record_lines();
bool write_watched_record_lines();
