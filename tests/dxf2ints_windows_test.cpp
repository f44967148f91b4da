// dxf2ints.exe under Wine, on files it is given by name as cmd.exe gives
// them: wildcards it expands itself, names in any case and outside the
// ANSI code page, and the partial output a Ctrl-C leaves behind.

#include "program.h"
#include "same_bytes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

#ifdef DXF2INTS_BINARY
const Program dxf2ints_exe{"dxf2ints", DXF2INTS_BINARY, nullptr};
#else
const Program dxf2ints_exe{"dxf2ints", "", nullptr};
#endif

const std::string corpus = std::string(DXFINTS_SHARED_DIR) + "/corpus";

// The names in the tests are UTF-8 on the Unix side too: Wine turns the
// command line and the file names to UTF-16 and back by the locale's
// character set.
Options utf8_run()
{
    return Options().within(60).as(dxf2ints_exe).with_env("LC_ALL", "C.UTF-8");
}

// A folder of its own under /tmp, removed with all in it at the end.
struct Scratch {
    std::string unix_path;
    Scratch()
    {
        char path[] = "/tmp/dxf2ints-win-XXXXXX";
        if (mkdtemp(path) != nullptr)
            unix_path = path;
    }
    ~Scratch()
    {
        if (!unix_path.empty())
            fs::remove_all(unix_path);
    }
    // The folder as Windows names it, through Wine's drive Z:, the Unix
    // root, with a backslash at its end.
    std::string windows() const
    {
        std::string w = "Z:" + unix_path + "\\";
        std::replace(w.begin(), w.end(), '/', '\\');
        return w;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto &e : fs::directory_iterator(unix_path))
            all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
};

