// A plain reading of an entity section, line by line with strings, to
// hold the fast conversion to: each value by the careful path alone. It
// reads the bytes of a regular file (byte 26 ends them) that is not a
// binary drawing.
#pragma once

#include "group_code.h"
#include "record_line.h"

#include <cstdint>
#include <string>
#include <vector>

// The lines as read_line holds them: CR LF as LF, a line past 4095
// characters cut to its first 4095 bytes, the last line without an LF as
// it stands (cut alike).
inline std::vector<std::string> plain_lines(const std::string &input)
{
    std::string data = input.substr(0, input.find('\x1a'));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < data.size();) {
        std::size_t lf = data.find('\n', at);
        if (lf == std::string::npos) {
            lines.push_back(data.substr(at, 4095));
            break;
        }
        std::string text = data.substr(at, lf - at);
        std::string held = text;
        if (!held.empty() && held.back() == '\r')
            held.pop_back();
        lines.push_back(held.size() + 1 <= 4095 ? held + "\n" : text.substr(0, 4095));
        at = lf + 1;
    }
    return lines;
}

inline std::string plain_convert(const std::string &input)
{
    std::vector<std::string> lines = plain_lines(input);
    std::size_t pairs = lines.size() / 2;
    auto code = [&](std::size_t i) { return lines[2 * i].c_str(); };
    auto value = [&](std::size_t i) { return lines[2 * i + 1].c_str(); };
    std::string out;
    // Three leading pairs, then the first type pair.
    std::size_t type = 3;
    while (type < pairs && !is_endsec(value(type))) {
        std::size_t pair = type + 3; // the first pair tested
        if (pair >= pairs)
            break; // cut before its first value: nothing written
        std::string text;
        std::uint64_t count = 0;
        for (; pair < pairs && !is_code_zero(code(pair)); pair++, count++)
            text += ", " + std::to_string(value_to_int_careful(value(pair)));
        out += std::to_string(count / 3) + text + ",\r\n";
        if (pair >= pairs)
            break;
        type = pair;
    }
    return out;
}
