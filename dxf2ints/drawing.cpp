// One drawing to record lines. An ASCII drawing is converted where it
// lies in the read buffer: the cut's scan finds the section's first pair,
// and the record loop converts from there. The section ends where the
// cut ends it, at its first "0 ENDSEC" pair: at a type pair, where the
// record loop stops too, or among the two pairs after one, which the
// record loop passes over unseen and so watches here. There the input is
// made to end as the cut's text ends, with its "0 EOF" pair, so that the
// record loop reads exactly the pairs it reads from the cut; the cut's
// comment pair before them is passed over as one of its three leading
// pairs.
//
// A binary drawing's section goes from the cut's walk over its pairs to
// record lines made from the values themselves (binary_records.h). One
// whose lines end in CR CR LF, which the cut mends, is cut as dxfsection
// cuts it into a file without a name, which the record loop then reads.

#include "drawing.h"

#include "binary_records.h"
#include "block_reader.h"
#include "group_code.h"
#include "output.h"
#include "pair_input.h"
#include "pipes.h"
#include "report.h"
#include "section_cut.h"
#include "section_driver.h"
#include "section_scan.h"
#include "system.h"

#include <cstring>

namespace {

// The walk over the drawing.
Cut cut;

bool before_read()
{
    return output_before_read(input_may_wait);
}

// The run's status so far, the status then begun again at 0: the record
// loop writes a record that the end of its input cut short only in a run
// that has not failed, and the cut's failure is no failure of its own.
int take_status()
{
    int status = run_status();
    report_status_clear();
    return status;
}

// The section in place: converted from its "0 SECTION" pair at the read
// position, two leading pairs passed over (the cut's comment pair is not
// there), the pairs that may end it as the cut ends it watched for.
int convert_in_place(bool types)
{
    pairs_here();
    bool stopped = convert_watched_records(2, types);
    // Stopped at the first type pair, with a group code other than 0: an
    // end to the record loop, not to the cut, which reads on to its end.
    bool at_end = pairs_section_ended() || (stopped && is_code_zero_in_buffer(code_line));
    while (!at_end && stopped && !output_failed() && pairs_watch_read())
        at_end = pairs_section_ended();
    if (at_end) {
        input_leave_offset();
    } else if (run_status() == 0) {
        report_line({input_name(), " ends inside the ", cut.want, " section"});
        mark_failure();
    }
    output_flush();
    return run_status();
}

// The drawing cut into a file of its own, which is then converted.
int convert_through_file(int out_fd, bool types)
{
    int err = 0;
    int text = system_temp_file(&err);
    if (text < 0) {
        report_failure({"cannot make a file for the cut of ", input_name()}, err);
        return 1;
    }
    const char *out = output_name();
    report_names(input_name(), "a file for the cut");
    output_begin(text);
    cut.locating = false;
    cut_walk(cut);
    output_flush();
    report_names(input_name(), out);
    int cut_status = take_status();
    int status = 1;
    if (!output_failed() && system_rewind(text)) {
        output_begin(out_fd);
        pairs_begin(text);
        input_before_read(before_read);
        if (convert_records(3, types))
            input_leave_offset();
        output_flush();
        status = run_status();
    }
    system_close(text, &err);
    report_status_clear();
    if ((status | cut_status) != 0)
        mark_failure();
    return run_status();
}

} // namespace

int convert_drawing(int in_fd, int out_fd, const char *section, bool types)
{
    output_begin(out_fd);
    fit_pipe(out_fd);
    input_begin(in_fd);
    input_take_binary();
    input_before_read(before_read);
    cut = Cut{};
    cut.input_fd = in_fd;
    cut.want = section;
    cut.want_n = std::strlen(section);
    cut.locating = true;
    cut_walk(cut);
    if (cut.found)
        return convert_in_place(types);
    if (cut.binary) {
        binary_records_begin(types);
        cut_binary(cut, binary_records_take, binary_records_run);
        binary_records_end();
        output_flush();
        return run_status();
    }
    if (cut.crs_doubled)
        return convert_through_file(out_fd, types);
    output_flush();
    return run_status();
}
