// libFuzzer target: the section cut and the section list, as the program
// runs them, on the fuzzer's bytes as a drawing in a regular file. Each
// is held to a second reading of the same rules, written for plainness
// over a string a line at a time, which has to agree with it exactly: the
// output, the status, and where a finished cut leaves the input.
//
// The bytes are the drawing as they stand, so that the corpus is one of
// drawings that the dxfints target shares. Their first byte, a drawing's
// own (the first after a UTF-8 byte-order mark, when they begin with one,
// so that a drawing with a mark at the start of the input is run too),
// also picks how they are run:
//   & 7     the section name: HEADER, ENTITIES, TABLES, OBJECTS, the
//           empty name, BLOCKS, or taken from the drawing: the line after
//           its first (or its last) line that reads as group code 2;
//   & 8     after a finished cut, cut again from where it left the input:
//           the same name once more, or else ENTITIES;
//   & 0x20  the drawing stands in the file after a few bytes that are not
//           to be read, and reading starts at its offset;
//   & 0x80  comment pairs come first, so many that the first block read
//           ends inside the drawing: in its line pick[1] (counted from 0,
//           and round again), after pick[2] & 15 bytes and 4090 more for
//           each of (pick[2] >> 4) & 3, pick being the bytes from the one
//           that picks, near where a line is too long to
//           be a keyword's and where the program lets a line go; the
//           comment pairs in CR LF if & 0x40 as well.
// A finished cut is cut once more, with its name: the output has to come
// back as it is, since it holds the section's own lines as the drawing
// had them. Each cut is also made into a pipe, where the section goes
// from the file by splice, and with the scan in every other form that
// this machine runs, and has to give the same.

#include "block_reader.h" // block_size, what the program reads first
#include "kernels.h"
#include "section_cut.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------
// The rules, the slow way.

constexpr std::size_t max_text = 4094;

struct Line {
    std::size_t begin;
    std::size_t end;    // past its LF, or the end of the input
    bool lf;
    std::size_t text_n; // without its LF and a CR just before it
};

std::vector<Line> lines_of(const std::string &d)
{
    std::vector<Line> lines;
    std::size_t b = 0;
    while (b < d.size()) {
        std::size_t lf = d.find('\n', b);
        if (lf == std::string::npos) {
            lines.push_back({b, d.size(), false, d.size() - b});
            break;
        }
        std::size_t n = lf - b;
        if (n > 0 && d[lf - 1] == '\r')
            n--;
        lines.push_back({b, lf + 1, true, n});
        b = lf + 1;
    }
    return lines;
}

// A line without an LF, or too long for a line buffer, is never a group
// code or a keyword.
bool counts(const Line &l)
{
    return l.lf && l.text_n <= max_text;
}

bool is_code(const std::string &d, const Line &l, char code)
{
    if (!counts(l))
        return false;
    std::string t = d.substr(l.begin, l.text_n);
    std::size_t c = t.find_first_not_of(" \t");
    return c != std::string::npos && t[c] == code && t.find_first_not_of(" \t", c + 1) == std::string::npos;
}

bool is_word(const std::string &d, const Line &l, const std::string &word)
{
    return counts(l) && d.compare(l.begin, l.text_n, word) == 0;
}

bool is_binary(const std::string &raw)
{
    static const char tail[] = " Binary DXF\r\n\x1a"; // and its NUL
    return raw.size() >= 22 && std::memcmp(raw.data() + 7, tail, 15) == 0;
}

// What is read of raw: up to a byte 26.
std::string readable(const std::string &raw)
{
    return raw.substr(0, raw.find('\x1a'));
}

// The length of a UTF-8 byte-order mark at the start of d, which is not
// part of the first line: 3, or 0 when there is none.
std::size_t bom_of(const std::string &d)
{
    return d.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
}

struct Outcome {
    std::string out;
    int status = 1;
    long long offset = -1; // past the ENDSEC pair, after a finished cut
};

// True if the pairs at line i and i + 2 open a section (the name's line at
// i + 3 is left to the caller).
bool opens(const std::string &d, const std::vector<Line> &l, std::size_t i)
{
    return i + 3 < l.size() && is_code(d, l[i], '0') && is_word(d, l[i + 1], "SECTION") && is_code(d, l[i + 2], '2');
}

Outcome expected_cut(const std::string &raw, const std::string &name)
{
    Outcome r;
    if (is_binary(raw))
        return r;
    std::string d = readable(raw);
    const std::size_t bom = bom_of(d);
    d.erase(0, bom);
    std::vector<Line> l = lines_of(d);
    bool crlf = !l.empty() && l[0].lf && l[0].end - l[0].begin >= 2 && d[l[0].end - 2] == '\r';
    std::string eol = crlf ? "\r\n" : "\n";
    for (std::size_t i = 0; i + 1 < l.size(); i += 2) {
        if (!opens(d, l, i) || !is_word(d, l[i + 3], name))
            continue;
        r.out = "999" + eol + "dxfsection " + name + eol;
        for (std::size_t j = i + 4; j + 1 < l.size(); j += 2)
            if (is_code(d, l[j], '0') && is_word(d, l[j + 1], "ENDSEC")) {
                r.out += d.substr(l[i].begin, l[j + 1].end - l[i].begin) + "0" + eol + "EOF" + eol;
                r.status = 0;
                r.offset = static_cast<long long>(bom + l[j + 1].end);
                return r;
            }
        r.out += d.substr(l[i].begin);
        return r;
    }
    return r;
}

