// The section cut of binary drawings, in every form of its copy loop:
// both widths of group code, every type of value, the list, the offset
// left, what a bad drawing gives, and a drawing much larger than one
// read.

#include "binary_builder.h"
#include "binary_cut.h"
#include "fixtures.h"
#include "loop_forms.h"
#include "section_cut.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// A LINE with a value of every type, byte 26 in a chunk among them, and
// booleans of each byte's kind, which are the byte's value.
Binary &every_type(Binary &d)
{
    return d.text(0, "LINE")
        .text(8, "Walls")
        .text(100, "AcDbEntity")
        .integer(62, -3, 2, "-3")
        .integer(90, 2147483647, 4, "2147483647")
        .integer(160, -5000000000, 8, "-5000000000")
        .integer(290, 2, 1, "2")
        .integer(291, 0, 1, "0")
        .integer(292, 1, 1, "1")
        .integer(299, 255, 1, "255")
        .chunk(310, std::string("\x00\x1a\xff", 3), "001AFF")
        .real(10, 1.5, "1.5")
        .real(20, -2.75e20, "-2.75e+20")
        .real(30, 0.1, "0.1")
        .real(40, 26.0 + 1.0 / 1024, "26.0009765625")
        .integer(1071, -7, 4, "-7")
        .chunk(1004, "AB", "4142")
        .text(1000, "");
}

Applied cut_of_bytes(const std::string &bytes, const char *name = "ENTITIES")
{
    int saved = dup(2);
    int err = memfd_with("");
    dup2(err, 2);
    Applied a = apply_to([name](int in, int out) { return cut_section(in, out, name); }, bytes);
    dup2(saved, 2);
    close(saved);
    close(err);
    return a;
}

// Each test in every form of the copy loop.
DXF_EACH_LOOP_FORM(BinaryCut);

TEST_P(BinaryCut, WritesEveryTypeOfValueInBothWidthsOfCode)
{
    for (bool one_byte : {true, false}) {
        Binary d = binary(one_byte);
        d.text(999, "made by a test").section("HEADER").text(9, "$ACADVER").text(1, "AC1009").endsec();
        std::size_t before = d.ascii.size();
        d.section("ENTITIES");
        every_type(d).endsec();
        std::string section = d.ascii.substr(before);
        std::size_t through_endsec = d.bytes.size();
        d.section("OBJECTS").endsec().text(0, "EOF");
        Applied got = cut_of_bytes(d.bytes);
        EXPECT_EQ(got.out, "999\ndxfsection ENTITIES\n" + section + "0\nEOF\n") << one_byte;
        EXPECT_EQ(got.status, 0) << one_byte;
        EXPECT_EQ(got.offset, static_cast<long long>(through_endsec)) << one_byte;

        Applied list = apply_to(list_sections, d.bytes);
        EXPECT_EQ(list.out, "HEADER\nENTITIES\nOBJECTS\n") << one_byte;
        EXPECT_EQ(list.status, 0) << one_byte;
    }
}

// Two cuts one after the other from one open drawing, as
// { dxfsection TABLES; dxfsection ENTITIES; } < drawing makes them: the
// second reads on from where the first left the offset, inside the
// binary drawing, past its title. A listing there lists what is left.
TEST_P(BinaryCut, ReadsOnWhereACutLeftTheDrawing)
{
    for (bool one_byte : {true, false}) {
        Binary d = binary(one_byte);
        d.section("TABLES").text(0, "TABLE").text(2, "LAYER").text(0, "ENDTAB").endsec();
        std::string tables = d.ascii;
        d.section("ENTITIES");
        std::size_t before = d.ascii.size();
        every_type(d).endsec();
        std::string entities = "  0\nSECTION\n  2\nENTITIES\n" + d.ascii.substr(before);
        d.section("OBJECTS").endsec().text(0, "EOF");
        int in = memfd_with(d.bytes);
        report_begin("test");
        int out = memfd_with("");
        EXPECT_EQ(cut_section(in, out, "TABLES"), 0) << one_byte;
        EXPECT_EQ(contents_of(out), "999\ndxfsection TABLES\n" + tables + "0\nEOF\n") << one_byte;
        close(out);
        out = memfd_with("");
        EXPECT_EQ(cut_section(in, out, "ENTITIES"), 0) << one_byte;
        EXPECT_EQ(contents_of(out), "999\ndxfsection ENTITIES\n" + entities + "0\nEOF\n") << one_byte;
        close(out);
        out = memfd_with("");
        EXPECT_EQ(list_sections(in, out), 0) << one_byte;
        EXPECT_EQ(contents_of(out), "OBJECTS\n") << one_byte;
        close(out);
        close(in);
    }
}

// A bad pair found by a cut that read on inside a drawing is said at its
// byte in the file, as a cut from the start would say it.
TEST_P(BinaryCut, SaysABadPairAtItsByteInTheFile)
{
    Binary d = binary(false);
    d.section("TABLES").endsec().section("ENTITIES").text(0, "LINE");
    std::size_t bad_at = d.bytes.size();
    d.bytes += std::string(
        "\xff\x00"
        "A",
        4);
    int in = memfd_with(d.bytes);
    int out = memfd_with("");
    int saved = dup(2);
    int err = memfd_with("");
    dup2(err, 2);
    report_begin("test");
    int tables = cut_section(in, out, "TABLES");
    int entities = cut_section(in, out, "ENTITIES");
    dup2(saved, 2);
    close(saved);
    EXPECT_EQ(tables, 0);
    EXPECT_EQ(entities, 1);
    EXPECT_EQ(contents_of(err), "test: standard input has group code 255, which has no value type, at byte " +
                                    std::to_string(bad_at) + "\n");
    close(err);
    close(out);
    close(in);
}

