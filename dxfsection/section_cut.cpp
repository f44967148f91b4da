// Section cut. A cut is a copy: of the whole drawing only the pairs whose
// value is SECTION or ENDSEC, and the pair after a SECTION pair, matter.
// So each block is scanned 64 bytes at a time for the places where a
// value line begins with S or E (the LFs, the line starts after them, and
// the parity of the line count, which tells value lines from group-code
// lines, all as bit masks), and only those few places are looked at
// closely. No line is listed or copied on its own: the section goes out
// as whole spans of the read buffer, one write for each block read.
//
// The pairs are those dxfints reads: lines two at a time from the first,
// CR LF as LF, group codes padded or bare, and a line of more than 4094
// characters before its line end, which dxfints reads cut and without its
// LF, never taken for a group code or a keyword. A UTF-8 byte-order mark
// at the very start of the input is not part of the first line.

#include "section_cut.h"

#include "binary_cut.h"
#include "block_reader.h"
#include "group_code.h"
#include "kernels.h"
#include "output.h"
#include "pipes.h"
#include "report.h"

#include <cstdint>
#include <cstring>

namespace {

// The state of one walk over a drawing, made anew for each in walk.
struct Walk {
    int input_fd = -1;          // where the drawing is read from
    const char *want = "";      // the section's name
    std::size_t want_n = 0;
    bool listing = false;       // listing the names instead of cutting one section
    bool done = false;          // the section has been written through its ENDSEC pair

    // Where the scan stands: the bytes before scan_at have been looked at.
    std::size_t scan_at = 0;
    bool odd = false;           // the line that holds scan_at is a value line (its index is odd)
    bool at_start = true;       // scan_at begins a line
    bool mid_line = false;      // in_buf[0] is inside a line whose start was let go
    bool prev_cr = false;       // the byte before in_buf[0] was a CR

    bool pending = false;       // a "0 SECTION" pair was found, and the pair after it is not whole yet
    std::size_t pending_start = 0;
    bool copying = false;       // inside the section: the input is copied from copy_from
    std::size_t copy_from = 0;
    bool eol_known = false;     // the first line has ended, and so the drawing's line end is known
    bool eol_crlf = false;
    bool bom_open = true;       // the bytes read so far may still be the start of a byte-order mark
};
Walk w;

constexpr std::size_t none = SIZE_MAX;

// The longest line that can still be a group code: its text, a CR, an LF.
constexpr std::size_t max_code_line = max_text + 2;

void put_eol()
{
    output_put(w.eol_crlf ? "\r\n" : "\n", w.eol_crlf ? 2 : 1);
}

// The LF that ends the line at s, if it is within limit bytes and read;
// none otherwise. *read_all says whether the limit was within what is read.
std::size_t lf_after(std::size_t s, std::size_t limit, bool *read_all)
{
    std::size_t n = input_end() - s < limit ? input_end() - s : limit;
    *read_all = n == limit;
    const void *lf = std::memchr(in_buf + s, '\n', n);
    return lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - in_buf) : none;
}

// The length of the line [s, lf) without its line end.
inline std::size_t text_length(std::size_t s, std::size_t lf)
{
    std::size_t n = lf - s;
    return n - (n > 0 && in_buf[lf - 1] == '\r');
}

// Writes in_buf[from, to), a span of the section: from a file into a
// pipe, without a copy where the kernel allows it.
void put_span(std::size_t from, std::size_t to)
{
    output_put_from(in_buf + from, to - from, w.input_fd, input_offset(from));
}

void start_copy(std::size_t from)
{
    output_put("999", 3);
    put_eol();
    output_put("dxfsection ", 11);
    output_put(w.want, w.want_n);
    put_eol();
    w.copying = true;
    w.copy_from = from;
}

// The section's ENDSEC pair ends at end: the section goes out through it,
// then the end of the file, and the input is left there.
void end_copy(std::size_t end)
{
    put_span(w.copy_from, end);
    output_put("0", 1);
    put_eol();
    output_put("EOF", 3);
    put_eol();
    w.done = true;
    input_take_to(end);
    input_leave_offset();
}

