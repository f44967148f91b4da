// A binary section's record lines. The pairs come as a cut reads them,
// and the lines go as dxfints makes them from the cut's text: three
// leading pairs passed over (the cut's comment and SECTION pairs, which
// it does not hand on, and the name pair), then each record from its
// type pair up to the next pair of group code 0, its two pairs after the
// type pair passed over, its values gathered as integers, and the line
// written as the record loop writes it. The first type pair whose value
// is ENDSEC ends the lines, wherever the cut ends.

#include "binary_records.h"

#include "binary_text.h"
#include "block_reader.h"
#include "lines.h"
#include "output.h"
#include "record_line.h"
#include "record_text.h"
#include "value_types.h"
#include "words.h"

#include <cstdlib>
#include <cstring>

namespace {

// Where the lines stand.
enum class Stage : unsigned char {
    name,      // the name pair is next, the last leading pair
    type_pair, // a type pair is next
    skipping,  // passing over the two pairs after the type pair
    gathering, // gathering the record's values
    over,      // a type pair's value was ENDSEC: nothing more is written
};

struct Lines {
    Stage stage = Stage::name;
    bool types = false;
    int skip = 0;            // the pairs still to pass over
    std::uint64_t count = 0; // the record's values
    char *text = nullptr;    // the record's text, ", " and a number for each value
    char *tail = nullptr;
    std::size_t capacity = 0;
    std::size_t type_n = 0; // with types: the type's text, at the start of the line
    bool failed = false;    // no memory for a record's text: nothing more is written
};

Lines lines;
RecordBuffer fixed;
char type_text[line_buffer_size];

// A line buffer as dxfints reads a value line into one: a line of more
// than line_chars_max characters is cut there, without its LF; the slack
// after it is zero, for the readers of a line that load words.
alignas(8) char line[line_buffer_size + 64];

void hold_line(const char *text, std::size_t n)
{
    if (n > line_chars_max)
        n = line_chars_max;
    std::memcpy(line, text, n);
    std::size_t end = n;
    if (n < line_chars_max)
        line[end++] = '\n';
    std::memset(line + end, 0, 64);
}

bool is_pair_endsec(const BinaryPair &p)
{
    return p.type == ValueType::text && p.n == 6 && std::memcmp(p.value, "ENDSEC", 6) == 0;
}

// The text a cut writes for a value other than a string, for a chunk and
// for a type pair's text (the cut's own writer, binary_text.h).
std::size_t value_text_of(const BinaryPair &p, char *out)
{
    return static_cast<std::size_t>(binary_value_text(p.type, p.value, out) - out);
}

// The type pair's text, for the start of its line: its value's line as
// dxfints holds it, without the LF.
void hold_type(const BinaryPair &p)
{
    if (p.type == ValueType::text) {
        hold_line(p.value, p.n);
    } else {
        char text[max_value_text + 1];
        hold_line(text, value_text_of(p, text));
    }
    lines.type_n = std::strcspn(line, "\n");
    std::memcpy(type_text, line, lines.type_n);
}

void begin_record(const BinaryPair &type)
{
    if (is_pair_endsec(type)) {
        lines.stage = Stage::over;
        return;
    }
    if (lines.types)
        hold_type(type);
    lines.stage = Stage::skipping;
    lines.skip = 2;
    lines.count = 0;
    lines.tail = lines.text;
}

void put_line()
{
    if (lines.types) {
        output_put(type_text, lines.type_n);
        output_put(", ", 2);
    }
    char *p = output_room(count_room);
    output_commit(format_u64(p, lines.count / 3));
    output_put(lines.text, static_cast<std::size_t>(lines.tail - lines.text));
    output_put(",\r\n", 3);
}

// Room for one more value in the record's text: false when there is no
// memory for it (reported).
bool make_room()
{
    std::size_t length = static_cast<std::size_t>(lines.tail - lines.text);
    if (lines.capacity - length >= value_room)
        return true;
    std::size_t grown = lines.capacity * 2;
    char *text = grow_text(lines.text, fixed.fixed, length, grown);
    if (text == nullptr) {
        lines.text = fixed.fixed;
        lines.capacity = sizeof fixed.fixed;
        lines.failed = true;
        return false;
    }
    lines.text = text;
    lines.capacity = grown;
    lines.tail = text + length;
    return true;
}

// The bytes that may begin a number as value_to_int reads one: white
// space, a sign, a full stop, a digit. A string that begins with any
// other is 0, without a copy.
struct NumberStarts {
    bool of[256];
};
constexpr NumberStarts make_number_starts()
{
    NumberStarts t{};
    for (const char *c = " \t\n\v\f\r+-.0123456789"; *c != '\0'; c++)
        t.of[static_cast<unsigned char>(*c)] = true;
    return t;
}
constexpr NumberStarts number_starts = make_number_starts();

std::int32_t clamp64(std::int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}

// A string or a chunk's text as dxfints reads its line.
__attribute__((noinline)) std::int32_t text_value_to_int(const BinaryPair &p)
{
    if (p.type == ValueType::text) {
        hold_line(p.value, p.n);
    } else {
        char text[max_value_text + 1];
        hold_line(text, value_text_of(p, text));
    }
    return value_to_int(line);
}

// real_to_int, inline.
inline std::int32_t double_to_int(double d)
{
    // Inside the range, one test: the conversion cuts toward zero.
    if (__builtin_expect(d > -2147483649.0 && d < 2147483648.0, 1))
        return static_cast<std::int32_t>(d);
    if (d != d || d - d != 0)
        return 0; // NaN, or an infinity
    return d > 0 ? INT32_MAX : INT32_MIN;
}

// The integer of the double at v, inline.
inline std::int32_t real_at(const char *v)
{
    double d;
    std::uint64_t bits = load_le64(v);
    std::memcpy(&d, &bits, sizeof d);
    return double_to_int(d);
}

// The integer of a string whose bytes have been found.
inline std::int32_t text_to_int(const BinaryPair &p)
{
    return p.n == 0 || !number_starts.of[static_cast<unsigned char>(p.value[0])] ? 0 : text_value_to_int(p);
}

// binary_value_to_int with the common types inline.
inline __attribute__((always_inline)) std::int32_t value_of(const BinaryPair &p)
{
    if (p.type == ValueType::real)
        return real_at(p.value);
    if (p.type == ValueType::text)
        return text_to_int(p);
    return binary_value_to_int(p);
}

inline __attribute__((always_inline)) void gather(const BinaryPair &p)
{
    if (p.code == 0) {
        put_line();
        begin_record(p);
        return;
    }
    if (lines.capacity - static_cast<std::size_t>(lines.tail - lines.text) < value_room && !make_room())
        return;
    std::memcpy(lines.tail, ", ", 2);
    lines.tail = format_small_int(lines.tail + 2, value_of(p));
    lines.count++;
}

} // namespace

