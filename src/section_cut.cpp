// Section cut. The drawing is walked a pair at a time over the block
// reader's list of LFs, without copying a line: a pair is looked at only
// when its value could be SECTION or ENDSEC (one load and two compares),
// or when the pair before it opened a section. The section itself goes out
// as whole spans of the read buffer, one write for each block read.
//
// The pairs are those dxfints reads: lines two at a time from the first,
// CR LF as LF, group codes padded or bare, and a line of more than 4095
// characters, which dxfints reads cut and without its LF, never taken for
// a group code or a keyword.

#include "section_cut.h"

#include "block_reader.h"
#include "group_code.h"
#include "output.h"

#include <cstdint>
#include <cstring>

namespace {

const char *want;     // the section's name
std::size_t want_n;
bool listing;         // listing the names instead of cutting one section
bool done;            // the section has been written through its ENDSEC pair

std::size_t cur;      // where the next line starts in in_buf
bool half;            // the current pair's code line is taken, its value line not yet
std::size_t code_start, code_lf; // that code line
bool code_long;       // and it was too long to be a group code
bool line_long;       // the line at cur, still without its LF, is too long to keep
bool dropped_cr;      // the last byte dropped of such a line was a CR

bool pending;         // the pair before was "0 SECTION"
std::size_t pending_start; // where it began
bool copying;         // inside the section: the input is copied from copy_from
std::size_t copy_from;

bool eol_known;       // the first line has ended, and so the drawing's line end is known
bool eol_crlf;

// The length of the line [s, lf) without its line end.
inline std::size_t text_length(std::size_t s, std::size_t lf)
{
    std::size_t n = lf - s;
    return n - (n > 0 && in_buf[lf - 1] == '\r');
}

// The first n bytes of s as the 8 bytes loaded from memory would hold them.
constexpr std::uint64_t word_of(const char *s, std::size_t n)
{
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; i++) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        w |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
#else
        w |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * (7 - i));
#endif
    }
    return w;
}

constexpr std::uint64_t section_word = word_of("SECTION", 7);
constexpr std::uint64_t section_mask = word_of("\xff\xff\xff\xff\xff\xff\xff", 7);
constexpr std::uint64_t endsec_word = word_of("ENDSEC", 6);
constexpr std::uint64_t endsec_mask = word_of("\xff\xff\xff\xff\xff\xff", 6);

// True if the value line at s may be SECTION or ENDSEC: it begins so. The
// few other lines that do are told apart by the full test; the 8 bytes
// loaded may reach past the line, into the buffer's slack at most.
inline bool may_be_keyword(std::size_t s)
{
    std::uint64_t w;
    std::memcpy(&w, in_buf + s, 8);
    return ((w & section_mask) == section_word) | ((w & endsec_mask) == endsec_word);
}

// Reports a failure of the input as a drawing: before, the name, after.
void report_with_name(const char *before, const char *after)
{
    report_line({before, want, after});
    mark_failure();
}

void put_eol()
{
    output_put(eol_crlf ? "\r\n" : "\n", eol_crlf ? 2 : 1);
}

void start_copy(std::size_t from)
{
    output_put("999", 3);
    put_eol();
    output_put("dxfsection ", 11);
    output_put(want, want_n);
    put_eol();
    copying = true;
    copy_from = from;
}

// The section's ENDSEC pair ends at cur: the section goes out through it,
// then the end of the file, and the input is left there.
void end_copy()
{
    output_put(in_buf + copy_from, cur - copy_from);
    output_put("0", 1);
    put_eol();
    output_put("EOF", 3);
    put_eol();
    done = true;
    in_pos = cur;
    input_leave_offset();
}

