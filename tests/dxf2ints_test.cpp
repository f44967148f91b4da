// dxf2ints, the built program, held to the pipeline it stands for:
// "dxfsection NAME < drawing | dxfints" run here as two processes, the
// cut in a file between them. On every drawing the tree and ../shared
// hold, on drawings made here for the cut's and the record loop's edges,
// and on bench/gen_drawing's drawings and ezdxf's binary saves of them,
// dxf2ints writes the pipeline's bytes, fails where either program of
// the pipeline fails, says what dxfsection says under its own name and
// leaves a file's offset where dxfsection leaves it. Then its files: each
// drawing to its own NAME.txt, written under a temporary name and renamed
// when whole, nothing left by a failure, a full disk, a read-only folder
// or a signal, and no drawing written over.

#include "binary_builder.h"
#include "block_reader.h"
#include "pipeline_messages.h"
#include "program.h"
#include "same_bytes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const Program dxf2ints_program{"dxf2ints", DXF2INTS_BINARY, nullptr};
const Program gen_drawing_program{"gen_drawing", DXFINTS_GEN_DRAWING_BINARY, nullptr};

// What a run wrote and said, its status, and where it left its input.
struct Result {
    std::string out, err;
    int status = -1;
    long long offset = -1;
};

// The pipeline on the drawing in in_fd, read from its offset: the cut of
// section, then dxfints on it. The status is 1 when either failed.
Result pipeline(int in_fd, const std::string &section)
{
    std::string cut;
    Result r;
    Outcome c = run(Options().in(in_fd).as(dxfsection_program).args({section.c_str()}), &cut);
    r.offset = lseek(in_fd, 0, SEEK_CUR);
    int cut_fd = memfd_with(cut);
    Outcome d = run(Options().in(cut_fd), &r.out);
    close(cut_fd);
    r.status = c.status == 0 && d.status == 0 ? 0 : c.status < 0 || d.status < 0 ? -1 : 1;
    r.err = as_dxf2ints_says(c.err + d.err);
    return r;
}

Result pipeline_of(const std::string &drawing, const std::string &section)
{
    int in = memfd_with(drawing);
    Result r = pipeline(in, section);
    close(in);
    return r;
}

// dxf2ints with args on the input in_fd (a file, or a pipe).
Result dxf2ints(int in_fd, std::vector<const char *> args)
{
    Result r;
    Outcome o = run(Options().in(in_fd).as(dxf2ints_program).args(std::move(args)), &r.out);
    r.status = o.status;
    r.err = as_dxf2ints_says(o.err);
    if (o.signal != 0)
        r.err += "(ended by signal " + std::to_string(o.signal) + ")";
    r.offset = lseek(in_fd, 0, SEEK_CUR);
    return r;
}

Result dxf2ints_of(const std::string &drawing, const std::string &section, bool types = false)
{
    int in = memfd_with(drawing);
    std::vector<const char *> args{"-s", section.c_str()};
    if (types)
        args.push_back("-t");
    Result r = dxf2ints(in, args);
    close(in);
    return r;
}

// Holds dxf2ints -s section to the pipeline on the drawing, from a file
// and, when piped, through a pipe in pieces of 4093 bytes: the bytes
// written, the status, the messages, and, from a file where the cut
// ended well, where the input was left.
void expect_as_the_pipeline(const std::string &what, const std::string &drawing, const std::string &section,
                            bool piped = false)
{
    std::string label = what + ", section " + (section.empty() ? "(empty)" : section);
    Result want = pipeline_of(drawing, section);
    Result got = dxf2ints_of(drawing, section);
    EXPECT_TRUE(same_bytes(got.out, want.out)) << label;
    EXPECT_EQ(got.status, want.status) << label;
    EXPECT_EQ(got.err, want.err) << label;
    if (want.status == 0) {
        EXPECT_EQ(got.offset, want.offset) << label << ": the input is left elsewhere than the cut leaves it";
    }
    if (!piped)
        return;
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < drawing.size(); at += 4093)
        pieces.push_back(drawing.substr(at, 4093));
    if (pieces.empty())
        pieces.emplace_back();
    Feeder f(pieces, 0);
    Result through = dxf2ints(f.read_end, {"-s", section.c_str()});
    EXPECT_TRUE(same_bytes(through.out, want.out)) << label << ", through a pipe";
    EXPECT_EQ(through.status, want.status) << label << ", through a pipe";
    EXPECT_EQ(through.err, want.err) << label << ", through a pipe";
}

// The names in a folder but "." and "..", sorted; empty when it is not
// there.
std::vector<std::string> names_in(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string joined(const std::vector<std::string> &names)
{
    std::string s;
    for (const std::string &n : names)
        s += (s.empty() ? "" : " ") + n;
    return s;
}

void remove_tree(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        for (const std::string &n : names_in(path))
            remove_tree(path + "/" + n);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// A scratch folder, removed with all it holds; others may enter it, so
// that a run under another user finds its drawings.
struct Scratch {
    std::string path;
    Scratch()
    {
        char p[] = "/tmp/dxf2ints-test-XXXXXX";
        if (mkdtemp(p) == nullptr)
            abort();
        chmod(p, 0755);
        path = p;
    }
    ~Scratch() { remove_tree(path); }
    std::string at(const std::string &name) const { return path + "/" + name; }
    void put(const std::string &name, const std::string &bytes) const
    {
        int fd = open(at(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || !write_all(fd, bytes))
            abort();
        close(fd);
    }
};

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// ---------------------------------------------------------------------
// Drawings to hold dxf2ints to the pipeline on.

const std::string whole_head =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nENDTAB\n0\nENDSEC\n";
const std::string entities_open = "0\nSECTION\n2\nENTITIES\n";
const std::string whole_tail = "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n0\nENDSEC\n0\nEOF\n";

// A whole drawing whose entity section holds body, then its end.
std::string whole_with(const std::string &body)
{
    return whole_head + entities_open + body + "0\nENDSEC\n" + whole_tail;
}

std::string records(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += a_record;
    return s;
}

// The size of a text with LF line ends once they are made CR LF, when
// crlf.
std::size_t size_as(const std::string &text, bool crlf)
{
    return text.size() + (crlf ? static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) : 0);
}

// A drawing whose entity section runs past the first read block: records,
// then a record whose layer name pads the text so that pair begins at
// byte at of the drawing (with CR LF line ends, when crlf), then the rest.
std::string with_pair_at(std::size_t at, const std::string &pair, const std::string &rest, bool crlf = false)
{
    std::string d = whole_head + entities_open;
    const std::string pad_open = "0\nLINE\n8\n", pad_close = "\n62\n1\n10\n1\n";
    const std::size_t least = size_as(pad_open + pad_close, crlf) + 1;
    const std::size_t record = size_as(a_record, crlf);
    while (size_as(d, crlf) + record + least <= at)
        d += a_record;
    d += pad_open + std::string(at - size_as(d, crlf) - size_as(pad_open + pad_close, crlf), 'P') + pad_close;
    d += pair + rest;
    return crlf ? with_crlf(d) : d;
}

// The bytes of a string literal, NUL bytes and all.
template <std::size_t n>
std::string bytes(const char (&text)[n])
{
    return std::string(text, n - 1);
}

std::string ending(const std::string &text, const char *eol)
{
    std::string d;
    for (char c : text)
        if (c == '\n')
            d += eol;
        else
            d += c;
    return d;
}

struct Drawing {
    std::string name, text;
};

// The drawings of a folder (NAME.dxf, in any case), sorted by name.
std::vector<Drawing> drawings_in(const std::string &dir)
{
    std::vector<Drawing> found;
    for (const std::string &n : names_in(dir)) {
        if (n.size() < 5)
            continue;
        std::string suffix = n.substr(n.size() - 4);
        std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](char c) { return c | 0x20; });
        if (suffix == ".dxf")
            found.push_back({dir + "/" + n, file_text(dir + "/" + n)});
    }
    return found;
}