// The pair after a SECTION pair that ends at s: a section's name, when its
// group code is 2. False while the pair is not yet whole in the buffer.
bool name_pair(std::size_t s)
{
    bool read_all;
    std::size_t code_lf = lf_after(s, max_code_line, &read_all);
    if (code_lf == none)
        return read_all; // too long for a group code: no name
    std::size_t value_lf = lf_after(code_lf + 1, max_code_line, &read_all);
    if (value_lf == none)
        return read_all;
    if (!is_code_text(in_buf + s, text_length(s, code_lf), '2'))
        return true;
    const char *value = in_buf + code_lf + 1;
    std::size_t value_n = text_length(code_lf + 1, value_lf);
    if (w.listing) {
        if (value_n <= max_text) {
            output_put(value, value_n);
            output_put("\n", 1);
        }
    } else if (is_word_text(value, value_n, w.want, w.want_n)) {
        start_copy(w.pending_start);
    }
    return true;
}

// A value line begins at q with an S or an E. The pair is looked at if
// the value line is whole; if it is not, it is the last, unfinished pair,
// which is kept across the read and looked at again after it.
void candidate(std::size_t q)
{
    // Most value lines that begin with S or E are told from both keywords
    // by their second byte (the zero slack after the data, where the line
    // goes on past what is read: it is looked at again after the read).
    if (in_buf[q + 1] != (in_buf[q] == 'S' ? 'E' : 'N'))
        return;
    bool read_all;
    std::size_t lf = lf_after(q, 9, &read_all); // "SECTION", CR, LF at most
    if (lf == none)
        return;
    std::size_t value_n = text_length(q, lf);
    bool endsec = is_word_text(in_buf + q, value_n, "ENDSEC", 6);
    bool section = is_word_text(in_buf + q, value_n, "SECTION", 7);
    if (!(w.copying ? endsec : section))
        return;
    // Its group-code line ends at q - 1; where it begins is the LF before.
    if (q == 0)
        return; // the line before was let go: too long for a group code
    std::size_t lo = q - 1 > max_code_line ? q - 1 - max_code_line : 0;
    std::size_t code = q - 1;
    while (code > lo && in_buf[code - 1] != '\n')
        code--;
    if (code == lo && !(lo > 0 && in_buf[lo - 1] == '\n') && !(lo == 0 && !w.mid_line))
        return; // no line start near enough: too long for a group code
    if (!is_code_text(in_buf + code, text_length(code, q - 1), '0'))
        return;
    if (w.copying) {
        end_copy(lf + 1);
        return;
    }
    w.pending_start = code;
    w.pending = !name_pair(lf + 1);
}

