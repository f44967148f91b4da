// The section cut of a binary drawing: the same pairs as in an ASCII
// drawing, each group code a number of one or two bytes and each value
// in the type its group code gives it, written out as the ASCII DXF text
// that dxfints reads.
#pragma once

#include "value_types.h"

#include <cstddef>

// How a walk over a binary drawing ended.
enum class BinaryEnd : unsigned char {
    section_done,     // the section was written through its ENDSEC pair
    ended,            // the input ended outside the section (or a listing ended)
    ended_in_section, // the input ended inside the section
    failed,           // bad input, reported, or a failed read or write
};

// Walks the binary drawing whose first bytes, its 22-byte title first
// (titled), or the pairs where a walk before this one left it, are at
// the read position. With listing, writes each section's name on a
// line of its own; otherwise writes the first section named want (want_n
// bytes): the comment pair, its pairs from "0 SECTION" through "0 ENDSEC"
// as ASCII DXF (group codes right-aligned in three columns, LF line
// ends), and a "0 EOF" pair, leaving a seekable input just past the
// ENDSEC pair. What is written is whole pairs, however the input ends.
BinaryEnd binary_walk(bool listing, const char *want, std::size_t want_n, bool titled);

// Listing, the name of the section listed last: the section that a walk
// that ended in one ended in.
const char *binary_listed_name();

// The type of the values of a group code (value_types.h).
ValueType value_type(unsigned code);
