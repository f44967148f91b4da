// The section cut of a binary drawing. After its 22-byte title a binary
// drawing is a run of pairs: a group code, in one byte in drawings of R12
// and before (255 escapes to two more, little-endian) and in two bytes
// little-endian after, then the value, in the type that the group code's
// range gives it: a string ended by a NUL, a double of 8 bytes, an
// integer of 2, 4 or 8 bytes, a boolean byte, or a chunk of bytes after a
// byte that counts them. Numbers of more than one byte are little-endian.
//
// Each pair is read whole into the read buffer before anything of it is
// looked at, and written whole, so that however the input ends, what is
// written is whole pairs. A pair has to fit in what the reader keeps
// across a read (keep_max): a longer string is reported, not cut.

#include "binary_cut.h"
#include "binary_text.h"
#include "real_text.h"
#include "sixteen_digits.h"

#include "block_reader.h"
#include "group_code.h"
#include "kernels.h"
#include "lines.h"
#include "output.h"
#include "report.h"
#include "words.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

// The title: 22 bytes before the first pair.
constexpr std::size_t title_size = 22;

// The most a string value may hold: with its group code and its NUL it
// fits in what the reader keeps.
constexpr std::size_t max_string = keep_max - 4;

// Makes the n bytes from walk.pos readable, reading on as needed (which may
// move them to the front of the buffer): false when the input ends
// first. n is never more than keep_max.
bool make_readable(BinaryWalk &walk, std::size_t n)
{
    while (input_end() - walk.pos < n) {
        if (walk.ended)
            return false;
        input_take_to(walk.pos);
        std::size_t before = walk.pos;
        if (!input_refill())
            walk.ended = true;
        walk.base += before - input_pos();
        walk.pos = input_pos();
    }
    return true;
}

// Reports bad input found at in_buf[at]: "INPUT has WHAT at byte
// N", N counted from the file's first byte (from the first byte read,
// where the input is no file), WHAT in three parts.
void bad_input(BinaryWalk &walk, const char *what, const char *number, const char *rest, std::size_t at)
{
    char offset[24];
    file_offset in_file = input_offset(at);
    std::uint64_t n = in_file >= 0 ? static_cast<std::uint64_t>(in_file) : walk.base + at;
    *std::to_chars(offset, offset + sizeof offset - 1, n).ptr = '\0';
    report_line({input_name(), " has ", what, number, rest, " at byte ", offset});
    mark_failure();
}

// n as a decimal text in text.
const char *decimal(std::size_t n, char (&text)[24])
{
    *std::to_chars(text, text + sizeof text - 1, n).ptr = '\0';
    return text;
}

// A pair as read: its group code, and its value at [value, end) from
// walk.pos (a string without its NUL).
struct Pair {
    unsigned code;
    std::size_t value, end;
    ValueType type;
};

// The group code of the pair at walk.pos, and where its value begins, as
// offsets from walk.pos. False at the end of the input.
bool read_code(BinaryWalk &walk, Pair *p)
{
    std::size_t n = walk.one_byte_codes ? 1 : 2;
    if (!make_readable(walk, n))
        return false;
    const unsigned char *at = reinterpret_cast<const unsigned char *>(in_buf + walk.pos);
    if (walk.one_byte_codes && at[0] == 255) {
        n = 3;
        if (!make_readable(walk, n))
            return false;
        at = reinterpret_cast<const unsigned char *>(in_buf + walk.pos);
        p->code = at[1] | static_cast<unsigned>(at[2]) << 8;
    } else {
        p->code = walk.one_byte_codes ? at[0] : at[0] | static_cast<unsigned>(at[1]) << 8;
    }
    p->value = n;
    return true;
}

// The string value of the pair at walk.pos, whose code has been read:
// where it ends, at its NUL (from walk.pos). False when the input ends
// inside it, or it is bad (reported).
bool read_string(BinaryWalk &walk, Pair *p)
{
    // However much of the input is in, a string longer than a pair may be
    // is refused, as it would be read in small pieces.
    for (std::size_t searched = p->value;;) {
        std::size_t in = input_end() - walk.pos;
        std::size_t upto = in - p->value > max_string ? p->value + max_string + 1 : in;
        const void *nul = std::memchr(in_buf + walk.pos + searched, '\0', upto - searched);
        if (nul != nullptr) {
            p->end = static_cast<std::size_t>(static_cast<const char *>(nul) - (in_buf + walk.pos));
            break;
        }
        if (upto - p->value > max_string) {
            char most[24];
            bad_input(walk, "a string value of more than ", decimal(max_string, most), " bytes", walk.pos + p->value);
            return false;
        }
        searched = upto;
        if (!make_readable(walk, searched + 1))
            return false;
    }
    // A line end would end the string's line, and byte 26 the ASCII text
    // where dxfints reads it. The string's NUL ends the search.
    const char *text = in_buf + walk.pos + p->value;
    std::size_t clean = std::strcspn(text, "\n\r\x1a");
    if (clean < p->end - p->value) {
        bad_input(walk, text[clean] == '\x1a' ? "byte 26 inside a string value" : "a line end inside a string value",
                  "", "", walk.pos + p->value);
        return false;
    }
    return true;
}

