// Both built programs, run as users run them, on pipes, files, terminals
// and descriptors that fail: what the shared reader and writer promise
// holds for each.

#include "program.h"
#include "same_bytes.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char worked_example[] =
    "999\nc\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWalls\n62\n3\n"
    "10\n1.5\n20\n-2.7\n30\n0\n11\n4\n21\n5\n31\n6\n0\nENDSEC\n";
const char worked_records[] = "2, 1, -2, 0, 4, 5, 6,\r\n";

std::string endless_records()
{
    std::string chunk;
    for (int i = 0; i < 2000; i++)
        chunk += a_record;
    return chunk;
}

class Io : public EachProgram {
protected:
    // What the program writes for input: dxfints's records, or dxfsection's cut.
    std::string want(const std::string &input, const std::string &records) const
    {
        return cuts() ? cut_of(input) : records;
    }
};

TEST_P(Io, ReadsAPipeInSmallPiecesAndNonBlocking)
{
    for (bool nonblocking : {false, true}) {
        std::string text = worked_example;
        std::vector<std::string> pieces;
        for (std::size_t i = 0; i < text.size(); i += 7)
            pieces.push_back(text.substr(i, 7));
        Feeder f(pieces, 2);
        if (nonblocking)
            fcntl(f.read_end, F_SETFL, fcntl(f.read_end, F_GETFL) | O_NONBLOCK);
        std::string out;
        Outcome r = run_it(Options().in(f.read_end), &out);
        EXPECT_EQ(out, want(text, worked_records)) << "non-blocking " << nonblocking;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
}

// Nothing after the ENDSEC pair is read: the program does not wait for a
// pipe that stays open, and leaves a file's offset just past that pair.
// The pipe here has no end until the test is done with it: a program that
// read on would wait until killed at the run's limit, which is thousands
// of times the run's real time, so that no load on the machine reaches it.
TEST_P(Io, StopsReadingAtEndsec)
{
    Feeder f({worked_example}, 0, false, true);
    std::string out;
    Outcome r = run_it(Options().in(f.read_end).within(30), &out);
    EXPECT_EQ(out, want(worked_example, worked_records));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.signal, 0);

    for (std::string ending : {"\n", "\r\n"}) {
        std::string head = std::string(lead) + a_record;
        std::string rest = "0\nLINE\n" + std::string(300000, 'x') + "\n";
        std::string section = head + "0\nENDSEC" + ending;
        int in = memfd_with(section + rest);
        Outcome s = run_it(Options().in(in));
        EXPECT_EQ(lseek(in, 0, SEEK_CUR), static_cast<long long>(section.size()));
        EXPECT_EQ(contents_of(in).substr(section.size()), rest);
        EXPECT_EQ(s.status, 0);
        close(in);
    }
}