// gen_drawing's drawing of the given arguments, run as the build's other
// programs are (under the emulator of a cross build).
bool generated(std::vector<const char *> args, std::string *text)
{
    Outcome o = run(Options().as(gen_drawing_program).args(std::move(args)).within(120), text);
    return o.status == 0 && !text->empty();
}

// The drawings gen_drawing makes in each of its modes, small: one of them
// over a few read blocks.
const std::vector<std::vector<const char *>> gen_drawing_modes = {
    {"0.05"},
    {"0.05", "regular"},
    {"0.05", "exponents"},
    {"0.05", "crlf"},
    {"0.05", "whole"},
    {"0.05", "regular", "whole"},
    {"0.05", "exponents", "crlf", "whole"},
    {"0.8", "crlf", "whole"},
};

std::string words(const std::vector<const char *> &args)
{
    std::string s;
    for (const char *a : args)
        s += (s.empty() ? "" : " ") + std::string(a);
    return s;
}

const char python[] = "/usr/bin/python3";

// Whether ezdxf can be had, and why not.
bool have_ezdxf(std::string *why)
{
    if (access(python, X_OK) != 0) {
        *why = "there is no /usr/bin/python3 to make binary saves with ezdxf";
        return false;
    }
    std::string command = std::string(python) + " -c 'import ezdxf' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        *why = "ezdxf is not there (Debian: apt-get install python3-ezdxf): no binary saves were made";
        return false;
    }
    return true;
}

// ezdxf's binary save of a drawing (tests/binary_saves.py save), run on
// this machine; empty when it could not save it.
std::string binary_save(const Scratch &s, const std::string &name, const std::string &drawing)
{
    s.put(name + ".dxf", drawing);
    std::string folder = s.at(name + "-saves");
    std::string command = std::string(python) + " " DXFINTS_SOURCE_DIR "/tests/binary_saves.py save " +
                          s.at(name + ".dxf") + " " + folder + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return "";
    return file_text(folder + "/bin.dxf");
}

// Where the drawings are taken from: a folder, or made here.
enum class Source { shared_corpus, shared_vectors, tests_data, fuzz_corpus, examples, gen_drawing, binary_saves };

const char *const source_names[] = {"shared_corpus", "shared_vectors", "tests_data",  "fuzz_corpus",
                                    "examples",      "gen_drawing",    "binary_saves"};

void PrintTo(Source s, std::ostream *os)
{
    *os << source_names[static_cast<int>(s)];
}

// The drawings of a source; *skipped says what could not be had.
std::vector<Drawing> drawings_of(Source source, const Scratch &s, std::string *skipped)
{
    const std::string shared = DXFINTS_SHARED_DIR;
    std::vector<Drawing> d;
    std::string dir;
    switch (source) {
    case Source::shared_corpus:
        dir = shared + "/corpus";
        break;
    case Source::shared_vectors:
        dir = shared + "/vectors";
        break;
    case Source::tests_data:
        dir = DXFINTS_SOURCE_DIR "/tests/data";
        break;
    case Source::fuzz_corpus:
        dir = DXFINTS_SOURCE_DIR "/fuzz/corpus";
        break;
    case Source::examples:
        dir = DXFINTS_EXAMPLES_DIR;
        break;
    case Source::gen_drawing:
        for (const auto &args : gen_drawing_modes) {
            std::string text;
            if (generated(args, &text))
                d.push_back({"gen_drawing " + words(args), text});
            else
                ADD_FAILURE() << "gen_drawing " << words(args) << " made no drawing";
        }
        return d;
    case Source::binary_saves: {
        if (!have_ezdxf(skipped))
            return d;
        std::vector<Drawing> wholes = {{"shapes-whole.dxf", file_text(DXFINTS_EXAMPLES_DIR "/shapes-whole.dxf")},
                                       {"a whole drawing made here", whole_with(records(40))}};
        for (const char *mode : {"whole", "regular", "exponents", "crlf"}) {
            std::string text;
            std::vector<const char *> args{"0.05", mode};
            if (std::strcmp(mode, "whole") != 0)
                args.push_back("whole");
            if (generated(args, &text))
                wholes.push_back({"gen_drawing " + words(args), text});
        }
        for (const char *name : {"ezdxf-R12.whole.dxf", "librecad-elk37.whole.dxf"}) {
            std::string text = file_text(shared + "/corpus/" + name);
            if (!text.empty())
                wholes.push_back({name, text});
        }
        int i = 0;
        for (const Drawing &w : wholes) {
            std::string bin = binary_save(s, "save" + std::to_string(i++), w.text);
            if (bin.empty())
                ADD_FAILURE() << "ezdxf made no binary save of " << w.name;
            else
                d.push_back({"ezdxf's binary save of " + w.name, bin});
        }
        return d;
    }
    }
    d = drawings_in(dir);
    if (d.empty())
        *skipped = dir + " holds no drawing (or is not there): none was tried";
    return d;
}

class AsThePipeline : public ::testing::TestWithParam<Source> {
protected:
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
};

