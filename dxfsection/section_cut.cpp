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
// CR LF as LF, group codes padded or bare, and a line of more than
// line_text_max characters before its line end, which dxfints reads cut
// and without its LF, never taken for a group code or a keyword. A UTF-8
// byte-order mark at the very start of the input is not part of the
// first line.

#include "section_cut.h"
#include "section_scan.h"

#include "binary_cut.h"
#include "block_reader.h"
#include "group_code.h"
#include "kernels.h"
#include "lines.h"
#include "output.h"
#include "pipes.h"
#include "report.h"

#include <cassert>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t none = SIZE_MAX;

// The longest line that can be SECTION or ENDSEC: "SECTION", a CR, an LF;
// and a CR more where the lines end in CR CR LF.
constexpr std::size_t keyword_line_max = 9;
std::size_t keyword_line_limit(Cut &cut)
{
    return keyword_line_max + cut.eol_cr_cr;
}

// The most bytes a whole line takes in this drawing's input: its text and
// its line end.
std::size_t line_limit(Cut &cut)
{
    return line_input_max + cut.eol_cr_cr;
}

void put_eol(Cut &cut)
{
    output_put(cut.eol_crlf ? "\r\n" : "\n", cut.eol_crlf ? 2 : 1);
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
inline std::size_t text_length(Cut &cut, std::size_t s, std::size_t lf)
{
    std::size_t n = without_cr(in_buf + s, lf - s);
    return cut.eol_cr_cr ? without_cr(in_buf + s, n) : n;
}

// The start of the line that holds the byte at pos - 1 or, with pos at a
// line start, of the line before: none if it lies more than limit bytes
// back or before what is kept. The drawing's first line begins at
// text_start, and in_buf[0] begins a line unless mid_line says so.
std::size_t line_start_before(Cut &cut, std::size_t pos, std::size_t limit)
{
    std::size_t lo = pos > limit ? pos - limit : 0;
    if (lo < cut.text_start)
        lo = cut.text_start;
    std::size_t s = line_start(pos, lo);
    if (s > lo || (s > 0 && in_buf[s - 1] == '\n') || (s == cut.text_start && !cut.mid_line))
        return s;
    return none;
}

// Writes in_buf[from, to) with CR LF line ends where the drawing's end in
// CR CR LF: of the CRs before an LF, one fewer when there are two or
// more. The last two CRs of a span wait in crs_held for the byte after
// them, which may be in the next span.
void put_mended(Cut &cut, std::size_t from, std::size_t to)
{
    while (from < to) {
        std::size_t n = to - from < output_room_max - 2 ? to - from : output_room_max - 2;
        char *out = output_room(n + 2);
        for (std::size_t i = from; i < from + n; i++) {
            char c = in_buf[i];
            if (c == '\r') {
                if (cut.crs_held == 2)
                    *out++ = '\r';
                else
                    cut.crs_held++;
                continue;
            }
            unsigned crs = cut.crs_held - (c == '\n' && cut.crs_held == 2);
            cut.crs_held = 0;
            for (unsigned k = 0; k < crs; k++)
                *out++ = '\r';
            *out++ = c;
        }
        output_commit(out);
        from += n;
    }
}

// The CRs held at the end of what was written, at the end of the input.
void put_held_crs(Cut &cut)
{
    output_put("\r\r", cut.crs_held);
    cut.crs_held = 0;
}

// Writes in_buf[from, to), a span of the section: from a file into a
// pipe, without a copy where the kernel allows it.
void put_span(Cut &cut, std::size_t from, std::size_t to)
{
    if (cut.eol_cr_cr)
        put_mended(cut, from, to);
    else
        output_put_from(in_buf + from, to - from, cut.input_fd, input_offset(from));
}

// The drawing's line end, from its first line's, which ends at the LF at
// lf: CR LF, LF, or CR CR LF, as a drawing written twice through a
// text-mode stream has them, which is said.
void first_line_ends(Cut &cut, std::size_t lf)
{
    cut.eol_known = true;
    cut.eol_crlf = lf > 0 ? in_buf[lf - 1] == '\r' : cut.prev_cr;
    cut.eol_cr_cr = lf >= cut.text_start + 2 && in_buf[lf - 1] == '\r' && in_buf[lf - 2] == '\r';
    if (cut.eol_cr_cr)
        report_line({input_name(),
                     "'s lines end in CR CR LF, as a drawing written twice through a text "
                     "stream has them: read, and written, as CR LF"});
}

// Before the scan: the first line's end, when it is read. No line before
// it is a value line, and so no candidate comes before it either.
void find_first_line_end(Cut &cut)
{
    if (cut.eol_known || cut.scan_at >= input_end())
        return;
    const void *lf = std::memchr(in_buf + cut.scan_at, '\n', input_end() - cut.scan_at);
    if (lf != nullptr)
        first_line_ends(cut, static_cast<std::size_t>(static_cast<const char *>(lf) - in_buf));
}

void start_copy(Cut &cut, std::size_t from)
{
    if (cut.locating) {
        cut.found = cut.done = true;
        input_take_to(from);
        return;
    }
    output_put("999", 3);
    put_eol(cut);
    output_put("dxfsection ", 11);
    output_put(cut.want, cut.want_n);
    put_eol(cut);
    cut.copying = true;
    cut.copy_from = from;
}

// The section's ENDSEC pair ends at end: the section goes out through it,
// then the end of the file, and the input is left there.
void end_copy(Cut &cut, std::size_t end)
{
    put_span(cut, cut.copy_from, end);
    // The closing pair, which dxfints, stopping at ENDSEC, does not read.
    if (cut.eol_crlf)
        output_put_last("0\r\nEOF\r\n", 8);
    else
        output_put_last("0\nEOF\n", 6);
    cut.done = true;
    input_take_to(end);
    input_leave_offset();
}

// The pair after a SECTION pair that ends at s: a section's name, when its
// group code is 2. False while the pair is not yet whole in the buffer.
bool name_pair(Cut &cut, std::size_t s)
{
    bool read_all;
    std::size_t code_lf = lf_after(s, line_limit(cut), &read_all);
    if (code_lf == none)
        return read_all; // too long for a group code: no name
    std::size_t value_lf = lf_after(code_lf + 1, line_limit(cut), &read_all);
    if (value_lf == none)
        return read_all;
    if (!is_code_text(in_buf + s, text_length(cut, s, code_lf), '2'))
        return true;
    const char *value = in_buf + code_lf + 1;
    std::size_t value_n = text_length(cut, code_lf + 1, value_lf);
    if (cut.listing) {
        if (value_n <= line_text_max) {
            output_put(value, value_n);
            output_put("\n", 1);
            std::memcpy(cut.listed, value, value_n);
            cut.listed[value_n] = '\0';
            cut.in_listed = true;
        }
    } else if (is_word_text(value, value_n, cut.want, cut.want_n)) {
        start_copy(cut, cut.pending_start);
    }
    return true;
}

} // namespace