// A file past 4 GiB, read from an offset above 4 GiB, as from any other
// offset, on 32-bit targets and Windows too: the run leaves the offset
// just past the ENDSEC pair, and with the file as standard output too,
// input left to read, the run is refused and the file left as it was. The
// file is sparse, a small section written 4.5 GiB into 5 GiB; the test
// seeks it with the 64-bit calls, whatever offsets its own build has.
TEST_P(Io, ReadsAFileFromPastFourGibibytes)
{
    const off64_t at = off64_t{9} << 29, size = off64_t{5} << 30;
    const std::string section = std::string(lead) + a_record + "0\nENDSEC\n";
    const std::string drawing = section + "0\nLINE\n8\nL\n";
    int in = memfd_create("dxfints-test", MFD_CLOEXEC);
    ASSERT_EQ(ftruncate64(in, size), 0);
    ASSERT_EQ(pwrite64(in, drawing.data(), drawing.size(), at), static_cast<ssize_t>(drawing.size()));

    ASSERT_EQ(lseek64(in, at, SEEK_SET), at);
    std::string out;
    Outcome r = run_it(Options().in(in), &out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(out, want(section, "1, 1, -2, 0,\r\n"));
    EXPECT_EQ(lseek64(in, 0, SEEK_CUR), at + static_cast<off64_t>(section.size()));

    if (under_wine) {
        close(in);
        GTEST_SKIP() << "a file that Wine was given by Linux is not one that Windows can name: "
                        "only the read was tried";
    }
    ASSERT_EQ(lseek64(in, at, SEEK_SET), at);
    int same = open(("/proc/self/fd/" + std::to_string(in)).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(same, 0);
    r = run_it(Options().in(in).out(same));
    close(same);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message("standard input is standard output"));
    struct stat64 st;
    ASSERT_EQ(fstat64(in, &st), 0);
    EXPECT_EQ(st.st_size, size);
    std::string back(drawing.size(), '\0');
    EXPECT_EQ(pread64(in, &back[0], back.size(), at), static_cast<ssize_t>(back.size()));
    EXPECT_EQ(back, drawing);
    close(in);
}

// A slow producer's input comes out as it arrives, not when the input
// ends: the rest of the input is sent only once the output of the first
// piece has come. The wait for it is bounded far from the milliseconds it
// takes (a program that waits for more input first would hang there), so
// that no load on the machine can make a working program miss it.
TEST_P(Io, WritesWhatItHasBeforeWaitingForMore)
{
    int inp[2], outp[2];
    ASSERT_EQ(pipe2(inp, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(outp, O_CLOEXEC), 0);
    std::string first_piece = std::string(lead) + a_record + "0\nLINE\n";
    std::string first;
    std::thread producer([&] {
        write_all(inp[1], first_piece);
        char buf[4096];
        pollfd p{outp[0], POLLIN, 0};
        if (poll(&p, 1, 20000) == 1) {
            ssize_t n = read(outp[0], buf, sizeof buf);
            if (n > 0)
                first.assign(buf, static_cast<std::size_t>(n));
        }
        write_all(inp[1], "8\nL\n62\n1\n10\n7\n0\nENDSEC\n");
        close(inp[1]);
    });
    Outcome r = run_it(Options().in(inp[0]).out(outp[1]));
    producer.join();
    close(inp[0]);
    close(outp[0]);
    close(outp[1]);
    EXPECT_EQ(first, want(first_piece, "1, 1, -2, 0,\r\n"));
    EXPECT_EQ(r.status, 0);
}

// A failing output stops the run at once with status 1; a reader that went
// away ends it quietly. From the endless pipe a program that went on would
// run until killed at the run's limit, which is far above the few
// milliseconds a run takes, so that no load on the machine can reach it;
// from a file, it would read on past what it had written.
TEST_P(Io, StopsPromptlyWhenTheOutputFails)
{
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    {
        Feeder f({std::string(lead), endless_records()}, 0, true);
        Outcome r = run_it(Options().in(f.read_end).out(full).within(30));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message(std::string("cannot write standard output: ") + error_texts.no_space));
    }
    close(full);

    // From an endless pipe, and from a file far larger than the output
    // pipe holds (which dxfsection splices from).
    std::string big = std::string(lead);
    for (int i = 0; i < 120; i++)
        big += endless_records();
    for (bool from_file : {false, true}) {
        for (bool ignore : {false, true}) {
            Feeder f({std::string(lead), endless_records()}, 0, true);
            int file = memfd_with(big);
            int outp[2];
            ASSERT_EQ(pipe2(outp, O_CLOEXEC), 0);
            std::thread reader([&] {
                char c;
                while (read(outp[0], &c, 1) == 1 && c != '\n') {
                }
                close(outp[0]);
            });
            Outcome r =
                run_it(Options().in(from_file ? file : f.read_end).out(outp[1]).ignoring_sigpipe(ignore).within(30));
            close(outp[1]);
            long long read_to = lseek(file, 0, SEEK_CUR);
            close(file);
            reader.join();
            std::string where = from_file ? "from a file" : "from a pipe";
            // Windows has no SIGPIPE: its programs see the pipe's end as
            // Linux ones that ignore the signal do.
            if (ignore || under_wine)
                EXPECT_EQ(r.status, 1) << where;
            else
                EXPECT_EQ(r.signal, SIGPIPE) << where;
            EXPECT_EQ(r.err, "") << where;
            if (from_file) {
                EXPECT_LT(read_to, static_cast<long long>(big.size()) / 2) << where;
            }
        }
    }
}

// Started with standard output closed (>&-), the run fails at its first
// write, and says so.
TEST_P(Io, ReportsAClosedOutput)
{
    int in = memfd_with(worked_example);
    Outcome r = run_it(Options().in(in).out_closed());
    close(in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message(std::string("cannot write standard output: ") + error_texts.closed_output));
}

TEST_P(Io, WaitsOnAFullNonBlockingOutput)
{
    std::string input = lead;
    std::string records;
    for (int i = 0; i < 100000; i++) {
        input += a_record;
        records += "1, 1, -2, 0,\r\n";
    }
    input += "0\nENDSEC\n";
    int in = memfd_with(input);
    int outp[2];
    ASSERT_EQ(pipe2(outp, O_CLOEXEC), 0);
    fcntl(outp[1], F_SETFL, fcntl(outp[1], F_GETFL) | O_NONBLOCK);
    std::string got;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the pipe fills meanwhile
        got = contents_of(outp[0]);
    });
    Outcome r = run_it(Options().in(in).out(outp[1]));
    close(outp[1]);
    reader.join();
    close(outp[0]);
    close(in);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::string w = want(input, records);
    EXPECT_TRUE(same_bytes(got, w));
}

