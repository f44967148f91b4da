// Section driver: passes over the three leading pairs, then hands each
// record to the record line (which goes on by itself through the records
// that follow in the common shape) until a type pair's value is ENDSEC.
// Nothing after that pair is read.

#include "section_driver.h"

#include "group_code.h"
#include "output.h"
#include "pair_input.h"
#include "pipes.h"
#include "record_line.h"
#include "report.h"

#include <cstring>

namespace {

// The record's line; watched for the end of the section as a cut finds
// it, for a section converted where it lies in a whole drawing. Where
// the type pairs write nothing (!types), the records that follow in the
// common shape go with it.
template <bool watch, bool types = true>
bool record_line()
{
    if (types)
        return watch ? write_watched_record_line() : write_record_line();
    return watch ? write_watched_record_lines() : write_record_lines();
}

// The type pair's value, its line end left out, and ", " before the
// record's line; taken back when the record writes no line after all.
template <bool watch>
bool typed_record_line()
{
    std::size_t n = std::strcspn(value_line, "\n");
    output_put(value_line, n);
    output_put(", ", 2);
    std::uint64_t typed = output_count();
    bool more = record_line<watch>();
    if (output_count() == typed)
        output_unput(n + 2);
    return more;
}

// The leading pairs passed over, then the first type pair, whose group
// code is not looked at, and each record up to the ENDSEC type pair.
template <bool types, bool watch>
bool records(int leading)
{
    bool more = true;
    for (; leading >= 0 && more; leading--)
        more = read_pair();
    while (more && !is_endsec(value_line))
        more = types ? typed_record_line<watch>() : record_line<watch, false>();
    return more;
}

} // namespace

bool convert_records(int leading, bool types)
{
    return types ? records<true, false>(leading) : records<false, false>(leading);
}

bool convert_watched_records(int leading, bool types)
{
    return types ? records<true, true>(leading) : records<false, true>(leading);
}

int convert_section(int in_fd, int out_fd)
{
    output_begin(out_fd);
    fit_pipe(out_fd);
    pairs_begin(in_fd);
    // The lines written so far go out before a read that may wait.
    input_before_read([] { return output_before_read(input_may_wait); });

    // Three leading pairs, then the first type pair, whose group code is
    // not looked at.
    bool more = records<false, false>(3);

    if (more)
        input_leave_offset();
    output_flush();
    return run_status();
}