// A value line begins at q with an S or an E. The pair is looked at if
// the value line is whole; if it is not, it is the last, unfinished pair,
// which is kept across the read and looked at again after it.
void look_at_candidate(Cut &cut, std::size_t q)
{
    // Most value lines that begin with S or E are told from both keywords
    // by their second byte (the zero slack after the data, where the line
    // goes on past what is read: it is looked at again after the read).
    if (in_buf[q + 1] != (in_buf[q] == 'S' ? 'E' : 'N'))
        return;
    bool read_all;
    std::size_t lf = lf_after(q, keyword_line_limit(cut), &read_all);
    if (lf == none)
        return;
    std::size_t value_n = text_length(cut, q, lf);
    bool endsec = is_word_text(in_buf + q, value_n, "ENDSEC", 6);
    bool section = is_word_text(in_buf + q, value_n, "SECTION", 7);
    // Listing, the end of a section named is looked for too, so that an
    // input that ends inside one is known.
    if (!(cut.copying ? endsec : section || (cut.in_listed && endsec)))
        return;
    // Its group-code line ends at q - 1, and begins past the LF before.
    if (q <= cut.text_start)
        return; // the line before was let go: too long for a group code
    std::size_t code = line_start_before(cut, q - 1, line_limit(cut));
    if (code == none)
        return; // no line start near enough: too long for a group code
    if (!is_code_text(in_buf + code, text_length(cut, code, q - 1), '0'))
        return;
    if (cut.copying) {
        end_copy(cut, lf + 1);
        return;
    }
    if (endsec) {
        cut.in_listed = false;
        return;
    }
    cut.pending_start = code;
    cut.pending = !name_pair(cut, lf + 1);
}

