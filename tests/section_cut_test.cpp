#include "block_reader.h"
#include "fixtures.h"
#include "lines.h"
#include "loop_forms.h"
#include "same_bytes.h"
#include "section_cut.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

DXF_EACH_LOOP_FORM(SectionCut);
DXF_EACH_LOOP_FORM(ListSections);

// The cut of the section name, its messages in a file of their own, out
// of the test's report (unless SECTION_CUT_STDERR is set).
Applied cut(const std::string &input, const char *name = "ENTITIES")
{
    auto cut_named = [name](int in, int out) { return cut_section(in, out, name); };
    if (getenv("SECTION_CUT_STDERR") != nullptr)
        return apply_to(cut_named, input);
    return apply_quietly(cut_named, input);
}

std::string names(const std::string &input)
{
    Applied a = apply_to(list_sections, input);
    EXPECT_EQ(a.status, 0);
    return a.out;
}

const std::string header = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n";
const std::string entities = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n1.5\n  0\nENDSEC\n";
const std::string objects = "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  0\nENDSEC\n";
const std::string eof = "  0\nEOF\n";
const std::string cut_head = "999\ndxfsection ENTITIES\n";
const std::string bom = "\xEF\xBB\xBF"; // UTF-8's byte-order mark
const std::string cut_tail = "0\nEOF\n";

TEST_P(SectionCut, CopiesTheNamedSectionAsItStands)
{
    struct Case {
        const char *what;
        std::string input;
        std::string section; // the bytes copied, from "0 SECTION" through "0 ENDSEC"
        std::string eol;     // the line end of the lines added
    } cases[] = {
        {"a whole drawing", header + entities + objects + eof, entities, "\n"},
        {"CR LF", with_crlf(header + entities + eof), with_crlf(entities), "\r\n"},
        {"bare and tab-padded codes", "0\nSECTION\n\t2 \nENTITIES\n0\nLINE\n0 \nENDSEC\n",
         "0\nSECTION\n\t2 \nENTITIES\n0\nLINE\n0 \nENDSEC\n", "\n"},
        {"the first of two", entities + "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n", entities, "\n"},
        {"a section opened twice", "0\nSECTION\n" + entities, entities, "\n"},
        {"no ENDSEC that is not exactly one", "0\nSECTION\n2\nENTITIES\n0\nendsec\n0\nENDSEC \n1\nENDSEC\n0\nENDSEC\n",
         "0\nSECTION\n2\nENTITIES\n0\nendsec\n0\nENDSEC \n1\nENDSEC\n0\nENDSEC\n", "\n"},
        {"lines of any length", "0\nSECTION\n2\nENTITIES\n1\n" + std::string(300000, 't') + "\n0\nENDSEC\n",
         "0\nSECTION\n2\nENTITIES\n1\n" + std::string(300000, 't') + "\n0\nENDSEC\n", "\n"},
        {"a first line of LF alone", "\n\n" + entities, entities, "\n"},
        {"a byte-order mark before the first line", bom + entities + eof, entities, "\n"},
        {"a byte-order mark, CR LF", bom + with_crlf(entities), with_crlf(entities), "\r\n"},
        {"a byte-order mark, then a first line of LF alone", bom + "\n\n" + entities, entities, "\n"},
    };
    for (const Case &c : cases) {
        Applied got = cut(c.input);
        EXPECT_TRUE(same_bytes(got.out,
                               "999" + c.eol + "dxfsection ENTITIES" + c.eol + c.section + "0" + c.eol + "EOF" + c.eol))
            << c.what;
        EXPECT_EQ(got.status, 0) << c.what;
        // Nothing after the ENDSEC pair is taken from the input.
        EXPECT_EQ(got.offset, static_cast<long long>(c.input.find(c.section) + c.section.size())) << c.what;
    }
}

