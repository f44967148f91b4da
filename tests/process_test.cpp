// The built programs on the drawings beside the repository, both command
// lines, dxfsection's reports, and gigabytes through a pipe.

#include "program.h"
#include "same_bytes.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// Every drawing of a folder, against the exact bytes it must give: the
// edge cases and the corpus kept beside the repository, and the examples.
// A folder that is not there is reported as skipped, not passed.
class Drawings : public ::testing::TestWithParam<const char *> {
protected:
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
};

TEST_P(Drawings, ConvertsEveryDrawingExactly)
{
    std::string param = GetParam();
    std::string dir = param == "examples" ? std::string(DXFINTS_EXAMPLES_DIR)
                                          : std::string(DXFINTS_SHARED_DIR) + "/" + param.substr(param.find('_') + 1);
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        GTEST_SKIP() << dir << " is not there: its drawings are not converted";
    int checked = 0;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".dxf") != 0)
            continue;
        std::string base = dir + "/" + name.substr(0, name.size() - 4);
        int in = open((base + ".dxf").c_str(), O_RDONLY | O_CLOEXEC);
        std::string out;
        Outcome r = run(Options().in(in), &out);
        close(in);
        EXPECT_TRUE(same_bytes(out, file_text(base + ".expected"))) << base;
        EXPECT_EQ(r.status, 0) << base;
        EXPECT_EQ(r.err, "") << base;
        checked++;
    }
    closedir(d);
    EXPECT_GT(checked, 0) << dir << " holds no drawing";
}

INSTANTIATE_TEST_SUITE_P(In, Drawings, ::testing::Values("shared_vectors", "shared_corpus", "examples"),
                         [](const ::testing::TestParamInfo<const char *> &p) { return std::string(p.param); });

// What --version writes, as GNU tools write it: the name and version, the
// copyright, the licence and the warranty.
std::string version_text(const std::string &program)
{
    // clang-format off
    return program + " " DXFINTS_VERSION "\n"
                     "Copyright (C) 2026 the dxfints developers\n"
                     "License MIT <https://opensource.org/licenses/MIT>.\n"
                     "This is free software: you are free to change and redistribute it.\n"
                     "There is NO WARRANTY, to the extent permitted by law.\n";
    // clang-format on
}

