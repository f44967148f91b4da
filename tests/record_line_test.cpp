#include "fixtures.h"
#include "pair_input.h"
#include "same_bytes.h"
#include "section_driver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A LINE record with the given values, each under group code 10.
std::string record(const std::vector<std::string> &values)
{
    std::string r = "0\nLINE\n8\nL\n62\n1\n";
    for (const std::string &v : values)
        r += "10\n" + v + "\n";
    return r;
}

TEST(RecordLine, CountsTriplesAndListsEveryValue)
{
    struct Case {
        std::vector<std::string> values;
        const char *want;
    } cases[] = {
        {{}, "0,\r\n"},
        {{"5"}, "0, 5,\r\n"},
        {{"5", "7"}, "0, 5, 7,\r\n"},
        {{"1", "2", "3"}, "1, 1, 2, 3,\r\n"},
        {{"1", "2", "3", "4", "5"}, "1, 1, 2, 3, 4, 5,\r\n"},
        {{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
         "4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,\r\n"},
        {{"-2147483648", "2147483647", "-0.5"}, "1, -2147483648, 2147483647, 0,\r\n"},
    };
    for (const Case &c : cases) {
        Applied a = apply_to(convert_section, lead + record(c.values) + "0\nENDSEC\n");
        EXPECT_EQ(a.out, c.want);
        EXPECT_EQ(a.status, 0);
    }
}

// Records about each place where a record's room is made larger come out
// whole, with the widest values the line can carry: the move from the
// fixed record text to the heap at 256 values, the first doubling there at
// 512, the fixed text's own size (315 of the widest values), and records
// far longer.
TEST(RecordLine, WritesLongRecordsWhole)
{
    for (std::size_t count : {255u, 256u, 257u, 315u, 316u, 511u, 512u, 513u, 1000u, 200001u}) {
        std::vector<std::string> values;
        std::string want = std::to_string(count / 3);
        for (std::size_t i = 0; i < count; i++) {
            values.push_back(i % 2 ? "-2147483648" : std::to_string(i));
            want += ", " + values.back();
        }
        want += ",\r\n";
        EXPECT_TRUE(same_bytes(apply_to(convert_section, lead + record(values) + record({"9"}) + "0\nENDSEC\n").out,
                               want + "0, 9,\r\n"))
            << count << " values";
    }
}

TEST(RecordLine, EndOfInputEndsTheRecord)
{
    struct Case {
        std::string input;
        const char *want;
    } cases[] = {
        {lead + record({"1", "2", "3", "4"}), "1, 1, 2, 3, 4,\r\n"},    // after values
        {lead + record({"1", "2"}) + "10\n", "0, 1, 2,\r\n"},           // a code without value
        {lead + record({"1"}) + "0\nLINE\n8\nL\n", "0, 1,\r\n"},        // in the skip
        {lead + record({"1"}) + "0\nLINE\n8\nL\n62\n1\n", "0, 1,\r\n"}, // before a value
        {lead + record({"1"}) + "0\nENDSEC", "0, 1,\r\n"},              // ENDSEC without LF
        {lead + record({"1"}) + "0\nENDSEC\n", "0, 1,\r\n"},
    };
    for (const Case &c : cases) {
        Applied a = apply_to(convert_section, c.input);
        EXPECT_EQ(a.out, c.want);
        EXPECT_EQ(a.status, 0);
    }
}

// Pairs taken where they lie in the read buffer are copied into the pair's
// buffers before anything else reads a line: where the input ends, they
// hold what read_pair last read, after a read has moved the buffer too.
TEST(RecordLine, LeavesTheLastPairReadWhereTheInputEnds)
{
    const std::string many = [] {
        std::string r;
        for (int i = 0; i < 30000; i++)
            r += "10\n5\n";
        return r;
    }();
    struct Case {
        std::string tail;
        const char *code, *value;
    } cases[] = {
        {"10\n5\n20\n", "20\n", "5\n"}, // a group code without its value
        {"10\n5\n", "10\n", "5\n"},     // nothing after a whole pair
        {"10\n5\n20", "20", "5\n"},     // a last line without its LF
        {"10\n5\r\n20\r\n", "20\n", "5\n"},
        {many + "20\n", "20\n", "5\n"}, // after more than one read
        {many, "10\n", "5\n"},
    };
    for (const Case &c : cases) {
        apply_to(convert_section, std::string(lead) + "0\nLINE\n8\nL\n62\n1\n" + c.tail);
        EXPECT_STREQ(code_line, c.code) << c.tail.size() << " bytes after the record's type";
        EXPECT_STREQ(value_line, c.value) << c.tail.size() << " bytes after the record's type";
    }
}

} // namespace