std::int32_t real_to_int(double d)
{
    return double_to_int(d);
}

std::int32_t binary_value_to_int(const BinaryPair &p)
{
    switch (p.type) {
    case ValueType::real:
        return real_at(p.value);
    case ValueType::int64:
        return clamp64(static_cast<std::int64_t>(load_le64(p.value)));
    case ValueType::int32:
        return static_cast<std::int32_t>(load_le32(p.value));
    case ValueType::int16: {
        auto u = static_cast<std::uint16_t>(static_cast<unsigned char>(p.value[0]) |
                                            static_cast<unsigned char>(p.value[1]) << 8);
        return static_cast<std::int16_t>(u);
    }
    case ValueType::boolean:
        return static_cast<unsigned char>(p.value[0]);
    case ValueType::text:
        return text_to_int(p);
    case ValueType::chunk:
        return text_value_to_int(p);
    case ValueType::none:
        break;
    }
    return 0;
}

void binary_records_begin(bool types)
{
    if (lines.text != nullptr && lines.text != fixed.fixed)
        std::free(lines.text);
    lines = Lines{};
    lines.types = types;
    lines.text = lines.tail = fixed.fixed;
    lines.capacity = sizeof fixed.fixed;
}

namespace {

inline __attribute__((always_inline)) void take(const BinaryPair &p)
{
    if (lines.failed)
        return;
    switch (lines.stage) {
    case Stage::name:
        lines.stage = Stage::type_pair;
        return;
    case Stage::type_pair:
        begin_record(p);
        return;
    case Stage::skipping:
        if (--lines.skip == 0)
            lines.stage = Stage::gathering;
        return;
    case Stage::gathering:
        gather(p);
        return;
    case Stage::over:
        return;
    }
}

// A record's values, from the pair at at on, while they need no care: a
// group code other than 0, a number, a boolean or a short string, the
// record's text kept in registers. Returns where it stopped: at the
// first pair that needs more, or before stop (where the longest pair but
// a string may no longer be whole), or where the text's room ends.
inline __attribute__((always_inline)) const char *gather_run(const char *at, const char *stop, const char *end,
                                                             bool one_byte_codes)
{
    char *tail = lines.tail;
    char *room_end = lines.text + lines.capacity - value_room;
    std::uint64_t count = lines.count;
    while (at <= stop && tail <= room_end) {
        unsigned code;
        const char *v = read_code_at(at, one_byte_codes, &code);
        if (code - 1 >= typed_codes - 1)
            break; // group code 0, or a code without a type
        BinaryPair p{code, code_types.of[code], v, 0};
        const char *next;
        if (p.type == ValueType::real) {
            next = v + 8;
        } else if (p.type == ValueType::text) {
            std::size_t most = static_cast<std::size_t>(end - v);
            const char *t = string_end(v, v + (most < max_value_text ? most : max_value_text));
            if (t == nullptr)
                break;
            p.n = static_cast<std::size_t>(t - v);
            next = t + 1;
        } else if (p.type == ValueType::chunk || p.type == ValueType::none) {
            break;
        } else {
            next = v + fixed_size(p.type);
        }
        std::int32_t x = value_of(p);
        std::memcpy(tail, ", ", 2);
        tail = format_small_int(tail + 2, x);
        count++;
        at = next;
    }
    lines.tail = tail;
    lines.count = count;
    return at;
}

// The common end of a record that gather_run stopped at: a type pair
// that is not ENDSEC and the two pairs after it, none of which needs the
// careful walk (plain_pair) or is "0 ENDSEC". Taken as take takes the
// three, on one path, the record's line written; where the next pair
// begins, or nullptr, with nothing taken, for any other shape.
inline __attribute__((always_inline)) const char *next_record(const char *at, const char *stop, const char *end,
                                                              bool one_byte_codes)
{
    BinaryPair type, first, second;
    const char *after_type = plain_pair(at, end, one_byte_codes, &type);
    if (after_type == nullptr || type.code != 0 || is_pair_endsec(type) || after_type > stop)
        return nullptr;
    const char *after_first = plain_pair(after_type, end, one_byte_codes, &first);
    if (after_first == nullptr || (first.code == 0 && is_pair_endsec(first)) || after_first > stop)
        return nullptr;
    const char *after_second = plain_pair(after_first, end, one_byte_codes, &second);
    if (after_second == nullptr || (second.code == 0 && is_pair_endsec(second)))
        return nullptr;
    gather(type); // the record's line, and the next one begun
    lines.stage = Stage::gathering;
    lines.skip = 0;
    return after_second;
}

} // namespace

