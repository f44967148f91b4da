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

// The types of the group codes that have one, 0 to 1071, as a table to
// look each code up in.
struct CodeTypes {
    ValueType of[typed_codes];
};
constexpr CodeTypes make_code_types()
{
    CodeTypes t{};
    for (unsigned c = 0; c < typed_codes; c++)
        t.of[c] = type_in_ranges(c);
    return t;
}
constexpr CodeTypes code_types = make_code_types();

// The bytes a value of a number type or a boolean takes.
constexpr std::size_t fixed_size(ValueType type)
{
    return type == ValueType::real || type == ValueType::int64 ? 8
           : type == ValueType::int32                          ? 4
           : type == ValueType::int16                          ? 2
                                                               : 1;
}

// The title: 22 bytes before the first pair.
constexpr std::size_t title_size = 22;

// The most a string value may hold: with its group code and its NUL it
// fits in what the reader keeps.
constexpr std::size_t max_string = keep_max - 4;

struct BinaryWalk {
    bool listing = false;
    const char *want = "";
    std::size_t want_n = 0;
    bool one_byte_codes = false;   // group codes of one byte (R12 and before)
    std::size_t pos = 0;           // the first byte of the pair being read, in in_buf
    std::uint64_t base = 0;        // the input's bytes before in_buf[0]
    bool ended = false;            // the input has ended
    bool copying = false;          // inside the section: each pair is written
    bool after_section = false;    // the pair before was "0 SECTION"
    bool in_listed = false;        // listing: inside the section named last, before its ENDSEC pair
    char listed[line_buffer_size]; // the name of that section
};
BinaryWalk b;

// Makes the n bytes from b.pos readable, reading on as needed (which may
// move them to the front of the buffer): false when the input ends
// first. n is never more than keep_max.
bool have(std::size_t n)
{
    while (input_end() - b.pos < n) {
        if (b.ended)
            return false;
        input_take_to(b.pos);
        std::size_t before = b.pos;
        if (!input_refill())
            b.ended = true;
        b.base += before - input_pos();
        b.pos = input_pos();
    }
    return true;
}

// Reports bad input found at in_buf[at]: "standard input has WHAT at byte
// N", N counted from the file's first byte (from the first byte read,
// where the input is no file), WHAT in three parts.
void bad_input(const char *what, const char *number, const char *rest, std::size_t at)
{
    char offset[24];
    file_offset in_file = input_offset(at);
    std::uint64_t n = in_file >= 0 ? static_cast<std::uint64_t>(in_file) : b.base + at;
    *std::to_chars(offset, offset + sizeof offset - 1, n).ptr = '\0';
    report_line({"standard input has ", what, number, rest, " at byte ", offset});
    mark_failure();
}

// n as a decimal text in text.
const char *decimal(std::size_t n, char (&text)[24])
{
    *std::to_chars(text, text + sizeof text - 1, n).ptr = '\0';
    return text;
}

// A pair as read: its group code, and its value at [value, end) from
// b.pos (a string without its NUL).
struct Pair {
    unsigned code;
    std::size_t value, end;
    ValueType type;
};

// The group code of the pair at b.pos, and where its value begins, as
// offsets from b.pos. False at the end of the input.
bool read_code(Pair *p)
{
    std::size_t n = b.one_byte_codes ? 1 : 2;
    if (!have(n))
        return false;
    const unsigned char *at = reinterpret_cast<const unsigned char *>(in_buf + b.pos);
    if (b.one_byte_codes && at[0] == 255) {
        n = 3;
        if (!have(n))
            return false;
        at = reinterpret_cast<const unsigned char *>(in_buf + b.pos);
        p->code = at[1] | static_cast<unsigned>(at[2]) << 8;
    } else {
        p->code = b.one_byte_codes ? at[0] : at[0] | static_cast<unsigned>(at[1]) << 8;
    }
    p->value = n;
    return true;
}

