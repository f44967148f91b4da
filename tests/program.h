// Running the built program as a child, with its standard descriptors set
// up by the test, and watching it: status, signal, time, peak memory,
// standard error.
#pragma once

#include "fixtures.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <utility>
#include <vector>

struct Outcome {
    int status = -1;    // exit status, or -1 if killed by a signal
    int signal = 0;     // the signal that ended it
    double seconds = 0; // how long it ran
    long peak_kib = 0;  // its peak resident memory
    std::string err;    // what it wrote on standard error
};

// A program under test: its name, its binary, and the argument it is run
// with (none: dxfints notes any it is given, and dxfsection takes none to
// cut ENTITIES).
struct Program {
    const char *name;
    const char *binary;
    const char *arg;
};
inline void PrintTo(const Program &p, std::ostream *os)
{
    *os << p.name;
}
inline const Program dxfints_program{"dxfints", DXFINTS_BINARY, nullptr};
inline const Program dxfsection_program{"dxfsection", DXFSECTION_BINARY, nullptr};

// In a build for another machine the programs run under its emulator
// (qemu-user), given here as the words that begin the command line: the
// emulator, then its arguments. What a test puts in a program's
// environment goes to the program by the emulator's -E, not to the
// emulator itself.
//
// The Windows programs run under Wine the same way, from this Linux build
// (DXFINTS_UNDER_WINE): Wine passes its own environment on to the
// program, and a Unix terminal is no Windows console to them.
// What a run under Wine that failed and wrote nothing at all is noted as
// in the test's log (.ci/run looks for it).
inline const char wine_without_handles[] =
    "failed and wrote nothing, as a program that Wine starts "
    "without its standard handles does";

#ifdef DXFINTS_EMULATOR
inline const char *const emulator[] = {DXFINTS_EMULATOR};
constexpr bool emulated = true;
#else
inline const char *const emulator[] = {nullptr}; // not used
constexpr bool emulated = false;
#endif
#ifdef DXFINTS_UNDER_WINE
constexpr bool under_wine = true;
#else
constexpr bool under_wine = false;
#endif

// The system's texts for the errors the tests bring about, as the
// programs' system words them: Linux, or Wine (whose texts are its own,
// not always Windows').
struct ErrorTexts {
    const char *no_space;      // a write to a full device
    const char *closed_input;  // a read of a closed standard input
    const char *closed_output; // a write to a closed standard output
    const char *directory;     // a read of a directory
};
#ifdef DXFINTS_UNDER_WINE
inline constexpr ErrorTexts error_texts{"Disk full", "Invalid function", "Invalid handle", "Invalid function"};
#else
inline constexpr ErrorTexts error_texts{"No space left on device", "Bad file descriptor", "Bad file descriptor",
                                        "Is a directory"};
#endif

// How a program is run, set by name:
//   run(Options().in(fd).within(10).as(dxfsection_program).args({"TABLES"}), &out)
struct Options {
    int input = -1;                                       // standard input, or -1 for none (closed)
    int output = -1;                                      // standard output, or -1 for a memfd kept in out_text
    bool output_closed = false;                           // started with standard output closed
    bool sigpipe_ignored = false;                         // started with SIGPIPE ignored
    double limit = 60;                                    // seconds before it is killed as hung
    std::vector<std::pair<std::string, std::string>> env; // added to its environment
    Program program = dxfints_program;
    std::vector<const char *> arguments; // instead of the program's own argument, when given
    std::vector<const char *> wrapper;   // a command that runs the program (and its emulator), as strace does