// A whole pair: the code line [code_start, code_lf) unless code_long, the
// value line [s, lf) unless value_is_long.
void on_pair(std::size_t s, std::size_t lf, bool value_is_long)
{
    bool code_ok = !code_long;
    std::size_t code_n = code_ok ? text_length(code_start, code_lf) : 0;
    const char *value = in_buf + s;
    std::size_t value_n = value_is_long ? max_text + 1 : text_length(s, lf);
    if (pending) {
        pending = false;
        if (code_ok && is_code_text(in_buf + code_start, code_n, '2')) {
            if (listing) {
                if (value_n <= max_text) {
                    output_put(value, value_n);
                    output_put("\n", 1);
                }
            } else if (is_word_text(value, value_n, want, want_n)) {
                start_copy(pending_start);
                return;
            }
        }
    }
    if (!code_ok || !is_code_text(in_buf + code_start, code_n, '0'))
        return;
    if (copying) {
        if (is_word_text(value, value_n, "ENDSEC", 6))
            end_copy();
    } else if (is_word_text(value, value_n, "SECTION", 7)) {
        pending = true;
        pending_start = code_start;
    }
}

// The pairs whose two LFs are listed, taken two lines at a time.
void walk_listed()
{
    while (in_lf_next + 1 < in_lf_count) {
        code_start = cur;
        code_lf = in_lf_at[in_lf_next];
        std::size_t lf = in_lf_at[in_lf_next + 1];
        in_lf_next += 2;
        cur = lf + 1;
        if (__builtin_expect(pending | may_be_keyword(code_lf + 1), 0)) {
            code_long = false;
            on_pair(code_lf + 1, lf, false);
            if (done)
                return;
        }
    }
}

// Takes one line, or when none is listed reads more. False when the input
// has ended.
bool step()
{
    if (in_lf_next < in_lf_count) {
        std::size_t lf = in_lf_at[in_lf_next++];
        std::size_t s = cur;
        bool was_long = line_long;
        line_long = false;
        cur = lf + 1;
        if (!eol_known) {
            eol_known = true;
            eol_crlf = lf > 0 ? in_buf[lf - 1] == '\r' && (was_long || lf > s) : dropped_cr;
        }
        if (!half) {
            // A code line too long to be a group code is not kept while
            // its value line is read, nor is a section it would follow.
            half = true;
            code_start = s;
            code_lf = lf;
            code_long = was_long || text_length(s, lf) > max_text;
            if (code_long)
                pending = false;
        } else {
            half = false;
            on_pair(s, lf, was_long);
        }
        return true;
    }
    // The line at cur has no LF yet. Once it holds more than any keyword
    // line could, a section it would have named is no longer one; and once
    // it holds more than two line buffers, its bytes are let go (after they
    // are copied, inside the section), so that what is kept across a read
    // stays within keep_max.
    if (in_end - cur > max_text + 2)
        pending = false;
    if (!line_long && in_end - cur > 2 * line_size)
        line_long = true;
    if (line_long) {
        // Nothing is kept of it, nor of its pair's code line: no pair
        // with a value so long is looked at.
        dropped_cr = in_buf[in_end - 1] == '\r';
        cur = in_end;
        if (half)
            code_long = true;
    }
    std::size_t keep = cur;
    if (half && !code_long)
        keep = code_start;
    if (pending)
        keep = pending_start;
    if (copying) {
        output_put(in_buf + copy_from, keep - copy_from);
        copy_from = keep;
    }
    in_pos = keep;
    bool more = input_refill();
    std::size_t shift = keep - in_pos; // 0 when nothing was moved
    cur -= shift;
    code_start -= shift;
    code_lf -= shift;
    pending_start -= shift;
    copy_from -= shift;
    return more;
}

void walk(int in_fd, int out_fd, bool list, const char *name, std::size_t n)
{
    output_begin(out_fd, "dxfsection");
    input_begin(in_fd);
    want = name;
    want_n = n;
    listing = list;
    done = half = code_long = line_long = dropped_cr = false;
    pending = copying = eol_known = eol_crlf = false;
    cur = code_start = code_lf = pending_start = copy_from = 0;
    for (;;) {
        if (eol_known && !half && !line_long) {
            walk_listed();
            if (done)
                return;
        }
        if (!step())
            break;
        if (done)
            return;
    }
    // The input has ended. A failure has been reported already.
    if (copying) {
        // After a failure only whole lines go out, as far as they are kept.
        output_put(in_buf + copy_from, (run_status() == 0 ? in_end : cur) - copy_from);
        if (run_status() == 0)
            report_with_name("standard input ends inside the ", " section");
    } else if (!listing && run_status() == 0) {
        report_with_name("no ", " section in standard input");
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
