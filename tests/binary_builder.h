// Binary drawings built pair by pair, for the tests of the programs that
// read them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// A binary drawing built pair by pair, with the ASCII text its cut gives
// for the same pairs (each group code right-aligned in three columns).
struct Binary {
    bool one_byte = false; // group codes of one byte, as in R12 and before
    std::string bytes = std::string("Drawing Binary DXF\r\n\x1a\0", 22);
    std::string ascii;

    Binary &code(unsigned c, const std::string &text)
    {
        if (!one_byte)
            bytes += {static_cast<char>(c & 255), static_cast<char>(c >> 8)};
        else if (c < 255)
            bytes += static_cast<char>(c);
        else
            bytes += {'\xff', static_cast<char>(c & 255), static_cast<char>(c >> 8)};
        std::string number = std::to_string(c);
        ascii += std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number + "\n" + text + "\n";
        return *this;
    }
    Binary &text(unsigned c, const std::string &value)
    {
        code(c, value);
        bytes += value;
        bytes += '\0';
        return *this;
    }
    Binary &little_endian(std::uint64_t v, int size)
    {
        for (int i = 0; i < size; i++)
            bytes += static_cast<char>(v >> (8 * i));
        return *this;
    }
    Binary &real(unsigned c, double d, const std::string &shown)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return code(c, shown).little_endian(bits, 8);
    }
    Binary &integer(unsigned c, std::int64_t v, int size, const std::string &shown)
    {
        return code(c, shown).little_endian(static_cast<std::uint64_t>(v), size);
    }
    Binary &chunk(unsigned c, const std::string &data, const std::string &shown)
    {
        code(c, shown);
        bytes += static_cast<char>(data.size());
        bytes += data;
        return *this;
    }
    Binary &section(const std::string &name) { return text(0, "SECTION").text(2, name); }
    Binary &endsec() { return text(0, "ENDSEC"); }
};

inline Binary binary(bool one_byte)
{
    Binary d;
    d.one_byte = one_byte;
    return d;
}
