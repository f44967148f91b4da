// libFuzzer target: dxf2ints's conversion of a whole drawing in one
// process (convert_drawing), held to the two conversions it stands for,
// run one after the other in this process as the pipeline runs them:
// cut_section from the drawing into a file, then convert_section from
// that file. On the same bytes, in a regular file, both have to write the
// same record lines, end with the same status (1 when the cut or the
// conversion failed), say the same messages under their own names, and,
// where the cut ended well, leave the drawing's offset at the same byte,
// where a next reader goes on. With types, each record line is the same
// line after its type and ", ".
//
// The bytes are the drawing as they stand, so that the corpus is the one
// the other targets share. Their first byte also picks how they are run:
//   & 7     the section: ENTITIES, HEADER, TABLES, BLOCKS, OBJECTS, a name
//           no drawing has, or the line after the first (& 7 == 6) or the
//           last (7) line that reads as group code 2;
//   & 8     the conversion is run with types as well;
//   & 0x10  the conversion is run from a pipe as well, which the drawing
//           fills before it is read (where the pipe can hold it), and
//           has to give the same as from the file;
//   & 0x80  comment pairs come first, so many that the first block read
//           ends inside the drawing, (pick[1] + 256 pick[2]) % (size + 1)
//           bytes into it, pick being the bytes from the first;
//   & 0xC0 == 0x40 (and the bytes not a binary drawing already): the
//           bytes after the first are the pairs of a binary drawing with
//           2-byte group codes (1-byte ones if & 0x20), after its title and
//           a "0 SECTION" pair and a pair that names the section.
// Bytes that begin with a binary drawing's title are run as that drawing.

#include "../tests/fixtures.h" // write_all, contents_of
#include "../tests/pipeline_messages.h"
#include "block_reader.h" // block_size, binary_title_size, may_be_binary_title
#include "drawing.h"
#include "report.h"
#include "section_cut.h"
#include "section_driver.h"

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

namespace {

// The drawing, the cut, the record lines, and the messages of a run, in
// files made once; the fuzzer's own standard error.
int in_fd = -1, cut_fd = -1, out_fd = -1, err_fd = -1, stderr_fd = -1;

// The file fd holds just s, its offset at the start.
void put_file(int fd, const std::string &s)
{
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0 || !write_all(fd, s))
        abort();
    lseek(fd, 0, SEEK_SET);
}

void open_files()
{
    in_fd = memfd_create("dxf2ints-fuzz-in", MFD_CLOEXEC);
    cut_fd = memfd_create("dxf2ints-fuzz-cut", MFD_CLOEXEC);
    out_fd = memfd_create("dxf2ints-fuzz-out", MFD_CLOEXEC);
    err_fd = memfd_create("dxf2ints-fuzz-err", MFD_CLOEXEC);
    stderr_fd = dup(2);
    if (in_fd < 0 || cut_fd < 0 || out_fd < 0 || err_fd < 0 || stderr_fd < 0)
        abort();
    // A sanitizer's report goes out even while standard error is a file.
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::intptr_t>(stderr_fd)));
}

struct Outcome {
    std::string out, err;
    int status = -1;
    long long offset = -1; // where the drawing was left
};

// The messages of a run begun as program, kept in err_fd.
void begin(const char *program)
{
    put_file(err_fd, "");
    dup2(err_fd, 2);
    report_begin(program);
    report_names("standard input", "standard output");
}

std::string said()
{
    dup2(stderr_fd, 2);
    return as_dxf2ints_says(contents_of(err_fd));
}

// The pipeline: the cut into a file, then the record lines of the cut.
Outcome pipeline(const std::string &name)
{
    Outcome r;
    put_file(cut_fd, "");
    lseek(in_fd, 0, SEEK_SET);
    begin("dxfsection");
    int cut_status = cut_section(in_fd, cut_fd, name.c_str());
    r.err = said();
    r.offset = lseek(in_fd, 0, SEEK_CUR);
    lseek(cut_fd, 0, SEEK_SET);
    put_file(out_fd, "");
    begin("dxfints");
    int convert_status = convert_section(cut_fd, out_fd);
    r.err += said();
    r.out = contents_of(out_fd);
    r.status = cut_status != 0 || convert_status != 0 ? 1 : 0;
    return r;
}

Outcome in_one_process(const std::string &name, bool types)
{
    Outcome r;
    lseek(in_fd, 0, SEEK_SET);
    put_file(out_fd, "");
    begin("dxf2ints");
    r.status = convert_drawing(in_fd, out_fd, name.c_str(), types);
    r.err = said();
    r.offset = lseek(in_fd, 0, SEEK_CUR);
    r.out = contents_of(out_fd);
    return r;
}

// The same, the drawing read from a pipe that holds it whole; false when
// no pipe can hold it.
bool from_a_pipe(const std::string &drawing, const std::string &name, Outcome *r)
{
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0)
        abort();
    bool fits =
        fcntl(p[0], F_SETPIPE_SZ, 1 << 20) > 0 && drawing.size() <= static_cast<std::size_t>(fcntl(p[0], F_GETPIPE_SZ));
    for (std::size_t done = 0; fits && done < drawing.size();) {
        ssize_t n = write(p[1], drawing.data() + done, drawing.size() - done);
        if (n <= 0)
            abort();
        done += static_cast<std::size_t>(n);
    }
    close(p[1]);
    if (fits) {
        put_file(out_fd, "");
        begin("dxf2ints");
        r->status = convert_drawing(p[0], out_fd, name.c_str(), false);
        r->err = said();
        r->out = contents_of(out_fd);
    }
    close(p[0]);
    return fits;
}