// The value of the pair at b.pos, whose code has been read: where it ends
// (from b.pos). False when the input ends inside it, or it is bad
// (reported).
bool read_value(Pair *p)
{
    p->type = value_type(p->code);
    std::size_t size = 0;
    switch (p->type) {
    case ValueType::none: {
        char code[24];
        bad_input("group code ", decimal(p->code, code), ", which has no value type,", b.pos);
        return false;
    }
    case ValueType::text:
        // However much of the input is in, a string longer than a pair
        // may be is refused, as it would be read in small pieces.
        for (std::size_t searched = p->value;;) {
            std::size_t in = input_end() - b.pos;
            std::size_t upto = in - p->value > max_string ? p->value + max_string + 1 : in;
            const void *nul = std::memchr(in_buf + b.pos + searched, '\0', upto - searched);
            if (nul != nullptr) {
                p->end = static_cast<std::size_t>(static_cast<const char *>(nul) - (in_buf + b.pos));
                break;
            }
            if (upto - p->value > max_string) {
                char most[24];
                bad_input("a string value of more than ", decimal(max_string, most), " bytes", b.pos + p->value);
                return false;
            }
            searched = upto;
            if (!have(searched + 1))
                return false;
        }
        if (std::memchr(in_buf + b.pos + p->value, '\n', p->end - p->value) != nullptr ||
            std::memchr(in_buf + b.pos + p->value, '\r', p->end - p->value) != nullptr) {
            bad_input("a line end inside a string value", "", "", b.pos + p->value);
            return false;
        }
        // Byte 26 ends the ASCII text where dxfints reads it.
        if (std::memchr(in_buf + b.pos + p->value, '\x1a', p->end - p->value) != nullptr) {
            bad_input("byte 26 inside a string value", "", "", b.pos + p->value);
            return false;
        }
        // The pair goes on past the NUL.
        return true;
    case ValueType::real:
    case ValueType::int64:
    case ValueType::int32:
    case ValueType::int16:
    case ValueType::boolean:
        size = fixed_size(p->type);
        break;
    case ValueType::chunk:
        if (!have(p->value + 1))
            return false;
        size = 1 + static_cast<unsigned char>(in_buf[b.pos + p->value]);
        break;
    }
    if (!have(p->value + size))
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

bool is_word(const Pair &p, const char *word, std::size_t n)
{
    return p.type == ValueType::text && is_word_text(in_buf + b.pos + p.value, p.end - p.value, word, n);
}

// The most bytes a value other than a string takes as text: a chunk of
// 255 bytes in hex.
constexpr std::size_t max_value_text = 2 * 255;
static_assert(max_value_text >= real_text_room, "a double's text fits the room of a value");

// The most bytes a group code's line takes: five digits and its LF.
constexpr std::size_t max_code_text = 6;

// The bytes code_text may write: a code's line is stored as one word.
constexpr std::size_t code_text_room = 8;

// The group-code lines of the codes that have a type, each as the eight
// bytes code_text stores: the code right-aligned in three columns (four
// digits from 1000) and its LF, then the line's length in the last byte.
struct CodeLines {
    char of[typed_codes][code_text_room];
};
constexpr CodeLines make_code_lines()
{
    CodeLines t{};
    for (unsigned c = 0; c < typed_codes; c++) {
        char *line = t.of[c];
        unsigned n = c < 1000 ? 3 : 4;
        for (unsigned i = 0, d = c; i < n; i++, d /= 10)
            line[n - 1 - i] = d == 0 && i > 0 ? ' ' : static_cast<char>('0' + d % 10);
        line[n] = '\n';
        line[code_text_room - 1] = static_cast<char>(n + 1);
    }
    return t;
}
constexpr CodeLines code_lines = make_code_lines();
static_assert(max_code_text < code_text_room, "a line and its length fit a word");

// Writes the group code's line at out, where code_text_room bytes are
// free, the code right-aligned in three columns: its end.
char *code_text(unsigned code, char *out)
{
    if (code < typed_codes) {
        std::memcpy(out, code_lines.of[code], code_text_room);
        return out + code_lines.of[code][code_text_room - 1];
    }
    out = std::to_chars(out, out + max_code_text, code).ptr;
    *out++ = '\n';
    return out;
}

// The most bytes of input a pair other than a string takes: three bytes
// of group code and a chunk of 255 bytes after its count.
constexpr std::size_t max_pair_input = 3 + 1 + 255;

// The copy loop reads a string in words of 8 bytes, the last of them up
// to 7 bytes past the data, which the read buffer's slack holds.
static_assert(in_slack >= 8 - 1, "a string's last word lies in the read buffer");

// The copy loop and the text of a value, once for each form.
#define DXF_LOOP_FILE "copy_run.inc"
#include "each_form.inc"
#undef DXF_LOOP_FILE

char *value_text(ValueType type, const char *v, char *out)
{
    DXF_ON_CHOSEN_FORM(careful_value_text(type, v, out));
}

void copy_run()
{
    DXF_ON_CHOSEN_FORM(copy_run());
}

// Writes the pair as ASCII DXF: its group code right-aligned in three
// columns, its value, each on a line. A pair goes into the output's room
// whole; only a string too long for the room goes in pieces.
void put_pair(const Pair &p)
{
    const char *v = in_buf + b.pos + p.value;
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
        out = value_text(p.type, in_buf + b.pos + p.value, out);
    }
    *out++ = '\n';
    output_commit(out);
}

