// Large outputs held to what they must be. Where EXPECT_EQ would print
// both sides whole, a failure of same_bytes names the first byte that
// differs, both lengths, and a few bytes of each side around it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

// Up to n bytes of s from at, on one line: line ends, quotes, backslashes
// and bytes that do not print are escaped as in a C string.
inline std::string excerpt(const std::string &s, std::size_t at, std::size_t n)
{
    std::string e = "\"";
    for (std::size_t i = at; i < s.size() && i < at + n; i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            e += "\\n";
        } else if (c == '\r') {
            e += "\\r";
        } else if (c == '"' || c == '\\') {
            e += '\\';
            e += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7E) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            e += hex;
        } else {
            e += static_cast<char>(c);
        }
    }
    return e + "\"";
}

// Passes when got holds the same bytes as want.
inline ::testing::AssertionResult same_bytes(const std::string &got, const std::string &want)
{
    std::size_t common = std::min(got.size(), want.size());
    std::size_t at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(common), want.begin()).first -
        got.begin());
    if (at == common && got.size() == want.size())
        return ::testing::AssertionSuccess();
    // The excerpts: 32 bytes before the difference and 32 from it.
    constexpr std::size_t around = 32;
    std::size_t from = at > around ? at - around : 0;
    return ::testing::AssertionFailure() << "the first difference is at byte " << at << "; " << got.size()
                                         << " bytes got, " << want.size() << " wanted; from byte " << from
                                         << ":\n     got: " << excerpt(got, from, at - from + around)
                                         << "\n  wanted: " << excerpt(want, from, at - from + around);
}
