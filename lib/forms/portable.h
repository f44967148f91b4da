// The portable form of the kernels (kernels.h): plain C++, for every
// machine, and the answer the other forms are held to. It works on eight
// bytes at a time through 64-bit words read with load_le64, so that byte
// i of the text is bits 8i to 8i+7 of a word whatever the machine's byte
// order, and without a branch on the bytes it looks at.
#pragma once

namespace portable {

using namespace kernel_data;

// Each byte of a word: the constant c in every byte, and the top bit of
// each byte and the rest.
constexpr std::uint64_t each_byte(unsigned c)
{
    return 0x0101010101010101u * c;
}
constexpr std::uint64_t tops = each_byte(0x80);
constexpr std::uint64_t lows = each_byte(0x7F);

// The top bit set in each byte of x that is not c, clear in each that is;
// the lower bits are left as they come. Exact in every byte: the sum of
// the low seven bits cannot carry out of its byte.
inline std::uint64_t not_byte(std::uint64_t x, unsigned c)
{
    std::uint64_t t = x ^ each_byte(c);
    return ((t & lows) + lows) | t;
}

// The top bits of the 8 bytes of m (nothing else set), byte i's in bit i:
// the multiply moves each to bit 56 + i, and none of its other products
// reaches bit 56 or meets another.
inline unsigned top_bits(std::uint64_t m)
{
    return static_cast<unsigned>((m * 0x0002040810204081u) >> 56);
}

// The 8 by 8 bits of x, bit k of byte i moved to bit i of byte k.
inline std::uint64_t transpose_bits(std::uint64_t x)
{
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAu;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCu;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0u;
    return x ^ t ^ (t << 28);
}

// For a line of n bytes (n <= 32), in each of its four words: every bit
// of the bytes before n (in), the top bit of each (tops_in), and for the
// letter test, 0x20 in each byte before n and 0xFF in those after
// (past).
struct LineBytes {
    std::uint64_t in[33][4];
    std::uint64_t tops_in[33][4];
    std::uint64_t past[33][4];
    constexpr LineBytes() : in{}, tops_in{}, past{}
    {
        for (unsigned n = 0; n <= 32; n++)
            for (unsigned i = 0; i < 32; i++) {
                unsigned shift = 8 * (i % 8);
                if (i < n) {
                    in[n][i / 8] |= std::uint64_t{0xFF} << shift;
                    tops_in[n][i / 8] |= std::uint64_t{0x80} << shift;
                    past[n][i / 8] |= std::uint64_t{0x20} << shift;
                } else {
                    past[n][i / 8] |= std::uint64_t{0xFF} << shift;
                }
            }
    }
};
inline constexpr LineBytes line_bytes{};

// The top bit of each byte of x that is a digit other than "0": the two
// sums tell bytes from "1" up and from ":" up apart, a byte with its top
// bit set aside; the bits below the top ones are left as they come.
inline std::uint64_t nonzero_digits(std::uint64_t x)
{
    std::uint64_t low = x & lows;
    std::uint64_t digits = (low + each_byte(0x80 - '1')) ^ (low + each_byte(0x80 - ':'));
    return (digits | x) ^ x; // without the bytes whose top bit is set
}

// The top bit of each byte of x that is a decimal digit, the bits below
// the top ones left as they come.
inline std::uint64_t digit_tops(std::uint64_t x)
{
    std::uint64_t low = x & lows;
    std::uint64_t digits = (low + each_byte(0x80 - '0')) ^ (low + each_byte(0x80 - ':'));
    return (digits | x) ^ x;
}

inline unsigned lf_bits(const char *p)
{
    unsigned other = top_bits(not_byte(load_le64(p), '\n') & tops) |
                     top_bits(not_byte(load_le64(p + 8), '\n') & tops) << 8;
    return ~other & 0xFFFFu;
}

// Row k of the 8 by 8 bits is word k's bytes that are not an LF, and the
// turned matrix is the map.
inline std::uint64_t lf_bits64(const char *p)
{
    std::uint64_t rows = 0;
    for (unsigned k = 0; k < 8; k++)
        rows |= (not_byte(load_le64(p + 8 * k), '\n') & tops) >> (7 - k);
    return ~transpose_bits(rows);
}

inline std::uint64_t lowest_bit(std::uint64_t x)
{
    return x == 0 ? 64 : static_cast<unsigned>(__builtin_ctzll(x));
}

// Each half of the 64 bytes is one 8 by 8 matrix, the LFs of its four
// words in bits 0 to 3 of each byte and the first letters in bits 4 to
// 7: turned, its low four bytes are the half's LFs and its high four its
// letters. The seven low bits of a byte are tested against each of the
// three, and a byte with its top bit set is none of them.
inline void keyword_bits(const char *p, std::uint64_t &lf, std::uint64_t &se)
{
    std::uint64_t half[2];
    for (unsigned h = 0; h < 2; h++) {
        std::uint64_t rows = 0;
        for (unsigned k = 0; k < 4; k++) {
            std::uint64_t x = load_le64(p + 32 * h + 8 * k);
            std::uint64_t low = x & lows;
            std::uint64_t not_lf = ((low ^ each_byte('\n')) + lows) | x;
            std::uint64_t not_se = (((low ^ each_byte('S')) + lows) & ((low ^ each_byte('E')) + lows)) | x;
            rows |= (not_lf & tops) >> (7 - k) | (not_se & tops) >> (3 - k);
        }
        half[h] = ~transpose_bits(rows);
    }
    lf = (half[0] & 0xFFFFFFFFu) | half[1] << 32;
    se = half[0] >> 32 | (half[1] & ~std::uint64_t{0xFFFFFFFFu});
}

// The line's bytes kept, the rest cleared, and the LF put in at n - 1.
inline void short_line(char *dst, const char *src, std::size_t n)
{
    for (unsigned k = 0; k < 2; k++) {
        std::uint64_t keep = line_bytes.in[n - 1][k];
        std::uint64_t lf = line_bytes.in[n][k] & ~keep & each_byte('\n');
        store_le64(dst + 8 * k, (load_le64(src + 8 * k) & keep) | lf);
    }
}

// A group-code line has seldom more than 8 characters: the second word
// is looked at only for one that has.
inline bool may_be_code_zero_text(const char *text, std::size_t n)
{
    std::uint64_t digits = nonzero_digits(load_le64(text)) & line_bytes.tops_in[n][0];
    if (__builtin_expect(n > 8, 0))
        digits |= nonzero_digits(load_le64(text + 8)) & line_bytes.tops_in[n][1];
    return digits == 0;
}

// n, less one for a CR at its end: the length of a line's text in place.
inline std::size_t without_cr(const char *text, std::size_t n)
{
    return n - ((n != 0) & (text[n - (n != 0)] == '\r'));
}

// Every byte before the line end is a blank, a tab or a "0", and there
// is one "0", in one word or the other.
inline bool is_code_zero_text(const char *text, std::size_t n)
{
    std::size_t m = without_cr(text, n);
    std::uint64_t bad = 0, zeros[2];
    for (unsigned k = 0; k < 2; k++) {
        std::uint64_t x = load_le64(text + 8 * k);
        std::uint64_t in = line_bytes.in[m][k] & tops;
        // A blank and a "0" differ in one bit only, and no other byte
        // becomes a blank without it.
        bad |= not_byte(x & ~each_byte(0x10), ' ') & not_byte(x, '\t') & in;
        zeros[k] = ~not_byte(x, '0') & in;
    }
    std::uint64_t z = zeros[0] | zeros[1];
    return ((bad == 0) & ((zeros[0] == 0) != (zeros[1] == 0)) & ((z & (z - 1)) == 0)) != 0;
}

// The value's form from its first two bytes (prefix_kind), the length of
// its sign and digits from the first word, and an exponent's letter from
// all four words, without a branch between text and numbers, which come
// at random.
inline __attribute__((always_inline)) char *put_plain_value(char *p, const char *text, std::size_t n)
{
    unsigned kind = prefix_kind(text);
    unsigned is_text = kind & prefix_text;
    unsigned negative = (kind >> 1) & 1;
    // The sign and digits of the first nine bytes, a bit each; their
    // length, at most 9, is the place of the first bit that is not set.
    std::uint64_t w = load_le64(text);
    std::uint64_t digits = (digit_tops(w) & tops) | std::uint64_t{negative} << 7;
    unsigned lead = top_bits(digits) | static_cast<unsigned>(is_digit(text[8])) << 8;
    unsigned end = static_cast<unsigned>(__builtin_ctz(~lead));
    // Any "e" or "E" among the n bytes: each word with its bytes past n
    // made 0xFF, and the letter made 0, and a zero byte looked for. A
    // borrow of the test can only set bits above a zero byte, so that
    // whether there is one is exact. Values of more than 24 characters
    // are few, and their last word is looked at apart.
    std::uint64_t e = 0;
    for (unsigned k = 0; k < 3; k++) {
        std::uint64_t x = (load_le64(text + 8 * k) | line_bytes.past[n][k]) ^ each_byte('e');
        e |= (x - each_byte(1)) & ~x;
    }
    if (__builtin_expect(n > 24, 0)) {
        std::uint64_t x = (load_le64(text + 24) | line_bytes.past[n][3]) ^ each_byte('e');
        e |= (x - each_byte(1)) & ~x;
    }
    // Set for any other form of number: more than eight characters of
    // sign and digits, an exponent, or another beginning.
    std::uint64_t other = (kind & prefix_other) | ((((end - 1) >> 3) | (e & tops)) & (0 - std::uint64_t{is_text ^ 1}));
    if (other != 0)
        return nullptr;
    // The first 8 bytes as they stand, or "0" for text.
    w ^= (w ^ '0') & (0 - std::uint64_t{is_text});
    store_le64(p, w);
    return p + (end | is_text);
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
