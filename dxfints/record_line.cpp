// Record line. A record's values are gathered as text in a fixed buffer
// (record_text.h) that holds a record's first room_period values; a longer
// record moves to the heap, growing by doubling so that its cost stays
// linear. The line goes out only when the record has ended, since its
// first number, the triple count, is known only then.

#include "record_line.h"

#include "group_code.h"
#include "kernels.h"
#include "lines.h"
#include "output.h"
#include "pair_input.h"
#include "record_text.h"
#include "report.h"
#include "words.h"

#include <cstdlib>
#include <cstring>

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

namespace {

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

// The digits of a number, just past its sign: the integer digits and the
// fraction digits after a point, as two runs, and where they end.
struct Digits {
    const char *int_digits;
    std::size_t n_int;
    const char *frac_digits;
    std::size_t n_frac;
    const char *end;
};

Digits read_digits(const char *s)
{
    Digits d{s, 0, s, 0, s};
    while (is_digit(*s))
        s++;
    d.n_int = static_cast<std::size_t>(s - d.int_digits);
    d.frac_digits = s;
    if (*s == '.') {
        d.frac_digits = ++s;
        while (is_digit(*s))
            s++;
        d.n_frac = static_cast<std::size_t>(s - d.frac_digits);
    }
    d.end = s;
    return d;
}

// The exponent that begins at s, where the digits end: 0 when there is
// none. An exponent counts only with digits of its own. A line holds
// fewer than line_buffer_size digits, so any exponent beyond a million
// acts alike, and the count stops there.
long read_exponent(const char *s)
{
    if (*s != 'e' && *s != 'E')
        return 0;
    const char *e = s + 1;
    bool negative = false;
    if (*e == '+' || *e == '-')
        negative = *e++ == '-';
    long exponent = 0;
    for (; is_digit(*e); e++)
        if (exponent < 1000000)
            exponent = exponent * 10 + (*e - '0');
    return negative ? -exponent : exponent;
}

// v, with its sign, clamped to 32 bits.
std::int32_t clamp_to_int32(std::int64_t v, bool negative)
{
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// The integer part of the number of the digits d, moved by exponent
// places, cut toward zero and clamped to 32 bits.
std::int32_t integer_part(const Digits &d, long exponent, bool negative)
{
    // The digits as one run d[0..n), the point after n_int of them.
    std::size_t n = d.n_int + d.n_frac;
    auto digit = [&](std::size_t i) -> int {
        if (i >= n)
            return 0;
        return (i < d.n_int ? d.int_digits[i] : d.frac_digits[i - d.n_int]) - '0';
    };
    std::size_t first = 0;
    while (first < n && digit(first) == 0)
        first++;
    if (first == n)
        return 0;
    // The value's integer part has this many digits from d[first] on.
    long whole = static_cast<long>(d.n_int) - static_cast<long>(first) + exponent;
    if (whole <= 0)
        return 0;
    if (whole > 10)
        return negative ? INT32_MIN : INT32_MAX;
    std::int64_t v = 0;
    for (long i = 0; i < whole; i++)
        v = v * 10 + digit(first + static_cast<std::size_t>(i));
    return clamp_to_int32(v, negative);
}

// The careful reading of a number: every digit counts, the exponent
// included, and no floating point is involved. s is just past the sign.
std::int32_t careful_value(const char *s, bool negative)
{
    Digits d = read_digits(s);
    if (d.n_int + d.n_frac == 0)
        return 0;
    return integer_part(d, read_exponent(d.end), negative);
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
    // The common shape first: up to nine digits, perhaps a fraction, and no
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
    return format_below_1e8(p, u);
}

// Out of line, so that its buffer's stack guard and the registers it
// saves are not paid by put_not_plain's short path, the exponents it
// answers without it.
__attribute__((noinline)) char *put_converted(char *p, const char *text, std::size_t n)
{
    char line[value_read + 1];
    n = without_cr(text, n);
    std::memcpy(line, text, n);
    line[n] = '\n';
    line[n + 1] = '\0';
    return format_int(p, value_to_int(line));
}

__attribute__((noinline)) char *grow_text(char *text, const char *fixed, std::size_t length, std::size_t grown)
{
    char *bigger = static_cast<char *>(text == fixed ? std::malloc(grown) : std::realloc(text, grown));
    if (bigger == nullptr) {
        report_failure("out of memory", 0);
        if (text != fixed)
            std::free(text);
        return nullptr;
    }
    if (text == fixed)
        std::memcpy(bigger, fixed, length);
    return bigger;
}

namespace {

RecordBuffer record_buffer;

// The record loop, once for each form.
#define DXF_LOOP_FILE "record_loop.inc"
#include "each_form.inc"
#undef DXF_LOOP_FILE

} // namespace

char *put_value(char *p, const char *text, std::size_t n)
{
    DXF_ON_CHOSEN_FORM(put_value_called(p, text, n));
}

bool write_record_line()
{
    DXF_ON_CHOSEN_FORM(write_record_line<false, false>(record_buffer));
}

bool write_watched_record_line()
{
    DXF_ON_CHOSEN_FORM(write_record_line<true, false>(record_buffer));
}

bool write_record_lines()
{
    DXF_ON_CHOSEN_FORM(write_record_line<false, true>(record_buffer));
}

bool write_watched_record_lines()
{
    DXF_ON_CHOSEN_FORM(write_record_line<true, true>(record_buffer));
}