Outcome expected_list(const std::string &raw)
{
    Outcome r;
    if (is_binary(raw))
        return r;
    std::string d = readable(raw);
    d.erase(0, bom_of(d));
    std::vector<Line> l = lines_of(d);
    for (std::size_t i = 0; i + 1 < l.size(); i += 2)
        if (opens(d, l, i) && counts(l[i + 3]))
            r.out += d.substr(l[i + 3].begin, l[i + 3].text_n) + "\n";
    r.status = 0;
    return r;
}

// ---------------------------------------------------------------------
// The program's runs, over two in-memory files made once.

int in_fd = -1, out_fd = -1, quiet_fd = -1, stderr_fd = -1;
// A pipe the cut writes into, where it splices from in_fd; pipe_room is
// what it holds, so that a cut no larger is written whole without a
// reader. -1 where the pipe cannot be had at that size.
int pipe_fds[2] = {-1, -1};
std::size_t pipe_room;

void put_file(int fd, const std::string &s)
{
    if (ftruncate(fd, 0) != 0)
        abort();
    for (std::size_t done = 0; done < s.size();) {
        ssize_t n = pwrite(fd, s.data() + done, s.size() - done, static_cast<off_t>(done));
        if (n <= 0)
            abort();
        done += static_cast<std::size_t>(n);
    }
}

std::string file_of(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        abort();
    std::string s(static_cast<std::size_t>(st.st_size), '\0');
    for (std::size_t done = 0; done < s.size();) {
        ssize_t n = pread(fd, &s[done], s.size() - done, static_cast<off_t>(done));
        if (n <= 0)
            abort();
        done += static_cast<std::size_t>(n);
    }
    return s;
}

// Runs cut_section (or list_sections when name is null) on in_fd from its
// present offset, its complaints kept off the fuzzer's log.
Outcome run(const char *name)
{
    put_file(out_fd, "");
    lseek(out_fd, 0, SEEK_SET);
    dup2(quiet_fd, 2);
    Outcome r;
    r.status = name ? cut_section(in_fd, out_fd, name) : list_sections(in_fd, out_fd);
    dup2(stderr_fd, 2);
    r.out = file_of(out_fd);
    r.offset = lseek(in_fd, 0, SEEK_CUR);
    return r;
}

// The same as run, into the pipe.
Outcome run_into_pipe(const char *name)
{
    dup2(quiet_fd, 2);
    Outcome r;
    r.status = cut_section(in_fd, pipe_fds[1], name);
    dup2(stderr_fd, 2);
    char buf[65536];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0)
        r.out.append(buf, static_cast<std::size_t>(n));
    r.offset = lseek(in_fd, 0, SEEK_CUR);
    return r;
}

[[noreturn]] void differs(const char *what, const std::string &name, const Outcome &got, const Outcome &want,
                          std::size_t input_size)
{
    std::size_t at = 0;
    while (at < got.out.size() && at < want.out.size() && got.out[at] == want.out[at])
        at++;
    std::fprintf(stderr,
                 "dxfsection_fuzz: %s differs (name of %zu bytes \"%.40s\", input of %zu bytes): "
                 "status %d, expected %d; output of %zu bytes, expected %zu, first differing at %zu; "
                 "offset %lld, expected %lld\n",
                 what, name.size(), name.c_str(), input_size, got.status, want.status, got.out.size(),
                 want.out.size(), at, got.offset, want.offset);
    abort();
}

// Holds the program's cut to the expected one; the offset counts only
// after a finished cut, and then from the file's start.
void check_cut(const char *what, const std::string &name, const Outcome &got, const Outcome &want,
               long long base, std::size_t input_size)
{
    Outcome w = want;
    if (w.status == 0)
        w.offset += base;
    if (got.out != w.out || got.status != w.status || (w.status == 0 && got.offset != w.offset))
        differs(what, name, got, w, input_size);
}

// The text of the line after the first (or the last) line that reads as
// group code 2, cut at a NUL: the name of a section or of a table entry.
std::string name_after_code_2(const std::string &d, bool last)
{
    std::vector<Line> l = lines_of(readable(d));
    std::string name;
    for (std::size_t i = 0; i + 1 < l.size(); i++)
        if (is_code(d, l[i], '2')) {
            name = d.substr(l[i + 1].begin, l[i + 1].text_n);
            if (!last)
                break;
        }
    return name.substr(0, name.find('\0'));
}

