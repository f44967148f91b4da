// libFuzzer target: the section cut and the section list, as the program
// runs them, on the fuzzer's bytes as a drawing in a regular file. Each
// is held to a second reading of the same rules, written for plainness
// over a string a line (in a binary drawing, a pair) at a time, which has
// to agree with it exactly: the output, the status, and where a finished
// cut leaves the input.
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
//
// Bytes that begin with the 22-byte title of a binary drawing are run as
// that drawing; and so are the bytes whose first byte has 0x40 but not
// 0x80, after a title made for them. Then the first byte picks:
//   & 7, & 8, & 0x20  as above, the name taken from the drawing being the
//           value of its first (or its last) pair with group code 2;
//   & 0x10  comment pairs come first, after the title, so many that the
//           first block read ends inside the drawing: in its pair pick[1]
//           (counted as the lines are above), after pick[2] & 15 bytes and
//           4090 more for each of (pick[2] >> 4) & 3; when both of
//           pick[2] & 0xC0 are set, the first comment holds from 2 bytes
//           fewer to 2 more than the longest string value.
// The second byte of a drawing that has a title made for it picks the
// width of its group codes: of one byte if & 1, else of two; and if & 2,
// a "0 SECTION" pair and a pair that names the section to cut (ENTITIES
// when the name is taken from the drawing) come before the pairs that the
// bytes after the first two make. The width is the drawing's only when
// one of those pairs or a comment pair comes first: else the bytes' own
// first pair tells it.
// A binary drawing's cut is ASCII, cut once more as such. Bytes that
// begin with a NUL are the rest of a binary drawing, as a cut leaves one
// for the next (the cut of the rest, & 8 above), and are read so.

#include "block_reader.h" // block_size, what the program reads first; keep_max; the binary title
#include "kernels.h"
#include "lines.h" // line_text_max
#include "report.h"
#include "section_cut.h"
#include "value_types.h" // the value type of each group code

#include <algorithm>
#include <charconv>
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

struct Line {
    std::size_t begin;
    std::size_t end; // past its LF, or the end of the input
    bool lf;
    std::size_t text_n; // without its LF and a CR just before it
};

// Whether the first line of d ends in CR CR LF: then every line's text
// is without two CRs before its LF, and the section goes out with CR LF.
bool ends_in_cr_cr(const std::string &d)
{
    std::size_t lf = d.find('\n');
    return lf != std::string::npos && lf >= 2 && d[lf - 1] == '\r' && d[lf - 2] == '\r';
}

std::vector<Line> lines_of(const std::string &d)
{
    std::vector<Line> lines;
    const bool cr_cr = ends_in_cr_cr(d);
    std::size_t b = 0;
    while (b < d.size()) {
        std::size_t lf = d.find('\n', b);
        if (lf == std::string::npos) {
            lines.push_back({b, d.size(), false, d.size() - b});
            break;
        }
        std::size_t n = lf - b;
        for (int crs = cr_cr ? 2 : 1; crs > 0 && n > 0 && d[b + n - 1] == '\r'; crs--)
            n--;
        lines.push_back({b, lf + 1, true, n});
        b = lf + 1;
    }
    return lines;
}

// The text with one CR fewer before each LF that two or more precede.
std::string mended(const std::string &t)
{
    std::string out;
    for (std::size_t i = 0; i < t.size(); i++) {
        if (t[i] == '\n' && i >= 2 && t[i - 1] == '\r' && t[i - 2] == '\r')
            out.pop_back();
        out += t[i];
    }
    return out;
}

