// The section cut of a binary drawing: the same pairs as in an ASCII
// drawing, each group code a number of one or two bytes and each value
// in the type its group code gives it, written out as the ASCII DXF text
// that dxfints reads.
#pragma once

#include "binary_text.h"
#include "lines.h"
#include "value_types.h"

#include <cstddef>
#include <cstdint>

// How a walk over a binary drawing ended.
enum class BinaryEnd : unsigned char {
    section_done,     // the section was written through its ENDSEC pair
    ended,            // the input ended outside the section (or a listing ended)
    ended_in_section, // the input ended inside the section
    failed,           // bad input, reported, or a failed read or write
};

// A pair of a binary drawing as a program that takes the values
// themselves sees it: its group code, its value's type, and its value
// where it lies in the read buffer, the bytes of a string (n of them,
// without the NUL) or the value's own bytes (a chunk's count first).
struct BinaryPair {
    unsigned code;
    ValueType type;
    const char *value;
    std::size_t n;
};

// The end of a string value at v, at its NUL, read no further than
// limit: nullptr when it has a line end or byte 26 first, or no NUL
// before limit. Its words may be read up to 7 bytes past limit.
inline const char *string_end(const char *v, const char *limit)
{
    const char *t = v;
    for (;;) {
        unsigned n = string_end_in_word(t);
        t += n;
        if (n < 8 || t >= limit)
            break;
    }
    return t < limit && *t == '\0' ? t : nullptr;
}

// The pair at at, of a read buffer whose data ends at end with at least
// max_pair_input bytes of it from at, as the walk's own loops take it
// without care: *p, and where the pair ends (past a string's NUL). nullptr
// for one that the careful walk takes: a group code without a type, a
// string without its NUL within max_value_text bytes, or with a line end
// or byte 26 in it.
inline const char *plain_pair(const char *at, const char *end, bool one_byte_codes, BinaryPair *p)
{
    const char *v = read_code_at(at, one_byte_codes, &p->code);
    if (p->code >= typed_codes)
        return nullptr;
    p->type = code_types.of[p->code];
    p->value = v;
    p->n = 0;
    if (p->type == ValueType::text) {
        std::size_t most = static_cast<std::size_t>(end - v);
        const char *t = string_end(v, v + (most < max_value_text ? most : max_value_text));
        if (t == nullptr)
            return nullptr;
        p->n = static_cast<std::size_t>(t - v);
        return t + 1;
    }
    if (p->type == ValueType::none)
        return nullptr;
    return v + (p->type == ValueType::chunk ? 1 + static_cast<unsigned char>(v[0]) : fixed_size(p->type));
}

// One walk over a binary drawing: what it is asked for, and where it
// stands. The caller sets the first four; the walk the rest.
struct BinaryWalk {
    bool listing = false;   // list every section's name instead of writing one section
    const char *want = "";  // the section to write
    std::size_t want_n = 0; // the length of its name
    bool titled = true;     // the input begins with the drawing's 22-byte title, not inside it
    // With take, the section's pairs go to take rather than out as text:
    // from its name pair through its ENDSEC pair, then the "0 EOF" pair
    // that a cut writes after it; nothing is written.
    void (*take)(const BinaryPair &) = nullptr;
    // With take, the taker's own loop over the pairs in the read buffer,
    // run inside the section where copy_run would copy them: it takes
    // the pairs that need no care, as copy_run copies them, and leaves
    // walk.pos at the first that does (binary_records.cpp).
    void (*take_run)(BinaryWalk &) = nullptr;

    bool one_byte_codes = false;   // group codes of one byte (R12 and before)
    std::size_t pos = 0;           // the first byte of the pair being read, in in_buf
    std::uint64_t base = 0;        // the input's bytes before in_buf[0]
    bool ended = false;            // the input has ended
    bool copying = false;          // inside the section: each pair is written
    bool after_section = false;    // the pair before was "0 SECTION"
    bool in_listed = false;        // listing: inside the section named last, before its ENDSEC pair
    char listed[line_buffer_size]; // the name of that section
};

// Walks the binary drawing whose first bytes, its 22-byte title first
// (titled), or the pairs where a walk before this one left it, are at
// the read position. With listing, writes each section's name on a line
// of its own; otherwise writes the first section named want: the comment
// pair, its pairs from "0 SECTION" through "0 ENDSEC" as ASCII DXF (group
// codes right-aligned in three columns, LF line ends), and a "0 EOF"
// pair, leaving a seekable input just past the ENDSEC pair. What is
// written is whole pairs, however the input ends. A walk that ends inside
// a section has it in want or, listing, in listed.
BinaryEnd binary_walk(BinaryWalk &walk);

// Writes at out the text a cut writes for the value at v of type type,
// any type but a string (at most max_value_text bytes): its end.
char *binary_value_text(ValueType type, const char *v, char *out);

// The type of the values of a group code (value_types.h).
ValueType value_type(unsigned code);
