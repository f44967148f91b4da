// Record line. A record's values are gathered as text in record_text, a
// fixed buffer that holds any record of up to 315 values; a longer record
// moves to the heap, growing by doubling so that its cost stays linear.
// The line goes out only when the record has ended, since its first
// number, the triple count, is known only then.

#include "record_line.h"

#include "output.h"
#include "pair_input.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char *format_u64(char *p, std::uint64_t v)
{
    char tmp[24];
    char *t = tmp + sizeof tmp;
    while (v >= 100) {
        t -= 2;
        std::memcpy(t, digit_pairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        t -= 2;
        std::memcpy(t, digit_pairs + 2 * v, 2);
    } else {
        *--t = static_cast<char>('0' + v);
    }
    std::size_t n = static_cast<std::size_t>(tmp + sizeof tmp - t);
    std::memcpy(p, t, n);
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

std::int32_t value_to_int(const char *text)
{
    const char *s = text;
    while (is_space(*s))
        s++;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    // The common form first: up to nine digits, perhaps a fraction, and no
    // exponent. Anything else takes the careful path.
    const char *p = s;
    std::int32_t v = 0;
    while (is_digit(*p) && p - s < 9)
        v = v * 10 + (*p++ - '0');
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
    std::uint64_t u = static_cast<std::uint64_t>(v);
    if (v < 0) {
        *p++ = '-';
        u = static_cast<std::uint64_t>(-static_cast<std::int64_t>(v));
    }
    return format_u64(p, u);
}

bool is_code_zero(const char *line)
{
    if (line[0] == '0' && line[1] == '\n')
        return true;
    while (*line == ' ' || *line == '\t')
        line++;
    if (*line++ != '0')
        return false;
    while (*line == ' ' || *line == '\t')
        line++;
    return *line == '\n';
}

bool write_record_line()
{
    // The two pairs after the type pair are skipped unseen; the third is
    // the first one tested. A record cut short here writes nothing.
    if (!read_pair() || !read_pair() || !read_pair())
        return false;

    char record_text[4096];
    char *text = record_text;
    std::size_t capacity = sizeof record_text;
    std::size_t length = 0;
    std::uint64_t value_count = 0;
    bool more = true;

    while (!is_code_zero(code_line)) {
        // Each value adds at most 13 characters: ", " and 11 for the number.
        if (capacity - length < 13) {
            std::size_t grown = capacity * 2;
            char *bigger = static_cast<char *>(text == record_text ? std::malloc(grown) : std::realloc(text, grown));
            if (bigger == nullptr) {
                report_failure("out of memory", 0);
                input_stop();
                if (text != record_text)
                    std::free(text);
                return false;
            }
            if (text == record_text)
                std::memcpy(bigger, record_text, length);
            text = bigger;
            capacity = grown;
        }
        char *p = text + length;
        *p++ = ',';
        *p++ = ' ';
        length = static_cast<std::size_t>(format_int(p, value_to_int(value_line)) - text);
        value_count++;
        if (!read_pair()) {
            more = false;
            break;
        }
    }

    char *p = output_room(output_room_max);
    p = format_u64(p, value_count / 3);
    output_commit(p);
    output_put(text, length);
    output_put(",\r\n", 3);
    if (text != record_text)
        std::free(text);
    return more;
}