TEST_P(Io, ReportsAnInputThatCannotBeRead)
{
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string out;
    Outcome r = run_it(Options().in(dir), &out);
    close(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message(std::string("cannot read standard input: ") + error_texts.directory));
    EXPECT_EQ(out, "");

    r = run_it(Options().in(-1), &out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message(std::string("cannot read standard input: ") + error_texts.closed_input));
    EXPECT_EQ(out, "");
}

// A binary drawing is told from a text however its first bytes arrive:
// dxfints says it is one and writes nothing; dxfsection reads it, here a
// run of empty group-code-0 pairs without a section. The same bytes in a
// text are ordinary.
TEST_P(Io, ReportsABinaryDrawing)
{
    const std::string sentinel("Drawing Binary DXF\r\n\x1a\0", 22);
    for (bool piecewise : {false, true}) {
        std::vector<std::string> pieces;
        std::string text = sentinel + std::string(100, '\0');
        for (std::size_t i = 0; i < text.size(); i += piecewise ? 3 : text.size())
            pieces.push_back(text.substr(i, piecewise ? 3 : text.size()));
        Feeder f(pieces, piecewise ? 5 : 0);
        std::string out;
        Outcome r = run_it(Options().in(f.read_end), &out);
        EXPECT_EQ(out, "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, cuts() ? message("no ENTITIES section in standard input")
                                : message("standard input is a binary DXF drawing; dxfsection converts it "
                                          "(dxfsection < FILE | dxfints)"));
    }
    // Not at the start of the input, or one byte off: an ASCII text.
    for (std::string text : {std::string(worked_example) + sentinel, "9999\n" + sentinel.substr(4)}) {
        int in = memfd_with(text);
        Outcome r = run_it(Options().in(in));
        close(in);
        EXPECT_EQ(r.err.find("binary"), std::string::npos) << r.err;
    }
}

// On a terminal byte 26 is an ordinary character; in a file it ends the
// input.
TEST_P(Io, TakesByte26AsEndOfFileOnlyOffATerminal)
{
    std::string input = std::string(lead) +
                        "0\nLINE\n8\nL\n62\n1\n10\n8\x1a"
                        "9\n10\n5\n0\nENDSEC\n";

    int file = memfd_with(input);
    std::string out;
    Outcome f = run_it(Options().in(file), &out);
    close(file);
    EXPECT_EQ(out, want(input.substr(0, input.find('\x1a')), "0, 8,\r\n"));
    EXPECT_EQ(f.status, cuts() ? 1 : 0); // the cut's section has no end
    if (under_wine)
        GTEST_SKIP() << "a Unix terminal is no console to a Windows program: only the file was tried";

    int master = -1;
    int slave = raw_terminal_with(input, &master);
    ASSERT_GE(slave, 0);
    Outcome r = run_it(Options().in(slave).within(5), &out);
    close(slave);
    close(master);
    EXPECT_EQ(out, want(input, "0, 8, 5,\r\n"));
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Io, both_programs, program_name);

#ifdef DXFINTS_SANITIZED
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The full path of a command on the PATH, or "".
std::string on_path(const char *command)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    for (std::size_t from = 0; from <= dirs.size();) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos)
            to = dirs.size();
        std::string candidate = dirs.substr(from, to - from) + "/" + command;
        if (to > from && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return "";
}