    Options &in(int fd)
    {
        input = fd;
        return *this;
    }
    Options &out(int fd)
    {
        output = fd;
        return *this;
    }
    Options &out_closed()
    {
        output_closed = true;
        return *this;
    }
    Options &ignoring_sigpipe(bool ignored = true)
    {
        sigpipe_ignored = ignored;
        return *this;
    }
    Options &within(double seconds)
    {
        limit = seconds;
        return *this;
    }
    Options &with_env(const std::string &name, const std::string &value)
    {
        env.emplace_back(name, value);
        return *this;
    }
    Options &as(const Program &p)
    {
        program = p;
        return *this;
    }
    Options &args(std::vector<const char *> a)
    {
        arguments = std::move(a);
        return *this;
    }
    Options &under(std::vector<const char *> command)
    {
        wrapper = std::move(command);
        return *this;
    }
};

inline Outcome run(const Options &o, std::string *out_text = nullptr)
{
    using Clock = std::chrono::steady_clock;
    int out = o.output >= 0 ? o.output : memfd_with("");
    int err = memfd_with("");
    auto start = Clock::now();
    // Made before the fork: the child of a threaded test allocates nothing.
    std::vector<char *> argv{const_cast<char *>(o.program.name)};
    std::vector<std::string> settings;
    if (emulated) {
        argv.clear();
        for (const char *word : emulator)
            argv.push_back(const_cast<char *>(word));
        for (auto &[name, value] : o.env)
            settings.push_back(name + "=" + value);
        if (under_wine)
            settings.clear();
        for (std::string &setting : settings) {
            argv.push_back(const_cast<char *>("-E"));
            argv.push_back(setting.data());
        }
        argv.push_back(const_cast<char *>(o.program.binary));
    }
    if (!o.arguments.empty())
        for (const char *a : o.arguments)
            argv.push_back(const_cast<char *>(a));
    else if (o.program.arg != nullptr)
        argv.push_back(const_cast<char *>(o.program.arg));
    argv.push_back(nullptr);
    if (!o.wrapper.empty()) {
        if (!emulated)
            argv[0] = const_cast<char *>(o.program.binary);
        for (std::size_t i = 0; i < o.wrapper.size(); i++)
            argv.insert(argv.begin() + static_cast<std::ptrdiff_t>(i), const_cast<char *>(o.wrapper[i]));
    }
    bool direct = !emulated && o.wrapper.empty();
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, o.sigpipe_ignored ? SIG_IGN : SIG_DFL);
        if (!emulated || under_wine)
            for (auto &[name, value] : o.env)
                setenv(name.c_str(), value.c_str(), 1);
        if (o.input >= 0)
            dup2(o.input, 0);
        else
            close(0);
        if (o.output_closed)
            close(1);
        else
            dup2(out, 1);
        dup2(err, 2);
        execv(direct ? o.program.binary : argv[0], argv.data());
        _exit(127);
    }
    Outcome r;
    int ws = 0;
    rusage use{};
    for (;;) {
        if (wait4(pid, &ws, WNOHANG, &use) == pid)
            break;
        if (std::chrono::duration<double>(Clock::now() - start).count() > o.limit) {
            kill(pid, SIGKILL);
            wait4(pid, &ws, 0, &use);
            ADD_FAILURE() << o.program.name << " did not end within " << o.limit << " s";
            break;
        }
        usleep(1000);
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peak_kib = use.ru_maxrss;
    if (WIFEXITED(ws))
        r.status = WEXITSTATUS(ws);
    else if (WIFSIGNALED(ws))
        r.signal = WTERMSIG(ws);
    r.err = contents_of(err);
    close(err);
    bool wrote_nothing = false;
    if (o.output < 0) {
        std::string written = contents_of(out);
        wrote_nothing = written.empty();
        if (out_text)
            *out_text = std::move(written);
        close(out);
    }
    // Wine now and then starts a program without its standard handles, so
    // that it can neither read nor say why: it fails, having written
    // nothing. The test's log says so, for CI to tell that from a fault.
    if (under_wine && r.status == 1 && r.err.empty() && wrote_nothing)
        std::printf("note: %s %s\n", o.program.name, wine_without_handles);
    return r;
}

// A thread that writes to a pipe, piece by piece, then closes it.
struct Feeder {
    int read_end = -1;
    std::thread thread;