// What a drawing that ends early or holds what the form does not allow
// gives: whole pairs written, status 1.
TEST_P(BinaryCut, WritesWholePairsOnlyFromABadDrawing)
{
    Binary d = binary(false);
    d.section("ENTITIES").text(0, "LINE").text(8, "L");
    const std::string head = "999\ndxfsection ENTITIES\n" + d.ascii;
    const std::string good = d.bytes;
    // clang-format off
    struct Case {
        const char *what;
        std::string tail;
    } cases[] = {
        {"ends inside a double", std::string("\x0a\x00\x01\x02\x03", 5)},
        {"ends inside a group code", std::string("\x0a", 1)},
        {"a string without its NUL", std::string("\x08\x00Layer", 7)},
        {"a chunk longer than the drawing", std::string("\x36\x01\x10" "ABC", 6)},
        {"a group code of no value type", std::string("\xff\x00" "A", 4)},
        {"a line end in a string", std::string("\x08\x00" "A\nB", 6) + std::string(1, '\0')},
        {"byte 26 in a string", std::string("\x08\x00" "A\x1a" "B", 6) + std::string(1, '\0')},
        {"a string too long", std::string("\x08\x00", 2) + std::string(20000, 'x') + std::string(1, '\0')},
    };
    // clang-format on
    for (const Case &c : cases) {
        Applied got = cut_of_bytes(good + c.tail);
        EXPECT_EQ(got.out, head) << c.what;
        EXPECT_EQ(got.status, 1) << c.what;
    }
    // Outside the section the same ends are no section at all.
    Applied got = cut_of_bytes(good, "OBJECTS");
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.status, 1);
}

// Strings of every length around the words the copy loop reads them in
// and around its room for a value, and a line end at each place of a
// string's first words, which ends the cut, and byte 26 likewise, which
// would end the text for dxfints. Enough pairs follow each for the copy
// loop, not the careful walk at the end of the input, to take it.
TEST_P(BinaryCut, CopiesStringsOfEveryLengthAndFindsEachLineEnd)
{
    for (bool one_byte : {true, false}) {
        Binary d = binary(one_byte);
        d.section("ENTITIES");
        std::size_t before = d.ascii.size() - std::string("  0\nSECTION\n  2\nENTITIES\n").size();
        for (std::size_t n = 0; n < 530; n += n < 40 || n >= 500 ? 1 : 20)
            d.text(1, std::string(n, static_cast<char>('a' + n % 26)));
        d.endsec();
        std::string section = d.ascii.substr(before);
        d.section("OBJECTS");
        for (int i = 0; i < 20; i++)
            every_type(d);
        d.endsec();
        Applied got = cut_of_bytes(d.bytes);
        EXPECT_EQ(got.out, "999\ndxfsection ENTITIES\n" + section + "0\nEOF\n") << one_byte;
        EXPECT_EQ(got.status, 0) << one_byte;
    }
    Binary tail = binary(false);
    for (int i = 0; i < 20; i++)
        every_type(tail);
    const std::string after = tail.bytes.substr(22);
    for (char line_end : {'\n', '\r', '\x1a'}) {
        for (std::size_t at = 0; at < 18; at++) {
            Binary d = binary(false);
            d.section("ENTITIES").text(0, "LINE");
            std::string value(20, 'x');
            value[at] = line_end;
            Applied got = cut_of_bytes(d.bytes + std::string("\x01\x00", 2) + value + std::string(1, '\0') + after);
            EXPECT_EQ(got.out, "999\ndxfsection ENTITIES\n" + d.ascii) << at;
            EXPECT_EQ(got.status, 1) << at;
        }
    }
}

// Far more than one read: the pairs cross every boundary of the reads.
TEST_P(BinaryCut, IsTheSameAcrossReadBoundaries)
{
    for (bool one_byte : {true, false}) {
        Binary d = binary(one_byte);
        d.section("ENTITIES");
        std::size_t before = d.ascii.size() - std::string("  0\nSECTION\n  2\nENTITIES\n").size();
        for (int i = 0; i < 6000; i++)
            every_type(d);
        d.endsec();
        Applied got = cut_of_bytes(d.bytes);
        ASSERT_EQ(got.out, "999\ndxfsection ENTITIES\n" + d.ascii.substr(before) + "0\nEOF\n") << one_byte;
        EXPECT_EQ(got.status, 0);
    }
}

// The value types come from one table of ranges (value_types.h, which
// binary_drawings holds to ezdxf's): in order and apart, and every code
// looked up as the table has it, past its last code too.
TEST(BinaryValueTypes, FollowTheGroupCodeRanges)
{
    unsigned next = 0;
    for (const CodeRange &r : code_ranges) {
        EXPECT_LE(next, r.from) << "the range from " << r.from << " overlaps the one before it";
        EXPECT_LE(r.from, r.to);
        EXPECT_NE(r.type, ValueType::none);
        next = r.to + 1;
    }
    EXPECT_EQ(next, typed_codes);
    for (unsigned c = 0; c < 70000; c++)
        ASSERT_EQ(value_type(c), type_in_ranges(c)) << c;
}

} // namespace