// The value of the pair at walk.pos, whose code has been read: where it
// ends (from walk.pos; a string's at its NUL). False when the input ends
// inside it, or it is bad (reported).
bool read_value(BinaryWalk &walk, Pair *p)
{
    p->type = value_type(p->code);
    std::size_t size = 0;
    switch (p->type) {
    case ValueType::none: {
        char code[24];
        bad_input(walk, "group code ", decimal(p->code, code), ", which has no value type,", walk.pos);
        return false;
    }
    case ValueType::text:
        return read_string(walk, p);
    case ValueType::real:
    case ValueType::int64:
    case ValueType::int32:
    case ValueType::int16:
    case ValueType::boolean:
        size = fixed_size(p->type);
        break;
    case ValueType::chunk:
        if (!make_readable(walk, p->value + 1))
            return false;
        size = 1 + static_cast<unsigned char>(in_buf[walk.pos + p->value]);
        break;
    }
    if (!make_readable(walk, p->value + size))
        return false;
    p->end = p->value + size;
    return true;
}

// Where the pair read ends: past a string's NUL.
std::size_t pair_size(const Pair &p)
{
    return p.end + (p.type == ValueType::text);
}

} // namespace

namespace {

bool is_word(BinaryWalk &walk, const Pair &p, const char *word, std::size_t n)
{
    return p.type == ValueType::text && is_word_text(in_buf + walk.pos + p.value, p.end - p.value, word, n);
}

// The copy loop reads a string in words of 8 bytes, the last of them up
// to 7 bytes past the data, which the read buffer's slack holds.
static_assert(in_slack >= 8 - 1, "a string's last word lies in the read buffer");

// The copy loop and the text of a value, once for each form.
#define DXF_LOOP_FILE "copy_run.inc"
#include "each_form.inc"
#undef DXF_LOOP_FILE

char *value_text(ValueType type, const char *v, char *out)
{
    DXF_ON_CHOSEN_FORM(value_text_called(type, v, out));
}

void copy_run(BinaryWalk &walk)
{
    DXF_ON_CHOSEN_FORM(copy_run(walk));
}

// Outside the section, and not just after a SECTION pair: passes over the
// pairs that cannot matter, all but those of group code 0, while the read
// buffer holds the longest pair but a string, leaving walk.pos at the
// first pair of group code 0 or the first that the careful walk takes.
void skip_run(BinaryWalk &walk)
{
    const char *at = in_buf + walk.pos;
    const char *end = in_buf + input_end();
    while (static_cast<std::size_t>(end - at) >= max_pair_input) {
        BinaryPair p;
        const char *next = plain_pair(at, end, walk.one_byte_codes, &p);
        if (next == nullptr || p.code == 0)
            break;
        at = next;
    }
    walk.pos = static_cast<std::size_t>(at - in_buf);
}

// Writes the pair as ASCII DXF: its group code right-aligned in three
// columns, its value, each on a line. A pair goes into the output's room
// whole; only a string too long for the room goes in pieces.
void put_pair(BinaryWalk &walk, const Pair &p)
{
    const char *v = in_buf + walk.pos + p.value;
    std::size_t n = p.end - p.value;
    constexpr std::size_t room = code_text_room + max_value_text + 1;
    static_assert(room <= output_room_max, "a pair other than a long string fits the output's room");
    if (p.type == ValueType::text && n > max_value_text) {
        char code[code_text_room];
        output_put(code, static_cast<std::size_t>(code_text(p.code, code) - code));
        output_put(v, n);
        output_put("\n", 1);
        return;
    }
    char *start = output_room(room);
    char *out = code_text(p.code, start);
    if (p.type == ValueType::text) {
        std::memcpy(out, v, n);
        out += n;
    } else {
        out = value_text(p.type, in_buf + walk.pos + p.value, out);
    }
    *out++ = '\n';
    output_commit(out);
}

// The pair read, to the walk's taker.
void take_pair(BinaryWalk &walk, const Pair &p)
{
    walk.take({p.code, p.type, in_buf + walk.pos + p.value, p.end - p.value});
}

void start_copy(BinaryWalk &walk)
{
    walk.copying = true;
    if (walk.take != nullptr)
        return;
    output_put("999\ndxfsection ", 15);
    output_put(walk.want, walk.want_n);
    output_put("\n  0\nSECTION\n", 13);
}

// Takes the pair read: true when the walk is over (the section's ENDSEC
// pair written).
bool handle_pair(BinaryWalk &walk, const Pair &p)
{
    if (walk.copying) {
        bool end = p.code == 0 && is_word(walk, p, "ENDSEC", 6);
        if (walk.take != nullptr) {
            take_pair(walk, p);
            if (end)
                walk.take({0, ValueType::text, "EOF", 3});
        } else {
            put_pair(walk, p);
            if (end)
                output_put_last("0\nEOF\n", 6); // the closing pair, which dxfints does not read
        }
        return end;
    }
    if (walk.after_section) {
        walk.after_section = false;
        if (p.code == 2 && p.type == ValueType::text) {
            std::size_t n = p.end - p.value;
            if (walk.listing) {
                if (n <= line_text_max) {
                    output_put(in_buf + walk.pos + p.value, n);
                    output_put("\n", 1);
                    std::memcpy(walk.listed, in_buf + walk.pos + p.value, n);
                    walk.listed[n] = '\0';
                    walk.in_listed = true;
                }
            } else if (is_word(walk, p, walk.want, walk.want_n)) {
                start_copy(walk);
                if (walk.take != nullptr)
                    take_pair(walk, p);
                else
                    put_pair(walk, p);
                return false;
            }
        }
    }
    walk.after_section = p.code == 0 && is_word(walk, p, "SECTION", 7);
    if (walk.in_listed && p.code == 0 && is_word(walk, p, "ENDSEC", 6))
        walk.in_listed = false;
    return false;
}

// Tells the width of the group codes from the first pair: a drawing
// begins with a group code 0 (a SECTION pair) or 999 (a comment). In one
// byte, code 0 is a 0 byte and the value's first byte, not a NUL, after
// it; 999 is 255 and then two bytes. In two bytes, code 0 is two 0 bytes;
// 999 is E7 03, and no code of one byte is 255. A drawing that begins
// with anything else is taken to have codes of two bytes, as every
// writer after R12 makes them.
bool codes_of_one_byte(const unsigned char *first, std::size_t n)
{
    if (n >= 1 && first[0] == 255)
        return true;
    return n >= 2 && first[0] == 0 && first[1] != 0;
}

} // namespace

