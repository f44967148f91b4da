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

#include "block_reader.h"
#include "group_code.h"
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

struct BinaryWalk {
    bool listing = false;
    const char *want = "";
    std::size_t want_n = 0;
    bool one_byte_codes = false; // group codes of one byte (R12 and before)
    std::size_t pos = 0;         // the first byte of the pair being read, in in_buf
    std::uint64_t base = 0;      // the input's bytes before in_buf[0]
    bool ended = false;          // the input has ended
    bool copying = false;        // inside the section: each pair is written
    bool after_section = false;  // the pair before was "0 SECTION"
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
// N", N counted from the input's first byte, WHAT in three parts.
void bad_input(const char *what, const char *number, const char *rest, std::size_t at)
{
    char offset[24];
    *std::to_chars(offset, offset + sizeof offset - 1, b.base + at).ptr = '\0';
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
        // The pair goes on past the NUL.
        return true;
    case ValueType::real:
    case ValueType::int64:
        size = 8;
        break;
    case ValueType::int32:
        size = 4;
        break;
    case ValueType::int16:
        size = 2;
        break;
    case ValueType::boolean:
        size = 1;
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

// The shortest decimal that reads back as d, as std::to_chars(d) writes
// it, found directly for the doubles that are short decimals, as most in a
// drawing that are not computed are (1.5, 20, 0.25, up to six places);
// the rest, mostly the full 17 digits of computed coordinates, go to
// std::to_chars, after at most seven tries of a multiply and a division.
// For k from 0 to 6, while |d| * 10^k < 2^51: the
// reals that read back as d span less than 10^-k / 2, so that at most one
// decimal of k places, i / 10^k, does, and i is then |d| * 10^k rounded
// to the nearest integer (the product is within 1/4 of the exact one, and
// the exact one within 1/4 of i). Whether it does is one division: the
// quotient of two exact doubles (i below 2^53, 10^k up to 10^22) is the
// double nearest the decimal. The first k at which it does gives the
// shortest decimal, the one to_chars writes; its last digit is not 0, or
// k - 1 would have. Written as to_chars writes it: in fixed notation,
// unless the exponent form is shorter, which goes to to_chars.
char *put_real(char *out, double d)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    constexpr double limit = 2251799813685248.0; // 2^51
    if (d == 0)
        return std::to_chars(out, out + 32, d).ptr; // "0" or "-0"
    bool negative = d < 0;
    double a = negative ? -d : d;
    if (a < limit && a != 0) {
        for (unsigned k = 0; k < sizeof powers / sizeof powers[0]; k++) {
            double s = a * powers[k];
            if (!(s < limit))
                break;
            // Nearest: below 2^52 the sum is exact.
            auto i = static_cast<std::uint64_t>(s + 0.5);
            if (static_cast<double>(i) / powers[k] != a)
                continue;
            // The digits of i, with a point k from the right.
            char digits[24];
            char *e = std::to_chars(digits, digits + sizeof digits, i).ptr;
            unsigned n = static_cast<unsigned>(e - digits);
            // Fixed: the integer digits (or "0"), the point and k digits.
            unsigned fixed = (n > k ? n - k : 1) + (k > 0 ? 1 + k : 0);
            // Exponent form: the digits without trailing zeros, a point
            // after the first when there are more, and e+XX (two digits
            // at least).
            unsigned significant = n;
            while (significant > 1 && digits[significant - 1] == '0')
                significant--;
            int exponent = static_cast<int>(n) - 1 - static_cast<int>(k);
            unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
            unsigned scientific = significant + (significant > 1) + 2 + (magnitude >= 100 ? 3 : 2);
            if (scientific < fixed)
                break;
            if (negative)
                *out++ = '-';
            if (n > k) {
                std::memcpy(out, digits, n - k);
                out += n - k;
            } else {
                *out++ = '0';
            }
            if (k > 0) {
                *out++ = '.';
                for (unsigned z = n; z < k; z++)
                    *out++ = '0';
                unsigned from = n > k ? n - k : 0;
                std::memcpy(out, digits + from, n - from);
                out += n - from;
            }
            return out;
        }
    }
    return std::to_chars(out, out + 32, d).ptr;
}

namespace {

bool is_word(const Pair &p, const char *word, std::size_t n)
{
    return p.type == ValueType::text && is_word_text(in_buf + b.pos + p.value, p.end - p.value, word, n);
}

// The value's ASCII text at out (which has room for 2 * 255 + 1 bytes):
// its end.
char *value_text(const Pair &p, char *out)
{
    const char *v = in_buf + b.pos + p.value;
    switch (p.type) {
    case ValueType::real: {
        double d;
        std::uint64_t bits = load_le64(v);
        std::memcpy(&d, &bits, sizeof d);
        return put_real(out, d);
    }
    case ValueType::int64:
        return std::to_chars(out, out + 24, static_cast<std::int64_t>(load_le64(v))).ptr;
    case ValueType::int32:
        return std::to_chars(out, out + 24, static_cast<std::int32_t>(load_le32(v))).ptr;
    case ValueType::int16: {
        auto u = static_cast<std::uint16_t>(static_cast<unsigned char>(v[0]) | static_cast<unsigned char>(v[1]) << 8);
        return std::to_chars(out, out + 24, static_cast<std::int16_t>(u)).ptr;
    }
    case ValueType::boolean:
        *out++ = v[0] != 0 ? '1' : '0';
        return out;
    case ValueType::chunk: {
        static const char digits[] = "0123456789ABCDEF";
        std::size_t n = p.end - p.value - 1;
        for (std::size_t i = 0; i < n; i++) {
            unsigned char c = static_cast<unsigned char>(v[1 + i]);
            *out++ = digits[c >> 4];
            *out++ = digits[c & 15];
        }
        return out;
    }
    case ValueType::text:
    case ValueType::none:
        break;
    }
    return out;
}

// Writes the pair as ASCII DXF: its group code right-aligned in three
// columns, its value, each on a line.
void put_pair(const Pair &p)
{
    char code[8];
    char *e = std::to_chars(code, code + sizeof code, p.code).ptr;
    std::size_t n = static_cast<std::size_t>(e - code);
    if (n < 3)
        output_put("   ", 3 - n);
    output_put(code, n);
    output_put("\n", 1);
    if (p.type == ValueType::text) {
        output_put(in_buf + b.pos + p.value, p.end - p.value);
    } else {
        char text[2 * 255 + 8];
        output_put(text, static_cast<std::size_t>(value_text(p, text) - text));
    }
    output_put("\n", 1);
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
            output_put("0\nEOF\n", 6);
            return true;
        }
        return false;
    }
    if (b.after_section) {
        b.after_section = false;
        if (p.code == 2 && p.type == ValueType::text) {
            std::size_t n = p.end - p.value;
            if (b.listing) {
                if (n <= max_text) {
                    output_put(in_buf + b.pos + p.value, n);
                    output_put("\n", 1);
                }
            } else if (is_word(p, b.want, b.want_n)) {
                start_copy();
                put_pair(p);
                return false;
            }
        }
    }
    b.after_section = p.code == 0 && is_word(p, "SECTION", 7);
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

ValueType value_type(unsigned c)
{
    if (c <= 9 || (c >= 100 && c <= 109) || (c >= 300 && c <= 309) || (c >= 320 && c <= 369) ||
        (c >= 390 && c <= 399) || (c >= 410 && c <= 419) || (c >= 430 && c <= 439) || (c >= 470 && c <= 481) ||
        c == 999 || (c >= 1000 && c <= 1003) || (c >= 1005 && c <= 1009))
        return ValueType::text;
    if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469) ||
        (c >= 1010 && c <= 1059))
        return ValueType::real;
    if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) || (c >= 370 && c <= 389) ||
        (c >= 400 && c <= 409) || (c >= 1060 && c <= 1070))
        return ValueType::int16;
    if ((c >= 90 && c <= 99) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || c == 1071)
        return ValueType::int32;
    if (c >= 160 && c <= 169)
        return ValueType::int64;
    if (c >= 290 && c <= 299)
        return ValueType::boolean;
    if ((c >= 310 && c <= 319) || c == 1004)
        return ValueType::chunk;
    return ValueType::none;
}

BinaryEnd binary_walk(bool listing, const char *want, std::size_t want_n)
{
    b = BinaryWalk{};
    b.listing = listing;
    b.want = want;
    b.want_n = want_n;
    b.pos = input_pos();
    if (!have(title_size))
        return BinaryEnd::ended;
    b.pos += title_size;
    have(2);
    b.one_byte_codes =
        codes_of_one_byte(reinterpret_cast<const unsigned char *>(in_buf + b.pos), input_end() - b.pos);
    for (;;) {
        Pair p{};
        if (!read_code(&p) || !read_value(&p)) {
            if (run_status() != 0 || output_failed())
                return BinaryEnd::failed;
            return b.copying ? BinaryEnd::ended_in_section : BinaryEnd::ended;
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
