// The value types of a binary drawing's group codes, range by range as
// the format gives them: the one table that the binary cut, its tests and
// its fuzz target read, which tests/binary_saves.py holds to ezdxf's own.
// A code in none of the ranges has no value type: a binary drawing that
// holds one cannot be read past it.
#pragma once

enum class ValueType : unsigned char { none, text, real, int16, int32, int64, boolean, chunk };

struct CodeRange {
    unsigned from, to; // the codes, both counted
    ValueType type;
};

// In the order of their codes, none of them overlapping.
// clang-format off
inline constexpr CodeRange code_ranges[] = {
    {0, 9, ValueType::text},
    {10, 59, ValueType::real},
    {60, 79, ValueType::int16},
    {90, 99, ValueType::int32},
    {100, 109, ValueType::text},
    {110, 149, ValueType::real},
    {160, 169, ValueType::int64},
    {170, 179, ValueType::int16},
    {210, 239, ValueType::real},
    {270, 289, ValueType::int16},
    {290, 299, ValueType::boolean},
    {300, 309, ValueType::text},
    {310, 319, ValueType::chunk},
    {320, 369, ValueType::text},
    {370, 389, ValueType::int16},
    {390, 399, ValueType::text},
    {400, 409, ValueType::int16},
    {410, 419, ValueType::text},
    {420, 429, ValueType::int32},
    {430, 439, ValueType::text},
    {440, 459, ValueType::int32},
    {460, 469, ValueType::real},
    {470, 481, ValueType::text},
    {999, 999, ValueType::text},
    {1000, 1003, ValueType::text},
    {1004, 1004, ValueType::chunk},
    {1005, 1009, ValueType::text},
    {1010, 1059, ValueType::real},
    {1060, 1070, ValueType::int16},
    {1071, 1071, ValueType::int32},
};
// clang-format on

// The type of code by the ranges, looked for one by one: for tables made
// at compile time, and for the tests.
constexpr ValueType type_in_ranges(unsigned code)
{
    for (const CodeRange &r : code_ranges)
        if (code >= r.from && code <= r.to)
            return r.type;
    return ValueType::none;
}

// One past the highest code that has a type.
constexpr unsigned typed_codes = code_ranges[sizeof code_ranges / sizeof code_ranges[0] - 1].to + 1;
