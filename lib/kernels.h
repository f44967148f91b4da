// The SIMD kernels of the hot paths, all in one place. Each kernel has one
// name and a form in each namespace of the list below (DXF_FORMS), a
// header each in forms/: portable (plain C++ on 64-bit words, every
// machine), sse2 (every x86-64, and 32-bit x86 CPUs that have it), avx2
// (most x86-64 machines in use; compiled by target attribute, so that the
// build still runs everywhere) and neon (every little-endian AArch64; a
// big-endian one takes the portable form). Every form of a kernel takes
// the same arguments and gives the same answer; the unit tests and the
// fuzz targets hold each form the machine can run to the portable one.
//
// The loops that call the kernels on every byte or pair (the LF map, the
// search for byte 26, the record loop, the cut's scan, the binary cut's
// copy loop) are built once for each form in the build (each_form.inc),
// and each program runs the widest form its CPU has, chosen once at
// start-up (kernels_form); every call of a kernel goes through that form.
// A new form NAME is a header in forms/ with every kernel below in
// namespace NAME, which defines DXF_HAVE_NAME (1 where the build has the
// form) and, where the form is compiled by target attribute, DXF_NAME_BEGIN
// and DXF_NAME_END around it; its #include below, an entry in DXF_FORMS, a
// block in each_form.inc that builds the loops for it, and a case in runs()
// of kernels.cpp, which says whether this machine's CPU runs it; and its
// form of dxfsection's own kernel, in dxfsection/sixteen_digits.h.
#pragma once

#include "group_code.h"
#include "kernel_reads.h"
#include "lines.h"
#include "words.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef DXFINTS_PORTABLE_KERNELS
#define DXFINTS_PORTABLE_KERNELS 0
#endif

// The most bytes that a value's writer stores from the place it is given
// (put_plain_value and put_plain_exponent below, and the record loop's
// other writers of a value), whatever the end it returns: the record loop
// leaves that much room for each value.
constexpr std::size_t value_store_max = 11;

