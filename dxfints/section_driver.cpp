// Section driver: passes over the three leading pairs, then hands each
// record to the record line until a type pair's value is ENDSEC. Nothing
// after that pair is read.

#include "section_driver.h"

#include "group_code.h"
#include "output.h"
#include "pair_input.h"
#include "pipes.h"
#include "record_line.h"
#include "report.h"

int convert_section(int in_fd, int out_fd)
{
    output_begin(out_fd);
    fit_pipe(out_fd);
    pairs_begin(in_fd);
    // The lines written so far go out before a read that may wait.
    input_before_read([] { return output_before_read(input_may_wait); });

    // Three leading pairs, then the first type pair, whose group code is
    // not looked at.
    bool more = true;
    for (int leading = 3; leading >= 0 && more; leading--)
        more = read_pair();

    while (more && !is_endsec(value_line))
        more = write_record_line();

    if (more)
        input_leave_offset();
    output_flush();
    return run_status();
}