// prefix_xor(x) bit i: the parity of x's bits 0 to i.
inline std::uint64_t prefix_xor(std::uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// The scan, once for each form.
#define DXF_LOOP_FILE "scan.inc"
#include "each_form.inc"
#undef DXF_LOOP_FILE

void scan()
{
    DXF_ON_CHOSEN_FORM(scan());
}

// The start of the line that holds the byte at pos - 1 or, with pos at a
// line start, of the line before: none if it lies more than limit bytes
// back or before what is kept.
std::size_t line_start_before(std::size_t pos, std::size_t limit)
{
    std::size_t lo = pos > limit ? pos - limit : 0;
    std::size_t s = pos;
    while (s > lo && in_buf[s - 1] != '\n')
        s--;
    if (s > lo || (s > 0 && in_buf[s - 1] == '\n') || (s == 0 && !w.mid_line))
        return s;
    return none;
}

// Reads on. What may still matter is kept across the read: a SECTION pair
// whose name pair is not whole, or the last pair while it may still be one
// that counts. Everything else is let go, after it is copied inside the
// section. False when the input has ended.
bool read_on()
{
    // The line that holds input_end(), and whether it is a value line.
    std::size_t line = w.at_start ? input_end() : line_start_before(input_end(), 2 * line_size + 1);
    std::size_t keep = input_end();
    bool resume_at_start = false;
    bool resume_odd = false;
    if (w.pending) {
        keep = w.pending_start;
        resume_at_start = true;
    } else if (line != none && !w.odd && input_end() - line <= max_code_line) {
        keep = line; // a group-code line, still short enough to be one
        resume_at_start = true;
    } else if (line != none && w.odd && input_end() - line < 9) {
        std::size_t code = line > 0 ? line_start_before(line - 1, max_code_line) : none;
        if (code != none && line - code <= max_code_line) {
            keep = code; // a pair that may yet be "0 ENDSEC" or "0 SECTION"
            resume_at_start = true;
        }
    }
    if (!resume_at_start && w.copying && line != none && input_end() - line <= 2 * line_size) {
        // Not for its meaning: so that what a failed read leaves written
        // ends with a whole line, as far as lines are kept.
        keep = line;
        resume_at_start = true;
        resume_odd = w.odd;
    }
    if (w.copying) {
        put_span(w.copy_from, keep);
        w.copy_from = keep;
    }
    w.prev_cr = keep > 0 && in_buf[keep - 1] == '\r';
    if (resume_at_start) {
        // Scanned again from the start of what is kept.
        w.odd = resume_odd;
        w.at_start = true;
        w.mid_line = false;
    } else {
        w.mid_line = !w.at_start;
    }
    input_take_to(keep);
    bool more = input_refill();
    std::size_t shift = keep - input_pos(); // 0 when nothing was moved
    w.copy_from -= shift;
    w.pending_start -= shift;
    w.scan_at = input_pos();
    w.pending = false; // found again when its pair is scanned again
    return more;
}

// A UTF-8 byte-order mark (EF BB BF), as some writers put before a text,
// at the start of what is read. Looked for after each read until three
// bytes are in or one differs; the scan then begins after it. Its last
// byte is made an LF in the buffer, so that a look back for where the
// first line begins stops there, as at the end of a line before it; being
// before the scan, it is not counted as a line end.
void pass_over_bom()
{
    std::size_t n = input_end() - input_pos() < 3 ? input_end() - input_pos() : 3;
    if (std::memcmp(in_buf + input_pos(), "\xEF\xBB\xBF", n) != 0) {
        w.bom_open = false;
    } else if (n == 3) {
        w.bom_open = false;
        in_buf[input_pos() + 2] = '\n';
        input_take_to(input_pos() + 3);
        w.scan_at = input_pos();
    }
}

// A binary drawing, found at the first read: cut or listed by
// binary_walk, and its end said as an ASCII drawing's is.
void binary(bool list)
{
    switch (binary_walk(list, w.want, w.want_n)) {
    case BinaryEnd::section_done:
    case BinaryEnd::failed:
        return;
    case BinaryEnd::ended_in_section:
        report_line({"standard input ends inside the ", w.want, " section"});
        mark_failure();
        return;
    case BinaryEnd::ended:
        if (!list) {
            report_line({"no ", w.want, " section in standard input"});
            mark_failure();
        }
        return;
    }
}

void walk(int in_fd, int out_fd, bool list, const char *name, std::size_t n)
{
    report_begin("dxfsection");
    output_begin(out_fd);
    fit_pipe(out_fd);
    input_begin(in_fd);
    input_take_binary();
    w = Walk{};
    w.input_fd = in_fd;
    w.want = name;
    w.want_n = n;
    w.listing = list;
    for (;;) {
        if (input_binary()) {
            binary(list);
            return;
        }
        if (w.bom_open)
            pass_over_bom();
        scan();
        if (w.done)
            return;
        if (!read_on())
            break;
    }
    // The input has ended. A failure has been reported already; after one,
    // only whole lines go out.
    if (w.copying) {
        std::size_t end = input_end();
        if (run_status() != 0)
            while (end > w.copy_from && in_buf[end - 1] != '\n')
                end--;
        put_span(w.copy_from, end);
        if (run_status() == 0) {
            report_line({"standard input ends inside the ", w.want, " section"});
            mark_failure();
        }
    } else if (!w.listing && run_status() == 0) {
        report_line({"no ", w.want, " section in standard input"});
        mark_failure();
    }
}

} // namespace

int cut_section(int in_fd, int out_fd, const char *name)
{
    walk(in_fd, out_fd, false, name, std::strlen(name));
    output_flush();
    return run_status();
}

int list_sections(int in_fd, int out_fd)
{
    walk(in_fd, out_fd, true, "", 0);
    output_flush();
    return run_status();
}
