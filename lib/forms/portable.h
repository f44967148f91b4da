// The portable form of the kernels (kernels.h): plain C++, for every
// machine, and the answer the other forms are held to.
#pragma once

namespace portable {

using namespace kernel_data;

inline unsigned lf_bits(const char *p)
{
    unsigned bits = 0;
    for (unsigned i = 0; i < 16; i++)
        bits |= static_cast<unsigned>(p[i] == '\n') << i;
    return bits;
}

inline std::uint64_t lf_bits64(const char *p)
{
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 64; i++)
        bits |= static_cast<std::uint64_t>(p[i] == '\n') << i;
    return bits;
}

inline std::uint64_t lowest_bit(std::uint64_t x)
{
    return x == 0 ? 64 : static_cast<unsigned>(__builtin_ctzll(x));
}

inline void keyword_bits(const char *p, std::uint64_t &lf, std::uint64_t &se)
{
    lf = se = 0;
    for (int i = 0; i < 64; i++) {
        lf |= static_cast<std::uint64_t>(p[i] == '\n') << i;
        se |= static_cast<std::uint64_t>(p[i] == 'S' || p[i] == 'E') << i;
    }
}

inline void short_line(char *dst, const char *src, std::size_t n)
{
    std::memcpy(dst, src, n - 1);
    dst[n - 1] = '\n';
    dst[n] = '\0';
}

inline bool may_be_code_zero_text(const char *text, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++)
        if (text[i] >= '1' && text[i] <= '9')
            return false;
    return true;
}

inline bool is_code_zero_text(const char *text, std::size_t n)
{
    n -= n >= 1 && text[n - 1] == '\r';
    return is_code_text(text, n, '0');
}

inline char *put_plain_value(char *p, const char *text, std::size_t n)
{
    unsigned kind = prefix_kind(text);
    bool negative = (kind & prefix_minus) != 0;
    if ((kind & prefix_text) != 0) {
        std::memcpy(p, "0\0\0\0\0\0\0", 8);
        return p + 1;
    }
    std::size_t end = negative;
    while (end < 16 && is_digit(text[end]))
        end++;
    bool exponent = false;
    for (std::size_t i = 0; i < n; i++)
        exponent |= is_letter_e(text[i]);
    if ((kind & prefix_other) != 0 || end == 0 || end > 8 || exponent)
        return nullptr;
    std::memcpy(p, text, 8);
    return p + end;
}

inline char *put_plain_exponent(char *p, const char *text, std::size_t n)
{
    std::size_t negative = text[0] == '-';
    std::size_t end = negative;
    while (end < 32 && is_digit(text[end]))
        end++;
    std::size_t k = end - negative; // integer digits
    if (k < 1 || k > 8 || text[negative] == '0')
        return nullptr;
    std::size_t at = 0; // the exponent's letter
    while (at < n && !is_letter_e(text[at]))
        at++;
    if (at == n)
        return nullptr;
    // Right after the integer digits, or after a point and fraction
    // digits only.
    bool mantissa = at == end;
    if (at > end && text[end] == '.') {
        mantissa = true;
        for (std::size_t i = end + 1; i < at; i++)
            mantissa &= is_digit(text[i]);
    }
    if (!mantissa)
        return nullptr;
    bool down = text[at + 1] == '-';
    std::size_t from = at + 1 + (down || text[at + 1] == '+');
    std::size_t count = 0;
    unsigned e = 0;
    while (from + count < 32 && is_digit(text[from + count]))
        e = e * 10 + static_cast<unsigned>(text[from + count++] - '0');
    if (count < 1 || count > 3)
        return nullptr;
    bool zero = down && e >= k;
    bool clamp = !down && e + k >= 11;
    if (!zero && !clamp)
        return nullptr;
    unsigned answer = zero ? 0 : 1 + static_cast<unsigned>(negative);
    std::memcpy(p, exponent_answers[answer], 11);
    return p + exponent_answer_sizes[answer];
}

} // namespace portable
