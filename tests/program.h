// Running the built program as a child, with its standard descriptors set
// up by the test, and watching it: status, signal, time, peak memory,
// standard error.
#pragma once

#include "memfd.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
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
// with (dxfints ignores any; dxfsection takes none to cut ENTITIES).
struct Program {
    const char *name;
    const char *binary;
    const char *arg;
};
inline void PrintTo(const Program &p, std::ostream *os)
{
    *os << p.name;
}
inline const Program dxfints_program{"dxfints", DXFINTS_BINARY, "ignored-argument"};
inline const Program dxfsection_program{"dxfsection", DXFSECTION_BINARY, nullptr};

struct Options {
    int in = -1;                 // standard input, or -1 for none (closed)
    int out = -1;                // standard output, or -1 for a memfd kept in out_text
    bool ignore_sigpipe = false; // start the program with SIGPIPE ignored
    double limit = 60;           // seconds before it is killed as hung
    std::vector<std::pair<std::string, std::string>> env = {}; // added to its environment
    Program program = dxfints_program;
    std::vector<const char *> args = {}; // instead of the program's own argument, when given
    bool close_out = false;              // start it with standard output closed
};

inline Outcome run(const Options &o, std::string *out_text = nullptr)
{
    using Clock = std::chrono::steady_clock;
    int out = o.out >= 0 ? o.out : memfd_with("");
    int err = memfd_with("");
    auto start = Clock::now();
    // Made before the fork: the child of a threaded test allocates nothing.
    std::vector<char *> argv{const_cast<char *>(o.program.name)};
    if (!o.args.empty())
        for (const char *a : o.args)
            argv.push_back(const_cast<char *>(a));
    else if (o.program.arg != nullptr)
        argv.push_back(const_cast<char *>(o.program.arg));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, o.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        for (auto &[name, value] : o.env)
            setenv(name.c_str(), value.c_str(), 1);
        if (o.in >= 0)
            dup2(o.in, 0);
        else
            close(0);
        if (o.close_out)
            close(1);
        else
            dup2(out, 1);
        dup2(err, 2);
        execv(o.program.binary, argv.data());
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
    if (o.out < 0) {
        if (out_text)
            *out_text = contents_of(out);
        close(out);
    }
    return r;
}

inline std::string file_text(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string s = fd >= 0 ? contents_of(fd) : std::string();
    if (fd >= 0)
        close(fd);
    return s;
}

// A thread that writes to a pipe, piece by piece, then closes it.
struct Feeder {
    int read_end = -1;
    std::thread thread;

    // The pieces are written in turn with a pause between them. endless:
    // the last piece is written again and again until the reader goes
    // away. keep_open: the pipe stays open a while after the last piece.
    Feeder(std::vector<std::string> pieces, int pause_ms, bool endless = false, bool keep_open = false)
    {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0)
            abort();
        read_end = p[0];
        int w = p[1];
        thread = std::thread([=] {
            auto put = [&](const std::string &s) {
                std::size_t done = 0;
                while (done < s.size()) {
                    ssize_t n = write(w, s.data() + done, s.size() - done);
                    if (n <= 0)
                        return false;
                    done += static_cast<std::size_t>(n);
                }
                return true;
            };
            for (std::size_t i = 0; i < pieces.size(); i++) {
                if (i > 0 && pause_ms > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
                if (!put(pieces[i]))
                    break;
            }
            while (endless && put(pieces.back())) {
            }
            if (keep_open)
                std::this_thread::sleep_for(std::chrono::milliseconds(2500));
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
        thread = std::thread([this] {
            char buf[65536];
            ssize_t n;
            while ((n = read(read_end, buf, sizeof buf)) > 0)
                got.append(buf, static_cast<std::size_t>(n));
        });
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

// Leading pairs and a record of four values, as most tests use them.
inline const char lead[] = "999\nc\n0\nSECTION\n2\nENTITIES\n";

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
inline const char a_record[] = "0\nLINE\n8\nL\n62\n1\n10\n1.5\n20\n-2.7\n30\n0\n";
