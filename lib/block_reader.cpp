// Block reader. One read loop over a fixed buffer; the programs find
// their lines in it themselves.

#include "block_reader.h"

#include "ctrl_z.h"
#include "kernel_reads.h"
#include "pipes.h"
#include "report.h"
#include "system.h"

#include <cstring>

alignas(64) char in_buf[keep_max + block_size + in_slack];
static_assert(sizeof in_buf - in_slack == keep_max + block_size, "a block after the most kept ends at the slack");
static_assert(in_slack >= ctrl_z_over_read, "the search for byte 26 reads into the slack");
static_assert(in_slack >= kernel_over_read, "the kernels read into the slack");

namespace {

std::size_t in_pos; // the first byte not yet taken
std::size_t in_end; // the end of the data

int in_fd;
bool ctrl_z_ends;       // byte 26 ends the input (not on a character device)
std::size_t filled;     // end of what the reads put in the buffer (a byte 26 may cut in_end short of it)
bool at_eof;            // nothing more will be read
bool stopped;           // the run is over; read nothing more
bool sniffing;          // the first bytes are still to be checked for a binary drawing
bool takes_binary;      // the program reads a binary drawing itself (input_take_binary)
bool binary;            // the input is a binary drawing that the program reads
bool binary_titled;     // and it begins with its title, not inside the drawing
bool never_waits;       // a regular file or a block device, where a read does not wait for a writer
file_offset buf_offset; // the file offset of in_buf[0] in a regular file, or -1
bool (*before_read)();  // the program's hook (input_before_read), or none
bool ended_early;       // the data was ended by input_end_at
std::size_t unread_cut; // the bytes read from the descriptor that input_end_at let go

// The fixed bytes of a binary drawing's title, from the 8th.
constexpr std::size_t binary_fixed_from = 7;
constexpr char binary_fixed[] = " Binary DXF\r\n\x1a"; // and the NUL after it
static_assert(binary_fixed_from + sizeof binary_fixed == binary_title_size, "the fixed bytes end the title");

// Ends the data at end: the slack after it is cleared, so that a search
// for an LF that runs past the data finds none there.
void end_data_at(std::size_t end)
{
    in_end = end;
    std::memset(in_buf + end, 0, in_slack);
}

// Where the reads after the keep bytes kept may end: a block after them,
// and never past the slack. The bytes kept are some of the data, which
// ends at or before that place, so that the reads never begin past it. A
// program keeps at most keep_max bytes and so has a whole block read
// after them; one that kept more would have less.
std::size_t read_end(std::size_t keep)
{
    return (keep < keep_max ? keep : keep_max) + block_size;
}

// Moves the unconsumed input to the front of the buffer; the reads go on
// after it. Returns its length.
std::size_t move_kept_to_front()
{
    std::size_t keep = in_end - in_pos;
    std::memmove(in_buf, in_buf + in_pos, keep);
    if (buf_offset >= 0)
        buf_offset += static_cast<file_offset>(in_pos);
    in_pos = 0;
    filled = keep;
    end_data_at(keep);
    return keep;
}

// One read of up to n bytes after filled: the bytes read, 0 at the end
// of the input, -1 after a reported error.
std::ptrdiff_t read_once(std::size_t n)
{
    int err = 0;
    std::ptrdiff_t got = system_read(in_fd, in_buf + filled, n, &err);
    if (got < 0)
        report_failure({"cannot read ", input_name()}, err);
    return got;
}

// Reads up to the end of the block after the keep bytes kept. The first
// read is followed by more while the bytes could still be a binary
// drawing's title.
void read_block(std::size_t keep)
{
    do {
        std::ptrdiff_t got = read_once(read_end(keep) - filled);
        if (got <= 0) {
            at_eof = true;
            break;
        }
        filled += static_cast<std::size_t>(got);
    } while (sniffing && filled < binary_title_size && may_be_binary_title(in_buf, filled));
}

// Looks at the first bytes read for a binary drawing's title. False when
// the drawing is binary and the program does not read it: reported, and
// the input stopped.
bool sniff_binary()
{
    sniffing = false;
    bool titled = filled >= binary_title_size && may_be_binary_title(in_buf, filled);
    // Where a run before this one stopped inside a binary drawing, the
    // input goes on with a pair of group code 0, whose first byte is a
    // NUL; no ASCII drawing begins with one.
    if (!titled && takes_binary && in_buf[0] == '\0') {
        binary = true;
        binary_titled = false;
        ctrl_z_ends = false;
        return true;
    }
    if (!titled)
        return true;
    if (!takes_binary) {
        report_failure({input_name(), " is a binary DXF drawing; dxfsection converts it (dxfsection < FILE | dxfints)"},
                       0);
        input_stop();
        in_pos = filled = 0;
        end_data_at(0);
        return false;
    }
    // Its bytes are values of every kind: byte 26 ends nothing.
    binary = true;
    binary_titled = true;
    ctrl_z_ends = false;
    return true;
}

// Ends the data at the first byte 26 among the bytes read after the keep
// bytes kept, or at the end of what was read. Only a byte 26 is looked
// for: the programs find their own lines. The search may read into the
// slack after the data.
void end_at_ctrl_z(std::size_t keep)
{
    std::size_t z = ctrl_z_ends ? keep + find_ctrl_z(in_buf + keep, filled - keep) : filled;
    if (z < filled) {
        end_data_at(z);
        at_eof = true;
    } else {
        end_data_at(filled);
    }
}

} // namespace