void start_copy()
{
    output_put("999\ndxfsection ", 15);
    output_put(b.want, b.want_n);
    output_put("\n  0\nSECTION\n", 13);
    b.copying = true;
}

// Takes the pair read: true when the walk is over (the section's ENDSEC
// pair written).
bool take(const Pair &p)
{
    if (b.copying) {
        put_pair(p);
        if (p.code == 0 && is_word(p, "ENDSEC", 6)) {
            output_put_last("0\nEOF\n", 6); // the closing pair, which dxfints does not read
            return true;
        }
        return false;
    }
    if (b.after_section) {
        b.after_section = false;
        if (p.code == 2 && p.type == ValueType::text) {
            std::size_t n = p.end - p.value;
            if (b.listing) {
                if (n <= line_text_max) {
                    output_put(in_buf + b.pos + p.value, n);
                    output_put("\n", 1);
                    std::memcpy(b.listed, in_buf + b.pos + p.value, n);
                    b.listed[n] = '\0';
                    b.in_listed = true;
                }
            } else if (is_word(p, b.want, b.want_n)) {
                start_copy();
                put_pair(p);
                return false;
            }
        }
    }
    b.after_section = p.code == 0 && is_word(p, "SECTION", 7);
    if (b.in_listed && p.code == 0 && is_word(p, "ENDSEC", 6))
        b.in_listed = false;
    return false;
}

// Tells the form of the group codes from the first pair: a drawing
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

const char *binary_listed_name()
{
    return b.listed;
}

ValueType value_type(unsigned c)
{
    return c < typed_codes ? code_types.of[c] : ValueType::none;
}

BinaryEnd binary_walk(bool listing, const char *want, std::size_t want_n, bool titled)
{
    b = BinaryWalk{};
    b.listing = listing;
    b.want = want;
    b.want_n = want_n;
    b.pos = input_pos();
    if (titled) {
        if (!have(title_size))
            return BinaryEnd::ended;
        b.pos += title_size;
    }
    have(2);
    b.one_byte_codes = codes_of_one_byte(reinterpret_cast<const unsigned char *>(in_buf + b.pos), input_end() - b.pos);
    for (;;) {
        if (b.copying) {
            copy_run();
            if (output_failed())
                return BinaryEnd::failed;
        }
        Pair p{};
        if (!read_code(&p) || !read_value(&p)) {
            if (run_status() != 0 || output_failed())
                return BinaryEnd::failed;
            return b.copying || b.in_listed ? BinaryEnd::ended_in_section : BinaryEnd::ended;
        }
        bool over = take(p);
        b.pos += pair_size(p);
        if (over) {
            input_take_to(b.pos);
            input_leave_offset();
            return BinaryEnd::section_done;
        }
        if (output_failed())
            return BinaryEnd::failed;
    }
}
