// A plain reading of an entity section, line by line with strings, to
// hold the fast conversion to, with nothing of the program's own but the
// line limit (lines.h): group code 0, ENDSEC and each value are read here
// as the format has them. It reads the bytes of a regular file (byte 26
// ends them) that is not a binary drawing.
#pragma once

#include "lines.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

// The lines as read_line holds them: CR LF as LF, a line past
// line_chars_max characters (the LF counted) cut to its first
// line_chars_max bytes, the last line without an LF as it stands (cut
// alike).
inline std::vector<std::string> plain_lines(const std::string &input)
{
    std::string data = input.substr(0, input.find('\x1a'));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < data.size();) {
        std::size_t lf = data.find('\n', at);
        if (lf == std::string::npos) {
            lines.push_back(data.substr(at, line_chars_max));
            break;
        }
        std::string text = data.substr(at, lf - at);
        std::string held = text;
        if (!held.empty() && held.back() == '\r')
            held.pop_back();
        lines.push_back(held.size() + 1 <= line_chars_max ? held + "\n" : text.substr(0, line_chars_max));
        at = lf + 1;
    }
    return lines;
}

inline bool plain_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A value line's integer, exactly: white space, a sign, the digits and a
// fraction, an exponent only with digits of its own; the point moved by
// the exponent over the digits as text, the integer part taken and
// clamped to 32 bits.
inline std::int32_t plain_value(const std::string &text)
{
    std::size_t i = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (i < text.size() && space(text[i]))
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string whole, fraction;
    while (i < text.size() && plain_digit(text[i]))
        whole += text[i++];
    if (i < text.size() && text[i] == '.')
        for (i++; i < text.size() && plain_digit(text[i]); i++)
            fraction += text[i];
    if (whole.empty() && fraction.empty())
        return 0;
    // The exponent, as digits without their leading zeros: past 9 of them
    // it moves the point further than any line has digits.
    long long shift = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        bool down = false;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            down = text[k++] == '-';
        std::string e;
        while (k < text.size() && plain_digit(text[k]))
            e += text[k++];
        if (!e.empty()) {
            e.erase(0, e.find_first_not_of('0'));
            shift = e.size() > 9 ? 1000000000LL : (e.empty() ? 0 : std::stoll(e));
            if (down)
                shift = -shift;
        }
    }
    // Move the point: the integer part is the first whole.size() + shift
    // digits of whole and fraction together, padded with zeros.
    std::string digits = whole + fraction;
    if (digits.find_first_not_of('0') == std::string::npos)
        return 0;
    long long point = static_cast<long long>(whole.size()) + shift;
    if (point <= 0)
        return 0;
    std::string integer;
    if (point > 4200)
        integer = "1" + std::string(20, '0'); // beyond any clamp
    else
        integer = digits.substr(
            0, static_cast<std::size_t>(std::min<long long>(point, static_cast<long long>(digits.size()))));
    if (point <= 4200 && point > static_cast<long long>(digits.size()))
        integer += std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    integer.erase(0, integer.find_first_not_of('0'));
    if (integer.empty())
        return 0;
    if (integer.size() > 10)
        return negative ? INT32_MIN : INT32_MAX;
    long long v = std::stoll(integer);
    v = negative ? -v : v;
    return static_cast<std::int32_t>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
}

// A line as held (up to its NUL) that is group code 0: a 0, blanks or
// tabs either side, and its LF.
inline bool plain_code_zero(const std::string &held)
{
    std::string line = held.c_str();
    if (line.empty() || line.back() != '\n')
        return false;
    line.pop_back();
    std::size_t first = line.find_first_not_of(" \t");
    std::size_t last = line.find_last_not_of(" \t");
    return first != std::string::npos && first == last && line[first] == '0';
}

inline bool plain_endsec(const std::string &held)
{
    return std::string(held.c_str()) == "ENDSEC\n";
}

inline std::string plain_convert(const std::string &input)
{
    std::vector<std::string> lines = plain_lines(input);
    std::size_t pairs = lines.size() / 2;
    auto code = [&](std::size_t i) -> const std::string & { return lines[2 * i]; };
    auto value = [&](std::size_t i) -> const std::string & { return lines[2 * i + 1]; };
    std::string out;
    // Three leading pairs, then the first type pair.
    std::size_t type = 3;
    while (type < pairs && !plain_endsec(value(type))) {
        std::size_t pair = type + 3; // the first pair tested
        if (pair >= pairs)
            break; // cut before its first value: nothing written
        std::string text;
        std::uint64_t count = 0;
        for (; pair < pairs && !plain_code_zero(code(pair)); pair++, count++)
            text += ", " + std::to_string(plain_value(value(pair).c_str()));
        out += std::to_string(count / 3) + text + ",\r\n";
        if (pair >= pairs)
            break;
        type = pair;
    }
    return out;
}