// The corpus's whole drawings (NAME.whole.dxf), by their base names.
// Converted, each gives its entity section's lines: NAME.entities.expected.
std::vector<std::string> corpus_drawings()
{
    std::vector<std::string> names;
    if (!fs::is_directory(corpus))
        return names;
    for (const auto &e : fs::directory_iterator(corpus)) {
        std::string name = e.path().filename().string();
        const std::string tail = ".whole.dxf";
        if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
            names.push_back(name.substr(0, name.size() - tail.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What every test here needs before it runs: the Windows program, and
// the corpus beside the repository. Empty when both are there.
std::string missing()
{
    if (!under_wine)
        return "for the Windows program, run under Wine by windows_process_tests";
    if (!fs::exists(dxf2ints_exe.binary))
        return std::string("the Windows build has no dxf2ints.exe (") + dxf2ints_exe.binary + ")";
    if (corpus_drawings().empty())
        return corpus + " holds no whole drawings (NAME.whole.dxf)";
    return "";
}

#define SKIP_WITHOUT_WHAT_IT_NEEDS()                                                                                   \
    do {                                                                                                               \
        std::string why = missing();                                                                                   \
        if (!why.empty())                                                                                              \
            GTEST_SKIP() << why;                                                                                       \
    } while (0)

// "*.dxf" over a folder: every drawing in it converted, each NAME.txt
// beside it or in -o's folder with the entity lines it must hold, and
// nothing else matched: not a folder whose name ends in .dxf, not a file
// of another suffix, and no temporary file left behind.
TEST(Dxf2intsWindows, ExpandsAWildcardOverAFolderOfDrawings)
{
    SKIP_WITHOUT_WHAT_IT_NEEDS();
    Scratch dir;
    ASSERT_FALSE(dir.unix_path.empty());
    std::vector<std::string> drawings = corpus_drawings();
    std::vector<std::string> want_names = {"notes.txt", "out", "sub.dxf"};
    for (const std::string &d : drawings) {
        fs::copy_file(corpus + "/" + d + ".whole.dxf", dir.unix_path + "/" + d + ".whole.dxf");
        want_names.push_back(d + ".whole.dxf");
        want_names.push_back(d + ".whole.txt");
    }
    std::sort(want_names.begin(), want_names.end());
    fs::create_directory(dir.unix_path + "/sub.dxf");
    fs::create_directory(dir.unix_path + "/out");
    {
        std::FILE *f = std::fopen((dir.unix_path + "/notes.txt").c_str(), "w");
        std::fclose(f);
    }
    const std::string pattern = dir.windows() + "*.dxf";
    const std::string out = dir.windows() + "out";
    struct Run {
        std::vector<const char *> args;
        std::string folder; // where the outputs go, on the Unix side
    } runs[] = {
        {{pattern.c_str()}, dir.unix_path},
        {{"-o", out.c_str(), pattern.c_str()}, dir.unix_path + "/out"},
    };
    for (const Run &run_of : runs) {
        std::string what = run_of.args.size() == 1 ? "beside the drawings" : "with -o";
        Outcome r = run(utf8_run().args(run_of.args));
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.err, "") << what;
        for (const std::string &d : drawings)
            EXPECT_TRUE(same_bytes(file_text(run_of.folder + "/" + d + ".whole.txt"),
                                   file_text(corpus + "/" + d + ".entities.expected")))
                << what << ": " << d;
    }
    EXPECT_EQ(dir.names(), want_names);
}

// Names as Windows users give them: the suffix in capitals, letters
// outside the ANSI code page (Latin, CJK), each named on the command line
// and each reached through a wildcard; and a pattern that matches
// nothing, passed on as it is, so that its own name is the one reported.
TEST(Dxf2intsWindows, TakesNamesInAnyCaseAndOutsideTheAnsiCodePage)
{
    SKIP_WITHOUT_WHAT_IT_NEEDS();
    std::vector<std::string> drawings = corpus_drawings();
    // clang-format off
    struct Name { const char *drawing; const char *output; } names[] = {
        {"UPPER.DXF",       "UPPER.txt"},
        {"çizim-ø.dxf",     "çizim-ø.txt"},
        {"図面 1.Dxf",       "図面 1.txt"},
        {"Ωmega.dxf.DXF",   "Ωmega.dxf.txt"},
    };
    // clang-format on
    Scratch dir;
    ASSERT_FALSE(dir.unix_path.empty());
    std::vector<std::string> given;
    for (std::size_t i = 0; i < std::size(names); i++) {
        const std::string &d = drawings[i % drawings.size()];
        fs::copy_file(corpus + "/" + d + ".whole.dxf", dir.unix_path + "/" + names[i].drawing);
        given.push_back(dir.windows() + names[i].drawing);
    }
    const std::string pattern = dir.windows() + "*.dxf";
    std::vector<const char *> by_name, by_pattern = {pattern.c_str()};
    for (const std::string &g : given)
        by_name.push_back(g.c_str());
    for (const auto &args : {by_name, by_pattern}) {
        std::string what = args.size() == 1 ? "through " + pattern : "named";
        Outcome r = run(utf8_run().args(args));
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.err, "") << what;
        for (std::size_t i = 0; i < std::size(names); i++) {
            std::string output = dir.unix_path + "/" + names[i].output;
            const std::string &d = drawings[i % drawings.size()];
            EXPECT_TRUE(same_bytes(file_text(output), file_text(corpus + "/" + d + ".entities.expected")))
                << what << ": " << names[i].drawing;
            std::remove(output.c_str());
        }
        EXPECT_EQ(dir.names().size(), std::size(names)) << what << ": only the drawings are left";
    }
    const std::string none = dir.windows() + "nothing-*.dxf";
    Outcome r = run(utf8_run().args({none.c_str()}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("dxf2ints: cannot read " + none + ": ", 0), 0u) << r.err;
}

// The one child of this process, the Wine process that run() started
// (Wine's server is no child of it): 0 when there is none.
pid_t child_of_this_process()
{
    DIR *proc = opendir("/proc");
    pid_t found = 0;
    while (dirent *e = proc != nullptr ? readdir(proc) : nullptr) {
        std::string stat = file_text(std::string("/proc/") + e->d_name + "/stat");
        std::string::size_type close_paren = stat.rfind(')');
        if (close_paren == std::string::npos)
            continue;
        // After the name: the state, then the parent.
        long parent = std::strtol(stat.c_str() + close_paren + 3, nullptr, 10);
        if (parent == getpid())
            found = static_cast<pid_t>(std::atol(e->d_name));
    }
    if (proc != nullptr)
        closedir(proc);
    return found;
}

// Ctrl-C while a drawing is being converted (Wine makes a SIGINT the
// console's Ctrl-C): the output's temporary file is removed, and the
// program ends at once, its drawing still open and without an end.
TEST(Dxf2intsWindows, RemovesItsPartialOutputOnCtrlC)
{
    SKIP_WITHOUT_WHAT_IT_NEEDS();
    Scratch dir;
    ASSERT_FALSE(dir.unix_path.empty());
    const std::string fifo = dir.unix_path + "/slow.dxf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string head = file_text(corpus + "/" + corpus_drawings()[0] + ".whole.dxf").substr(0, 2000);
    // Held open for reading and writing: the program's opens of it (to
    // tell its file, then to read it) never wait, and its part of the
    // drawing waits in it, read by the program alone.
    int fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(write_all(fd, head));
    std::atomic<bool> done{false}, interrupted{false};
    std::thread watcher([&] {
        // Once the program has read it all, it is converting, its output
        // made and the file's name set for a Ctrl-C.
        for (int unread = 1; !done; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
            if (ioctl(fd, FIONREAD, &unread) != 0)
                break;
            pid_t wine = unread == 0 ? child_of_this_process() : 0;
            if (wine > 0) {
                interrupted = kill(wine, SIGINT) == 0;
                break;
            }
        }
    });
    const std::string name = dir.windows() + "slow.dxf";
    Outcome r = run(utf8_run().within(30).args({name.c_str()}));
    done = true;
    watcher.join();
    close(fd);
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"slow.dxf"});
}

} // namespace