void binary_records_take(const BinaryPair &p)
{
    take(p);
}

// The pairs while the read buffer holds the longest but a string, as
// copy_run copies them: a record's values by gather_run, the rest one by
// one. Left to the cut's careful walk: the ENDSEC pair, a code without a
// type, and a string without its NUL within a value's room or with a
// line end or byte 26 in it.
void binary_records_run(BinaryWalk &walk)
{
    const char *at = in_buf + walk.pos;
    const char *end = in_buf + input_end();
    const char *stop = end - max_pair_input;
    const bool one_byte_codes = walk.one_byte_codes;
    while (at <= stop && !lines.failed) {
        if (lines.stage == Stage::gathering) {
            at = gather_run(at, stop, end, one_byte_codes);
            if (at > stop)
                break;
            if (const char *next = next_record(at, stop, end, one_byte_codes); next != nullptr) {
                at = next;
                continue;
            }
        }
        BinaryPair p;
        const char *next = plain_pair(at, end, one_byte_codes, &p);
        if (next == nullptr || (p.code == 0 && is_pair_endsec(p)))
            break;
        take(p);
        at = next;
    }
    walk.pos = static_cast<std::size_t>(at - in_buf);
}

void binary_records_end()
{
    // Cut short after its first value: written, as dxfints writes it.
    if (lines.stage == Stage::gathering && lines.count > 0 && !lines.failed)
        put_line();
    lines.stage = Stage::over;
    if (lines.text != fixed.fixed)
        std::free(lines.text);
    lines.text = lines.tail = fixed.fixed;
    lines.capacity = sizeof fixed.fixed;
}