char *binary_value_text(ValueType type, const char *v, char *out)
{
    return value_text(type, v, out);
}

ValueType value_type(unsigned c)
{
    return c < typed_codes ? code_types.of[c] : ValueType::none;
}

BinaryEnd binary_walk(BinaryWalk &walk)
{
    walk.pos = input_pos();
    if (walk.titled) {
        if (!make_readable(walk, title_size))
            return BinaryEnd::ended;
        walk.pos += title_size;
    }
    make_readable(walk, 2);
    walk.one_byte_codes =
        codes_of_one_byte(reinterpret_cast<const unsigned char *>(in_buf + walk.pos), input_end() - walk.pos);
    for (;;) {
        if (!walk.copying && !walk.after_section)
            skip_run(walk);
        if (walk.copying && walk.take != nullptr && walk.take_run != nullptr)
            walk.take_run(walk);
        if (walk.copying && walk.take == nullptr) {
            copy_run(walk);
            if (output_failed())
                return BinaryEnd::failed;
        }
        Pair p{};
        if (!read_code(walk, &p) || !read_value(walk, &p)) {
            if (run_status() != 0 || output_failed())
                return BinaryEnd::failed;
            return walk.copying || walk.in_listed ? BinaryEnd::ended_in_section : BinaryEnd::ended;
        }
        bool over = handle_pair(walk, p);
        walk.pos += pair_size(p);
        if (over) {
            input_take_to(walk.pos);
            input_leave_offset();
            return BinaryEnd::section_done;
        }
        if (output_failed())
            return BinaryEnd::failed;
    }
}
