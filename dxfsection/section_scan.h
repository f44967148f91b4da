// The state of a section cut, or of a listing, as the cut's functions
// (section_cut.cpp) and its scan (scan.inc, built for each form) share
// it: one struct, made anew by each walk over a drawing and passed by
// reference.
#pragma once

#include "lines.h"

#include <cstddef>
#include <cstdint>

// The state of one cut (or listing) of a drawing, made anew by each walk.
struct Cut {
    int input_fd = -1;      // where the drawing is read from
    const char *want = "";  // the section's name
    std::size_t want_n = 0; // the length of its name
    bool listing = false;   // listing the names instead of cutting one section
    bool done = false;      // the section has been written through its ENDSEC pair

    // Where the scan stands: the bytes before scan_at have been looked at.
    std::size_t scan_at = 0;
    bool value_line = false;    // the line that holds scan_at is a value line (its index is odd)
    bool at_start = true;       // scan_at begins a line
    bool mid_line = false;      // in_buf[0] is inside a line whose start was let go
    bool prev_cr = false;       // the byte before in_buf[0] was a CR
    std::size_t text_start = 0; // where the drawing's first line begins in in_buf, past a byte-order mark

    bool pending = false;          // a "0 SECTION" pair was found, and the pair after it is not whole yet
    std::size_t pending_start = 0; // where that "0 SECTION" pair begins in in_buf
    bool copying = false;          // inside the section: the input is copied from copy_from
    std::size_t copy_from = 0;     // the first byte in in_buf not yet copied
    bool eol_known = false;        // the first line has ended, and so the drawing's line end is known
    bool eol_crlf = false;         // the drawing's lines end in CR LF
    bool eol_cr_cr = false;        // they end in CR CR LF, and are read and written as CR LF
    unsigned crs_held = 0;         // the CRs that end the last span written, not yet written (eol_cr_cr)
    bool in_listed = false;        // listing: inside the section named last, before its ENDSEC pair
    char listed[line_buffer_size]; // the name of that section, for the message when the input ends inside it
    bool bom_open = true;          // the bytes read so far may still be the start of a byte-order mark

    // A walk for a program that converts the section where it lies
    // (section_cut.h: cut_walk).
    bool locating = false;    // stop at the section's "0 SECTION" pair, writing nothing
    bool found = false;       // stopped so: the pair is at the read position
    bool binary = false;      // stopped at the start of a binary drawing, which is cut as ever (cut_binary)
    bool crs_doubled = false; // stopped at the first line, which ends in CR CR LF: such a drawing is cut as ever
};

// Looks at the value line at in_buf[q], which begins with an S or an E,
// for the SECTION and ENDSEC pairs that matter to the cut: the scan's one
// call out of its loop (section_cut.cpp).
void look_at_candidate(Cut &cut, std::size_t q);

// prefix_xor(x) bit i: the parity of x's bits 0 to i.
inline std::uint64_t prefix_xor(std::uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}