// A line without an LF, or too long for a line buffer, is never a group
// code or a keyword.
bool counts(const Line &l)
{
    return l.lf && l.text_n <= line_text_max;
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

bool is_titled_binary(const std::string &raw)
{
    return raw.size() >= binary_title_size && may_be_binary_title(raw.data(), raw.size());
}

// A binary drawing: with its title, or the rest of one, read on from
// where a cut before left it, which begins with a NUL as no ASCII drawing
// does.
bool is_binary(const std::string &raw)
{
    return is_titled_binary(raw) || (!raw.empty() && raw[0] == '\0');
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

// ---------------------------------------------------------------------
// Binary drawings, the slow way: their pairs read one at a time from the
// string into a list, and the list looked over afterwards.

// The title: 22 bytes before the first pair.
constexpr std::size_t title_size = 22;

// The longest string value: with a group code of three bytes and its NUL
// it is what the reader keeps across a read.
constexpr std::size_t max_string = keep_max - 4;

unsigned byte_at(const std::string &d, std::size_t i)
{
    return static_cast<unsigned char>(d[i]);
}

// The n bytes at d[at] as a little-endian number.
std::uint64_t little_endian(const std::string &d, std::size_t at, std::size_t n)
{
    std::uint64_t u = 0;
    for (std::size_t i = n; i-- > 0;)
        u = u * 256 + byte_at(d, at + i);
    return u;
}

// The number u of bits bits in two's complement.
long long signed_of(std::uint64_t u, unsigned bits)
{
    std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    if ((u & sign) == 0)
        return static_cast<long long>(u);
    std::uint64_t magnitude = ((~u) & (sign - 1 + sign)) + 1; // of the negative number
    return magnitude == sign ? -static_cast<long long>(sign - 1) - 1 : -static_cast<long long>(magnitude);
}

struct BinaryPair {
    unsigned code;
    bool is_text;
    std::string value; // as the ASCII text has it
    std::size_t end;   // the offset past the pair
};

// The group codes of a binary drawing are of one byte when its first pair,
// at d[at], begins with byte 255, or with a 0 byte that a byte other than
// 0 follows.
bool one_byte_codes(const std::string &d, std::size_t at = title_size)
{
    return (d.size() > at && byte_at(d, at) == 255) ||
           (d.size() > at + 1 && byte_at(d, at) == 0 && byte_at(d, at + 1) != 0);
}

struct BinaryReading {
    std::vector<BinaryPair> pairs; // every whole pair before the end or the fault
    bool bad = false;              // the reading stopped at bad input, not at the end
};

// Reads the pairs of d from the byte at, its group codes in one byte (255
// and two more for a larger code) or in two.
BinaryReading read_pairs(const std::string &d, std::size_t at, bool one_byte)
{
    BinaryReading r;
    for (;;) {
        BinaryPair p;
        std::size_t v; // where the value begins
        if (one_byte) {
            if (at + 1 > d.size())
                return r;
            if (byte_at(d, at) == 255) {
                if (at + 3 > d.size())
                    return r;
                p.code = byte_at(d, at + 1) + 256 * byte_at(d, at + 2);
                v = at + 3;
            } else {
                p.code = byte_at(d, at);
                v = at + 1;
            }
        } else {
            if (at + 2 > d.size())
                return r;
            p.code = byte_at(d, at) + 256 * byte_at(d, at + 1);
            v = at + 2;
        }
        ValueType kind = type_in_ranges(p.code);
        p.is_text = kind == ValueType::text;
        std::size_t size = 0; // of a value that is not a string
        switch (kind) {
        case ValueType::none:
            r.bad = true;
            return r;
        case ValueType::text: {
            std::size_t nul = d.find('\0', v);
            std::size_t n = (nul == std::string::npos ? d.size() : nul) - v;
            if (n > max_string) {
                r.bad = true;
                return r;
            }
            if (nul == std::string::npos)
                return r;
            p.value = d.substr(v, n);
            if (p.value.find_first_of("\r\n\x1a") != std::string::npos) {
                r.bad = true;
                return r;
            }
            p.end = nul + 1;
            break;
        }
        case ValueType::real:
        case ValueType::int64:
            size = 8;
            break;
        case ValueType::int32:
            size = 4;
            break;
        case ValueType::int16:
            size = 2;
            break;
        case ValueType::boolean:
            size = 1;
            break;
        case ValueType::chunk:
            if (v + 1 > d.size())
                return r;
            size = 1 + byte_at(d, v);
            break;
        }
        if (kind != ValueType::text) {
            if (v + size > d.size())
                return r;
            p.end = v + size;
            std::uint64_t u = size <= 8 ? little_endian(d, v, size) : 0;
            if (kind == ValueType::real) {
                double x;
                static_assert(sizeof x == sizeof u, "a double of 8 bytes");
                std::memcpy(&x, &u, sizeof x);
                char text[64];
                p.value.assign(text, std::to_chars(text, text + sizeof text, x).ptr);
            } else if (kind == ValueType::boolean) {
                p.value = std::to_string(u);
            } else if (kind == ValueType::chunk) {
                static const char hex[] = "0123456789ABCDEF";
                for (std::size_t i = v + 1; i < p.end; i++) {
                    p.value += hex[byte_at(d, i) / 16];
                    p.value += hex[byte_at(d, i) % 16];
                }
            } else {
                p.value = std::to_string(signed_of(u, static_cast<unsigned>(8 * size)));
            }
        }
        r.pairs.push_back(p);
        at = p.end;
    }
}

BinaryReading read_binary(const std::string &d)
{
    std::size_t first = is_titled_binary(d) ? title_size : 0;
    return read_pairs(d, first, one_byte_codes(d, first));
}

// The pair as ASCII DXF: its group code right-aligned in three columns.
std::string ascii_of(const BinaryPair &p)
{
    std::string code = std::to_string(p.code);
    if (code.size() < 3)
        code.insert(0, 3 - code.size(), ' ');
    return code + "\n" + p.value + "\n";
}

bool is_pair(const BinaryPair &p, unsigned code, const std::string &value)
{
    return p.code == code && p.is_text && p.value == value;
}

// True if pairs i and i + 1 open a section, the name left to the caller.
bool opens_binary(const std::vector<BinaryPair> &pairs, std::size_t i)
{
    return i + 1 < pairs.size() && is_pair(pairs[i], 0, "SECTION") && pairs[i + 1].code == 2 && pairs[i + 1].is_text;
}

struct Outcome {
    std::string out;
    int status = 1;
    long long offset = -1; // past the ENDSEC pair, after a finished cut
};

Outcome expected_binary_cut(const std::string &raw, const std::string &name)
{
    Outcome r;
    const std::vector<BinaryPair> pairs = read_binary(raw).pairs;
    for (std::size_t i = 0; i < pairs.size(); i++) {
        if (!opens_binary(pairs, i) || pairs[i + 1].value != name || name.size() > line_text_max)
            continue;
        r.out = "999\ndxfsection " + name + "\n";
        for (std::size_t j = i; j < pairs.size(); j++) {
            r.out += ascii_of(pairs[j]);
            if (j > i + 1 && is_pair(pairs[j], 0, "ENDSEC")) {
                r.out += "0\nEOF\n";
                r.status = 0;
                r.offset = static_cast<long long>(pairs[j].end);
                return r;
            }
        }
        return r; // the input ends inside the section, or is bad there
    }
    return r;
}

Outcome expected_binary_list(const std::string &raw)
{
    Outcome r;
    const BinaryReading reading = read_binary(raw);
    bool inside = false; // a section listed has not ended
    for (std::size_t i = 0; i < reading.pairs.size(); i++) {
        if (opens_binary(reading.pairs, i) && reading.pairs[i + 1].value.size() <= line_text_max) {
            r.out += reading.pairs[i + 1].value + "\n";
            inside = true;
        } else if (is_pair(reading.pairs[i], 0, "ENDSEC")) {
            inside = false;
        }
    }
    r.status = reading.bad || inside ? 1 : 0;
    return r;
}

// True if the pairs at line i and i + 2 open a section (the name's line at
// i + 3 is left to the caller).
bool opens(const std::string &d, const std::vector<Line> &l, std::size_t i)
{
    return i + 3 < l.size() && is_code(d, l[i], '0') && is_word(d, l[i + 1], "SECTION") && is_code(d, l[i + 2], '2');
}

Outcome expected_cut(const std::string &raw, const std::string &name)
{
    if (is_binary(raw))
        return expected_binary_cut(raw, name);
    Outcome r;
    std::string d = readable(raw);
    const std::size_t bom = bom_of(d);
    d.erase(0, bom);
    std::vector<Line> l = lines_of(d);
    bool crlf = !l.empty() && l[0].lf && l[0].end - l[0].begin >= 2 && d[l[0].end - 2] == '\r';
    std::string eol = crlf ? "\r\n" : "\n";
    const bool cr_cr = ends_in_cr_cr(d);
    auto as_written = [cr_cr](const std::string &t) { return cr_cr ? mended(t) : t; };
    for (std::size_t i = 0; i + 1 < l.size(); i += 2) {
        if (!opens(d, l, i) || !is_word(d, l[i + 3], name))
            continue;
        r.out = "999" + eol + "dxfsection " + name + eol;
        for (std::size_t j = i + 4; j + 1 < l.size(); j += 2)
            if (is_code(d, l[j], '0') && is_word(d, l[j + 1], "ENDSEC")) {
                r.out += as_written(d.substr(l[i].begin, l[j + 1].end - l[i].begin)) + "0" + eol + "EOF" + eol;
                r.status = 0;
                r.offset = static_cast<long long>(bom + l[j + 1].end);
                return r;
            }
        r.out += as_written(d.substr(l[i].begin));
        return r;
    }
    return r;
}

Outcome expected_list(const std::string &raw)
{
    if (is_binary(raw))
        return expected_binary_list(raw);
    Outcome r;
    std::string d = readable(raw);
    d.erase(0, bom_of(d));
    std::vector<Line> l = lines_of(d);
    bool inside = false; // a section listed has not ended
    for (std::size_t i = 0; i + 1 < l.size(); i += 2) {
        if (opens(d, l, i) && counts(l[i + 3])) {
            r.out += d.substr(l[i + 3].begin, l[i + 3].text_n) + "\n";
            inside = true;
        } else if (is_code(d, l[i], '0') && is_word(d, l[i + 1], "ENDSEC")) {
            inside = false;
        }
    }
    r.status = inside ? 1 : 0;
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
    report_begin("dxfsection");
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
    report_begin("dxfsection");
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
                 what, name.size(), name.c_str(), input_size, got.status, want.status, got.out.size(), want.out.size(),
                 at, got.offset, want.offset);
    abort();
}

// Holds the program's cut to the expected one; the offset counts only
// after a finished cut, and then from the file's start.
void check_cut(const char *what, const std::string &name, const Outcome &got, const Outcome &want, long long base,
               std::size_t input_size)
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

// The names that how & 7 picks below 6.
const char *const fixed_names[] = {"HEADER", "ENTITIES", "TABLES", "OBJECTS", "", "BLOCKS"};

std::string name_for(const std::string &d, unsigned how)
{
    unsigned pick = how & 7u;
    return pick < 6 ? fixed_names[pick] : name_after_code_2(d, pick == 7);
}

// The value of the first (or the last) string pair with group code 2 of
// a binary drawing.
std::string binary_name_for(const std::string &d, unsigned how)
{
    unsigned pick = how & 7u;
    if (pick < 6)
        return fixed_names[pick];
    std::string name;
    for (const BinaryPair &p : read_binary(d).pairs)
        if (p.code == 2 && p.is_text) {
            name = p.value;
            if (pick == 6)
                break;
        }
    return name;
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

// A pair of a binary drawing with a string value.
std::string binary_text_pair(unsigned code, const std::string &value, bool one_byte)
{
    std::string s;
    if (one_byte && code < 255) {
        s += static_cast<char>(code);
    } else {
        if (one_byte)
            s += '\xff';
        s += static_cast<char>(code % 256);
        s += static_cast<char>(code / 256);
    }
    return s + value + '\0';
}

// Comment pairs of a binary drawing of 4 KiB each, size bytes in all;
// the first with a string of first bytes unless first is 0.
std::string binary_filler(std::size_t size, bool one_byte, std::size_t first)
{
    const std::size_t frame = (one_byte ? 3 : 2) + 1; // the group code, the NUL
    std::string s;
    if (first > 0)
        s += binary_text_pair(999, std::string(first, 'f'), one_byte);
    while (size - s.size() >= 8192)
        s += binary_text_pair(999, std::string(4096 - frame, 'f'), one_byte);
    s += binary_text_pair(999, std::string(size - s.size() - frame, 'f'), one_byte);
    return s;
}

// The binary drawing that the fuzzer's bytes make (see the top): the
// bytes as they stand when they have the title, or else a title and the
// pairs that the bytes after the first two make; and comment pairs after
// the title when how & 0x10.
std::string binary_drawing(const std::string &drawing, bool titled, const std::uint8_t *pick, std::size_t pick_n)
{
    const unsigned how = pick[0];
    std::string title, body;
    bool one_byte;
    if (titled) {
        title = drawing.substr(0, title_size);
        body = drawing.substr(title_size);
        one_byte = one_byte_codes(drawing);
    } else {
        title.assign("Drawing Binary DXF\r\n\x1a\0", title_size);
        const unsigned shape = pick_n >= 2 ? pick[1] : 0;
        one_byte = shape & 1;
        if (shape & 2)
            body = binary_text_pair(0, "SECTION", one_byte) +
                   binary_text_pair(2, (how & 7) < 6 ? fixed_names[how & 7] : "ENTITIES", one_byte);
        body += drawing.substr(std::min<std::size_t>(2, drawing.size()));
    }
    if (how & 0x10) {
        // The first read ends t bytes into the pairs.
        std::vector<std::size_t> starts{0};
        for (const BinaryPair &p : read_pairs(body, 0, one_byte).pairs)
            starts.push_back(p.end);
        std::size_t pair = pick_n >= 2 ? pick[1] % starts.size() : 0;
        std::size_t within = pick_n >= 3 ? (pick[2] & 15u) + 4090u * ((pick[2] >> 4) & 3u) : 0;
        std::size_t t = std::min<std::size_t>(starts[pair] + within, block_size - title_size - 20 * 1024);
        std::size_t first = 0;
        if (pick_n >= 3 && (pick[2] & 0xC0) == 0xC0)
            first = max_string - 2 + (pick_n >= 4 ? pick[3] % 5u : 0u);
        body = binary_filler(block_size - title_size - t, one_byte, first) + body;
    }
    return title + body;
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
    const bool titled = is_titled_binary(drawing);
    const std::size_t mark = size > 3 && !titled ? bom_of(drawing) : 0;
    const std::uint8_t *pick = data + mark;
    const std::size_t pick_n = size - mark;
    const unsigned how = pick[0];
    const bool binary = titled || (how & 0xC0) == 0x40;

    // Neither program reads what comes before its starting offset: this
    // would end the input at once, or shift the pairs, if it were read.
    // clang-format off
    std::string before = how & 0x20 ? "\x1a" "999\r\n" : "";
    // clang-format on
    std::string input = binary ? binary_drawing(drawing, titled, pick, pick_n) : drawing;
    const std::string name = binary ? binary_name_for(input, how) : name_for(drawing, how);
    if (!binary && how & 0x80) {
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

        // The cut's own output, cut again. A binary drawing's strings may
        // hold a byte 26, which ends an ASCII one.
        const std::string cut = got.out;
        const std::size_t tail = cut.size() >= 2 && cut[cut.size() - 2] == '\r' ? 8 : 6; // "0", "EOF", their line ends
        Outcome again_want;
        again_want.out = cut;
        again_want.status = 0;
        again_want.offset = static_cast<long long>(cut.size() - tail);
        if (cut.find('\x1a') != std::string::npos)
            again_want = expected_cut(cut, name);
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