// What the forms share: the tables they load, and the byte tests they are
// built of.
namespace kernel_data {

// low_masks.of[n]: the mask of the n lowest bits, for n from 0 to 32, as
// a mask of a line's first n bytes in a word of one bit a byte. A load,
// where a shift by a variable count would take three instructions.
struct LowMasks {
    std::uint32_t of[33];
    constexpr LowMasks() : of{}
    {
        for (unsigned n = 0; n <= 32; n++)
            of[n] = n == 32 ? ~0u : (1u << n) - 1;
    }
};
inline constexpr LowMasks low_masks{};

// The letter of an exponent, in either case.
inline bool is_letter_e(char c)
{
    return (c | 0x20) == 'e';
}

// The first bytes of a value that make it more than plain text: digits,
// a point, a sign, and the white space value_to_int passes over (but for
// LF, which in a value line's text can only be the end of an empty line).
constexpr std::uint64_t number_starts = (std::uint64_t{0x3FF} << '0') | std::uint64_t{1} << '.' |
                                        std::uint64_t{1} << '+' | std::uint64_t{1} << '-' | std::uint64_t{1} << ' ' |
                                        std::uint64_t{1} << '\t' | std::uint64_t{1} << '\v' | std::uint64_t{1} << '\f' |
                                        std::uint64_t{1} << '\r';

// What the first two bytes of a value line make of it. Each byte is one
// of five classes, and each pair of classes one of three kinds: text, a
// number that put_plain_value takes as it stands (a digit, "0" alone, or
// "-" and a digit other than 0), or any other shape.
enum ByteClass : unsigned char { byte_text, byte_zero, byte_digit, byte_minus, byte_other };
enum PrefixKind : unsigned char { prefix_text = 1, prefix_minus = 2, prefix_other = 4 };

struct Prefixes {
    unsigned char byte_class[256];
    unsigned char kind[5][5];
    constexpr Prefixes() : byte_class{}, kind{}
    {
        for (unsigned c = 0; c < 256; c++) {
            bool starts = c < 64 && ((number_starts >> c) & 1) != 0;
            byte_class[c] = !starts                ? byte_text
                            : c == '0'             ? byte_zero
                            : c >= '1' && c <= '9' ? byte_digit
                            : c == '-'             ? byte_minus
                                                   : byte_other;
        }
        for (unsigned first = 0; first < 5; first++)
            for (unsigned second = 0; second < 5; second++) {
                unsigned char k = prefix_other;
                if (first == byte_text)
                    k = prefix_text;
                else if (first == byte_digit || (first == byte_zero && second != byte_zero && second != byte_digit))
                    k = 0;
                else if (first == byte_minus && second == byte_digit)
                    k = prefix_minus;
                kind[first][second] = k;
            }
    }
};
inline constexpr Prefixes prefixes{};

inline unsigned prefix_kind(const char *text)
{
    return prefixes.kind[prefixes.byte_class[static_cast<unsigned char>(text[0])]]
                        [prefixes.byte_class[static_cast<unsigned char>(text[1])]];
}

// The first byte written for a value that begins with byte c and that
// put_plain_value takes: c itself, or the "0" of text.
struct PlainFirstBytes {
    unsigned char of[256];
    constexpr PlainFirstBytes() : of{}
    {
        for (unsigned c = 0; c < 256; c++)
            of[c] = static_cast<unsigned char>(prefixes.byte_class[c] == byte_text ? '0' : c);
    }
};
inline constexpr PlainFirstBytes plain_first_bytes{};

// Writes at p what put_plain_value writes for a value it takes: the
// line's first 8 bytes, the first of them "0" when it is text (is_text
// 1, end 0), without a branch. Returns the end of what counts: end
// bytes of sign and digits for a number, 1 for text.
static_assert(sizeof(std::uint64_t) <= value_store_max, "put_plain_text stores a word");
inline char *put_plain_text(char *p, const char *text, unsigned end, unsigned is_text)
{
    std::uint64_t first = plain_first_bytes.of[static_cast<unsigned char>(text[0])];
    store_le64(p, (load_le64(text) & ~std::uint64_t{0xFF}) | first);
    return p + (end | is_text);
}

// The bytes of a pair that the record loop tests, as pair_bits finds
// them among the pair_read bytes from its start: a mask of each kind,
// bit i for the pair's byte i.
struct PairBits {
    std::uint32_t nonzero;  // digits other than "0"
    std::uint32_t zero;     // "0"s
    std::uint32_t letter_e; // "e"s and "E"s
};

// What put_plain_bits makes of a value line that begins with byte c. Its
// end is the count of bytes before the first that is not a digit, the
// first byte counted when sign[c] is 1 (a "-", and text); a "0" counts
// as a digit only at the places zeros[c] keeps, not right after a "-";
// and text[c] is 2 for text, whose end is 1 whatever follows. ends[c] has
// bit i set when a value of end i is taken as it stands: one to eight
// digits that do not begin with 0, "0" alone, or a "-" and one to seven
// digits, and text. exponent[c] keeps the letters of an exponent that
// rule a number out, and none for text; first[c] turns the first byte
// into the one written, "0" for text.
struct PlainStarts {
    std::uint32_t sign[256];
    std::uint32_t zeros[256];
    std::uint64_t text[256];
    std::uint32_t ends[256];
    std::uint32_t exponent[256];
    std::uint64_t first[256];
    constexpr PlainStarts() : sign{}, zeros{}, text{}, ends{}, exponent{}, first{}
    {
        for (unsigned c = 0; c < 256; c++) {
            unsigned k = prefixes.byte_class[c];
            sign[c] = k == byte_minus || k == byte_text;
            zeros[c] = k == byte_minus ? ~2u : ~0u;
            text[c] = k == byte_text ? 2 : 0;
            ends[c] = k == byte_digit   ? 0x1FE
                      : k == byte_zero  ? 0x002
                      : k == byte_minus ? 0x1FC
                      : k == byte_text  ? 0x002
                                        : 0;
            exponent[c] = k == byte_text ? 0 : ~0u;
            first[c] = k == byte_text ? c ^ unsigned { '0' } : 0;
        }
    }
};
inline constexpr PlainStarts plain_starts{};

// put_plain_value from a pair's bits, for the forms whose record loop
// finds them for the whole pair at once (pair_bits): nonzero and zero
// are the value line's, bit i for text[i], and letter_e has a bit set if
// the line holds an exponent's letter (it may have others, of the bytes
// before the line: a value is then left to the careful path). Takes what
// put_plain_value takes, and writes the same, but for a value whose sign
// and digits reach a byte that nonzero marks whatever it is (pair_bits),
// which is left to the careful path too.
inline char *put_plain_bits(char *p, const char *text, std::uint32_t nonzero, std::uint32_t zero,
                            std::uint32_t letter_e)
{
    unsigned c = static_cast<unsigned char>(text[0]);
    std::uint32_t digits = nonzero | (zero & plain_starts.zeros[c]) | plain_starts.sign[c];
    auto end = static_cast<std::size_t>(__builtin_ctzll(~std::uint64_t{digits} | plain_starts.text[c]));
    // end is at most 32, a count that a 64-bit word may be shifted by.
    if (((std::uint64_t{plain_starts.ends[c]} >> end) & 1) == 0 || (letter_e & plain_starts.exponent[c]) != 0)
        return nullptr;
    store_le64(p, load_le64(text) ^ plain_starts.first[c]);
    return p + end;
}

// The decimal text of the values an exponent most often gives: 0 and the
// two clamps, each padded so that value_store_max bytes may be copied.
inline constexpr char exponent_answers[3][16] = {"0", "2147483647", "-2147483648"};
inline constexpr unsigned char exponent_answer_sizes[3] = {1, 10, 11};
static_assert(sizeof exponent_answers[0] >= value_store_max, "an answer is copied whole");
static_assert(sizeof "-2147483648" - 1 <= value_store_max, "the longest decimal of a 32-bit value is stored whole");

// What put_plain_exponent makes of a value line once a form has found the
// decimal digits among its first value_read bytes (a mask, bit i for
// text[i]) and the index at of its first "e" or "E", before the line's
// end (so at < value_read, and exponent_read bytes readable). Writes the
// answer at p and returns its end, or returns nullptr for a number whose
// exponent does not plainly give 0 or a clamp.
inline char *put_exponent_answer(char *p, const char *text, std::uint32_t digit, unsigned at)
{
    unsigned negative = text[0] == '-';
    unsigned end = static_cast<unsigned>(__builtin_ctz(~(digit | negative))); // sign and integer digits
    unsigned k = end - negative;
    unsigned leading = (k - 1 < 8) & (static_cast<unsigned char>(text[negative]) != '0');
    // The exponent's letter right after the integer digits, or after a
    // point and fraction digits only.
    unsigned fraction = ((1u << at) - 1) & ~((2u << end) - 1);
    unsigned mantissa = (at == end) | ((text[end] == '.') & ((digit & fraction) == fraction) & (at > end));
    unsigned char sign = static_cast<unsigned char>(text[at + 1]);
    unsigned down = sign == '-';
    unsigned from = at + 1 + (down | (sign == '+'));
    unsigned count = static_cast<unsigned>(__builtin_ctzll(~(std::uint64_t{digit} >> from))); // from <= 33
    // Up to three exponent digits, right-aligned in three bytes.
    std::uint32_t w = (load_le32(text + from) - 0x30303030u) << (8 * ((3 - count) & 3));
    unsigned e = (w & 0xFF) * 100 + ((w >> 8) & 0xFF) * 10 + ((w >> 16) & 0xFF);
    unsigned zero = down & (e >= k);
    unsigned clamp = (down ^ 1) & (e + k >= 11);
    unsigned plain = leading & mantissa & (count - 1 < 3) & (zero | clamp);
    if (plain == 0)
        return nullptr;
    unsigned answer = (zero ^ 1) * (1 + negative);
    std::memcpy(p, exponent_answers[answer], value_store_max);
    return p + exponent_answer_sizes[answer];
}

// For a line of n characters, its LF counted (short_line): a mask of the
// bytes of the input to keep, and the LF and the NUL that end it.
struct ShortLineMasks {
    alignas(16) unsigned char keep[16][16];
    alignas(16) unsigned char lf[16][16];
    constexpr ShortLineMasks() : keep{}, lf{}
    {
        for (int n = 1; n < 16; n++)
            for (int i = 0; i < 16; i++) {
                keep[n][i] = i < n - 1 ? 0xFF : 0;
                lf[n][i] = i == n - 1 ? '\n' : 0;
            }
    }
};
inline constexpr ShortLineMasks short_line_masks{};

} // namespace kernel_data

