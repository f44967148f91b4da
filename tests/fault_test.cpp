// Both built programs with read(2) and write(2) misbehaving underneath
// them (tests/fault_shim.cpp, loaded with LD_PRELOAD): slow and
// interrupted I/O changes nothing; failing I/O stops each with status 1
// and a message, and what it wrote is a prefix of the whole output.

#include "memfd.h"
#include "program.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Input {
    std::string name, text;
};

std::vector<Input> inputs()
{
    std::vector<Input> in;
    std::string many = lead;
    for (int i = 0; i < 12000; i++)
        many += a_record;
    many += "0\nENDSEC\n";
    in.push_back({"12000 records over several reads and writes", many});
    std::string crlf = std::string(lead) + "0\nLINE\n8\nL\n62\n1\n10\n" + std::string(5000, '7') + "\n10\n1e3\n0\nENDSEC\n";
    std::string::size_type at = 0;
    while ((at = crlf.find('\n', at)) != std::string::npos) {
        crlf.insert(at, "\r");
        at += 2;
    }
    in.push_back({"CR LF and a long line", crlf});
    for (const char *name : {"corpus/ezdxf-R2010.entities.dxf", "corpus/librecad-elk36.entities.dxf",
                             "corpus/librecad-elk37.whole.dxf"}) {
        std::string text = file_text(std::string(DXFINTS_SHARED_DIR) + "/" + name);
        if (!text.empty())
            in.push_back({name, text});
    }
    return in;
}

struct Faulty {
    Outcome outcome;
    std::string out;
    unsigned long reads = 0, writes = 0;
};

Faulty run_with_fault(const Program &program, const std::string &input, const std::string &fault)
{
    char count_path[] = "/tmp/dxfints-fault-XXXXXX";
    int count_fd = mkstemp(count_path);
    close(count_fd);
    int in = memfd_with(input);
    Faulty f;
    f.outcome = run({in, -1, false, 60,
                     {{"LD_PRELOAD", DXFINTS_FAULT_SHIM},
                      {"DXFINTS_FAULT", fault},
                      {"DXFINTS_FAULT_COUNT", count_path},
                      {"ASAN_OPTIONS", "verify_asan_link_order=0"}},
                     program},
                    &f.out);
    close(in);
    std::FILE *c = std::fopen(count_path, "r");
    if (c) {
        if (std::fscanf(c, "%lu %lu", &f.reads, &f.writes) != 2)
            f.reads = f.writes = 0;
        std::fclose(c);
    }
    unlink(count_path);
    return f;
}

// The output of a run without faults; read_to, when given, is where the
// run stopped reading.
std::string clean_output(const Program &program, const std::string &input, off_t *read_to = nullptr)
{
    int in = memfd_with(input);
    std::string out;
    Outcome o = run({in, -1, false, 60, {}, program}, &out);
    if (read_to)
        *read_to = lseek(in, 0, SEEK_CUR);
    close(in);
    EXPECT_EQ(o.status, 0);
    return out;
}

class Faults : public ::testing::TestWithParam<Program> {
protected:
    std::string message(const std::string &text) const { return std::string(GetParam().name) + ": " + text + "\n"; }
};

TEST_P(Faults, SlowAndInterruptedIoChangesNothing)
{
    for (const Input &input : inputs()) {
        std::string want = clean_output(GetParam(), input.text);
        for (const char *fault : {"one-byte", "short", "eintr", "eagain"}) {
            if (std::string(fault) == "one-byte" && input.text.size() > 100000)
                continue; // a byte a call: the small inputs show it well enough
            Faulty f = run_with_fault(GetParam(), input.text, fault);
            EXPECT_TRUE(f.out == want) << fault << " on " << input.name;
            EXPECT_EQ(f.outcome.status, 0) << fault << " on " << input.name;
            EXPECT_EQ(f.outcome.err, "") << fault << " on " << input.name;
            EXPECT_GT(f.reads, 0u) << fault << " on " << input.name << ": the shim saw no reads";
            EXPECT_GT(f.writes, 0u) << fault << " on " << input.name << ": the shim saw no writes";
        }
    }
}

TEST_P(Faults, AReadErrorStopsWithWholeLinesOnly)
{
    for (const Input &input : inputs()) {
        off_t read_to = 0;
        std::string want = clean_output(GetParam(), input.text, &read_to);
        for (std::size_t after : {std::size_t{0}, std::size_t{100}, std::size_t{5000}, input.text.size() / 2}) {
            if (static_cast<off_t>(after) >= read_to)
                continue; // the run is over before the failure comes
            Faulty f = run_with_fault(GetParam(), input.text, "eio:" + std::to_string(after));
            std::string where = input.name + ", EIO after " + std::to_string(after) + " bytes";
            EXPECT_EQ(f.outcome.status, 1) << where;
            EXPECT_EQ(f.outcome.err, message("cannot read standard input: Input/output error")) << where;
            EXPECT_EQ(want.compare(0, f.out.size(), f.out), 0) << where << ": not a prefix";
            EXPECT_TRUE(f.out.empty() || f.out.back() == '\n') << where << ": a line cut short";
            EXPECT_GT(f.reads, 0u) << where;
        }
    }
}

TEST_P(Faults, AWriteErrorStopsWithAPrefix)
{
    for (const Input &input : inputs()) {
        std::string want = clean_output(GetParam(), input.text);
        for (std::size_t after : {std::size_t{0}, std::size_t{7}, want.size() / 2, want.size()}) {
            Faulty f = run_with_fault(GetParam(), input.text, "enospc:" + std::to_string(after));
            std::string where = input.name + ", ENOSPC after " + std::to_string(after) + " bytes";
            EXPECT_EQ(f.out, want.substr(0, after)) << where;
            if (after < want.size()) {
                EXPECT_EQ(f.outcome.status, 1) << where;
                EXPECT_EQ(f.outcome.err, message("cannot write standard output: No space left on device")) << where;
            } else {
                EXPECT_EQ(f.outcome.status, 0) << where;
            }
            EXPECT_GT(f.writes, 0u) << where;
        }
    }
}

// A write that moves nothing without an error, and an error that comes
// only when the output is closed, are failures like any other: neither
// may spin nor pass for success.
TEST_P(Faults, AWriteOfNothingAndAFailedCloseAreFailures)
{
    for (const Input &input : inputs()) {
        std::string want = clean_output(GetParam(), input.text);
        Faulty z = run_with_fault(GetParam(), input.text, "zero");
        EXPECT_EQ(z.outcome.status, 1) << input.name;
        EXPECT_EQ(z.outcome.err, message("cannot write standard output: No space left on device")) << input.name;
        EXPECT_EQ(z.out, "") << input.name;
        EXPECT_LT(z.outcome.seconds, 10.0) << input.name;
        Faulty c = run_with_fault(GetParam(), input.text, "close-eio");
        EXPECT_EQ(c.outcome.status, 1) << input.name;
        EXPECT_EQ(c.outcome.err, message("cannot write standard output: Input/output error")) << input.name;
        EXPECT_TRUE(c.out == want) << input.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Faults, ::testing::Values(dxfints_program, dxfsection_program),
                         [](const ::testing::TestParamInfo<Program> &p) { return std::string(p.param.name); });

} // namespace
