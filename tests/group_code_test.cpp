#include "group_code.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

// Both forms of the test: on any text, and on a whole line buffer (whose
// bytes after the NUL are left from a longer line before).
TEST(IsCodeZero, AcceptsPaddingAroundAZeroOnly)
{
    static char buffer[4096];
    auto in_buffer = [](const char *line, std::size_t n) {
        std::memset(buffer, '0', 64);
        std::memcpy(buffer, line, n + 1);
        return buffer;
    };
    const std::pair<std::string, bool> rows[] = {
        {"0\n", true}, {"  0\n", true}, {" 0 \n", true}, {"\t0\n", true}, {"0\t \n", true},
        {" 0\n", true}, {"   0\n", true}, {"0  \n", true},
        {"0", false}, {"00\n", false}, {"+0\n", false}, {"-0\n", false}, {"0x\n", false},
        {"O\n", false}, {"0.0\n", false}, {" \n", false}, {"\n", false}, {"0\r\n", false},
        {std::string("0\0\n", 3), false}, {std::string("  0\0", 4), false}, {"10\n", false},
        {"0 0\n", false}, {" 10\n", false}, {"  8\n", false}, {"100\n", false}, {" 00\n", false},
        {"  0", false}, {" 0", false},
    };
    for (auto &[line, zero] : rows) {
        EXPECT_EQ(is_code_zero(line.c_str()), zero) << "\"" << line << "\"";
        EXPECT_EQ(is_code_zero_line(in_buffer(line.data(), line.size())), zero) << "buffer \"" << line << "\"";
        // The forms on a line's text in the input, its LF taken off, agree,
        // and so do they with a CR LF for the LF; the quick test lets every
        // group code 0 through.
        if (!line.empty() && line.back() == '\n') {
            std::size_t n = line.size() - 1;
            EXPECT_EQ(is_code_text(line.data(), n, '0'), zero) << "text \"" << line << "\"";
            for (const std::string &end : {std::string("\n"), std::string("\r\n")}) {
                std::string text = line.substr(0, n) + end + "0\n0\n" + std::string(16, '9');
                std::size_t len = n + end.size() - 1;
                std::string held = text.substr(0, len);
                if (!held.empty() && held.back() == '\r')
                    held.pop_back(); // as read_line holds a CR LF
                bool want = is_code_zero((held + "\n").c_str());
                EXPECT_EQ(is_zero_code_portable(text.data(), len), want) << "in place \"" << text << "\"";
                if (want) {
                    EXPECT_TRUE(may_be_zero_code_portable(text.data(), len)) << "\"" << text << "\"";
                }
#if DXF_HAVE_SSE2
                EXPECT_EQ(is_zero_code_sse2(text.data(), len), want) << "SSE2 in place \"" << text << "\"";
                EXPECT_EQ(may_be_zero_code_sse2(text.data(), len), may_be_zero_code_portable(text.data(), len));
#endif
            }
        }
    }
}

// A line too long to be read whole is never a group code or a keyword,
// however it begins.
TEST(IsCodeText, TakesNoLineTooLongToBeReadWhole)
{
    std::string pad(max_text - 1, ' ');
    EXPECT_TRUE(is_code_text((pad + "2").data(), max_text, '2'));
    EXPECT_FALSE(is_code_text((pad + " 2").data(), max_text + 1, '2'));
    EXPECT_FALSE(is_code_text(" 2\n", 2, '0'));
    std::string name(max_text + 1, 'N');
    EXPECT_TRUE(is_word_text(name.data(), max_text, name.data(), max_text));
    EXPECT_FALSE(is_word_text(name.data(), max_text + 1, name.data(), max_text + 1));
    EXPECT_FALSE(is_word_text("ENDSECX", 7, "ENDSEC", 6));
}



} // namespace