// The kernels, as each form has them:
//
// lf_bits64(p): a mask of the bytes of the 64 at p that are an LF, bit i
//   for p[i].
//
// ctrl_z_bits64(p): a mask of the bytes of the 64 at p that are byte 26
//   (Ctrl-Z, which ends the text of a drawing where one comes), bit i for
//   p[i].
//
// has_ctrl_z128(p): whether any of the 128 bytes at p is byte 26: the
//   search's test of the blocks that hold none, most of them.
//
// trailing_zeros(x): the count of trailing zero bits of x, which is the
//   bit index of its lowest set bit; 64 when x is 0.
//
// keyword_bits(p, lf, se): masks of the bytes of the 64 at p that are an
//   LF, and of those that are an S or an E, the first letters of SECTION
//   and ENDSEC.
//
// may_begin_keyword(p, starting, lines): the cut's quick test of the 64
//   bytes at p, starting true when p[0] begins a line. True when a line
//   that begins among them (at p[0] if starting, and after each LF)
//   begins with "SE" or "EN", as SECTION and ENDSEC do, its second byte
//   perhaps p[64]; false when every such line, and the one at p[64] when
//   p[63] is an LF, begins with two bytes of numbers and group codes
//   (digits, blanks, tabs, signs, points, CR, LF); either for the rest,
//   as the form finds cheapest. lines gets a word with an odd number of
//   bits set when the LFs among the 64 are odd in number, and bit 63 set
//   when p[63] is an LF (the LF mask does); but a false answer that has
//   looked at the line at p[64] too, its bytes p[64] and p[65], may leave
//   bit 63 clear when that line does not begin with "SE" or "EN", so that
//   the next block need not look at its first line. keyword_read bytes
//   may be read.
//
// short_line(dst, src, n): writes at dst the line of n characters at src
//   (1 <= n < short_line_read), its last character replaced by an LF
//   (which stands in for a CR LF where there was one), and a NUL.
//   short_line_read bytes of src may be read, and as many of dst
//   written: the bytes after the NUL are left as the form makes them.
//
// On a group-code line in the read buffer, n characters without the LF
// (n < code_read), a CR before the LF still among them, and code_read
// bytes readable:
// may_be_code_zero_text(text, n): false when the line holds a digit other
//   than "0", so that it cannot be group code 0. Most group-code lines
//   are ruled out by it; the record loop makes the full test only on the
//   others, mostly the group codes 0 that end records.
// is_code_zero_text(text, n): true if the line is group code 0 as
//   is_code_zero reads it.
//
// On a value line in the read buffer, n characters without the LF
// (n < value_read), a CR before the LF still among them, and value_read
// bytes readable (exponent_read for put_plain_exponent), each writes at p
// the decimal text of value_to_int of the line and returns its end, or
// returns nullptr for a line it does not take; up to value_store_max
// bytes may be stored from p either way:
// put_plain_value(p, text, n): text (a letter first, an empty line, a
//   NUL), which is 0, and an optional "-" with one to eight digits and no
//   "e" or "E" in the line. What follows the digits cannot change the
//   value (a NUL ends the line early, which only hides an exponent), so
//   the decimal text is the sign and the digits as they stand, unless
//   they begin with a zero ("-0", "01"): those are not taken. "0.0" is
//   "0" as it stands.
// put_plain_exponent(p, text, n): a number with an exponent whose value
//   is plainly 0 or a clamp, as some writers put a tiny or a huge
//   coordinate ("1e-016", "-3.5e-015", "1.000000000000000E+20"): an
//   optional "-", an integer part of one to eight digits that does not
//   begin with 0, perhaps a point and fraction digits, and an exponent of
//   one to three digits that takes all the integer digits away or makes
//   more than ten.

