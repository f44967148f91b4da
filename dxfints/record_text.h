// A record's text as the record loop (record_loop.inc) gathers it, and
// what the loop calls of record_line.cpp to gather it and write it out.
#pragma once

#include "kernels.h"
#include "output.h"
#include "record_line.h"
#include "words.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The fixed buffer that holds a record's text while it has at most
// room_period values: one of the module, where one on the stack would be
// probed and guarded at every record.
struct RecordBuffer {
    alignas(64) char fixed[4096];
};

// Each value adds at most value_room characters to the text: ", " and 11
// for the number. Its writer may store value_store_max bytes (kernels.h)
// from the number's place, past the end it returns, and the next value
// then writes over them.
constexpr std::size_t value_room = 13;
static_assert(value_room >= 2 + value_store_max, "a value's room holds all that its writer stores");
static_assert((room_period & (room_period - 1)) == 0, "the room period is a power of two, a mask of the count");
static_assert(room_period * value_room <= sizeof RecordBuffer::fixed, "the fixed buffer holds the first values");

// The most text of a record that goes out by fixed-size moves: 64 bytes,
// measured against 32 and 80 (bench/constant short_text 32 64 80). Each
// value takes three characters at least, so such a line has at most
// short_text / 3 values, and its triple count has one digit. Its room in
// the output holds that digit, short_text bytes of text copied whole, and
// the closing ",\r\n" and a NUL stored at its end.
constexpr std::size_t short_text = 64;
constexpr std::size_t short_line_room = 1 + short_text + 4;
static_assert(short_text / 3 / 3 <= 9, "a short line's triple count is one digit");
static_assert(short_text <= sizeof RecordBuffer::fixed, "a short line's text is copied whole from the fixed buffer");
static_assert(short_line_room <= output_room_max, "a short line fits the output's room");

// A short line's triple count, the digit, by its count of values (at
// most short_text / 3): a load, where dividing by 3 takes four
// instructions.
struct ShortCounts {
    char digit[short_text / 3 + 1];
    constexpr ShortCounts() : digit{}
    {
        for (std::size_t values = 0; values <= short_text / 3; values++)
            digit[values] = static_cast<char>('0' + values / 3);
    }
};
inline constexpr ShortCounts short_counts{};

// A long line's room for its triple count, at most 20 digits.
constexpr std::size_t count_room = 24;
static_assert(count_room <= output_room_max, "the triple count fits the output's room");

// Why common_pairs stopped.
enum Stop { stop_room, stop_value, stop_code, stop_not_in_place };

// A record's text as it is gathered: where it is (the fixed buffer, or
// the heap), where it ends, the room it has, and the values in it.
struct Record {
    char *text;
    char *tail;
    std::size_t capacity;
    std::uint64_t value_count;
};

// How gathering a record's values ended.
enum Gathered {
    gathered_code_zero,     // at the group-code-0 pair that ends it, now the current pair
    gathered_type_in_place, // at the group-code-0 pair in place that ends it, taken and not held
    gathered_input_end,     // at the end of the input, after some values
    gathered_nothing,       // at the end of the input, before any value
    gathered_no_memory,     // no room left for its text (reported)
};

// The two digits of each number from 0 to 99.
inline constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of u, below 10^8, at p: the end. 8 bytes are
// stored, whatever the number's length. Eight digits at once, one a
// byte, the first in the lowest byte: split into halves of four digits,
// those into pairs, the pairs into digits, each step by a multiply and a
// shift in every lane together.
inline char *format_below_1e8(char *p, std::uint32_t u)
{
    std::uint64_t x = (u / 10000) | static_cast<std::uint64_t>(u % 10000) << 32;
    std::uint64_t q = ((x * 5243) >> 19) & 0x0000007F0000007Fu;
    x = q | (x - q * 100) << 16;
    q = ((x * 103) >> 10) & 0x000F000F000F000Fu;
    x = q | (x - q * 10) << 8;
    // Leading zeros are the low bytes; 8 bytes are stored, n of them count.
    // The last digit always counts, so that 0 is written as "0".
    unsigned zeros = static_cast<unsigned>(__builtin_ctzll(x | std::uint64_t{1} << 56)) / 8;
    x = (x >> (8 * zeros)) | 0x3030303030303030u;
    store_le64(p, x); // the lowest byte, the first digit, at p
    return p + 8 - zeros;
}

// format_int inline, with the numbers of one or two digits, the most
// common in a record, written at once.
inline char *format_small_int(char *p, std::int32_t v)
{
    auto u = static_cast<std::uint32_t>(v);
    std::uint32_t negative = u >> 31;
    u = (u ^ (0u - negative)) + negative;
    *p = '-';
    p += negative;
    if (u < 10) {
        *p = static_cast<char>('0' + u);
        return p + 1;
    }
    if (u < 100) {
        std::memcpy(p, digit_pairs + 2 * u, 2);
        return p + 2;
    }
    if (u < 100000000)
        return format_below_1e8(p, u);
    return format_int(p - negative, v);
}

// Writes the decimal digits of v at p and returns the end (at most 20
// bytes).
char *format_u64(char *p, std::uint64_t v);

// A record's text grows by doubling once the fixed buffer is full.
// Returns the text's new place, its first length bytes kept, or nullptr
// when no memory is left, reported (the text is then let go).
char *grow_text(char *text, const char *fixed, std::size_t length, std::size_t grown);

// Any value line in place, n characters before its LF, written as
// put_value writes it (record_line.h), through a line buffer and
// value_to_int: what the record loop's own forms do not take.
char *put_converted(char *p, const char *text, std::size_t n);
