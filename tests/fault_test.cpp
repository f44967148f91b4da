// Both built programs with read(2), write(2) and splice(2) misbehaving
// underneath them (tests/fault_shim.cpp, loaded with LD_PRELOAD): slow and
// interrupted I/O changes nothing; failing I/O stops each with status 1
// and a message, and what it wrote is a prefix of the whole output. The
// input is a file; dxfsection's output is also a pipe, where its section
// goes out by splice, and a pipe where splice is refused and it writes.
// Under an emulator the shim is the target's, preloaded into the emulated
// program by the emulator's -E (program.h), not into the emulator.

#include "block_reader.h"
#include "pipes.h"
#include "program.h"
#include "same_bytes.h"

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Input {
    std::string name, text;
};

// The inputs the faults are tried on: two made here, and three drawings
// of the corpus beside the repository. A drawing that is not there is
// named in *missing, which the test reports as skipped after trying the
// rest.
std::vector<Input> inputs(std::string *missing)
{
    std::vector<Input> in;
    std::string many = lead;
    for (int i = 0; i < 12000; i++)
        many += a_record;
    many += "0\nENDSEC\n";
    in.push_back({"12000 records over several reads and writes", many});
    std::string crlf =
        with_crlf(std::string(lead) + "0\nLINE\n8\nL\n62\n1\n10\n" + std::string(5000, '7') + "\n10\n1e3\n0\nENDSEC\n");
    in.push_back({"CR LF and a long line", crlf});
    for (const char *name :
         {"corpus/ezdxf-R2010.entities.dxf", "corpus/librecad-elk36.entities.dxf", "corpus/librecad-elk37.whole.dxf"}) {
        std::string path = std::string(DXFINTS_SHARED_DIR) + "/" + name;
        std::string text = file_text(path);
        if (!text.empty())
            in.push_back({name, text});
        else
            *missing += (missing->empty() ? "" : ", ") + path;
    }
    return in;
}

// Reports a test that tried only some of the inputs as skipped, naming
// the drawings that were not there; a failure before it still fails.
void skip_when_missing(const std::string &missing)
{
    if (!missing.empty())
        GTEST_SKIP() << "not there, so not tried: " << missing;
}

struct Faulty {
    Outcome outcome;
    std::string out;
    unsigned long reads = 0, writes = 0, splices = 0;
};

// Where the program under the shim writes: a file, a pipe (dxfsection
// splices into it), a pipe with every splice refused, or a pipe whose
// splice finds the file ended, as when it has shrunk since it was read.
enum class Out { file, pipe, pipe_without_splice, pipe_file_shrunk };
const char *out_name(Out o)
{
    switch (o) {
    case Out::file:
        return "to a file";
    case Out::pipe:
        return "to a pipe";
    case Out::pipe_without_splice:
        return "to a pipe, splice refused";
    default:
        return "to a pipe, the file found shorter by splice";
    }
}