// On a pair in place that lies within pair_read bytes from its start,
// its two LFs among them:
// pair_bits(p): the PairBits of the pair_read bytes at p, for a form
//   whose record loop tests both lines of a pair from one load of them
//   (pairs_at_once true), with put_plain_bits. Exact for the first
//   code_read bytes and for every letter e; of the bytes after the first
//   code_read, nonzero and zero are exact, or nonzero marks them all and
//   zero none, as the form finds cheapest. A form whose loop tests a line
//   at a time has it too, for the tests.
// pairs_at_once: true where the form's record loop takes a pair's two
//   lines from pair_bits, false where it tests a line at a time, as the
//   form finds cheapest.
// pair_lf_stops: bits set in a pair's map word (mapped_lfs) before the
//   loop takes its trailing zeros, past the pair_read bytes that a pair
//   taken at once lies in: none in a form whose trailing_zeros of 0 is 64
//   without a test, and so that the word is never 0 in the others.
// keep_low_bits(bits, n): bits with all but the n lowest cleared (n <=
//   32), the mask of a pair's first n bytes.

// The forms in the order of their list, not sorted: avx2.h builds on
// sse2.h (DXF_HAVE_SSE2).
// clang-format off
#include "forms/portable.h"
#include "forms/sse2.h"
#include "forms/avx2.h"
#include "forms/neon.h"
// clang-format on

