// Record line. A record's values are gathered as text in record_text, a
// fixed buffer that holds any record of up to 315 values; a longer record
// moves to the heap, growing by doubling so that its cost stays linear.
// The line goes out only when the record has ended, since its first
// number, the triple count, is known only then.

#include "record_line.h"

#include "group_code.h"
#include "kernels.h"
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

char *put_value_portable(char *p, const char *line)
{
    return format_int(p, value_to_int(line));
}

#if DXF_HAVE_SSE2
namespace {

// value_to_int of a whole line buffer that the copy below did not take,
// mostly full-precision decimals of 16 to 20 characters. Without an "e"
// or "E" before its NUL, what follows the integer digits cannot change
// the value, so the fraction is not read digit by digit, a loop whose end
// comes at random and was the most mispredicted branch of the record
// loop.
std::int32_t line_value_sse2(const char *line)
{
    for (std::size_t at = 0; at < line_size; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + at));
        unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
        unsigned e = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('e'))));
        if (nul != 0) {
            if ((e & (nul ^ (nul - 1))) != 0)
                return value_to_int(line);
            break;
        }
        if (e != 0)
            return value_to_int(line);
    }
    bool negative;
    const char *s = past_sign(line, negative);
    const char *d;
    std::int32_t v = nine_digits(s, d);
    if (is_digit(*d))
        return careful_value(s, negative); // ten digits or more
    return negative ? -v : v;
}

} // namespace

char *put_value_sse2(char *p, const char *line)
{
    // The common form, copied rather than converted: an optional "-", one
    // to eight digits, then anything but an exponent. Without an "e" or
    // "E" in the line, what follows the digits cannot change the value,
    // and the integer part's decimal form is those digits without their
    // leading zeros; "-0.5" and "0.0" give "0".
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line));
    auto bits = [&](char c) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
    };
    unsigned nul = bits('\0');
    unsigned e = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('e'))));
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    unsigned digit = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)));
    unsigned negative = line[0] == '-';
    // Digits from the sign on; the bit past the sixteenth stops the count.
    unsigned n = static_cast<unsigned>(__builtin_ctz(~(digit >> negative)));
    if (nul != 0 && (e & (nul ^ (nul - 1))) == 0 && n != 0 && n + negative <= 8) {
        unsigned zeros = static_cast<unsigned>(__builtin_ctz(~(bits('0') >> negative))); // at most n
        unsigned all_zero = zeros == n;
        zeros -= all_zero;
        unsigned sign = negative & (all_zero ^ 1);
        std::uint64_t w = static_cast<std::uint64_t>(_mm_cvtsi128_si64(v));
        w = w >> (8 * (negative + zeros));
        w = (w << (8 * sign)) | (sign * std::uint64_t{'-'});
        std::memcpy(p, &w, 8);
        return p + (n - zeros) + sign;
    }
    return format_int(p, line_value_sse2(line));
}
#endif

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

__attribute__((flatten)) bool write_record_line()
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

    while (!is_code_zero_line(code_line)) {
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
        length = static_cast<std::size_t>(put_value(p, value_line) - text);
        value_count++;
        if (!read_pair()) {
            more = false;
            break;
        }
    }

    // A record that a failure cut short is not written: it would look
    // whole. One that the end of the input cut short is.
    if (!more && run_status() != 0) {
        if (text != record_text)
            std::free(text);
        return false;
    }

    if (length <= 64) {
        // The usual short line: fixed-size moves into the output. 64 bytes
        // of values hold 99.7% of the corpus's records and 84% of the
        // benchmark's; 32 or 128 moved callgrind's count by under 0.3%.
        char *p = output_room(24 + 64 + 4);
        p = format_u64(p, value_count / 3);
        std::memcpy(p, text, 64);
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
