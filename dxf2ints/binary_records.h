// The record lines of a binary drawing's section, made from its values
// themselves: the bytes dxfints writes from the text a cut would make of
// them, without that text.
#pragma once

#include "binary_cut.h"

#include <cstdint>

// Begins the lines of a section whose pairs come to binary_records_take
// from its name pair on (BinaryWalk::take); with types, each line begins
// with its record's type and ", ".
void binary_records_begin(bool types);
void binary_records_take(const BinaryPair &pair);

// The loop over the pairs in the read buffer that takes each as
// binary_records_take does (BinaryWalk::take_run).
void binary_records_run(BinaryWalk &walk);

// The input has ended: the last record, cut short, is written as dxfints
// writes one that the end of its input cuts short.
void binary_records_end();

// The integer dxfints reads from a value's text as a cut writes it, from
// the value: a double's integer part cut toward zero and clamped to 32
// bits (0 for infinities and NaN, whose text is "inf" and "nan"); an
// integer clamped; a boolean its byte; a string or a chunk's hex text
// read as dxfints reads a value line.
std::int32_t binary_value_to_int(const BinaryPair &pair);
std::int32_t real_to_int(double d);