// The forms, in one list: X(NAME, BUILT, ...) for each, BUILT 1 when the
// build has it, from the plainest to the widest. The forms of one CPU
// family come after the portable one, and a program takes the last that
// its CPU runs. The arguments after X are handed to it.
#define DXF_FORMS(X, ...)                                                                                              \
    X(portable, 1, __VA_ARGS__)                                                                                        \
    X(sse2, DXF_HAVE_SSE2, __VA_ARGS__)                                                                                \
    X(avx2, DXF_HAVE_AVX2, __VA_ARGS__)                                                                                \
    X(neon, DXF_HAVE_NEON, __VA_ARGS__)

// DXF_IF(BUILT, ...): what follows, where BUILT is 1; nothing where it
// is 0. DXF_IF_NOT the other way round.
#define DXF_IF(built, ...) DXF_IF_(built, __VA_ARGS__)
#define DXF_IF_(built, ...) DXF_IF_##built(__VA_ARGS__)
#define DXF_IF_1(...) __VA_ARGS__
#define DXF_IF_0(...)
#define DXF_IF_NOT(built, ...) DXF_IF_NOT_(built, __VA_ARGS__)
#define DXF_IF_NOT_(built, ...) DXF_IF_NOT_##built(__VA_ARGS__)
#define DXF_IF_NOT_1(...)
#define DXF_IF_NOT_0(...) __VA_ARGS__

#define DXF_FORM_ENUM_(name, built, ...) name,
enum class Form : unsigned char { DXF_FORMS(DXF_FORM_ENUM_, ) };
#undef DXF_FORM_ENUM_

#define DXF_FORM_COUNT_(name, built, ...) +1
constexpr unsigned form_count = 0 DXF_FORMS(DXF_FORM_COUNT_, );
#undef DXF_FORM_COUNT_

// The name of a form, as the tests and benchmarks show it.
const char *form_name(Form form);

// Whether the build has the form and this machine's CPU runs it, as the
// C library sees the CPU: on glibc, GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2
// keeps the avx2 form off, and -SSE2 the sse2 and avx2 forms, as it keeps
// glibc's own functions off them (kernels.cpp).
bool form_runs(Form form);

// The form the programs run: the widest that runs, chosen once.
Form kernels_form();

// For the tests and benchmarks, which run each form in turn: takes form
// if it runs (true), or leaves the choice as it is (false).
bool kernels_choose(Form form);

// The widest form that runs: the programs' own choice.
Form best_form();

// In a function that returns what call returns: calls call in the
// namespace of the chosen form's loops (in_NAME, each_form.inc).
// clang-format off
#define DXF_FORM_CASE_(name, built, ...) DXF_IF(built, case Form::name: return in_##name::__VA_ARGS__;)
// clang-format on
#define DXF_ON_CHOSEN_FORM(...)                                                                                        \
    switch (kernels_form()) {                                                                                          \
        DXF_FORMS(DXF_FORM_CASE_, __VA_ARGS__)                                                                         \
    default:                                                                                                           \
        break;                                                                                                         \
    }                                                                                                                  \
    return in_portable::__VA_ARGS__
