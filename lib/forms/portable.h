// The portable form of the kernels (kernels.h): plain C++, for every
// machine, and the answer the other forms are held to. It works on eight
// bytes at a time through 64-bit words read with load_le64, so that byte
// i of the text is bits 8i to 8i+7 of a word whatever the machine's byte
// order, and without a branch on the bytes it looks at.
#pragma once

namespace portable {

using namespace kernel_data;

// A word with the byte c in each of its 8 bytes; tops is the mask of each
// byte's top bit, and lows the mask of the seven bits below it.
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

// For a line of n bytes (n <= 32), in each of its four words k: every
// bit of the bytes before n (in[k][n]), the top bit of each (tops_in),
// bit 6 of each, which every letter has (bit6_in), and for the letter
// test, 0x20 in each byte before n and 0xFF in those after (past). Word
// first, so that a word's masks for every n lie in a row that n indexes
// by itself.
struct LineBytes {
    std::uint64_t in[4][33];
    std::uint64_t tops_in[4][33];
    std::uint64_t past[4][33];
    std::uint64_t bit6_in[4][33];
    constexpr LineBytes() : in{}, tops_in{}, past{}, bit6_in{}
    {
        for (unsigned n = 0; n <= 32; n++)
            for (unsigned i = 0; i < 32; i++) {
                unsigned shift = 8 * (i % 8);
                if (i < n) {
                    in[i / 8][n] |= std::uint64_t{0xFF} << shift;
                    tops_in[i / 8][n] |= std::uint64_t{0x80} << shift;
                    past[i / 8][n] |= std::uint64_t{0x20} << shift;
                    bit6_in[i / 8][n] |= std::uint64_t{0x40} << shift;
                } else {
                    past[i / 8][n] |= std::uint64_t{0xFF} << shift;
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

// The bytes of the 64 at p that are c, bit i for p[i]: row k of the 8 by
// 8 bits is word k's bytes that are not c, and the turned matrix is the
// map. Always inline, so that the loops that call it through lf_bits64
// are compiled as if it were written out there.
inline __attribute__((always_inline)) std::uint64_t byte_bits64(const char *p, unsigned c)
{
    std::uint64_t rows = 0;
    for (unsigned k = 0; k < 8; k++)
        rows |= (not_byte(load_le64(p + 8 * k), c) & tops) >> (7 - k);
    return ~transpose_bits(rows);
}

inline std::uint64_t lf_bits64(const char *p)
{
    return byte_bits64(p, '\n');
}

inline std::uint64_t ctrl_z_bits64(const char *p)
{
    return byte_bits64(p, 26);
}

// The programs' search for byte 26 in this form is the C library's
// memchr: on the machines that run this form the C library searches with
// the vector units that these kernels cannot name (s390x's vector
// facility, POWER's VSX), and elsewhere a word at a time, as these would.
// The two kernels here are the plain reading that the SIMD forms' own
// searches are held to.
constexpr bool ctrl_z_by_memchr = true;

// Whether any of the 128 bytes at p is byte 26: a top bit clear in the
// words' not_byte, all taken together.
inline bool has_ctrl_z128(const char *p)
{
    std::uint64_t others = tops;
    for (unsigned k = 0; k < 16; k++)
        others &= not_byte(load_le64(p + 8 * k), 26);
    return others != tops;
}

inline std::uint64_t trailing_zeros(std::uint64_t x)
{
    return x == 0 ? 64 : static_cast<unsigned>(__builtin_ctzll(x));
}

// Each half of the 64 bytes is one 8 by 8 matrix, the LFs of its four
// words in bits 0 to 3 of each byte and the first letters in bits 4 to
// 7: turned, its low four bytes are the half's LFs and its high four its
// letters. The seven low bits of a byte are tested against each of the
// three, and a byte with its top bit set is none of them. Out of line:
// the scan calls it only on the few blocks that may_begin_keyword lets
// through, and inline, its loads were shared with that test's and held
// across it, which cost the test's loop registers.
__attribute__((noinline)) inline void keyword_bits(const char *p, std::uint64_t &lf, std::uint64_t &se)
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

// For the cut's scan, which passes over most blocks: the LFs' parity
// from an LF test of each word, folded without a transpose, and the
// line starts that may begin with "SE" or "EN" by a test of the two
// bytes after each byte, the line at p[64] among them. The first byte of
// each start and the one after it, a and b, make a ^ 2b, which is 0xD9
// for both "SE" and "EN" and for few other pairs of text, and for no
// two bytes below 0x80 of which the second lacks bit 6, as every byte of
// a number or a group code does.
inline bool pair_may_begin_keyword(unsigned a, unsigned b)
{
    return ((a ^ (b << 1)) & 0xFF) == 0xD9;
}

// The answer for a block that the quick test below lets through, and
// bit 63 of lines for an LF at p[63]. For a block of bytes below 0x80 the
// quick test's answer stands, and lines, whose bits 0 and 63 it leaves
// clear, gets both for such an LF, its parity kept; for one with a byte
// from 0x80 up the LFs come from their exact mask, and the pair test is
// made at each line start in turn. Out of line, as few blocks of a
// drawing come here.
__attribute__((noinline)) inline bool may_begin_keyword_exactly(const char *p, bool starting, bool below_0x80,
                                                                std::uint64_t &lines)
{
    if (below_0x80) {
        std::uint64_t lf = p[63] == '\n';
        lines ^= lf << 63 | lf;
        return true;
    }
    lines = lf_bits64(p);
    std::uint64_t starts = (lines << 1) | static_cast<std::uint64_t>(starting);
    for (; starts != 0; starts &= starts - 1) {
        unsigned i = static_cast<unsigned>(__builtin_ctzll(starts));
        if (pair_may_begin_keyword(static_cast<unsigned char>(p[i]), static_cast<unsigned char>(p[i + 1])))
            return true;
    }
    return false;
}

// The quick test takes the 64 bytes to be below 0x80, as nearly every
// block of a drawing is, and finds out whether they are: each word's
// bytes xor an LF (t) are then below 0x80 too, and t + lows sets the top
// bit of each byte that is not an LF without a carry out of its byte. A
// line start's byte is 0 in (a ^ 2b ^ 0xD9) | t, whose top bits may be
// set elsewhere; of that word w, (w + lows) | w clears the top bit of
// each byte that is 0 and sets every other's. A carry of the sum that
// reaches a byte comes from a byte that is 0x81 or more, which the byte
// of an LF before "SE" or "EN" is not: its bytes a and b there are the
// LF and the S or E, and its t a byte below 0x80. A block it passes over
// has no line at p[64] that begins so either, and its lines leave bit 63
// clear: the next block need not look at its first line.
inline bool may_begin_keyword(const char *p, bool starting, std::uint64_t &lines)
{
    std::uint64_t fold = 0, high = 0;
    std::uint64_t miss = ~std::uint64_t{0}; // top bit clear where a line may begin so
    for (unsigned k = 0; k < 8; k++) {
        std::uint64_t t = load_le64(p + 8 * k) ^ each_byte('\n');
        fold ^= t + lows;
        high |= t;
        std::uint64_t first = load_le64(p + 8 * k + 1);
        std::uint64_t second = load_le64(p + 8 * k + 2);
        std::uint64_t w = (first ^ (second << 1) ^ each_byte(0xD9)) | t;
        miss &= (w + lows) | w;
    }
    // The top bits of the bytes that are not an LF, 64 of them, an even
    // number, moved down a bit.
    lines = (fold & tops) >> 1;
    // A byte from 0x80 up lets the block through to the test above.
    if (__builtin_expect((miss & ~high & tops) != tops, 0) ||
        (starting && pair_may_begin_keyword(static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]))))
        return may_begin_keyword_exactly(p, starting, (high & tops) == 0, lines);
    return false;
}

// Keeps the line's bytes, clears the rest, and puts the LF in at n - 1.
inline void short_line(char *dst, const char *src, std::size_t n)
{
    for (unsigned k = 0; k < 2; k++) {
        std::uint64_t keep = line_bytes.in[k][n - 1];
        std::uint64_t lf = line_bytes.in[k][n] & ~keep & each_byte('\n');
        store_le64(dst + 8 * k, (load_le64(src + 8 * k) & keep) | lf);
    }
}

// The n lowest bits of bits (n <= 32), the rest cleared.
inline std::uint32_t keep_low_bits(std::uint32_t bits, std::size_t n)
{
    return bits & low_masks.of[n];
}

// A group-code line has seldom more than 8 characters: the second word
// is looked at only for one that has.
inline bool may_be_code_zero_text(const char *text, std::size_t n)
{
    std::uint64_t digits = nonzero_digits(load_le64(text)) & line_bytes.tops_in[0][n];
    if (__builtin_expect(n > 8, 0))
        digits |= nonzero_digits(load_le64(text + 8)) & line_bytes.tops_in[1][n];
    return digits == 0;
}

// Every byte before the line end is a blank, a tab or a "0", and there
// is one "0", in one word or the other.
inline bool is_code_zero_text(const char *text, std::size_t n)
{
    std::size_t m = without_cr(text, n);
    std::uint64_t bad = 0, zeros[2];
    for (unsigned k = 0; k < 2; k++) {
        std::uint64_t x = load_le64(text + 8 * k);
        std::uint64_t in = line_bytes.in[k][m] & tops;
        // A blank and a "0" differ in one bit only, and no other byte
        // becomes a blank without it.
        bad |= not_byte(x & ~each_byte(0x10), ' ') & not_byte(x, '\t') & in;
        zeros[k] = ~not_byte(x, '0') & in;
    }
    std::uint64_t z = zeros[0] | zeros[1];
    return ((bad == 0) & ((zeros[0] == 0) != (zeros[1] == 0)) & ((z & (z - 1)) == 0)) != 0;
}

// What put_plain_value makes of a value's first two bytes. For a first
// byte c, row[c] is its row, and the value's shape is row[c] + z, z 1 when
// the second byte is a "0". Of each shape: ends has bit i set when a
// value whose first byte is followed by i digits (i < 9) is taken as it
// stands, and all 32 bits for text, which is taken whatever follows;
// keep and put make the value's first 8 bytes what is written, and
// digits keeps the count of digits after the first byte, which text
// writes none of.
struct PlainShapes {
    unsigned char row[256];
    std::uint32_t ends[10];
    std::uint32_t digits[10];
    std::uint64_t keep[10];
    std::uint64_t put[10];
    constexpr PlainShapes()
        : row{}, ends{0xFF, 0xFF, 0x01, 0, 0xFE, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0}, digits{}, keep{}, put{}
    {
        for (unsigned c = 0; c < 256; c++) {
            unsigned k = prefixes.byte_class[c];
            row[c] = static_cast<unsigned char>(k == byte_digit   ? 0
                                                : k == byte_zero  ? 2
                                                : k == byte_minus ? 4
                                                : k == byte_text  ? 6
                                                                  : 8);
        }
        for (unsigned shape = 0; shape < 10; shape++) {
            bool text = shape == 6 || shape == 7;
            digits[shape] = text ? 0 : ~0u;
            keep[shape] = text ? 0 : ~std::uint64_t{0};
            put[shape] = text ? '0' : 0;
        }
    }
};
inline constexpr PlainShapes plain_shapes{};

// Whether the n bytes at text hold an "e" or an "E": each word with its
// bytes past n made 0xFF, and the letter made 0, and a zero byte looked
// for. A borrow of the test can only set bits above a zero byte, so that
// whether there is one is exact.
inline bool has_letter_e(const char *text, std::size_t n)
{
    std::uint64_t e = 0;
    for (unsigned k = 0; k < 4; k++) {
        std::uint64_t x = (load_le64(text + 8 * k) | line_bytes.past[k][n]) ^ each_byte('e');
        e |= (x - each_byte(1)) & ~x;
    }
    return (e & tops) != 0;
}

// The value's shape from its first two bytes (plain_shapes), and the digits
// that follow the first byte from the word after it, without a branch
// between text and numbers, which come at random. An exponent's letter
// is looked for only in a number that has a letter at all among its n
// bytes (a byte with bit 6 set), which few have: most are digits and a
// point.
inline __attribute__((always_inline)) char *put_plain_value(char *p, const char *text, std::size_t n)
{
    std::uint64_t w = load_le64(text);
    // The digits of bytes 1 to 8 in a row, 0 to 8 of them: the first byte
    // that is not one, by the top bit of its byte (8 for none, from the 64
    // trailing zeros of 0).
    std::uint64_t t = load_le64(text + 1) ^ each_byte('0');
    std::uint64_t not_digit = (((t & lows) + each_byte(0x80 - 10)) | t) & tops;
    auto after = static_cast<unsigned>(trailing_zeros(not_digit) >> 3);
    unsigned shape = plain_shapes.row[static_cast<unsigned char>(text[0])] + static_cast<unsigned>(text[1] == '0');
    std::uint32_t ends = plain_shapes.ends[shape];
    std::uint64_t letters = (w & line_bytes.bit6_in[0][n]) | (load_le64(text + 8) & line_bytes.bit6_in[1][n]) |
                            (load_le64(text + 16) & line_bytes.bit6_in[2][n]);
    if (__builtin_expect(n > 24, 0))
        letters |= load_le64(text + 24) & line_bytes.bit6_in[3][n];
    // A number with a letter is looked at again; text is taken whatever
    // its letters (keep is 0).
    std::uint64_t keep = plain_shapes.keep[shape];
    if (__builtin_expect(((ends >> after) & 1) == 0, 0) || __builtin_expect((letters & keep) != 0, 0)) {
        if (((ends >> after) & 1) == 0 || has_letter_e(text, n))
            return nullptr;
    }
    // Text is "0", one byte, without a branch.
    store_le64(p, (w & keep) | plain_shapes.put[shape]);
    return p + ((after & plain_shapes.digits[shape]) + 1);
}

// A byte at a time: the answer the other forms are held to. The record
// loop of this form takes a pair's lines one at a time instead
// (pairs_at_once), its line tests looking at each line's first words
// only.
inline PairBits pair_bits(const char *p)
{
    PairBits bits{0, 0, 0};
    for (unsigned i = 0; i < pair_read; i++) {
        char c = p[i];
        bits.nonzero |= std::uint32_t{c >= '1' && c <= '9'} << i;
        bits.zero |= std::uint32_t{c == '0'} << i;
        bits.letter_e |= std::uint32_t{is_letter_e(c)} << i;
    }
    return bits;
}
constexpr bool pairs_at_once = false;
constexpr std::uint64_t pair_lf_stops = std::uint64_t{3} << pair_read;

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
    std::memcpy(p, exponent_answers[answer], value_store_max);
    return p + exponent_answer_sizes[answer];
}

} // namespace portable