bool may_be_binary_title(const char *p, std::size_t n)
{
    if (n > binary_title_size)
        n = binary_title_size;
    return n <= binary_fixed_from || std::memcmp(p + binary_fixed_from, binary_fixed, n - binary_fixed_from) == 0;
}

bool input_refill()
{
    if (at_eof || stopped)
        return false;
    std::size_t keep = move_kept_to_front();
    if (before_read != nullptr && !before_read()) {
        input_stop();
        return false;
    }
    read_block(keep);
    if (sniffing && filled > 0 && !sniff_binary())
        return false;
    if (filled == keep)
        return false;
    end_at_ctrl_z(keep);
    return true;
}

bool input_may_wait()
{
    return !never_waits && !system_readable_now(in_fd);
}

void input_before_read(bool (*hook)())
{
    before_read = hook;
}

void input_begin(int fd)
{
    in_fd = fd;
    FileKind kind = system_file_kind(fd);
    ctrl_z_ends = kind != FileKind::terminal && kind != FileKind::character;
    never_waits = kind == FileKind::regular || kind == FileKind::device;
    buf_offset = kind == FileKind::regular ? system_offset(fd) : -1;
    fit_pipe(fd);
    in_pos = filled = 0;
    end_data_at(0);
    at_eof = stopped = false;
    sniffing = true;
    takes_binary = binary = binary_titled = false;
    before_read = nullptr;
    ended_early = false;
    unread_cut = 0;
}

void input_end_at(std::size_t end, const char *tail, std::size_t n)
{
    unread_cut = filled - end;
    ended_early = true;
    at_eof = true;
    // The tail and the zero slack after it must fit the buffer: where
    // they would not, the input still to be taken goes to the front.
    if (end + n + in_slack > sizeof in_buf) {
        std::memmove(in_buf, in_buf + in_pos, end - in_pos);
        if (buf_offset >= 0)
            buf_offset += static_cast<file_offset>(in_pos);
        end -= in_pos;
        in_pos = 0;
    }
    std::memcpy(in_buf + end, tail, n);
    filled = end + n;
    end_data_at(filled);
}

void input_take_binary()
{
    takes_binary = true;
}

bool input_binary()
{
    return binary;
}

bool input_binary_titled()
{
    return binary_titled;
}

void input_leave_offset()
{
    std::size_t unread = ended_early ? unread_cut : filled - in_pos;
    if (unread > 0)
        system_seek_back(in_fd, static_cast<file_offset>(unread));
}

std::size_t input_pos()
{
    return in_pos;
}

std::size_t input_end()
{
    return in_end;
}

void input_take_to(std::size_t pos)
{
    in_pos = pos;
}

file_offset input_offset(std::size_t pos)
{
    return buf_offset >= 0 ? buf_offset + static_cast<file_offset>(pos) : -1;
}

void input_stop()
{
    stopped = true;
    end_data_at(in_pos);
}

bool input_stopped()
{
    return stopped;
}