    // The pieces are written in turn with a pause between them. endless:
    // the last piece is written again and again until the reader goes
    // away. keep_open: after the last piece the pipe stays open, without
    // an end, until the program and the test have both closed its read
    // end; a program that waits for more waits until it is killed.
    Feeder(std::vector<std::string> pieces, int pause_ms, bool endless = false, bool keep_open = false)
    {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0)
            abort();
        read_end = p[0];
        int w = p[1];
        thread = std::thread([=] {
            for (std::size_t i = 0; i < pieces.size(); i++) {
                if (i > 0 && pause_ms > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
                if (!write_all(w, pieces[i]))
                    break;
            }
            while (endless && write_all(w, pieces.back())) {
            }
            if (keep_open) {
                // POLLERR on a pipe's write end: no reader is left.
                pollfd readers_gone{w, 0, 0};
                poll(&readers_gone, 1, -1);
            }
            close(w);
        });
    }
    ~Feeder()
    {
        close(read_end);
        thread.join();
    }
};

// A pipe whose read end a thread drains as the program writes into
// write_end; finish() closes the test's copy of write_end and returns all
// that came through.
struct PipeReader {
    int write_end = -1;
    int read_end = -1;
    std::string got;
    std::thread thread;

    PipeReader()
    {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0)
            abort();
        read_end = p[0];
        write_end = p[1];
        thread = std::thread([this] { got = contents_of(read_end); });
    }
    std::string finish()
    {
        if (write_end >= 0)
            close(write_end);
        write_end = -1;
        if (thread.joinable())
            thread.join();
        return got;
    }
    ~PipeReader()
    {
        finish();
        close(read_end);
    }
};

// A terminal with input already typed into it: returns the side the
// program reads, or -1; *master must stay open until the program has
// read. Raw: no line editing, byte 26 passed through. Otherwise as a user
// types, lines edited and a Ctrl-D (byte 4) at a line's start ending the
// input, but without echo.
inline int terminal_with(const std::string &input, int *master, bool raw)
{
    int slave;
    if (openpty(master, &slave, nullptr, nullptr, nullptr) != 0)
        return -1;
    fcntl(*master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    termios t;
    tcgetattr(slave, &t);
    if (raw)
        cfmakeraw(&t);
    else
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(slave, TCSANOW, &t);
    if (write(*master, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        return -1;
    return slave;
}

inline int raw_terminal_with(const std::string &input, int *master)
{
    return terminal_with(input, master, true);
}

// What dxfsection writes for an input that begins with lead: a comment
// pair, the input from its "0 SECTION" pair through its first "0 ENDSEC"
// pair (or to its end, when it has none), and "0 EOF" after a whole one.
inline std::string cut_of(const std::string &input)
{
    std::string::size_type end = input.find("\n0\nENDSEC\n");
    std::string head = "999\ndxfsection ENTITIES\n";
    if (end == std::string::npos)
        return head + input.substr(6);
    return head + input.substr(6, end + 10 - 6) + "0\nEOF\n";
}

// A test run once with each program: INSTANTIATE_TEST_SUITE_P(BothPrograms,
// Suite, both_programs, program_name) names each run after its program.
class EachProgram : public ::testing::TestWithParam<Program> {
protected:
    // A program that has lost its reader does not take the test with it.
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }

    const Program &program() const { return GetParam(); }
    bool cuts() const { return std::strcmp(GetParam().name, "dxfsection") == 0; }

    // A line the program says on standard error.
    std::string message(const std::string &text) const { return std::string(GetParam().name) + ": " + text + "\n"; }

    Outcome run_it(Options o, std::string *out = nullptr) const { return run(o.as(GetParam()), out); }
};

inline const auto both_programs = ::testing::Values(dxfints_program, dxfsection_program);

inline std::string program_name(const ::testing::TestParamInfo<Program> &p)
{
    return p.param.name;
}
