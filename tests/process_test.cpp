// The built program, run as users run it: on drawings, on pipes, files,
// terminals and descriptors that fail.

#include "memfd.h"
#include "program.h"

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
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <vector>

namespace {

const char worked_example[] =
    "999\nc\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWalls\n62\n3\n"
    "10\n1.5\n20\n-2.7\n30\n0\n11\n4\n21\n5\n31\n6\n0\nENDSEC\n";
const char worked_output[] = "2, 1, -2, 0, 4, 5, 6,\r\n";


std::string endless_records()
{
    std::string chunk;
    for (int i = 0; i < 2000; i++)
        chunk += a_record;
    return chunk;
}

class Process : public ::testing::Test {
protected:
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
};

// Every drawing kept beside the repository, against the exact bytes it
// must give.
TEST_F(Process, ConvertsEveryDrawingExactly)
{
    int checked = 0;
    for (std::string dir : {std::string(DXFINTS_SHARED_DIR) + "/vectors", std::string(DXFINTS_SHARED_DIR) + "/corpus",
                            std::string(DXFINTS_EXAMPLES_DIR)}) {
        DIR *d = opendir(dir.c_str());
        if (d == nullptr)
            continue;
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() < 5 || name.compare(name.size() - 4, 4, ".dxf") != 0)
                continue;
            std::string base = dir + "/" + name.substr(0, name.size() - 4);
            int in = open((base + ".dxf").c_str(), O_RDONLY | O_CLOEXEC);
            std::string out;
            Outcome r = run({in}, &out);
            close(in);
            EXPECT_EQ(out, file_text(base + ".expected")) << base;
            EXPECT_EQ(r.status, 0) << base;
            EXPECT_EQ(r.err, "") << base;
            checked++;
        }
        closedir(d);
    }
    EXPECT_GT(checked, 0);
}

TEST_F(Process, ReadsAPipeInSmallPiecesAndNonBlocking)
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
        Outcome r = run({f.read_end}, &out);
        EXPECT_EQ(out, worked_output) << "non-blocking " << nonblocking;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
}

// Nothing after the ENDSEC pair is read: the program does not wait for a
// pipe that stays open, and leaves a file's offset just past that pair.
TEST_F(Process, StopsReadingAtEndsec)
{
    Feeder f({worked_example}, 0, false, true);
    std::string out;
    Outcome r = run({f.read_end, -1, false, 4}, &out);
    EXPECT_EQ(out, worked_output);
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(r.seconds, 2.0);

    for (std::string ending : {"\n", "\r\n"}) {
        std::string head = std::string(lead) + a_record;
        std::string rest = "0\nLINE\n" + std::string(300000, 'x') + "\n";
        std::string section = head + "0\nENDSEC" + ending;
        int in = memfd_with(section + rest);
        Outcome s = run({in});
        EXPECT_EQ(lseek(in, 0, SEEK_CUR), static_cast<off_t>(section.size()));
        EXPECT_EQ(contents_of(in).substr(section.size()), rest);
        EXPECT_EQ(s.status, 0);
        close(in);
    }
}

// A slow producer's records come out as they arrive, not when the input
// ends.
TEST_F(Process, WritesEachRecordBeforeWaitingForMore)
{
    int outp[2];
    ASSERT_EQ(pipe2(outp, O_CLOEXEC), 0);
    Feeder f({std::string(lead) + a_record + "0\nLINE\n", std::string("8\nL\n62\n1\n10\n7\n0\nENDSEC\n")}, 3000);
    std::string first;
    std::thread reader([&] {
        char buf[256];
        pollfd p{outp[0], POLLIN, 0};
        if (poll(&p, 1, 2500) == 1) {
            ssize_t n = read(outp[0], buf, sizeof buf);
            if (n > 0)
                first.assign(buf, static_cast<std::size_t>(n));
        }
    });
    Outcome r = run({f.read_end, outp[1]});
    reader.join();
    close(outp[0]);
    close(outp[1]);
    EXPECT_EQ(first, "1, 1, -2, 0,\r\n");
    EXPECT_EQ(r.status, 0);
}

