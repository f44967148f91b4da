#include "block_reader.h"
#include "fixtures.h"
#include "lines.h"
#include "loop_forms.h"
#include "pair_input.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

DXF_EACH_LOOP_FORM(ReadLine);
DXF_EACH_LOOP_FORM(ReadPair);

// Every line read_line gives for the input, as text up to its NUL.
std::vector<std::string> lines_of(const std::string &input)
{
    int fd = memfd_with(input);
    pairs_begin(fd);
    std::vector<std::string> lines;
    char buffer[line_buffer_size];
    while (read_line(buffer))
        lines.emplace_back(buffer);
    close(fd);
    return lines;
}

using Lines = std::vector<std::string>;

TEST_P(ReadLine, TranslatesLineEndsAndStopsAtByte26)
{
    // clang-format off
    struct Case {
        std::string input;
        Lines want;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a\n", "b\n"}},
        {"a\r\nb\r\n", {"a\n", "b\n"}},
        {"x\r\r\n", {"x\r\n"}},                           // only the CR before the LF goes
        {"1\r5\n\r7\n8\r", {"1\r5\n", "\r7\n", "8\r"}},   // lone CRs stay
        {"\n\r\n\n", {"\n", "\n", "\n"}},
        {"a\nb", {"a\n", "b"}},                           // the last line may lack its LF
        {"7\n8\x1a" "9\n0\n", {"7\n", "8"}},              // byte 26 ends a file
        {"7\n\x1a", {"7\n"}},
        {std::string("4\0" "2\n20\n", 7), {"4", "20\n"}}, // a NUL cuts the text, not the line
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(lines_of(c.input), c.want) << "input \"" << c.input << "\"";
}

TEST_P(ReadLine, KeepsLongLinesInStep)
{
    // The longest text read whole with its LF, one more that is cut, and
    // a line cut well past the limit.
    const std::string whole(line_text_max, 'x'), cut(line_chars_max, 'x'), longer(line_chars_max + 905, 'x');
    struct Case {
        std::string input;
        Lines want;
    } cases[] = {
        {whole + "\nnext\n", {whole + "\n", "next\n"}},
        {whole + "\r\nnext\n", {whole + "\n", "next\n"}},
        {cut + "\nnext\n", {cut, "next\n"}},
        {cut + "\r\nnext\n", {cut, "next\n"}},
        {longer + "\nnext\n", {cut, "next\n"}},
        {longer + "\r\nnext\n", {cut, "next\n"}},
        {cut, {cut}},
        {longer, {cut}},
        {std::string(300000, 'y') + "\nnext", {std::string(line_chars_max, 'y'), "next"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lines_of(c.input), c.want) << "line of " << c.input.size() << " bytes";
}

// Lines placed so that, shift by shift, a CR, an LF or a long line's cut
// falls on each side of every read and every 64-byte scan.
TEST_P(ReadLine, IsTheSameAcrossReadBoundaries)
{
    for (std::size_t shift = 0; shift < 140; shift++) {
        std::string input = std::string(shift, 'p') + "\r\n";
        Lines want = {std::string(shift, 'p') + "\n"};
        while (input.size() < 3 * block_size + 9000) {
            input += "12345\r\n";
            want.push_back("12345\n");
            if (want.size() % 9001 == 0) {
                input += std::string(line_chars_max + 105, 'L') + "\r\n";
                want.push_back(std::string(line_chars_max, 'L'));
            }
            if (want.size() % 5003 == 0) {
                // a run of the shortest lines: many line ends to a chunk
                for (int i = 0; i < 300; i++) {
                    input += i % 3 ? "0\n" : "\n";
                    want.push_back(i % 3 ? "0\n" : "\n");
                }
            }
        }
        Lines got = lines_of(input);
        ASSERT_EQ(got.size(), want.size()) << "shift " << shift;
        for (std::size_t i = 0; i < want.size(); i++)
            ASSERT_EQ(got[i], want[i]) << "shift " << shift << ", line " << i;
    }
}

TEST_P(ReadPair, ReportsTheEndAndLeavesTheBuffers)
{
    int fd = memfd_with("999\nc\n0\n");
    pairs_begin(fd);
    EXPECT_STREQ(code_line, "");
    ASSERT_TRUE(read_pair());
    EXPECT_STREQ(code_line, "999\n");
    EXPECT_STREQ(value_line, "c\n");
    EXPECT_FALSE(read_pair()); // a group-code line without its value
    EXPECT_STREQ(code_line, "0\n");
    EXPECT_STREQ(value_line, "c\n");
    EXPECT_FALSE(read_pair());
    EXPECT_STREQ(code_line, "0\n");
    close(fd);
}

} // namespace