// dxfsection's command line: the options users type first, the usage
// with its options, a one-line complaint and where to look on a wrong one,
// and a word when standard input is a terminal, where "dxfsection
// drawing.dxf" would wait on the keyboard for a section of that name.
TEST(Dxfsection, TakesTheCommandLineAsUnixToolsDo)
{
    const std::string usage =
        "Usage: dxfsection [--] [NAME] < drawing.dxf\n"
        "  or:  dxfsection -l | --list < drawing.dxf\n"
        "Write the section NAME (ENTITIES when none is given) of the DXF drawing\n"
        "on standard input, ASCII or binary, as a DXF text that dxfints reads.\n"
        "\n"
        "  -l, --list     write the name of every section instead, one a line\n"
        "  -h, --help     display this help and exit\n"
        "      --version  output version information and exit\n"
        "\n"
        "Full documentation: man dxfsection (dxfsection.txt in the ZIP for Windows)\n";
    const std::string try_help = "Try 'dxfsection --help' for more information.\n";
    const std::string drawing = "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\n-odd\n0\nENDSEC\n";
    const std::string long_name(600, 'N');
    const std::string header = "999\ndxfsection HEADER\n0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n";
    auto reading = [](const std::string &name) {
        return "dxfsection: reading the drawing from standard input; '" + name +
               "' is the name of the section to write (dxfsection NAME < FILE)\n";
    };
    // clang-format off
    struct Case {
        std::vector<const char *> args;
        bool terminal; // standard input is a terminal
        int status;
        std::string out, err;
    } cases[] = {
        {{"--help"}, false, 0, usage, ""},
        {{"-h"}, false, 0, usage, ""},
        {{"--version"}, false, 0, version_text("dxfsection"), ""},
        {{"-l"}, false, 0, "HEADER\n-odd\n", ""},
        {{"--list"}, false, 0, "HEADER\n-odd\n", ""},
        {{"HEADER"}, false, 0, header, ""},
        {{"--", "-odd"}, false, 0, "999\ndxfsection -odd\n0\nSECTION\n2\n-odd\n0\nENDSEC\n0\nEOF\n", ""},
        {{"-x"}, false, 2, "", "dxfsection: unknown option '-x'\n" + try_help},
        {{"--lis"}, false, 2, "", "dxfsection: unknown option '--lis'\n" + try_help},
        {{"HEADER", "TABLES"}, false, 2, "", "dxfsection: more than one section name\n" + try_help},
        {{"-l", "HEADER"}, false, 2, "", "dxfsection: --list takes no section name\n" + try_help},
        {{"TABLES"}, false, 1, "", "dxfsection: no TABLES section in standard input\n"},
        // A name too long for a message's line is shortened in it, and the
        // sentence stays whole, in the line's 511 characters.
        {{long_name.c_str()}, false, 1, "",
         "dxfsection: no " + long_name.substr(0, 511 - 15 - 3 - 26) + "... section in standard input\n"},
        // At a terminal: the note before the run, and the run as without it.
        {{"HEADER"}, true, 0, header, reading("HEADER")},
        {{"drawing.dxf"}, true, 1, "",
         reading("drawing.dxf") + "dxfsection: no drawing.dxf section in standard input\n"},
        {{"--", "-odd"}, true, 0, "999\ndxfsection -odd\n0\nSECTION\n2\n-odd\n0\nENDSEC\n0\nEOF\n", reading("-odd")},
        {{}, true, 1, "", "dxfsection: no ENTITIES section in standard input\n"},
        {{"--list"}, true, 0, "HEADER\n-odd\n", ""},
        {{"-x"}, true, 2, "", "dxfsection: unknown option '-x'\n" + try_help},
    };
    // clang-format on
    for (const Case &c : cases) {
        if (c.terminal && under_wine)
            continue; // a Unix terminal is no console to a Windows program
        int in, master = -1;
        if (c.terminal) {
            // A terminal ends its input at a Ctrl-D at a line's start.
            in = terminal_with(drawing + "\x04", &master, false);
            ASSERT_GE(in, 0);
        } else {
            in = memfd_with(drawing);
        }
        std::string out;
        Outcome r = run(Options().in(in).within(10).as(dxfsection_program).args(c.args), &out);
        close(in);
        if (master >= 0)
            close(master);
        std::string what = c.args.empty() ? "(none)" : c.args[0];
        what += c.terminal ? " on a terminal" : "";
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
}

// dxfints's command line: --help or --version alone is all it takes;
// anything else is ignored, with a note on standard error whatever standard
// input is, as "dxfints drawing.dxf" never reads the file it names.
TEST(Dxfints, TakesTheCommandLineAsUnixToolsDo)
{
    const std::string usage =
        "Usage: dxfints < drawing.dxf\n"
        "  or:  dxfints --help | --version\n"
        "Write each record of the first section of the DXF text on standard input\n"
        "as a line of integers: its count of triples, then its values. A whole\n"
        "drawing is cut to its entities first: dxfsection < drawing.dxf | dxfints\n"
        "\n"
        "      --help     display this help and exit\n"
        "      --version  output version information and exit\n"
        "\n"
        "Either option is taken only alone; any other argument is ignored, with a\n"
        "note on standard error.\n"
        "\n"
        "Full documentation: man dxfints (dxfints.txt in the ZIP for Windows)\n";
    const std::string input = std::string(lead) + a_record + "0\nENDSEC\n";
    const std::string records = "1, 1, -2, 0,\r\n";
    const std::string ignored = "dxfints: reading standard input; arguments are ignored (dxfints < FILE)\n";
    const std::string full_text = std::string("dxfints: cannot write standard output: ") + error_texts.no_space + "\n";
    struct Case {
        std::vector<const char *> args;
        bool terminal; // standard input is a terminal
        bool full;     // standard output is /dev/full
        int status;
        std::string out, err;
    } cases[] = {
        {{"--help"}, false, false, 0, usage, ""},
        {{"--version"}, false, false, 0, version_text("dxfints"), ""},
        {{"--help"}, true, false, 0, usage, ""},
        {{"--help"}, false, true, 1, "", full_text},
        {{"--version"}, false, true, 1, "", full_text},
        {{"--help", "x"}, false, false, 0, records, ignored},
        {{"--version", "--help"}, false, false, 0, records, ignored},
        {{"-h"}, false, false, 0, records, ignored},
        {{"-V"}, false, false, 0, records, ignored},
        {{"drawing.dxf"}, false, false, 0, records, ignored},
        {{""}, false, false, 0, records, ignored},
        {{"drawing.dxf"}, false, true, 1, "", ignored + full_text},
        {{"drawing.dxf"}, true, false, 0, records, ignored},
        {{"--help", "x"}, true, false, 0, records, ignored},
        {{}, true, false, 0, records, ""},
    };
    for (const Case &c : cases) {
        if (c.terminal && under_wine)
            continue; // a Unix terminal is no console to a Windows program
        int in, master = -1;
        if (c.terminal) {
            in = raw_terminal_with(input, &master);
            ASSERT_GE(in, 0);
        } else {
            in = memfd_with(input);
        }
        int full = c.full ? open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
        std::string out;
        Outcome r = run(Options().in(in).out(full).within(10).args(c.args), &out);
        close(in);
        if (master >= 0)
            close(master);
        if (full >= 0)
            close(full);
        std::string what = c.args.empty() ? "(none)" : c.args[0];
        what += c.args.size() > 1 ? " ..." : "";
        what += c.terminal ? " on a terminal" : c.full ? " to /dev/full" : "";
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
}

// The input left just past one section's end is where the next cut reads
// on: two sections from one file in one pass.
TEST(Dxfsection, CutsOneSectionAfterAnotherFromOneFile)
{
    std::string whole = file_text(std::string(DXFINTS_EXAMPLES_DIR) + "/shapes-whole.dxf");
    ASSERT_FALSE(whole.empty());
    int in = memfd_with(whole);
    std::string tables, entities;
    Outcome t = run(Options().in(in).within(10).as(dxfsection_program).args({"TABLES"}), &tables);
    Outcome e = run(Options().in(in).within(10).as(dxfsection_program), &entities);
    close(in);
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(tables.find("999\ndxfsection TABLES\n"), 0u);
    int cut = memfd_with(entities);
    std::string records;
    run(Options().in(cut), &records);
    close(cut);
    EXPECT_EQ(records, file_text(std::string(DXFINTS_EXAMPLES_DIR) + "/shapes.expected"));

    // --list, by contrast, reads to the end: every section is named.
    int again = memfd_with(whole);
    std::string names;
    run(Options().in(again).within(10).as(dxfsection_program).args({"--list"}), &names);
    EXPECT_EQ(lseek(again, 0, SEEK_CUR), static_cast<long long>(whole.size()));
    EXPECT_EQ(names, "HEADER\nTABLES\nENTITIES\n");
    close(again);
}

// A byte-order mark before the first line is passed over however it
// arrives, a byte at a time through a pipe or at once: the section that
// the first line opens is found, and cut without the mark.
TEST(Dxfsection, PassesOverAByteOrderMarkHoweverItArrives)
{
    std::string whole = file_text(std::string(DXFINTS_EXAMPLES_DIR) + "/shapes-whole.dxf");
    std::string header = whole.substr(whole.find("  0\nSECTION\n  2\nHEADER\n"));
    header = header.substr(0, header.find("ENDSEC\n") + 7);
    ASSERT_EQ(header.find("  0\nSECTION"), 0u);
    for (bool piecewise : {false, true}) {
        std::vector<std::string> pieces{"\xEF\xBB\xBF" + whole.substr(whole.find("  0\nSECTION"))};
        if (piecewise)
            pieces = {"\xEF", "\xBB", pieces[0].substr(2)};
        for (const char *arg : {"HEADER", "--list"}) {
            Feeder f(pieces, piecewise ? 20 : 0);
            std::string out;
            Outcome r = run(Options().in(f.read_end).within(10).as(dxfsection_program).args({arg}), &out);
            EXPECT_EQ(r.status, 0) << arg << (piecewise ? ", a byte at a time" : "");
            EXPECT_EQ(out, std::string(arg) == "HEADER" ? "999\ndxfsection HEADER\n" + header + "0\nEOF\n"
                                                        : "HEADER\nTABLES\nENTITIES\n")
                << arg << (piecewise ? ", a byte at a time" : "");
        }
    }
}

// A section without its end is said to be one, after the lines read; the
// output then has no "0 EOF" pair to look whole.
TEST(Dxfsection, SaysWhenTheSectionHasNoEnd)
{
    std::string input = std::string(lead) + a_record;
    int in = memfd_with(input);
    std::string out;
    Outcome r = run(Options().in(in).within(10).as(dxfsection_program), &out);
    close(in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dxfsection: standard input ends inside the ENTITIES section\n");
    EXPECT_EQ(out, cut_of(input));
}

// --list on the same input fails as the cut does, after the names.
TEST(Dxfsection, ListFailsWhereTheInputEndsInsideASection)
{
    std::string whole = file_text(std::string(DXFINTS_EXAMPLES_DIR) + "/shapes-whole.dxf");
    ASSERT_FALSE(whole.empty());
    std::string entities_start = "  0\nSECTION\n  2\nENTITIES\n";
    std::size_t cut_at = whole.find(entities_start) + entities_start.size() + 20;
    for (bool cut_short : {false, true}) {
        int in = memfd_with(cut_short ? whole.substr(0, cut_at) : whole);
        std::string out;
        Outcome r = run(Options().in(in).within(10).as(dxfsection_program).args({"--list"}), &out);
        close(in);
        EXPECT_EQ(out, "HEADER\nTABLES\nENTITIES\n") << cut_short;
        EXPECT_EQ(r.status, cut_short ? 1 : 0);
        EXPECT_EQ(r.err, cut_short ? "dxfsection: standard input ends inside the ENTITIES section\n" : "");
    }
}

// A drawing written twice through a text-mode stream has lines that end
// in CR CR LF. It is read as the same drawing with CR LF, its section
// written with CR LF, and what was made of it said; the records through
// dxfints are those of the drawing as it was written first.
TEST(Dxfsection, ReadsLinesThatEndInCrCrLfAsCrLf)
{
    std::string whole = file_text(std::string(DXFINTS_EXAMPLES_DIR) + "/shapes-whole.dxf");
    ASSERT_FALSE(whole.empty());
    // And one of many reads, whose spans end between the CRs.
    std::string big = "999\nc\n0\nSECTION\n2\nTABLES\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    while (big.size() < 600000)
        big += a_record;
    big += "0\nENDSEC\n0\nEOF\n";
    // The text with crs CRs before each LF.
    auto ending = [](const std::string &text, const char *crs) {
        std::string d;
        d.reserve(text.size() * 2);
        for (char c : text) {
            if (c == '\n')
                d += crs;
            d += c;
        }
        return d;
    };
    auto damage = [&](const std::string &text) { return ending(text, "\r\r"); };
    const std::string said =
        "dxfsection: standard input's lines end in CR CR LF, as a drawing written twice through "
        "a text stream has them: read, and written, as CR LF\n";
    for (const std::string *drawing : {&whole, &big}) {
        for (const char *arg : {"ENTITIES", "TABLES", "--list"}) {
            int good = memfd_with(ending(*drawing, "\r")), damaged = memfd_with(damage(*drawing));
            std::string want, got;
            Outcome w = run(Options().in(good).within(10).as(dxfsection_program).args({arg}), &want);
            Outcome r = run(Options().in(damaged).within(10).as(dxfsection_program).args({arg}), &got);
            close(good);
            close(damaged);
            std::string what = std::string(arg) + (drawing == &big ? " of the large drawing" : "");
            EXPECT_EQ(w.status, 0) << what;
            EXPECT_EQ(r.status, 0) << what;
            EXPECT_TRUE(got == want) << what;
            EXPECT_EQ(r.err, said) << what;
        }
    }
    std::string cr_cr_lf = damage(whole);
    int damaged = memfd_with(cr_cr_lf);
    std::string cut, records;
    run(Options().in(damaged).within(10).as(dxfsection_program), &cut);
    close(damaged);
    int in = memfd_with(cut);
    Outcome r = run(Options().in(in), &records);
    close(in);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(records, file_text(std::string(DXFINTS_EXAMPLES_DIR) + "/shapes.expected"));
}

// The file read is the file written, as with "dxfsection < f >> f":
// each program says so and leaves the file as it was, as cat does, while
// input remains to be read; from the file's end there is nothing to
// read back, and the run is as any other on an empty input.
TEST(BothPrograms, RefuseToReadWhatTheyWrite)
{
    if (under_wine)
        GTEST_SKIP() << "a file that Wine was given by Linux is not one that Windows can name; "
                        "BothPrograms.RefuseToReadWhatWindowsOpensTwice opens it in Wine";
    const std::string drawing = std::string(lead) + a_record + "0\nENDSEC\n";
    struct Case {
        const Program *program;
        int flags;     // how the file is opened for output
        bool from_end; // input is read from the file's end
        int status;
        std::string err;
    } cases[] = {
        {&dxfints_program, O_WRONLY | O_APPEND, false, 1, "dxfints: standard input is standard output\n"},
        {&dxfsection_program, O_WRONLY | O_APPEND, false, 1, "dxfsection: standard input is standard output\n"},
        {&dxfsection_program, O_RDWR, false, 1, "dxfsection: standard input is standard output\n"},
        {&dxfints_program, O_WRONLY | O_APPEND, true, 0, ""},
        {&dxfsection_program, O_WRONLY | O_APPEND, true, 1, "dxfsection: no ENTITIES section in standard input\n"},
    };
    for (const Case &c : cases) {
        std::string what =
            std::string(c.program->name) + (c.flags & O_APPEND ? " >>" : " 1<>") + (c.from_end ? ", from the end" : "");
        int in = memfd_with(drawing);
        if (c.from_end)
            lseek(in, 0, SEEK_END);
        // The same file, opened again: one inode, a description of its own.
        int out = open(("/proc/self/fd/" + std::to_string(in)).c_str(), c.flags | O_CLOEXEC);
        ASSERT_GE(out, 0) << what;
        Outcome r = run(Options().in(in).out(out).within(10).as(*c.program));
        close(out);
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.err, c.err) << what;
        EXPECT_EQ(contents_of(in), drawing) << what;
        close(in);
    }
}

// The same refusal on Windows, where the file comes as two handles that
// Windows opened, as cmd's "<" and ">>" give them (same_file_launcher):
// the volume and the file index name it.
TEST(BothPrograms, RefuseToReadWhatWindowsOpensTwice)
{
#ifndef DXFINTS_SAME_FILE_LAUNCHER
    GTEST_SKIP() << "for the Windows programs: BothPrograms.RefuseToReadWhatTheyWrite tests the same here";
#else
    const std::string drawing = std::string(lead) + a_record + "0\nENDSEC\n";
    for (const Program *program : {&dxfints_program, &dxfsection_program}) {
        char path[] = "/tmp/dxfints-same-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(write_all(fd, drawing));
        close(fd);
        Program launcher{"same_file_launcher", DXFINTS_SAME_FILE_LAUNCHER, nullptr};
        // Wine's drive Z: is the Unix root.
        std::string file = std::string("Z:") + path;
        std::replace(file.begin(), file.end(), '/', '\\');
        Outcome r = run(Options().within(30).as(launcher).args({program->binary, file.c_str()}));
        EXPECT_EQ(r.status, 1) << program->name;
        EXPECT_EQ(r.err, std::string(program->name) + ": standard input is standard output\n") << program->name;
        EXPECT_EQ(file_text(path), drawing) << program->name;
        unlink(path);
    }
#endif
}

} // namespace

namespace {

// Gigabytes of records through a pipe: every record comes out, and the
// program's memory does not grow with its input.
TEST(Enormous, FourGibibytesThroughAPipeInFlatMemory)
{
    // Wine runs the Windows programs on this processor, at its speed.
    if (emulated && !under_wine)
        GTEST_SKIP() << "not under an emulator: 4 GiB through an emulated program takes minutes, and the "
                        "emulator's own memory is counted in the program's peak";
    const char *gib_setting = getenv("DXFINTS_HUGE_GIB");
    double gib = gib_setting ? atof(gib_setting) : 4.0;
    std::string chunk;
    for (int i = 0; i < 20000; i++)
        chunk += a_record;
    const std::uint64_t chunks = static_cast<std::uint64_t>(gib * 1073741824.0 / static_cast<double>(chunk.size())) + 1;

    auto convert = [&](std::uint64_t n, std::uint64_t *lines) {
        int inp[2], outp[2];
        if (pipe2(inp, O_CLOEXEC) != 0 || pipe2(outp, O_CLOEXEC) != 0)
            abort();
        std::thread writer([&] {
            bool written = write_all(inp[1], lead);
            for (std::uint64_t i = 0; written && i < n; i++)
                written = write_all(inp[1], chunk);
            write_all(inp[1], "0\nENDSEC\n");
            close(inp[1]);
        });
        std::thread reader([&] {
            static char buf[1 << 16];
            ssize_t k;
            *lines = 0;
            while ((k = read(outp[0], buf, sizeof buf)) > 0)
                *lines += static_cast<std::uint64_t>(std::count(buf, buf + k, '\n'));
        });
        Outcome o = run(Options().in(inp[0]).out(outp[1]).within(600));
        close(outp[1]);
        close(inp[0]);
        writer.join();
        reader.join();
        close(outp[0]);
        EXPECT_EQ(o.status, 0);
        return o.peak_kib;
    };

    std::uint64_t small_lines = 0, huge_lines = 0;
    long small_peak = convert(1, &small_lines);
    long huge_peak = convert(chunks, &huge_lines);
    EXPECT_EQ(small_lines, 20000u);
    EXPECT_EQ(huge_lines, chunks * 20000u);
    EXPECT_LT(huge_peak - small_peak, 512) << "peak " << huge_peak << " KiB against " << small_peak << " KiB";
#ifndef DXFINTS_SANITIZED
    // Under Wine the peak holds Wine's own libraries too (some 15 MiB):
    // only its flatness is the program's. On Linux the peak of a program
    // started by fork and exec holds what this process had resident when
    // it forked: the test is run in a process of its own (ctest runs each
    // test so, and .ci/run's run of the whole binary runs it apart).
    if (!under_wine) {
        EXPECT_LT(huge_peak, 4096);
    }
#endif
}

} // namespace