std::string name_for(const std::string &d, unsigned how)
{
    static const char *const fixed[] = {"HEADER", "ENTITIES", "TABLES", "OBJECTS", "", "BLOCKS"};
    unsigned pick = how & 7u;
    return pick < 6 ? fixed[pick] : name_after_code_2(d, pick == 7);
}

// Comment pairs of fewer than 2 KiB each, size bytes in all.
std::string filler(std::size_t size, bool crlf)
{
    const std::string eol = crlf ? "\r\n" : "\n";
    const std::size_t frame = 3 + 2 * eol.size(); // "999", two line ends
    std::string s;
    while (size - s.size() >= 2048)
        s += "999" + eol + std::string(1024 - frame, 'f') + eol;
    s += "999" + eol + std::string(size - s.size() - frame, 'f') + eol;
    return s;
}

void open_files()
{
    in_fd = memfd_create("dxfsection-fuzz-in", MFD_CLOEXEC);
    out_fd = memfd_create("dxfsection-fuzz-out", MFD_CLOEXEC);
    quiet_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    stderr_fd = dup(2);
    if (in_fd < 0 || out_fd < 0 || quiet_fd < 0 || stderr_fd < 0)
        abort();
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) == 0 && fcntl(pipe_fds[0], F_SETPIPE_SZ, 1 << 20) > 0)
        pipe_room = static_cast<std::size_t>(fcntl(pipe_fds[0], F_GETPIPE_SZ));
    // A sanitizer's report goes out even while standard error is quiet.
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::intptr_t>(stderr_fd)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (in_fd < 0)
        open_files();
    const std::string drawing(reinterpret_cast<const char *>(data), size);
    const std::size_t mark = size > 3 ? bom_of(drawing) : 0;
    const std::uint8_t *pick = data + mark;
    const std::size_t pick_n = size - mark;
    const unsigned how = pick[0];
    const std::string name = name_for(drawing, how);

    // Neither program reads what comes before its starting offset: this
    // would end the input at once, or shift the pairs, if it were read.
    std::string before = how & 0x20 ? "\x1a" "999\r\n" : "";
    std::string input = drawing;
    if (how & 0x80) {
        std::vector<Line> l = lines_of(drawing);
        std::size_t line = pick_n >= 2 ? pick[1] % l.size() : 0;
        std::size_t within = pick_n >= 3 ? (pick[2] & 15u) + 4090u * ((pick[2] >> 4) & 3u) : 0;
        std::size_t t = std::min<std::size_t>(l[line].begin + within, block_size - 1024);
        input = filler(block_size - t, how & 0x40) + drawing;
    }
    const std::string file = before + input;
    const long long base = static_cast<long long>(before.size());
    put_file(in_fd, file);

    lseek(in_fd, base, SEEK_SET);
    Outcome want = expected_cut(input, name);
    Outcome got = run(name.c_str());
    check_cut("cut", name, got, want, base, input.size());
    // Into a pipe the section goes by splice, from the same file.
    if (file.size() + 4096 <= pipe_room) {
        lseek(in_fd, base, SEEK_SET);
        check_cut("cut into a pipe", name, run_into_pipe(name.c_str()), want, base, input.size());
    }
    // The scan's every other form that runs here gives the same.
    Form chosen = kernels_form();
    for (unsigned i = 0; i < form_count; i++) {
        Form other_form = static_cast<Form>(i);
        if (other_form == chosen || !kernels_choose(other_form))
            continue;
        lseek(in_fd, base, SEEK_SET);
        Outcome other = run(name.c_str());
        kernels_choose(chosen);
        check_cut("cut with the scan's other form", name, other, want, base, input.size());
    }

    if (want.status == 0) {
        // The rest of the drawing, from where the cut left it.
        std::string name2 = how & 8 ? name : "ENTITIES";
        std::string rest = file.substr(static_cast<std::size_t>(got.offset));
        Outcome got2 = run(name2.c_str());
        check_cut("cut of the rest", name2, got2, expected_cut(rest, name2), got.offset, rest.size());

        // The cut's own output, cut again.
        const std::string cut = got.out;
        const std::size_t tail = cut.size() >= 2 && cut[cut.size() - 2] == '\r' ? 8 : 6; // "0", "EOF", their line ends
        Outcome again_want;
        again_want.out = cut;
        again_want.status = 0;
        again_want.offset = static_cast<long long>(cut.size() - tail);
        put_file(in_fd, cut);
        lseek(in_fd, 0, SEEK_SET);
        check_cut("cut of the cut", name, run(name.c_str()), again_want, 0, cut.size());
        put_file(in_fd, file);
    }

    lseek(in_fd, base, SEEK_SET);
    Outcome list_want = expected_list(input);
    Outcome list_got = run(nullptr);
    if (list_got.out != list_want.out || list_got.status != list_want.status)
        differs("list", "", list_got, list_want, input.size());
    return 0;
}
