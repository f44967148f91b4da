#include "group_code.h"
#include "lines.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

// Both forms of the test: on any text, and on a whole line buffer (whose
// bytes after the NUL are left from a longer line before).
TEST(IsCodeZero, AcceptsPaddingAroundAZeroOnly)
{
    static char buffer[line_buffer_size];
    auto in_buffer = [](const char *line, std::size_t n) {
        std::memset(buffer, '0', 64);
        std::memcpy(buffer, line, n + 1);
        return buffer;
    };
    // clang-format off
    const std::pair<std::string, bool> rows[] = {
        {"0\n", true}, {"  0\n", true}, {" 0 \n", true}, {"\t0\n", true}, {"0\t \n", true},
        {" 0\n", true}, {"   0\n", true}, {"0  \n", true},
        {"0", false}, {"00\n", false}, {"+0\n", false}, {"-0\n", false}, {"0x\n", false},
        {"O\n", false}, {"0.0\n", false}, {" \n", false}, {"\n", false}, {"0\r\n", false},
        {std::string("0\0\n", 3), false}, {std::string("  0\0", 4), false}, {"10\n", false},
        {"0 0\n", false}, {" 10\n", false}, {"  8\n", false}, {"100\n", false}, {" 00\n", false},
        {"  0", false}, {" 0", false},
    };
    // clang-format on
    for (auto &[line, zero] : rows) {
        EXPECT_EQ(is_code_zero(line.c_str()), zero) << "\"" << line << "\"";
        EXPECT_EQ(is_code_zero_in_buffer(in_buffer(line.data(), line.size())), zero) << "buffer \"" << line << "\"";
        // On a line's text in the input, its LF taken off, the test
        // agrees; the kernels on it are held to is_code_zero in
        // kernels_test.cpp.
        if (!line.empty() && line.back() == '\n') {
            EXPECT_EQ(is_code_text(line.data(), line.size() - 1, '0'), zero) << "text \"" << line << "\"";
        }
    }
}

// A line too long to be read whole is never a group code or a keyword,
// however it begins.
TEST(IsCodeText, TakesNoLineTooLongToBeReadWhole)
{
    std::string pad(line_text_max - 1, ' ');
    EXPECT_TRUE(is_code_text((pad + "2").data(), line_text_max, '2'));
    EXPECT_FALSE(is_code_text((pad + " 2").data(), line_text_max + 1, '2'));
    EXPECT_FALSE(is_code_text(" 2\n", 2, '0'));
    std::string name(line_text_max + 1, 'N');
    EXPECT_TRUE(is_word_text(name.data(), line_text_max, name.data(), line_text_max));
    EXPECT_FALSE(is_word_text(name.data(), line_text_max + 1, name.data(), line_text_max + 1));
    EXPECT_FALSE(is_word_text("ENDSECX", 7, "ENDSEC", 6));
}

} // namespace
