// Record line. A record's values are gathered as text in record_text, a
// fixed buffer that holds a record's first 256 values; a longer record
// moves to the heap, growing by doubling so that its cost stays linear.
// The line goes out only when the record has ended, since its first
// number, the triple count, is known only then.

#include "record_line.h"

#include "group_code.h"
#include "kernels.h"
#include "output.h"
#include "pair_input.h"
#include "report.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char *format_u64(char *p, std::uint64_t v)
{
    if (v < 10) {
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    if (v < 100) {
        std::memcpy(p, digit_pairs + 2 * v, 2);
        return p + 2;
    }
    unsigned n = 3;
    for (std::uint64_t t = v / 1000; t != 0; t /= 10)
        n++;
    char *q = p + n;
    while (v >= 100) {
        q -= 2;
        std::memcpy(q, digit_pairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10)
        std::memcpy(q - 2, digit_pairs + 2 * v, 2);
    else
        q[-1] = static_cast<char>('0' + v);
    return p + n;
}

inline bool is_digit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

inline bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Skips the white space and the sign a number may begin with: the place
// just past them, and whether the sign was a minus.
inline const char *past_sign(const char *s, bool &negative)
{
    while (is_space(*s))
        s++;
    negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    return s;
}

// Up to nine digits at s as a number, and where they end.
inline std::int32_t nine_digits(const char *s, const char *&end)
{
    const char *p = s;
    std::int32_t v = 0;
    while (is_digit(*p) && p - s < 9)
        v = v * 10 + (*p++ - '0');
    end = p;
    return v;
}

// The careful reading of a number: every digit counts, the exponent
// included, and no floating point is involved. s is just past the sign.
std::int32_t careful_value(const char *s, bool negative)
{
    const char *int_digits = s;
    while (is_digit(*s))
        s++;
    std::size_t n_int = static_cast<std::size_t>(s - int_digits);
    const char *frac_digits = s;
    std::size_t n_frac = 0;
    if (*s == '.') {
        frac_digits = ++s;
        while (is_digit(*s))
            s++;
        n_frac = static_cast<std::size_t>(s - frac_digits);
    }
    if (n_int + n_frac == 0)
        return 0;
    // An exponent counts only with digits of its own. A line holds fewer
    // than 4096 digits, so any exponent beyond a million acts alike.
    long exponent = 0;
    if (*s == 'e' || *s == 'E') {
        const char *e = s + 1;
        bool e_negative = false;
        if (*e == '+' || *e == '-')
            e_negative = *e++ == '-';
        if (is_digit(*e)) {
            for (; is_digit(*e); e++)
                if (exponent < 1000000)
                    exponent = exponent * 10 + (*e - '0');
            if (e_negative)
                exponent = -exponent;
        }
    }
    // The digits as one run d[0..n), the point after n_int of them.
    std::size_t n = n_int + n_frac;
    auto digit = [&](std::size_t i) -> int {
        if (i >= n)
            return 0;
        return (i < n_int ? int_digits[i] : frac_digits[i - n_int]) - '0';
    };
    std::size_t first = 0;
    while (first < n && digit(first) == 0)
        first++;
    if (first == n)
        return 0;
    // The value's integer part has this many digits from d[first] on.
    long whole = static_cast<long>(n_int) - static_cast<long>(first) + exponent;
    if (whole <= 0)
        return 0;
    if (whole > 10)
        return negative ? INT32_MIN : INT32_MAX;
    std::int64_t v = 0;
    for (long i = 0; i < whole; i++)
        v = v * 10 + digit(first + static_cast<std::size_t>(i));
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

} // namespace

std::int32_t value_to_int_careful(const char *text)
{
    bool negative;
    const char *s = past_sign(text, negative);
    return careful_value(s, negative);
}

std::int32_t value_to_int(const char *text)
{
    bool negative;
    const char *s = past_sign(text, negative);
    // The common form first: up to nine digits, perhaps a fraction, and no
    // exponent. Anything else takes the careful path.
    const char *p;
    std::int32_t v = nine_digits(s, p);
    if (p > s && !is_digit(*p)) {
        const char *q = p;
        if (*q == '.')
            for (q++; is_digit(*q); q++) {
            }
        if (*q != 'e' && *q != 'E')
            return negative ? -v : v;
    }
    return careful_value(s, negative);
}

char *format_int(char *p, std::int32_t v)
{
    // The sign is written always and kept only for a negative value: signs
    // come at random in a drawing, and a branch on them would be a guess.
    std::uint32_t u = static_cast<std::uint32_t>(v);
    std::uint32_t negative = u >> 31;
    *p = '-';
    p += negative;
    u = (u ^ (0u - negative)) + negative;
    if (u >= 100000000)
        return format_u64(p, u);
    // Eight digits at once, one a byte, the first in the lowest byte: split
    // into halves of four digits, those into pairs, the pairs into digits,
    // each step by a multiply and a shift in every lane together.
    std::uint64_t x = (u / 10000) | static_cast<std::uint64_t>(u % 10000) << 32;
    std::uint64_t q = ((x * 5243) >> 19) & 0x0000007F0000007Fu;
    x = q | (x - q * 100) << 16;
    q = ((x * 103) >> 10) & 0x000F000F000F000Fu;
    x = q | (x - q * 10) << 8;
    // Leading zeros are the low bytes; 8 bytes are stored, n of them count.
    // The last digit always counts, so that 0 is written as "0".
    unsigned zeros = static_cast<unsigned>(__builtin_ctzll(x | std::uint64_t{1} << 56)) / 8;
    x = (x >> (8 * zeros)) | 0x3030303030303030u;
    std::memcpy(p, &x, 8);
    return p + 8 - zeros;
}

namespace {

// Any value line in place, through a line buffer and value_to_int.
char *put_converted(char *p, const char *text, std::size_t n)
{
    char line[32 + 1];
    n -= n >= 1 && text[n - 1] == '\r';
    std::memcpy(line, text, n);
    line[n] = '\n';
    line[n + 1] = '\0';
    return format_int(p, value_to_int(line));
}

// A record's text grows by doubling once record_text is full: the text's
// new place, its first length bytes kept, or nullptr when no memory is
// left, reported (the text is then let go).
__attribute__((noinline)) char *grow(char *text, const char *record_text, std::size_t length, std::size_t grown)
{
    char *bigger = static_cast<char *>(text == record_text ? std::malloc(grown) : std::realloc(text, grown));
    if (bigger == nullptr) {
        report_failure("out of memory", 0);
        if (text != record_text)
            std::free(text);
        return nullptr;
    }
    if (text == record_text)
        std::memcpy(bigger, record_text, length);
    return bigger;
}

// A value that put_plain_value does not take: its exponent read on the
// short path if it can be, else the line converted.
__attribute__((noinline)) char *put_not_plain(char *p, const char *text, std::size_t n)
{
    if (char *end = simd::put_plain_exponent(p, text, n))
        return end;
    return put_converted(p, text, n);
}

// put_value, inline in the record loop.
inline __attribute__((always_inline)) char *put_any_value(char *p, const char *text, std::size_t n)
{
    char *end = simd::put_plain_value(p, text, n);
    return end != nullptr ? end : put_not_plain(p, text, n);
}

} // namespace

char *put_value(char *p, const char *text, std::size_t n)
{
    return put_any_value(p, text, n);
}

namespace {

// Why common_pairs stopped.
enum Stop { stop_room, stop_value, stop_code, stop_not_in_place };

// The common pairs: in place, a group code with a digit other than 0, and
// a value that put_plain_value takes. A loop of its own that calls nothing, so
// that its constants and state stay in registers; it returns on anything
// else, and every 256 values so that the record's room can be seen to.
// ", " is written at tail whenever it returns.
inline Stop common_pairs(PairWalk &c, char *&tail, std::uint64_t &value_count, std::size_t &value_at,
                         std::size_t &value_n)
{
    for (;;) {
        std::memcpy(tail, ", ", 2);
        std::size_t code_n;
        if (!pair_in_place(c, value_at, code_n, value_n))
            return stop_not_in_place;
        if (simd::may_be_code_zero_text(in_buf + c.pos, code_n))
            return stop_code;
        take_pair_in_place(c, value_at, value_n);
        char *end = simd::put_plain_value(tail + 2, in_buf + value_at, value_n);
        if (end == nullptr)
            return stop_value;
        tail = end;
        if ((++value_count & 255) == 0)
            return stop_room;
    }
}

} // namespace

// The most text of a record that goes out by fixed-size moves. Each value
// takes three characters at least, so such a line has at most
// short_text / 3 values, and its triple count has one digit. 64 bytes of
// values hold 99.7% of the corpus's records, 87% of the benchmark's mixed
// drawing's and 84% of its regular one's (2026-12-20; bench/constant
// short_text 32 64 80). Instructions and mispredicted branches a line of
// 10 MiB of the corpus's records, the mixed and the regular drawing, then
// dxfints on 1 GiB of the mixed one and the pipeline from the whole
// drawing, medians of 5 on a shared host of 15 cores:
//
//   32   55.75/0.0641  56.86/0.0980  62.31/0.0323  1.197 s  1.234 s
//   64   55.88/0.0627  56.50/0.0943  62.18/0.0289  1.047 s  1.032 s
//   80   55.95/0.0627  56.53/0.0926  62.19/0.0287  1.122 s  1.077 s
constexpr std::size_t short_text = 64;
static_assert(short_text / 3 / 3 <= 9, "a short line's triple count is one digit");

bool write_record_line()
{
    // The two pairs after the type pair are skipped unseen; the third is
    // the first one tested. A record cut short here writes nothing.
    PairWalk c = pairs_walk_begin();
    if (!skip_two_pairs_in_place(c) && (!pairs_walk_read(c) || !pairs_walk_read(c)))
        return false;

    // Each value adds at most 13 characters: ", " and 11 for the number.
    // The room is made sure of every 256 values, so that the loop keeps no
    // limit of its own: record_text holds the first 256 (315 would fit).
    constexpr std::size_t per_value = 13;
    constexpr std::uint64_t values_between = 256;
    static_assert(values_between * per_value <= 4096, "record_text holds the first values");
    char record_text[4096];
    char *text = record_text;
    char *tail = text;
    std::size_t capacity = sizeof record_text;
    std::uint64_t value_count = 0;
    bool more = true;

    for (;;) {
        if ((value_count & (values_between - 1)) == 0 && value_count != 0) {
            std::size_t length = static_cast<std::size_t>(tail - text);
            if (capacity < (value_count + values_between) * per_value) {
                capacity *= 2;
                text = grow(text, record_text, length, capacity);
                if (text == nullptr) {
                    pairs_walk_end(c);
                    input_stop();
                    return false;
                }
                tail = text + length;
            }
        }
        std::size_t value_at, value_n;
        switch (common_pairs(c, tail, value_count, value_at, value_n)) {
        case stop_room:
            continue;
        case stop_value: // the pair is taken, its value not written
            tail = put_not_plain(tail + 2, in_buf + value_at, value_n);
            value_count++;
            continue;
        case stop_code: { // the pair is not taken: a group code 0, or one like it
            const char *code = in_buf + c.pos;
            std::size_t code_n = value_at - 1 - c.pos;
            bool ends = simd::is_code_zero_text(code, code_n);
            take_pair_in_place(c, value_at, value_n);
            if (ends) {
                hold_pair_in_place(c, code, code_n, in_buf + value_at, value_n);
                break;
            }
            tail = put_any_value(tail + 2, in_buf + value_at, value_n);
            value_count++;
            continue;
        }
        case stop_not_in_place:
            more = pairs_walk_read(c);
            if (!more) {
                if (value_count == 0)
                    return false; // cut before its first value: nothing to write
                break;
            }
            if (is_code_zero_in_buffer(code_line))
                break;
            tail = format_int(tail + 2, value_to_int(value_line));
            value_count++;
            continue;
        }
        break;
    }
    pairs_walk_end(c);
    std::size_t length = static_cast<std::size_t>(tail - text);

    // A record that a failure cut short is not written: it would look
    // whole. One that the end of the input cut short is.
    if (!more && run_status() != 0) {
        if (text != record_text)
            std::free(text);
        return false;
    }

    if (length <= short_text) {
        // The usual short line: fixed-size moves into the output.
        char *p = output_room(1 + short_text + 4);
        *p++ = static_cast<char>('0' + value_count / 3);
        std::memcpy(p, text, short_text);
        std::memcpy(p + length, ",\r\n", 4);
        output_commit(p + length + 3);
    } else {
        char *p = output_room(24);
        output_commit(format_u64(p, value_count / 3));
        output_put(text, length);
        output_put(",\r\n", 3);
    }
    if (text != record_text)
        std::free(text);
    return more;
}