[[noreturn]] void differs(const char *what, const std::string &name, const Outcome &got, const Outcome &want)
{
    const std::size_t common = std::min(got.out.size(), want.out.size());
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(want.out.begin(), want.out.begin() + static_cast<std::ptrdiff_t>(common), got.out.begin()).first -
        want.out.begin());
    std::fprintf(stderr,
                 "dxf2ints_fuzz: %s differs (section \"%.40s\"): status %d, the pipeline's %d; output of %zu "
                 "bytes, the pipeline's %zu, first differing at %zu; offset %lld, the pipeline's %lld\n"
                 "messages:\n%s--- the pipeline's:\n%s",
                 what, name.c_str(), got.status, want.status, got.out.size(), want.out.size(), at, got.offset,
                 want.offset, got.err.c_str(), want.err.c_str());
    abort();
}

// The line after the first (or the last) line that reads as group code 2:
// a section's name, or a table entry's. Its line end and any CR before
// it, and anything from a NUL on, are left out.
std::string name_after_code_2(const std::string &d, bool last)
{
    std::string name;
    std::size_t at = 0;
    while (at < d.size()) {
        std::size_t end = d.find('\n', at);
        if (end == std::string::npos)
            break;
        std::string line = d.substr(at, end - at);
        std::size_t from = line.find_first_not_of(' ');
        at = end + 1;
        if (from == std::string::npos || line.substr(from).rfind("2", 0) != 0 ||
            line.find_first_not_of(" \r", from + 1) != std::string::npos)
            continue;
        std::size_t next = d.find('\n', at);
        name = d.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (!last)
            break;
    }
    name = name.substr(0, name.find('\0'));
    if (!name.empty() && name.back() == '\r')
        name.pop_back();
    return name;
}

std::string section_for(const std::string &d, unsigned how)
{
    static const char *const fixed[] = {"ENTITIES", "HEADER", "TABLES", "BLOCKS", "OBJECTS", "NO_SUCH_SECTION"};
    unsigned pick = how & 7u;
    std::string name = pick < 6 ? fixed[pick] : name_after_code_2(d, pick == 7);
    // The command line takes no empty name.
    return name.empty() ? "ENTITIES" : name;
}

// A pair of a binary drawing with a string value (a group code below
// 255 when one_byte).
std::string binary_text_pair(unsigned code, const std::string &value, bool one_byte)
{
    std::string s(1, static_cast<char>(code % 256));
    if (!one_byte)
        s += static_cast<char>(code / 256);
    return s + value + '\0';
}

// Comment pairs of fewer than 2 KiB each, size bytes in all (size at
// least 5).
std::string filler(std::size_t size)
{
    std::string s;
    while (size - s.size() >= 2048)
        s += "999\n" + std::string(1024 - 5, 'f') + "\n";
    s += "999\n" + std::string(size - s.size() - 5, 'f') + "\n";
    return s;
}

bool is_titled(const std::string &d)
{
    return d.size() >= binary_title_size && may_be_binary_title(d.data(), d.size());
}

// Each typed line is the plain line after its type and ", ".
void check_types(const std::string &typed, const std::string &plain)
{
    std::size_t t = 0, p = 0;
    while (p < plain.size()) {
        std::size_t p_end = plain.find("\r\n", p);
        std::size_t t_end = typed.find("\r\n", t);
        if (p_end == std::string::npos || t_end == std::string::npos)
            abort();
        std::size_t p_n = p_end - p, t_n = t_end - t;
        if (t_n < p_n + 2 || typed.compare(t_end - p_n, p_n, plain, p, p_n) != 0 ||
            typed.compare(t_end - p_n - 2, 2, ", ") != 0)
            abort(); // a typed line that is not the plain one after its type
        p = p_end + 2;
        t = t_end + 2;
    }
    if (t != typed.size())
        abort(); // more typed lines than plain ones
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool files_open = (open_files(), true);
    if (size == 0 || !files_open)
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const unsigned how = data[0];
    std::string drawing = bytes;
    std::string name = section_for(bytes, how);
    if (!is_titled(bytes) && (how & 0xC0) == 0x40) {
        const bool one_byte = how & 0x20;
        drawing = std::string("AutoCAD Binary DXF\r\n\x1a\0", binary_title_size) +
                  binary_text_pair(0, "SECTION", one_byte) + binary_text_pair(2, name, one_byte) + bytes.substr(1);
    } else if (!is_titled(bytes) && (how & 0x80)) {
        std::size_t into = (size >= 3 ? data[1] + 256u * data[2] : 0) % (size + 1);
        drawing = filler(block_size - into) + bytes;
    }
    put_file(in_fd, drawing);

    const Outcome want = pipeline(name);
    const Outcome got = in_one_process(name, false);
    if (got.out != want.out || got.status != want.status || got.err != want.err)
        differs("the conversion", name, got, want);
    if (want.status == 0 && got.offset != want.offset)
        differs("where the drawing is left", name, got, want);
    Outcome piped;
    if ((how & 0x10) && from_a_pipe(drawing, name, &piped) &&
        (piped.out != want.out || piped.status != want.status || piped.err != want.err))
        differs("the conversion from a pipe", name, piped, want);
    if (how & 8) {
        const Outcome typed = in_one_process(name, true);
        if (typed.status != want.status || typed.err != want.err)
            differs("the conversion with types", name, typed, want);
        check_types(typed.out, want.out);
    }
    return 0;
}