// A failing output stops the run at once with status 1; a reader that went
// away ends it quietly.
TEST_F(Process, StopsPromptlyWhenTheOutputFails)
{
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    {
        Feeder f({std::string(lead), endless_records()}, 0, true);
        Outcome r = run({f.read_end, full, false, 10});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "dxfints: cannot write standard output: No space left on device\n");
        EXPECT_LT(r.seconds, 1.0);
    }
    close(full);

    for (bool ignore : {false, true}) {
        Feeder f({std::string(lead), endless_records()}, 0, true);
        int outp[2];
        ASSERT_EQ(pipe2(outp, O_CLOEXEC), 0);
        std::thread reader([&] {
            char c;
            while (read(outp[0], &c, 1) == 1 && c != '\n') {
            }
            close(outp[0]);
        });
        Outcome r = run({f.read_end, outp[1], ignore, 10});
        close(outp[1]);
        reader.join();
        if (ignore)
            EXPECT_EQ(r.status, 1);
        else
            EXPECT_EQ(r.signal, SIGPIPE);
        EXPECT_EQ(r.err, "");
        EXPECT_LT(r.seconds, 2.0);
    }
}

TEST_F(Process, WaitsOnAFullNonBlockingOutput)
{
    std::string input = lead;
    std::string want;
    for (int i = 0; i < 100000; i++) {
        input += a_record;
        want += "1, 1, -2, 0,\r\n";
    }
    input += "0\nENDSEC\n";
    int in = memfd_with(input);
    int outp[2];
    ASSERT_EQ(pipe2(outp, O_CLOEXEC), 0);
    fcntl(outp[1], F_SETFL, fcntl(outp[1], F_GETFL) | O_NONBLOCK);
    std::string got;
    std::thread reader([&] {
        char buf[4096];
        ssize_t n;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        while ((n = read(outp[0], buf, sizeof buf)) > 0)
            got.append(buf, static_cast<std::size_t>(n));
    });
    Outcome r = run({in, outp[1]});
    close(outp[1]);
    reader.join();
    close(outp[0]);
    close(in);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(got == want) << "got " << got.size() << " bytes of " << want.size();
}

TEST_F(Process, ReportsAnInputThatCannotBeRead)
{
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string out;
    Outcome r = run({dir}, &out);
    close(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dxfints: cannot read standard input: Is a directory\n");
    EXPECT_EQ(out, "");

    r = run({-1}, &out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dxfints: cannot read standard input: Bad file descriptor\n");
    EXPECT_EQ(out, "");
}

// On a terminal byte 26 is an ordinary character; in a file it ends the
// input.
TEST_F(Process, TakesByte26AsEndOfFileOnlyOffATerminal)
{
    std::string input = std::string(lead) + "0\nLINE\n8\nL\n62\n1\n10\n8\x1a" "9\n10\n5\n0\nENDSEC\n";

    int file = memfd_with(input);
    std::string out;
    run({file}, &out);
    close(file);
    EXPECT_EQ(out, "0, 8,\r\n");

    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    ASSERT_EQ(write(master, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    Outcome r = run({slave, -1, false, 5}, &out);
    close(slave);
    close(master);
    EXPECT_EQ(out, "0, 8, 5,\r\n");
    EXPECT_EQ(r.status, 0);
}

} // namespace

namespace {

// Gigabytes of records through a pipe: every record comes out, and the
// program's memory does not grow with its input.
TEST(Enormous, FourGibibytesThroughAPipeInFlatMemory)
{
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
            auto put = [&](const std::string &s) {
                for (std::size_t done = 0; done < s.size();) {
                    ssize_t k = write(inp[1], s.data() + done, s.size() - done);
                    if (k <= 0)
                        return;
                    done += static_cast<std::size_t>(k);
                }
            };
            put(lead);
            for (std::uint64_t i = 0; i < n; i++)
                put(chunk);
            put("0\nENDSEC\n");
            close(inp[1]);
        });
        std::thread reader([&] {
            static char buf[1 << 16];
            ssize_t k;
            *lines = 0;
            while ((k = read(outp[0], buf, sizeof buf)) > 0)
                *lines += static_cast<std::uint64_t>(std::count(buf, buf + k, '\n'));
        });
        Outcome o = run({inp[0], outp[1], false, 600});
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
    EXPECT_LT(huge_peak, 4096);
#endif
}

} // namespace