// Every drawing of the source, each section of the list and one that no
// drawing has: the pipeline's bytes, status and messages.
TEST_P(AsThePipeline, OnEveryDrawing)
{
    Scratch s;
    std::string skipped;
    std::vector<Drawing> drawings = drawings_of(GetParam(), s, &skipped);
    for (const Drawing &d : drawings)
        for (const char *section : {"ENTITIES", "HEADER", "TABLES", "BLOCKS", "NO_SUCH_SECTION"})
            expect_as_the_pipeline(d.name, d.text, section);
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

INSTANTIATE_TEST_SUITE_P(From, AsThePipeline,
                         ::testing::Values(Source::shared_corpus, Source::shared_vectors, Source::tests_data,
                                           Source::fuzz_corpus, Source::examples, Source::gen_drawing,
                                           Source::binary_saves),
                         [](const ::testing::TestParamInfo<Source> &p) {
                             return std::string(source_names[static_cast<int>(p.param)]);
                         });

// The binary drawing of an ASCII drawing's pairs, with group codes of two
// bytes: the values of the group codes these drawings use for numbers
// (10 to 59 reals, 60 to 79 16-bit integers) stored so, every other a
// string. Made here, so that a pair of the binary walk's edges may stand
// anywhere.
std::string binary_of(const std::string &ascii)
{
    Binary d = binary(false);
    std::size_t at = 0;
    while (at < ascii.size()) {
        std::size_t code_end = ascii.find('\n', at);
        std::size_t value_end = ascii.find('\n', code_end + 1);
        auto code = static_cast<unsigned>(std::atoi(ascii.c_str() + at));
        std::string value = ascii.substr(code_end + 1, value_end - code_end - 1);
        if (code >= 10 && code <= 59)
            d.real(code, std::strtod(value.c_str(), nullptr), value);
        else if (code >= 60 && code <= 79)
            d.integer(code, std::atoi(value.c_str()), 2, value);
        else
            d.text(code, value);
        at = value_end + 1;
    }
    return d.bytes;
}

// The edges of the cut and of the record loop, in drawings made here,
// from a file and through a pipe.
struct Edge {
    std::string what, drawing, section;
};

std::vector<Edge> edges()
{
    const std::string r = a_record;
    const std::string tail = "0\nENDSEC\n" + whole_tail;
    std::vector<Edge> e = {
        // An ENDSEC pair among the two pairs passed over after a type
        // pair: the record loop reads on, into the cut's "0 EOF" pair and
        // the end of its text, past the section's end.
        {"ENDSEC as the first pair after a type pair", whole_head + entities_open + r + "0\nLINE\n" + tail, ""},
        {"ENDSEC as the second pair after a type pair", whole_head + entities_open + r + "0\nLINE\n8\nL\n" + tail, ""},
        {"ENDSEC after a type pair, the drawing ending there", whole_head + entities_open + "0\nLINE\n0\nENDSEC\n", ""},
        // The first type pair ends the record loop on its value alone.
        {"a first type pair of group code 5 and value ENDSEC", whole_with("5\nENDSEC\n" + r), ""},
        {"a first type pair of group code 5 and value ENDSEC, the section not ended",
         whole_head + entities_open + "5\nENDSEC\n" + r, ""},
        {"a first type pair of value ENDSEC and a group code that is no number", whole_with("x\nENDSEC\n" + r), ""},
        {"an empty section", whole_with(""), ""},
        {"the input ending inside the section", whole_head + entities_open + r + r, ""},
        {"the input ending inside the section, in a pair", whole_head + entities_open + r + "0\nLINE\n8\n", ""},
        {"the input ending inside the section, without a last line end",
         whole_head + entities_open + r + "0\nLINE\n8\nL\n10\n2.5", ""},
        {"the input ending after the section's first pair", whole_head + "0\nSECTION\n", ""},
        {"the input ending after the section's name", whole_head + entities_open, ""},
        {"a drawing without the section", whole_head + whole_tail, ""},
        {"an empty input", "", ""},
        {"CR LF", with_crlf(whole_with(records(5))), ""},
        {"CR LF, the section not ended", with_crlf(whole_head + entities_open + r), ""},
        {"CR CR LF", ending(whole_with(records(5)), "\r\r\n"), ""},
        {"CR CR LF, the section not ended", ending(whole_head + entities_open + r, "\r\r\n"), ""},
        {"CR CR LF from the section on", whole_head + ending(entities_open + r + tail, "\r\r\n"), ""},
        {"a byte-order mark", "\xEF\xBB\xBF" + whole_with(records(3)), ""},
        {"a byte-order mark before CR LF", "\xEF\xBB\xBF" + with_crlf(whole_with(records(3))), ""},
        {"a long value line", whole_with(r + "0\nLINE\n8\nL\n62\n1\n10\n" + std::string(5000, '7') + "\n20\n2\n"), ""},
        {"a long layer line", whole_with("0\nLINE\n8\n" + std::string(9000, 'L') + "\n62\n1\n10\n1\n" + r), ""},
        {"a long type line", whole_with("0\n" + std::string(6000, 'T') + "\n8\nL\n62\n1\n10\n1\n" + r), ""},
        {"a long comment before the section", "999\n" + std::string(10000, 'c') + "\n" + whole_with(r), ""},
        {"a long line with CR LF", with_crlf(whole_with("0\nLINE\n8\nL\n62\n1\n10\n" + std::string(5000, '1') + "\n")),
         ""},
        {"NUL bytes in values",
         whole_with(bytes("0\nLINE\n8\nL\0x\n62\n1\n10\n1\0"
                          "5\n20\n\0\n") +
                    r),
         ""},
        {"a NUL byte in ENDSEC", whole_with(r + bytes("0\nENDSEC\0\n") + r), ""},
        {"a NUL byte in the section's name", whole_head + bytes("0\nSECTION\n2\nENTITIES\0\n") + r + tail, ""},
        {"byte 26 inside the section",
         whole_with(r +
                    "0\nLINE\n8\nL\n62\n1\n10\n1\x1a"
                    "5\n" +
                    r),
         ""},
        {"byte 26 before the section", whole_head + "999\n\x1a\n" + entities_open + r + tail, ""},
        {"byte 26 right after the ENDSEC pair", whole_head + entities_open + r + "0\nENDSEC\n\x1a" + whole_tail, ""},
        {"byte 26 in place of the section's end",
         whole_head + entities_open + r +
             "0\n\x1a"
             "ENDSEC\n",
         ""},
        {"padded group codes", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nL\n 62\n1\n 10\n1.0\n  0\nENDSEC\n", ""},
        {"a padded group code in a whole drawing",
         whole_head + "  0\nSECTION\n  2\nENTITIES\n" + r + "  0\nENDSEC\n" + whole_tail, ""},
        {"blanks after the group code of the section's first pair",
         whole_head + "0  \nSECTION\n2\nENTITIES\n" + r + tail, ""},
        {"ENDSEC with a trailing blank, no end", whole_with(r + "0\nENDSEC \n" + r), ""},
        {"ENDSEC with a trailing blank as the first type pair", whole_with("0\nENDSEC \n" + r), ""},
        {"SECTION with a trailing blank", whole_head + "0\nSECTION \n2\nENTITIES\n" + r + tail, ""},
        {"two sections of the same name", whole_with(r) + whole_with(records(2)), ""},
        {"two sections of the same name, the first empty", whole_with("") + whole_with(r), ""},
        {"the section's name in lower case", whole_head + "0\nSECTION\n2\nentities\n" + r + tail, ""},
        {"a pair of code 2 ENTITIES inside another section",
         "0\nSECTION\n2\nHEADER\n2\nENTITIES\n0\nENDSEC\n" + entities_open + r + tail, ""},
        {"the lines out of step before the section", "999\n" + whole_with(r), ""},
        {"the header cut", whole_with(r), "HEADER"},
        {"the tables cut, after a header", whole_with(r), "TABLES"},
        {"the objects cut, the last section", whole_with(r), "OBJECTS"},
        {"a name of its own", whole_head + "0\nSECTION\n2\nMY-SECTION\n" + r + tail, "MY-SECTION"},
    };
    // A section over more than one read block, its ENDSEC pair (9 bytes)
    // from wholly before the block's end to wholly after it, and a type
    // pair across it.
    const std::string after = whole_tail;
    for (long long d : {-10, -9, -8, -5, -2, -1, 0, 1, 2}) {
        std::size_t at = static_cast<std::size_t>(static_cast<long long>(block_size) + d);
        e.push_back(
            {"the ENDSEC pair at the block's end " + std::to_string(d), with_pair_at(at, "0\nENDSEC\n", after), ""});
        e.push_back({"a type pair at the block's end " + std::to_string(d),
                     with_pair_at(at, "0\nCIRCLE\n8\nL\n10\n3\n", tail), ""});
    }
    for (long long d : {-9, -4, 0}) {
        std::size_t at = static_cast<std::size_t>(static_cast<long long>(block_size) + d);
        e.push_back({"CR LF, the ENDSEC pair at the block's end " + std::to_string(d),
                     with_pair_at(at, "0\nENDSEC\n", after, true), ""});
        e.push_back({"the ENDSEC pair at the second block's end " + std::to_string(d),
                     with_pair_at(at + block_size, "0\nENDSEC\n", after), ""});
    }
    // Binary drawings: the record ends that the loop over the read buffer
    // takes on one path (the type pair and the two pairs after it, of
    // strings or of numbers), and the ENDSEC pairs that it leaves to the
    // careful walk, each with records on both sides of it.
    const std::string many = records(40);
    const std::string objects = "0\nSECTION\n2\nOBJECTS\n" + many + "0\nENDSEC\n0\nEOF\n";
    for (const Edge &b : std::vector<Edge>{
             {"records", whole_with(many), ""},
             {"records whose type pair has two numbers after it",
              whole_with(many + "0\nPOINT\n10\n1.5\n62\n7\n20\n2\n" + many), ""},
             {"ENDSEC as the first pair after a type pair",
              whole_head + entities_open + many + "0\nLINE\n0\nENDSEC\n" + objects, ""},
             {"ENDSEC as the second pair after a type pair",
              whole_head + entities_open + many + "0\nLINE\n8\nL\n0\nENDSEC\n" + objects, ""},
             {"ENDSEC as the second pair after a type pair, a real first",
              whole_head + entities_open + many + "0\nLINE\n10\n3.5\n0\nENDSEC\n" + objects, ""},
             {"a type pair of group code 5 and value ENDSEC among the records",
              whole_with(many + "5\nENDSEC\n8\nL\n10\n1\n" + many), ""},
             {"the section ended, records after it", whole_with(many) + objects, ""},
         })
        e.push_back({"binary, " + b.what, binary_of(b.drawing), b.section});
    // The record loop stopped at once, the cut's end read blocks later.
    const std::string over_blocks = records(static_cast<int>(2 * block_size / std::strlen(a_record)));
    e.push_back({"a first type pair of value ENDSEC, the section's end blocks later",
                 whole_with("5\nENDSEC\n" + over_blocks), ""});
    e.push_back({"a first type pair of value ENDSEC, the input ending blocks later",
                 whole_head + entities_open + "5\nENDSEC\n" + over_blocks, ""});
    e.push_back({"a first type pair of value ENDSEC, CR CR LF, the end blocks later",
                 ending(whole_with("5\nENDSEC\n" + over_blocks), "\r\r\n"), ""});
    e.push_back({"an ENDSEC after a type pair at the block's end",
                 with_pair_at(block_size - 4, "0\nLINE\n0\nENDSEC\n", after), ""});
    e.push_back({"the section's first pair at the block's end",
                 whole_head + "999\n" + std::string(block_size - whole_head.size() - 5 - 6, 'c') + "\n" +
                     entities_open + r + tail,
                 ""});
    return e;
}

TEST(Edges, AsThePipeline)
{
    signal(SIGPIPE, SIG_IGN);
    for (const Edge &e : edges())
        expect_as_the_pipeline(e.what, e.drawing, e.section.empty() ? "ENTITIES" : e.section, true);
}

// Sections read one after another from one file: where dxf2ints leaves
// the input, dxfsection reads the next section from, as where dxfsection
// leaves it: { dxf2ints; dxfsection TABLES; } < drawing.
TEST(Edges, TheNextReaderStartsPastTheSectionsEnd)
{
    signal(SIGPIPE, SIG_IGN);
    const std::string r = a_record;
    const std::string rest = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
    std::vector<Drawing> drawings = {
        {"a drawing", entities_open + r + "0\nENDSEC\n" + rest},
        {"ENDSEC after a type pair", entities_open + r + "0\nLINE\n0\nENDSEC\n" + rest},
        {"ENDSEC as the second pair after a type pair", entities_open + r + "0\nLINE\n8\nL\n0\nENDSEC\n" + rest},
        {"a first type pair of value ENDSEC", entities_open + "5\nENDSEC\n" + r + "0\nENDSEC\n" + rest},
        {"CR LF", with_crlf(entities_open + r + "0\nENDSEC\n" + rest)},
        {"CR CR LF", ending(entities_open + r + "0\nENDSEC\n" + rest, "\r\r\n")},
        {"the ENDSEC pair at the block's end", with_pair_at(block_size - 9, "0\nENDSEC\n", rest)},
        {"the ENDSEC pair across the block's end", with_pair_at(block_size - 4, "0\nENDSEC\n", rest)},
    };
    for (const char *name : {"shapes-r12.bin.dxf", "shapes-r2010.bin.dxf"})
        drawings.push_back({name, file_text(DXFINTS_SOURCE_DIR "/tests/data/" + std::string(name))});
    for (const Drawing &d : drawings) {
        int want_in = memfd_with(d.text), got_in = memfd_with(d.text);
        Result want = pipeline(want_in, "ENTITIES");
        Result got = dxf2ints(got_in, {});
        std::string want_next, got_next;
        Outcome wn = run(Options().in(want_in).as(dxfsection_program).args({"TABLES"}), &want_next);
        Outcome gn = run(Options().in(got_in).as(dxfsection_program).args({"TABLES"}), &got_next);
        close(want_in);
        close(got_in);
        EXPECT_EQ(want.status, 0) << d.name;
        EXPECT_TRUE(same_bytes(got.out, want.out)) << d.name;
        EXPECT_EQ(got.status, want.status) << d.name;
        EXPECT_EQ(got.offset, want.offset) << d.name;
        if (d.name.find(".bin.dxf") == std::string::npos) {
            EXPECT_EQ(wn.status, 0) << d.name;
        }
        EXPECT_EQ(gn.status, wn.status) << d.name;
        EXPECT_TRUE(same_bytes(got_next, want_next)) << d.name << ": the next section";
    }
}

// The types of a section's records as they stand in a drawing whose lines
// are well formed: the values of its type pairs but its ENDSEC, each
// line's CR and the pairs of the cut's own lines left out.
std::vector<std::string> record_types(const std::string &cut)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < cut.size();) {
        std::size_t end = cut.find('\n', at);
        end = end == std::string::npos ? cut.size() : end;
        std::string line = cut.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    std::vector<std::string> types;
    // The comment pair, the section's two, and its ENDSEC and EOF pairs.
    for (std::size_t i = 6; i + 1 + 4 < lines.size(); i += 2)
        if (std::atoi(lines[i].c_str()) == 0)
            types.push_back(lines[i + 1]);
    return types;
}

// With -t, each line is the pipeline's line after its record's type and
// ", "; without it, the pipeline's bytes.
TEST(Types, BeginEachLineWithItsRecordsType)
{
    signal(SIGPIPE, SIG_IGN);
    std::vector<Drawing> drawings = {
        {"shapes-whole.dxf", file_text(DXFINTS_EXAMPLES_DIR "/shapes-whole.dxf")},
        {"a drawing made here",
         whole_with(std::string(a_record) + "0\nCIRCLE\n8\nL\n62\n1\n10\n2\n20\n3\n30\n0\n40\n1\n")},
        {"CR LF", with_crlf(whole_with(std::string(a_record) + "0\nPOINT\n8\nL\n62\n1\n10\n2\n"))},
        {"padded codes", whole_head + "  0\nSECTION\n  2\nENTITIES\n  0\nARC\n  8\nL\n 62\n1\n 10\n1\n  0\nENDSEC\n"},
    };
    std::string big;
    if (generated({"0.3", "whole"}, &big))
        drawings.push_back({"gen_drawing 0.3 whole", big});
    else
        ADD_FAILURE() << "gen_drawing made no drawing";
    for (const Drawing &d : drawings) {
        int in = memfd_with(d.text);
        std::string cut;
        run(Options().in(in).as(dxfsection_program), &cut);
        close(in);
        std::vector<std::string> types = record_types(cut);
        Result want = pipeline_of(d.text, "ENTITIES");
        Result plain = dxf2ints_of(d.text, "ENTITIES");
        Result typed = dxf2ints_of(d.text, "ENTITIES", true);
        EXPECT_TRUE(same_bytes(plain.out, want.out)) << d.name;
        EXPECT_EQ(typed.status, 0) << d.name;
        EXPECT_EQ(typed.err, "") << d.name;
        std::string expected;
        std::size_t line = 0;
        for (std::size_t at = 0; at < want.out.size(); line++) {
            std::size_t end = want.out.find('\n', at) + 1;
            expected += (line < types.size() ? types[line] : "?") + ", " + want.out.substr(at, end - at);
            at = end;
        }
        EXPECT_EQ(line, types.size()) << d.name << ": a record line for each type pair";
        EXPECT_TRUE(same_bytes(typed.out, expected)) << d.name;
    }
    // The long and short spellings, and with a named file.
    Scratch s;
    s.put("a.dxf", drawings[1].text);
    Result want = dxf2ints_of(drawings[1].text, "ENTITIES", true);
    for (std::vector<const char *> args : {std::vector<const char *>{"--types", "-c"}, {"-tc"}, {"-ct"}}) {
        std::string file = s.at("a.dxf");
        args.push_back(file.c_str());
        Result got = dxf2ints(-1, args);
        EXPECT_EQ(got.out, want.out) << words(args);
        EXPECT_EQ(got.status, 0) << words(args);
    }
}

// ---------------------------------------------------------------------
// Files.

class Files : public ::testing::Test {
protected:
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
    Scratch s;

    // dxf2ints with these words, each that begins with "@" a name in the
    // scratch folder.
    Result in_folder(std::vector<std::string> args, int in_fd = -1, Options o = Options())
    {
        std::vector<std::string> held;
        for (std::string &a : args)
            held.push_back(a[0] == '@' ? s.at(a.substr(1)) : a);
        std::vector<const char *> argv;
        for (const std::string &a : held)
            argv.push_back(a.c_str());
        Result r;
        Outcome out = run(o.in(in_fd).as(dxf2ints_program).args(argv), &r.out);
        r.status = out.status;
        r.err = out.err;
        if (out.signal != 0)
            r.err += "(ended by signal " + std::to_string(out.signal) + ")";
        return r;
    }

    // The pipeline's output and messages for a drawing, named as dxf2ints
    // names the file.
    Result expected(const std::string &drawing, const std::string &file)
    {
        Result r = pipeline_of(drawing, "ENTITIES");
        for (std::size_t at = 0; (at = r.err.find("standard input", at)) != std::string::npos;)
            r.err.replace(at, 14, file), at += file.size();
        return r;
    }
};

const std::string good = whole_with(records(3));
const std::string other_good = with_crlf(whole_with(records(7)));

// Each drawing to NAME.txt beside it, or in -o's folder, or all to
// standard output with -c, in order; the suffix .dxf in any case taken
// off, any other name kept whole.
TEST_F(Files, EachDrawingToItsOwnFile)
{
    std::string binary = file_text(DXFINTS_SOURCE_DIR "/tests/data/shapes-r2010.bin.dxf");
    std::string shapes = file_text(DXFINTS_EXAMPLES_DIR "/shapes-whole.dxf");
    struct Named {
        std::string drawing, output, text;
    } named[] = {
        {"a.dxf", "a.txt", good},     {"b.DXF", "b.txt", other_good},     {"c", "c.txt", shapes},
        {"d.Dxf", "d.txt", binary},   {"e.dxf.dxf", "e.dxf.txt", good},   {"f.dxf.gz", "f.dxf.gz.txt", good},
        {".dxf", ".dxf.txt", shapes}, {"g.txt", "g.txt.txt", other_good}, {"sub.dxf/h", "sub.dxf/h.txt", good},
    };
    mkdir(s.at("sub.dxf").c_str(), 0755);
    mkdir(s.at("out").c_str(), 0755);
    std::vector<std::string> args;
    std::string all;
    for (const Named &n : named) {
        s.put(n.drawing, n.text);
        args.push_back("@" + n.drawing);
        all += pipeline_of(n.text, "ENTITIES").out;
    }
    Result r = in_folder(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    mode_t mask = umask(0);
    umask(mask);
    for (const Named &n : named) {
        EXPECT_TRUE(same_bytes(file_text(s.at(n.output)), pipeline_of(n.text, "ENTITIES").out)) << n.output;
        struct stat st;
        ASSERT_EQ(stat(s.at(n.output).c_str(), &st), 0) << n.output;
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << n.output << ": made as other files are, by the umask";
    }
    EXPECT_EQ(joined(names_in(s.path)),
              ".dxf .dxf.txt a.dxf a.txt b.DXF b.txt c c.txt d.Dxf d.txt e.dxf.dxf e.dxf.txt "
              "f.dxf.gz f.dxf.gz.txt g.txt g.txt.txt out sub.dxf");
    EXPECT_EQ(joined(names_in(s.at("sub.dxf"))), "h h.txt");

    // Into a folder: the names without theirs; and, the folder named with
    // its slash, the same.
    for (const char *folder : {"@out", "@out/"}) {
        std::vector<std::string> with_folder{"-o", folder};
        with_folder.insert(with_folder.end(), args.begin(), args.end());
        Result o = in_folder(with_folder);
        EXPECT_EQ(o.status, 0) << folder;
        EXPECT_EQ(o.err, "") << folder;
        EXPECT_EQ(joined(names_in(s.at("out"))),
                  ".dxf.txt a.txt b.txt c.txt d.txt e.dxf.txt f.dxf.gz.txt g.txt.txt h.txt")
            << folder;
        for (const Named &n : named) {
            std::string base = n.output.substr(n.output.rfind('/') + 1);
            EXPECT_TRUE(same_bytes(file_text(s.at("out/" + base)), file_text(s.at(n.output)))) << base;
        }
        remove_tree(s.at("out"));
        mkdir(s.at("out").c_str(), 0755);
    }
    for (std::vector<std::string> with_folder :
         {std::vector<std::string>{"--output-dir", "@out"}, {"--output-dir=@out"}}) {
        if (with_folder.size() == 1)
            with_folder[0] = "--output-dir=" + s.at("out");
        with_folder.push_back("@a.dxf");
        Result o = in_folder(with_folder);
        EXPECT_EQ(o.status, 0) << with_folder[0];
        EXPECT_EQ(file_text(s.at("out/a.txt")), file_text(s.at("a.txt"))) << with_folder[0];
    }

    // -c: all to standard output, in order, and no file written.
    remove_tree(s.at("out"));
    for (const Named &n : named)
        unlink(s.at(n.output).c_str());
    for (const char *c : {"-c", "--stdout"}) {
        std::vector<std::string> to_stdout{c};
        to_stdout.insert(to_stdout.end(), args.begin(), args.end());
        Result o = in_folder(to_stdout);
        EXPECT_EQ(o.status, 0) << c;
        EXPECT_EQ(o.err, "") << c;
        EXPECT_TRUE(same_bytes(o.out, all)) << c;
        EXPECT_EQ(joined(names_in(s.path)), ".dxf a.dxf b.DXF c d.Dxf e.dxf.dxf f.dxf.gz g.txt sub.dxf") << c;
    }
    // "-" among the files is standard input, to standard output.
    int in = memfd_with(shapes);
    Result dash = in_folder({"@a.dxf", "-", "@b.DXF"}, in);
    close(in);
    EXPECT_EQ(dash.status, 0);
    EXPECT_TRUE(same_bytes(dash.out, pipeline_of(shapes, "ENTITIES").out));
    EXPECT_TRUE(exists(s.at("a.txt")) && exists(s.at("b.txt")));
    in = memfd_with(shapes);
    Result mixed = in_folder({"-c", "@a.dxf", "-", "@b.DXF"}, in);
    close(in);
    EXPECT_TRUE(same_bytes(mixed.out, pipeline_of(good, "ENTITIES").out + pipeline_of(shapes, "ENTITIES").out +
                                          pipeline_of(other_good, "ENTITIES").out));
}

// A drawing that fails among others: its message names it, it leaves no
// file, and the others are written; the status is 1. An existing
// NAME.txt is replaced, and one that a failing drawing would have
// written is left as it was.
TEST_F(Files, AFailingDrawingLeavesNoFileAndTheRunGoesOn)
{
    struct Case {
        std::string name, text;
        bool fails;
    } cases[] = {
        {"first.dxf", good, false},
        {"no-section.dxf", whole_head + whole_tail, true},
        {"second.dxf", other_good, false},
        {"unended.dxf", whole_head + entities_open + records(2), true},
        {"unended-crcrlf.dxf", ending(whole_head + entities_open + records(2), "\r\r\n"), true},
        {"bad-binary.dxf", bytes("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\x02\0ENTITIES\0\x0a\0\x01"), true},
        {"empty.dxf", "", true},
        {"third.dxf", file_text(DXFINTS_SOURCE_DIR "/tests/data/shapes-r12.bin.dxf"), false},
    };
    std::vector<std::string> args;
    std::string want_err;
    for (const Case &c : cases) {
        s.put(c.name, c.text);
        args.push_back("@" + c.name);
        want_err += expected(c.text, s.at(c.name)).err;
        EXPECT_EQ(expected(c.text, s.at(c.name)).status, c.fails ? 1 : 0) << c.name << ": the pipeline";
    }
    // A name that is no file, and a folder.
    args.insert(args.begin() + 2, "@not-there.dxf");
    mkdir(s.at("folder.dxf").c_str(), 0755);
    args.push_back("@folder.dxf");
    s.put("second.txt", std::string(100000, 'x'));
    s.put("unended.txt", "kept");
    Result r = in_folder(args);
    EXPECT_EQ(r.status, 1);
    for (const Case &c : cases) {
        std::string out = s.at(c.name.substr(0, c.name.size() - 4) + ".txt");
        // unended.txt was there before, from an earlier run: it is removed
        // too, as no output of this one.
        if (c.fails) {
            EXPECT_FALSE(exists(out)) << c.name << ": an output of a failed drawing";
        } else if (!c.fails) {
            EXPECT_TRUE(same_bytes(file_text(out), pipeline_of(c.text, "ENTITIES").out)) << c.name;
        }
        EXPECT_NE(r.err.find(expected(c.text, s.at(c.name)).err), std::string::npos) << c.name << ": " << r.err;
    }
    EXPECT_FALSE(exists(s.at("unended.txt"))) << "an earlier run's output of a drawing that failed";
    EXPECT_NE(r.err.find("dxf2ints: cannot read " + s.at("not-there.dxf") + ": No such file or directory\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(s.at("folder.dxf")), std::string::npos) << r.err;
    // In the order of the drawings, each failure's messages whole.
    std::string in_order = r.err;
    std::string missing_line = "dxf2ints: cannot read " + s.at("not-there.dxf") + ": No such file or directory\n";
    in_order.erase(in_order.find(missing_line), missing_line.size());
    in_order.erase(in_order.find("dxf2ints: cannot read " + s.at("folder.dxf")));
    EXPECT_EQ(in_order, want_err);
    // Nothing but the drawings and their outputs: no temporary file.
    EXPECT_EQ(joined(names_in(s.path)),
              "bad-binary.dxf empty.dxf first.dxf first.txt folder.dxf no-section.dxf "
              "second.dxf second.txt third.dxf third.txt unended-crcrlf.dxf unended.dxf");
}

// An output that is one of the drawings, under any name, is not written
// over; nor is a drawing that is standard output.
TEST_F(Files, NoDrawingIsWrittenOver)
{
    s.put("a.dxf", good);
    ASSERT_EQ(link(s.at("a.dxf").c_str(), s.at("a.txt").c_str()), 0);
    s.put("b.dxf", other_good);
    ASSERT_EQ(symlink("b.dxf", s.at("b.txt").c_str()), 0);
    s.put("c.dxf", good);
    // a.txt is a.dxf: not written, though a.txt itself is converted.
    Result r = in_folder({"@a.dxf", "@a.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dxf2ints: " + s.at("a.txt") + " is one of the drawings read: it is not written over\n");
    EXPECT_EQ(file_text(s.at("a.dxf")), good);
    EXPECT_TRUE(same_bytes(file_text(s.at("a.txt.txt")), pipeline_of(good, "ENTITIES").out));
    // Not named, the same file still.
    for (const char *name : {"a.dxf", "b.dxf"}) {
        Result one = in_folder({std::string("@") + name, "@c.dxf"});
        std::string out = s.at(std::string(name, 1) + ".txt");
        EXPECT_EQ(one.status, 1) << name;
        EXPECT_EQ(one.err, "dxf2ints: " + out + " is one of the drawings read: it is not written over\n") << name;
        EXPECT_TRUE(exists(s.at("c.txt"))) << name;
    }
    EXPECT_EQ(file_text(s.at("a.dxf")), good);
    EXPECT_EQ(file_text(s.at("b.dxf")), other_good);
    // The drawing as standard output, appended to or opened for reading
    // and writing: refused, the file left as it was.
    for (int flags : {O_WRONLY | O_APPEND, O_RDWR}) {
        int out = open(s.at("c.dxf").c_str(), flags | O_CLOEXEC);
        ASSERT_GE(out, 0);
        Result same = in_folder({"-c", "@c.dxf"}, -1, Options().out(out));
        close(out);
        EXPECT_EQ(same.status, 1) << flags;
        EXPECT_EQ(same.err, "dxf2ints: " + s.at("c.dxf") + " is standard output\n") << flags;
        EXPECT_EQ(file_text(s.at("c.dxf")), good) << flags;
        // And as standard input.
        int in = open(s.at("c.dxf").c_str(), O_RDONLY | O_CLOEXEC);
        out = open(s.at("c.dxf").c_str(), flags | O_CLOEXEC);
        Result piped = in_folder({}, in, Options().out(out));
        close(in);
        close(out);
        EXPECT_EQ(piped.status, 1) << flags;
        EXPECT_EQ(piped.err, "dxf2ints: standard input is standard output\n") << flags;
        EXPECT_EQ(file_text(s.at("c.dxf")), good) << flags;
    }
}

// A folder that cannot be written: a message, status 1, nothing left.
TEST_F(Files, AFolderThatCannotBeWrittenIsSaid)
{
    std::vector<const char *> as_other;
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "run as root, where a folder's permissions do not bind, and without setpriv to run "
                            "dxf2ints as another user";
        as_other = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    mkdir(s.at("ro").c_str(), 0755);
    mkdir(s.at("rw").c_str(), 0755);
    s.put("ro/a.dxf", good);
    s.put("rw/b.dxf", good);
    chmod(s.at("ro").c_str(), 0555);
    chmod(s.at("rw").c_str(), 0777);
    Options o;
    o.under(as_other);
    Result r = in_folder({"@ro/a.dxf", "@rw/b.dxf"}, -1, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dxf2ints: cannot write " + s.at("ro/a.txt") + ": Permission denied\n");
    EXPECT_EQ(joined(names_in(s.at("ro"))), "a.dxf");
    Result into = in_folder({"-o", "@ro", "@rw/b.dxf"}, -1, o);
    EXPECT_EQ(into.status, 1);
    EXPECT_EQ(into.err, "dxf2ints: cannot write " + s.at("ro/b.txt") + ": Permission denied\n");
    EXPECT_EQ(joined(names_in(s.at("ro"))), "a.dxf");
    // The one written beside its drawing was written, by the other user.
    EXPECT_TRUE(same_bytes(file_text(s.at("rw/b.txt")), pipeline_of(good, "ENTITIES").out));
    EXPECT_EQ(joined(names_in(s.at("rw"))), "b.dxf b.txt");
}

// A full disk under the writes to files (the fault shim, its writes to
// every descriptor but the standard ones failing past a limit): the
// message, status 1, and neither NAME.txt nor its temporary file left.
TEST_F(Files, AFullDiskLeavesNoFile)
{
    if (under_wine)
        GTEST_SKIP() << "the fault shim is not loaded under Wine";
    std::string big;
    ASSERT_TRUE(generated({"2", "whole"}, &big));
    s.put("big.dxf", big);
    s.put("small.dxf", good);
    s.put("binary.dxf", file_text(DXFINTS_SOURCE_DIR "/tests/data/shapes-r2010.bin.dxf"));
    s.put("crcrlf.dxf", ending(good, "\r\r\n"));
    char count_path[] = "/tmp/dxf2ints-fault-XXXXXX";
    close(mkstemp(count_path));
    // Each drawing, and the bytes that may be written before the disk is
    // full: the output of the small one fits in 100.
    const struct {
        const char *name, *limit;
    } cases[] = {{"big", "0"},    {"big", "100"},    {"big", "70000"}, {"small", "0"},    {"small", "100"},
                 {"binary", "0"}, {"binary", "100"}, {"crcrlf", "0"},  {"crcrlf", "100"}, {"crcrlf", "200"}};
    for (const auto &c : cases) {
        std::string what = std::string(c.name) + ", full after " + c.limit + " bytes";
        Options o = Options()
                        .with_env("LD_PRELOAD", DXFINTS_FAULT_SHIM)
                        .with_env("DXFINTS_FAULT", std::string("enospc:") + c.limit)
                        .with_env("DXFINTS_FAULT_FILES", "1")
                        .with_env("DXFINTS_FAULT_COUNT", count_path)
                        .with_env("ASAN_OPTIONS", "verify_asan_link_order=0");
        Result r = in_folder({std::string("@") + c.name + ".dxf"}, -1, o);
        std::string out_text = pipeline_of(file_text(s.at(std::string(c.name) + ".dxf")), "ENTITIES").out;
        unsigned long reads = 0, writes = 0, splices = 0;
        if (std::FILE *f = std::fopen(count_path, "r")) {
            if (std::fscanf(f, "%lu %lu %lu", &reads, &writes, &splices) != 3)
                writes = 0;
            std::fclose(f);
        }
        EXPECT_GT(writes, 0u) << what << ": the shim was not in the way";
        std::string out = s.at(std::string(c.name) + ".txt");
        if (std::strcmp(c.name, "small") == 0 && std::strcmp(c.limit, "100") == 0) {
            ASSERT_LE(out_text.size(), 100u);
            EXPECT_EQ(r.status, 0) << what;
            EXPECT_EQ(file_text(out), out_text) << what;
            unlink(out.c_str());
            continue;
        }
        EXPECT_EQ(r.status, 1) << what;
        if (std::strcmp(c.name, "crcrlf") != 0)
            EXPECT_EQ(r.err, "dxf2ints: cannot write " + out + ": No space left on device\n") << what;
        else
            // The cut's file is written first, after the note on the drawing.
            EXPECT_NE(r.err.find("dxf2ints: cannot write a file for the cut: No space left on device\n"),
                      std::string::npos)
                << what << ": " << r.err;
        EXPECT_EQ(joined(names_in(s.path)), "big.dxf binary.dxf crcrlf.dxf small.dxf") << what;
    }
    // A close that fails, as a file system that says so late.
    Options o = Options()
                    .with_env("LD_PRELOAD", DXFINTS_FAULT_SHIM)
                    .with_env("DXFINTS_FAULT", "close-eio")
                    .with_env("DXFINTS_FAULT_FILES", "1")
                    .with_env("ASAN_OPTIONS", "verify_asan_link_order=0");
    Result r = in_folder({"@small.dxf"}, -1, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dxf2ints: cannot write " + s.at("small.txt") + ": Input/output error\n");
    EXPECT_EQ(joined(names_in(s.path)), "big.dxf binary.dxf crcrlf.dxf small.dxf");
    unlink(count_path);
}

// The program started on a drawing read from a FIFO, a named file whose
// writer is this test: it is in the middle of the drawing for as long as
// the test wants it there, its temporary file written to. Returns its
// process, or -1.
pid_t start_on(const std::string &path, std::vector<std::string> args)
{
    std::vector<char *> argv;
    if (emulated)
        for (const char *word : emulator)
            argv.push_back(const_cast<char *>(word));
    argv.push_back(const_cast<char *>(dxf2ints_program.binary));
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(const_cast<char *>(path.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The temporary file's name in the folder, or "" while there is none with
// something written to it.
std::string written_temporary(const Scratch &s, const std::string &output)
{
    for (const std::string &n : names_in(s.path)) {
        struct stat st;
        if (n.compare(0, output.size() + 2, "." + output + ".") == 0 && stat(s.at(n).c_str(), &st) == 0 &&
            st.st_size > 0)
            return n;
    }
    return "";
}

// A signal in the middle of a drawing: SIGINT, SIGTERM and SIGHUP remove
// the temporary file, and the program ends by the signal; SIGKILL leaves
// the temporary file, never NAME.txt.
TEST_F(Files, ASignalLeavesNoOutput)
{
    const std::string chunk = records(20000);
    for (int sig : {SIGKILL, SIGTERM, SIGINT, SIGHUP}) {
        std::string what = strsignal(sig);
        remove_tree(s.path);
        mkdir(s.path.c_str(), 0755);
        std::string fifo = s.at("big.dxf");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        pid_t pid = start_on(fifo, {});
        ASSERT_GT(pid, 0);
        int w = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(w, 0);
        ASSERT_TRUE(write_all(w, whole_head + entities_open));
        // Records until the temporary file has some of their lines.
        std::string temp;
        for (int i = 0; i < 2000 && temp.empty(); i++) {
            ASSERT_TRUE(write_all(w, chunk)) << what;
            temp = written_temporary(s, "big.txt");
        }
        ASSERT_FALSE(temp.empty()) << what << ": no temporary file was written to";
        kill(pid, sig);
        int ws = 0;
        ASSERT_EQ(waitpid(pid, &ws, 0), pid);
        close(w);
        EXPECT_TRUE(WIFSIGNALED(ws) && WTERMSIG(ws) == sig) << what << ": ended otherwise, status " << ws;
        EXPECT_FALSE(exists(s.at("big.txt"))) << what;
        if (sig == SIGKILL)
            EXPECT_EQ(joined(names_in(s.path)), temp + " big.dxf") << what;
        else
            EXPECT_EQ(joined(names_in(s.path)), "big.dxf") << what << ": the temporary file left";
    }
}

// --help, --version and a wrong command line.
TEST(CommandLine, AsUnixToolsTakeIt)
{
    const std::string version = "dxf2ints " DXFINTS_VERSION
                                "\n"
                                "Copyright (C) 2026 the dxfints developers\n"
                                "License MIT <https://opensource.org/licenses/MIT>.\n"
                                "This is free software: you are free to change and redistribute it.\n"
                                "There is NO WARRANTY, to the extent permitted by law.\n";
    const std::string try_help = "Try 'dxf2ints --help' for more information.\n";
    Scratch s;
    s.put("a.dxf", good);
    const std::string a = s.at("a.dxf");
    std::string help;
    run(Options().as(dxf2ints_program).args({"--help"}), &help);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--help"}, 0, help, ""},
        {{"-h"}, 0, help, ""},
        {{"--version"}, 0, version, ""},
        {{"-x"}, 2, "", "dxf2ints: unknown option '-x'\n" + try_help},
        {{"--sections=X"}, 2, "", "dxf2ints: unknown option '--sections=X'\n" + try_help},
        {{"-cx", a}, 2, "", "dxf2ints: unknown option '-x'\n" + try_help},
        {{"-s"}, 2, "", "dxf2ints: option '-s' needs a value\n" + try_help},
        {{"-o"}, 2, "", "dxf2ints: option '-o' needs a value\n" + try_help},
        {{"--section"}, 2, "", "dxf2ints: option '--section' needs a value\n" + try_help},
        {{"-s", ""}, 2, "", "dxf2ints: the section's name is empty\n" + try_help},
        {{"-o", a, a}, 2, "", "dxf2ints: '" + a + "' is not a folder\n" + try_help},
        {{"-o", s.path, "-c", a}, 2, "", "dxf2ints: --output-dir and --stdout do not go together\n" + try_help},
        {{"-sTABLES", "-c", a}, 0, pipeline_of(good, "TABLES").out, ""},
        {{"--section=TABLES", "-c", a}, 0, pipeline_of(good, "TABLES").out, ""},
        {{"--section", "HEADER", "-c", a}, 0, pipeline_of(good, "HEADER").out, ""},
        {{"-c", "--", a}, 0, pipeline_of(good, "ENTITIES").out, ""},
    };
    EXPECT_EQ(help.find("Usage: dxf2ints [OPTION]... [FILE]...\n"), 0u) << help;
    for (const char *option : {"--stdout", "--output-dir", "--section", "--types", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option << " is not in --help";
    for (const Case &c : cases) {
        std::vector<const char *> args;
        for (const std::string &w : c.args)
            args.push_back(w.c_str());
        std::string out;
        Outcome r = run(Options().as(dxf2ints_program).args(args), &out);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
    // A wrong command line writes no file.
    EXPECT_EQ(joined(names_in(s.path)), "a.dxf");
    // --help to a full disk fails.
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    Outcome r = run(Options().out(full).as(dxf2ints_program).args({"--help"}));
    close(full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("dxf2ints: cannot write standard output: ") + error_texts.no_space + "\n");
}

} // namespace