// The input is a new file of input's bytes, or the descriptor in_fd where
// one is given, read from its offset and left open.
Faulty run_with_fault(const Program &program, const std::string &input, const std::string &fault, Out to = Out::file,
                      int in_fd = -1)
{
    char count_path[] = "/tmp/dxfints-fault-XXXXXX";
    int count_fd = mkstemp(count_path);
    close(count_fd);
    int in = in_fd >= 0 ? in_fd : memfd_with(input);
    Faulty f;
    Options o = Options()
                    .in(in)
                    .as(program)
                    .with_env("LD_PRELOAD", DXFINTS_FAULT_SHIM)
                    .with_env("DXFINTS_FAULT", fault)
                    .with_env("DXFINTS_FAULT_COUNT", count_path)
                    .with_env("ASAN_OPTIONS", "verify_asan_link_order=0");
    if (to == Out::pipe_without_splice)
        o.with_env("DXFINTS_SPLICE", "refuse");
    if (to == Out::pipe_file_shrunk)
        o.with_env("DXFINTS_SPLICE", "file-end");
    if (to == Out::file) {
        f.outcome = run(o, &f.out);
    } else {
        PipeReader reader;
        f.outcome = run(o.out(reader.write_end));
        f.out = reader.finish();
    }
    if (in_fd < 0)
        close(in);
    std::FILE *c = std::fopen(count_path, "r");
    if (c) {
        if (std::fscanf(c, "%lu %lu %lu", &f.reads, &f.writes, &f.splices) != 3)
            f.reads = f.writes = f.splices = 0;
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
    Outcome o = run(Options().in(in).as(program), &out);
    if (read_to)
        *read_to = lseek(in, 0, SEEK_CUR);
    close(in);
    EXPECT_EQ(o.status, 0);
    return out;
}

class Faults : public EachProgram {
protected:
    // The outputs each run is made with: dxfsection's splice is tried
    // only into a pipe.
    std::vector<Out> outs() const
    {
        if (cuts())
            return {Out::file, Out::pipe, Out::pipe_without_splice, Out::pipe_file_shrunk};
        return {Out::file};
    }

    // check(input, want, read_to, to) on each input and each output:
    // want is the output of a run without faults, read_to where that run
    // stopped reading. A test that could not try every input is then
    // reported as skipped.
    template <class Check>
    void each_input(Check check) const
    {
        std::string missing;
        for (const Input &input : inputs(&missing)) {
            off_t read_to = 0;
            std::string want = clean_output(GetParam(), input.text, &read_to);
            for (Out to : outs())
                check(input, want, read_to, to);
        }
        skip_when_missing(missing);
    }
};

TEST_P(Faults, SlowAndInterruptedIoChangesNothing)
{
    each_input([&](const Input &input, const std::string &want, off_t, Out to) {
        for (const char *fault : {"one-byte", "short", "eintr", "eagain"}) {
            if (std::string(fault) == "one-byte" && input.text.size() > 100000)
                continue; // a byte a call: the small inputs show it well enough
            Faulty f = run_with_fault(GetParam(), input.text, fault, to);
            std::string where = std::string(fault) + " on " + input.name + ", " + out_name(to);
            EXPECT_TRUE(same_bytes(f.out, want)) << where;
            EXPECT_EQ(f.outcome.status, 0) << where;
            EXPECT_EQ(f.outcome.err, "") << where;
            EXPECT_GT(f.reads, 0u) << where << ": the shim saw no reads";
            EXPECT_GT(f.writes + f.splices, 0u) << where << ": the shim saw no writes";
            // A section of some size, read in blocks, is tried by splice
            // into a pipe; one refusal, or one splice that finds the file
            // ended, turns splice off for the rest of the run, and the
            // bytes read are written instead.
            bool blocks = std::string(fault) == "eintr" || std::string(fault) == "eagain";
            unsigned long least = to != Out::file && blocks && want.size() > 100000 ? 1 : 0;
            unsigned long most = to == Out::file ? 0 : to == Out::pipe ? ~0ul : 1;
            EXPECT_GE(f.splices, least) << where;
            EXPECT_LE(f.splices, most) << where;
        }
    });
}

TEST_P(Faults, AReadErrorStopsWithWholeLinesOnly)
{
    each_input([&](const Input &input, const std::string &want, off_t read_to, Out to) {
        for (std::size_t after : {std::size_t{0}, std::size_t{100}, std::size_t{5000}, input.text.size() / 2}) {
            if (static_cast<off_t>(after) >= read_to)
                continue; // the run is over before the failure comes
            Faulty f = run_with_fault(GetParam(), input.text, "eio:" + std::to_string(after), to);
            std::string where = input.name + ", EIO after " + std::to_string(after) + " bytes, " + out_name(to);
            EXPECT_EQ(f.outcome.status, 1) << where;
            EXPECT_EQ(f.outcome.err, message("cannot read standard input: Input/output error")) << where;
            EXPECT_TRUE(same_bytes(f.out, want.substr(0, f.out.size()))) << where << ": not a prefix";
            EXPECT_TRUE(f.out.empty() || f.out.back() == '\n') << where << ": a line cut short";
            EXPECT_GT(f.reads, 0u) << where;
        }
    });
}

TEST_P(Faults, AWriteErrorStopsWithAPrefix)
{
    each_input([&](const Input &input, const std::string &want, off_t, Out to) {
        for (std::size_t after : {std::size_t{0}, std::size_t{7}, want.size() / 2, want.size()}) {
            Faulty f = run_with_fault(GetParam(), input.text, "enospc:" + std::to_string(after), to);
            std::string where = input.name + ", ENOSPC after " + std::to_string(after) + " bytes, " + out_name(to);
            EXPECT_TRUE(same_bytes(f.out, want.substr(0, after))) << where;
            if (after < want.size()) {
                EXPECT_EQ(f.outcome.status, 1) << where;
                EXPECT_EQ(f.outcome.err, message("cannot write standard output: No space left on device")) << where;
            } else {
                EXPECT_EQ(f.outcome.status, 0) << where;
            }
            EXPECT_GT(f.writes + f.splices, 0u) << where;
        }
    });
}

// A write that moves nothing without an error, and an error that comes
// only when the output is closed, are failures like any other: neither
// may pass for success, and a program that spun on the writes of nothing
// would be killed at the run's limit, a minute, far from the milliseconds
// a run takes.
TEST_P(Faults, AWriteOfNothingAndAFailedCloseAreFailures)
{
    each_input([&](const Input &input, const std::string &want, off_t, Out to) {
        std::string where = input.name + ", " + out_name(to);
        Faulty z = run_with_fault(GetParam(), input.text, "zero", to);
        EXPECT_EQ(z.outcome.status, 1) << where;
        EXPECT_EQ(z.outcome.err, message("cannot write standard output: No space left on device")) << where;
        EXPECT_EQ(z.out, "") << where;
        Faulty c = run_with_fault(GetParam(), input.text, "close-eio", to);
        EXPECT_EQ(c.outcome.status, 1) << where;
        EXPECT_EQ(c.outcome.err, message("cannot write standard output: Input/output error")) << where;
        EXPECT_TRUE(same_bytes(c.out, want)) << where;
    });
}

// From a file, whose reads never wait, the output goes out as its buffer
// fills, not before every read: a write for each buffer of 128 KiB
// written (dxfints) or for each block read (dxfsection, whose spans go
// out as they are), and one each for the start and the end.
TEST_P(Faults, WritesInFullBuffersFromAFile)
{
    // The writer's buffer, which lib/output.cpp keeps to itself.
    constexpr std::size_t output_buffer = 128 * 1024;
    std::string input = lead;
    for (int i = 0; i < 100000; i++)
        input += a_record;
    input += "0\nENDSEC\n";
    Faulty f = run_with_fault(GetParam(), input, "count");
    std::string want = clean_output(GetParam(), input);
    EXPECT_TRUE(same_bytes(f.out, want));
    EXPECT_EQ(f.outcome.status, 0);
    EXPECT_GE(f.reads, input.size() / block_size);
    EXPECT_LE(f.writes, (cuts() ? f.reads : want.size() / output_buffer) + 2) << "reads " << f.reads;
}

// A pipe on either side is grown to fit the block, with what it already
// holds kept; where the kernel refuses, it stays as it was and the run
// goes on without a word.
TEST_P(Faults, GrowsPipesOrLeavesThemAsTheyAre)
{
    std::string head = std::string(lead) + a_record;
    std::string input = head;
    for (int i = 0; i < 20000; i++)
        input += a_record;
    input += "0\nENDSEC\n";
    std::string want = clean_output(GetParam(), input);
    // Whether this kernel lets this user have a pipe of pipe_size at all.
    int probe[2];
    ASSERT_EQ(pipe2(probe, O_CLOEXEC), 0);
    bool may_grow = fcntl(probe[0], F_SETPIPE_SZ, pipe_size) >= 0;
    close(probe[0]);
    close(probe[1]);
    for (bool refuse : {false, true}) {
        int in[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
        int small = fcntl(in[0], F_GETPIPE_SZ);
        // Already in the pipe when the program starts.
        ASSERT_EQ(write(in[1], head.data(), head.size()), static_cast<ssize_t>(head.size()));
        std::thread feeder([&] {
            write_all(in[1], input.data() + head.size(), input.size() - head.size());
            close(in[1]);
        });
        PipeReader reader;
        Options o = Options()
                        .in(in[0])
                        .out(reader.write_end)
                        .as(GetParam())
                        .with_env("ASAN_OPTIONS", "verify_asan_link_order=0");
        if (refuse)
            o.with_env("LD_PRELOAD", DXFINTS_FAULT_SHIM).with_env("DXFINTS_PIPE_SIZE", "refuse");
        Outcome r = run(o);
        int in_size = fcntl(in[0], F_GETPIPE_SZ);
        int out_size = fcntl(reader.write_end, F_GETPIPE_SZ);
        std::string out = reader.finish();
        feeder.join();
        close(in[0]);
        std::string where = refuse ? "refused" : "allowed";
        EXPECT_TRUE(same_bytes(out, want)) << where;
        EXPECT_EQ(r.status, 0) << where;
        EXPECT_EQ(r.err, "") << where;
        if (refuse || !may_grow) {
            EXPECT_EQ(in_size, small) << where;
            EXPECT_EQ(out_size, small) << where;
        } else {
            EXPECT_EQ(in_size, pipe_size) << where;
            EXPECT_EQ(out_size, pipe_size) << where;
        }
    }
    if (!may_grow)
        GTEST_SKIP() << "this kernel refuses a pipe of " << pipe_size << " bytes here: only the refusal was tried";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Faults, both_programs, program_name);

// A section of a file read from past 2 GiB goes into a pipe by splice,
// from the file's own offsets, on a 32-bit target as on a 64-bit one, and
// the offset is left just past its ENDSEC pair. The file is sparse: the
// drawing is written 2.25 GiB into 2.5 GiB.
TEST(PastTwoGibibytes, TheCutSplicesFromTheFile)
{
    std::string missing;
    const Input input = inputs(&missing)[0];
    off_t read_to = 0;
    const std::string want = clean_output(dxfsection_program, input.text, &read_to);
    const off_t at = off_t{9} << 28;
    int in = memfd_create("dxfints-test", MFD_CLOEXEC);
    ASSERT_EQ(ftruncate(in, off_t{5} << 29), 0);
    ASSERT_EQ(pwrite(in, input.text.data(), input.text.size(), at), static_cast<ssize_t>(input.text.size()));
    ASSERT_EQ(lseek(in, at, SEEK_SET), at);
    Faulty f = run_with_fault(dxfsection_program, input.text, "count", Out::pipe, in);
    EXPECT_EQ(f.outcome.status, 0);
    EXPECT_EQ(f.outcome.err, "");
    EXPECT_TRUE(same_bytes(f.out, want));
    EXPECT_GE(f.splices, 1u) << "the section went out without a splice";
    EXPECT_EQ(lseek(in, 0, SEEK_CUR), at + read_to);
    close(in);
}

} // namespace