// Pairs are counted from the first line, and a line too long to be read
// whole is never a keyword: none of these opens the section.
TEST_P(SectionCut, FindsNoSectionWhereThePairsSayNone)
{
    const std::string pad(line_text_max, ' ');
    struct Case {
        const char *what;
        std::string input;
    } cases[] = {
        {"empty", ""},
        {"letter case counts", "0\nSECTION\n2\nentities\n0\nENDSEC\n"},
        {"a blank after the name", "0\nSECTION\n2\nENTITIES \n0\nENDSEC\n"},
        {"a blank after SECTION", "0\nSECTION \n2\nENTITIES\n0\nENDSEC\n"},
        {"out of step by one line", "999\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n"},
        {"group code 20, not 2", "0\nSECTION\n20\nENTITIES\n0\nENDSEC\n"},
        {"a pair between", "0\nSECTION\n999\nx\n2\nENTITIES\n0\nENDSEC\n"},
        {"a code padded past a line", "0\nSECTION\n" + pad + "2\nENTITIES\n0\nENDSEC\n"},
        {"a last line without its LF", "0\nSECTION\n2\nENTITIES"},
        {"a NUL in the name", std::string("0\nSECTION\n2\nENTITIES") + '\0' + "\n0\nENDSEC\n"},
        // A byte-order mark counts only once, whole, at the very start.
        {"a byte-order mark cut short", "\xEF\xBB" + entities},
        {"a byte-order mark twice", bom + bom + entities},
        {"a byte-order mark on the third line", "\n\n" + bom + entities},
    };
    for (const Case &c : cases) {
        Applied got = cut(c.input);
        EXPECT_EQ(got.out, "") << c.what;
        EXPECT_EQ(got.status, 1) << c.what;
    }
    // The longest code line that is still read whole still counts.
    Applied got = cut("0\nSECTION\n" + pad.substr(1) + "2\nENTITIES\n0\nENDSEC\n");
    EXPECT_EQ(got.status, 0);
}

TEST_P(SectionCut, GivesWhatWasReadOfASectionWithoutItsEnd)
{
    for (std::string rest : {std::string("0\nLINE\n8\n0"), std::string("0\nLINE\n8\x1a") + "0\n0\nENDSEC\n"}) {
        Applied got = cut(header + "0\nSECTION\n2\nENTITIES\n" + rest);
        std::string read = "0\nSECTION\n2\nENTITIES\n" + rest.substr(0, rest.find('\x1a'));
        EXPECT_EQ(got.out, cut_head + read);
        EXPECT_EQ(got.status, 1);
    }
}

// The section's pairs placed so that, shift by shift, each of its lines
// and line ends falls on each side of a read.
TEST_P(SectionCut, IsTheSameAcrossReadBoundaries)
{
    for (std::size_t shift = 0; shift < 120; shift++) {
        for (bool crlf : {false, true}) {
            std::string section = crlf ? with_crlf(entities) : entities;
            std::string eol = crlf ? "\r\n" : "\n";
            std::string want = "999" + eol + "dxfsection ENTITIES" + eol + section + "0" + eol + "EOF" + eol;
            // The section's start, then its end, about the end of the first read.
            for (std::size_t before : {block_size - 60 - header.size(), block_size - 60 - section.size()}) {
                std::string filler = "999" + eol + std::string(before + shift, 'f') + eol;
                Applied got = cut(filler + header + section + objects + filler);
                ASSERT_EQ(got.out, want) << "shift " << shift << (crlf ? ", CR LF" : "") << ", " << before;
                ASSERT_EQ(got.status, 0);
            }
        }
    }
}

// The section's pairs moved a byte at a time through two blocks of the
// scan, after a comment long enough that the block before each of them
// holds no other keyword: each of its lines begins at each place in a
// block, the first and the one after the last among them.
TEST_P(SectionCut, FindsItsPairsAtEveryPlaceInABlock)
{
    for (std::size_t pad = 64; pad < 200; pad++) {
        Applied got = cut(header + "999\n" + std::string(pad, 'x') + "\n" + entities + objects + eof);
        ASSERT_EQ(got.out, cut_head + entities + cut_tail) << "pad " << pad;
        ASSERT_EQ(got.status, 0) << "pad " << pad;
    }
}

TEST_P(SectionCut, CutsAnySectionByItsName)
{
    Applied got = cut(header + entities + objects, "OBJECTS");
    EXPECT_EQ(got.out, "999\ndxfsection OBJECTS\n" + objects + cut_tail);
    got = cut(header + entities, "HEADER");
    EXPECT_EQ(got.out, "999\ndxfsection HEADER\n" + header + cut_tail);
    EXPECT_EQ(got.offset, static_cast<long long>(header.size()));
}

TEST_P(ListSections, NamesEverySectionInOrder)
{
    EXPECT_EQ(names(header + entities + objects + eof), "HEADER\nENTITIES\nOBJECTS\n");
    EXPECT_EQ(names(with_crlf(header + entities)), "HEADER\nENTITIES\n");
    EXPECT_EQ(names("0\nSECTION\n8\nNOT-A-NAME\n" + entities), "ENTITIES\n");
    EXPECT_EQ(names("1\n0\nSECTION\n2\nOUT-OF-STEP\n"), "");
    EXPECT_EQ(names(bom + header + entities), "HEADER\nENTITIES\n");
    EXPECT_EQ(names(""), "");
}

} // namespace