namespace {

// The scan, once for each form.
#define DXF_LOOP_FILE "scan.inc"
#include "each_form.inc"
#undef DXF_LOOP_FILE

void scan(Cut &cut)
{
    DXF_ON_CHOSEN_FORM(scan(cut));
}

// What read_on keeps across a read: the bytes from from on, and whether
// the scan starts again there, at a line start whose parity is odd.
struct Kept {
    std::size_t from;
    bool rescan;
    bool value_line;
};

// What may still matter after the scan: a SECTION pair whose name pair
// is not whole, or the last pair while it may still be one that counts.
// Inside the section, the last line as well, not for its meaning: so that
// what a failed read leaves written ends with a whole line, as far as
// lines are kept. Everything else is let go.
Kept what_to_keep(Cut &cut)
{
    std::size_t end = input_end();
    // The line that holds the end, and whether it is a value line.
    std::size_t line = cut.at_start ? end : line_start_before(cut, end, 2 * line_buffer_size + 1);
    if (cut.pending)
        return {cut.pending_start, true, false};
    if (line != none && !cut.value_line && end - line <= line_limit(cut))
        return {line, true, false}; // a group-code line, still short enough to be one
    if (line != none && cut.value_line && end - line < keyword_line_limit(cut)) {
        std::size_t code = line > cut.text_start ? line_start_before(cut, line - 1, line_limit(cut)) : none;
        if (code != none && line - code <= line_limit(cut))
            return {code, true, false}; // a pair that may yet be "0 ENDSEC" or "0 SECTION"
    }
    if (cut.copying && line != none && end - line <= 2 * line_buffer_size)
        return {line, true, cut.value_line};
    return {end, false, false};
}

// Where the scan goes on after the read: from the start of what is kept,
// or where it stands, the line it is in now begun before in_buf[0].
void resume_after(Cut &cut, const Kept &kept)
{
    cut.prev_cr = kept.from > 0 && in_buf[kept.from - 1] == '\r';
    if (kept.rescan) {
        cut.value_line = kept.value_line;
        cut.at_start = true;
        cut.mid_line = false;
    } else {
        cut.mid_line = !cut.at_start;
    }
}

// Reads more after the bytes kept from keep on, and moves every place the
// cut holds in the buffer with them. False when the input has ended.
bool refill_after(Cut &cut, std::size_t keep)
{
    assert(keep >= cut.text_start);
    input_take_to(keep);
    bool more = input_refill();
    std::size_t shift = keep - input_pos(); // 0 when nothing was moved
    cut.copy_from -= shift;
    cut.pending_start -= shift;
    cut.text_start = cut.text_start > shift ? cut.text_start - shift : 0;
    cut.scan_at = input_pos();
    cut.pending = false; // found again when its pair is scanned again
    return more;
}

// Reads on, keeping what may still matter (what_to_keep); what is let go
// inside the section is copied out first. False when the input has ended.
bool read_on(Cut &cut)
{
    Kept kept = what_to_keep(cut);
    if (cut.copying) {
        put_span(cut, cut.copy_from, kept.from);
        cut.copy_from = kept.from;
    }
    resume_after(cut, kept);
    return refill_after(cut, kept.from);
}

// A UTF-8 byte-order mark (EF BB BF), as some writers put before a text,
// at the start of what is read. Looked for after each read until three
// bytes are in or one differs; the drawing's first line, and the scan,
// then begin after it.
void pass_over_bom(Cut &cut)
{
    std::size_t n = input_end() - input_pos() < 3 ? input_end() - input_pos() : 3;
    if (std::memcmp(in_buf + input_pos(), "\xEF\xBB\xBF", n) != 0) {
        cut.bom_open = false;
    } else if (n == 3) {
        cut.bom_open = false;
        input_take_to(input_pos() + 3);
        cut.text_start = input_pos();
        cut.scan_at = input_pos();
    }
}

// A binary drawing, found at the first read: cut or listed by
// binary_walk (its pairs to take, when given), and its end said as an
// ASCII drawing's is.
void binary(const Cut &cut, void (*take)(const BinaryPair &), void (*take_run)(BinaryWalk &))
{
    BinaryWalk walk{};
    walk.take = take;
    walk.take_run = take_run;
    walk.listing = cut.listing;
    walk.want = cut.want;
    walk.want_n = cut.want_n;
    walk.titled = input_binary_titled();
    switch (binary_walk(walk)) {
    case BinaryEnd::section_done:
    case BinaryEnd::failed:
        return;
    case BinaryEnd::ended_in_section:
        report_line({input_name(), " ends inside the ", cut.listing ? walk.listed : cut.want, " section"});
        mark_failure();
        return;
    case BinaryEnd::ended:
        if (!cut.listing) {
            report_line({"no ", cut.want, " section in ", input_name()});
            mark_failure();
        }
        return;
    }
}

// The input has ended before the section's end, or without the section.
// A failure has been reported already; after one, only whole lines go
// out.
void end_of_input(Cut &cut)
{
    if (cut.copying) {
        std::size_t end = input_end();
        if (run_status() != 0)
            end = line_start(end, cut.copy_from);
        put_span(cut, cut.copy_from, end);
        put_held_crs(cut);
        if (run_status() == 0) {
            report_line({input_name(), " ends inside the ", cut.want, " section"});
            mark_failure();
        }
    } else if (cut.listing && cut.in_listed && run_status() == 0) {
        report_line({input_name(), " ends inside the ", cut.listed, " section"});
        mark_failure();
    } else if (!cut.listing && run_status() == 0) {
        report_line({"no ", cut.want, " section in ", input_name()});
        mark_failure();
    }
}

void walk(int in_fd, int out_fd, bool list, const char *name, std::size_t n)
{
    output_begin(out_fd);
    fit_pipe(out_fd);
    input_begin(in_fd);
    input_take_binary();
    // What is written so far goes out before a read that may wait.
    input_before_read([] { return output_before_read(input_may_wait); });
    Cut cut{};
    cut.input_fd = in_fd;
    cut.want = name;
    cut.want_n = n;
    cut.listing = list;
    cut_walk(cut);
}

} // namespace

void cut_walk(Cut &cut)
{
    cut.done = false;
    for (;;) {
        if (input_binary()) {
            if (cut.locating)
                cut.binary = cut.done = true;
            else
                binary(cut, nullptr, nullptr);
            return;
        }
        if (cut.bom_open)
            pass_over_bom(cut);
        find_first_line_end(cut);
        if (cut.locating && cut.eol_cr_cr) {
            cut.crs_doubled = cut.done = true;
            return;
        }
        scan(cut);
        if (cut.done)
            return;
        if (!read_on(cut))
            break;
    }
    end_of_input(cut);
}

void cut_binary(const Cut &cut, void (*take)(const BinaryPair &), void (*take_run)(BinaryWalk &))
{
    binary(cut, take, take_run);
}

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