// A reader such as dxfints, which stops at the ENDSEC pair: reads the
// pipe until a line ENDSEC has come, then closes it. How much it read.
std::size_t read_to_endsec(int fd)
{
    std::string got;
    char block[65536];
    for (;;) {
        ssize_t n = read(fd, block, sizeof block);
        if (n <= 0)
            break;
        got.append(block, static_cast<std::size_t>(n));
        if (got.find("\nENDSEC\n") != std::string::npos || got.find("\nENDSEC\r\n") != std::string::npos)
            break;
    }
    close(fd);
    return got.size();
}

// dxfsection | dxfints: dxfints stops at the section's ENDSEC pair and
// exits, and may do so before the cut has written its closing "0 EOF"
// pair. The cut has done its job by then, and succeeds: under strace,
// every write after the first waits 0.3 s, time enough for the reader
// to go. A reader that goes away before the section's end still ends the
// cut as it always has, by SIGPIPE or, where that is ignored, status 1.
TEST(Pipeline, ACutSucceedsWhenItsReaderStopsAtEndsec)
{
    if (under_wine)
        GTEST_SKIP() << "strace cannot hold back a write of a Windows program under Wine alone; "
                        "Output.TheLastPartMayFindTheReaderGone holds the writer to it there";
    std::string strace = on_path("strace");
    if (strace.empty()) {
        if (const char *ci = std::getenv("CI"); ci != nullptr && std::strcmp(ci, "true") == 0)
            FAIL() << "strace is not installed (Debian: apt-get install strace)";
        GTEST_SKIP() << "strace is not installed, so no write could be held back (Debian: apt-get install strace)";
    }
    std::string big = std::string(lead);
    while (big.size() < 200000)
        big += a_record;
    big += "0\nENDSEC\n0\nEOF\n";
    std::string data = std::string(DXFINTS_EXAMPLES_DIR) + "/../tests/data/";
    // clang-format off
    const struct { const char *name; std::string text; } drawings[] = {
        {"a small drawing, written in one piece", file_text(data + "shapes-r2010.asc.dxf")},
        {"a section from a file, spliced into the pipe", big},
        {"the same with CR LF line ends", with_crlf(big)},
        {"a binary drawing", file_text(data + "shapes-r2010.bin.dxf")},
    };
    // clang-format on
    const std::vector<const char *> held_back = {
        strace.c_str(), "-f", "-qq", "-o", "/dev/null", "-e", "inject=write:delay_enter=300000:when=2+"};
    for (const auto &d : drawings) {
        ASSERT_FALSE(d.text.empty()) << d.name;
        for (bool stops_at_endsec : {true, false}) {
            for (bool ignored : {false, true}) {
                int in = memfd_with(d.text);
                int outp[2];
                ASSERT_EQ(pipe2(outp, O_CLOEXEC), 0);
                std::size_t read = 0;
                std::thread reader([&] {
                    if (stops_at_endsec)
                        read = read_to_endsec(outp[0]);
                    else
                        close(outp[0]);
                });
                if (!stops_at_endsec)
                    reader.join();
                Options o = Options().in(in).out(outp[1]).ignoring_sigpipe(ignored).as(dxfsection_program);
                // LeakSanitizer cannot run under ptrace, as strace runs
                // the program; the other sanitizers do.
                if (sanitized)
                    o.with_env("ASAN_OPTIONS", "detect_leaks=0");
                Outcome r = run(stops_at_endsec ? o.under(held_back) : o);
                close(outp[1]);
                if (stops_at_endsec)
                    reader.join();
                close(in);
                std::string where = std::string(d.name) + (stops_at_endsec ? ", read to ENDSEC" : ", not read") +
                                    (ignored ? ", SIGPIPE ignored" : "");
                EXPECT_EQ(r.err, "") << where;
                if (stops_at_endsec) {
                    EXPECT_GT(read, 0u) << where;
                    EXPECT_EQ(r.status, 0) << where;
                } else if (ignored) {
                    EXPECT_EQ(r.status, 1) << where;
                } else {
                    EXPECT_EQ(r.signal, SIGPIPE) << where;
                }
            }
        }
    }
}

} // namespace
