// Section driver: walks the first section of the input.
#pragma once

// Converts the section read from in_fd into record lines written to out_fd.
// Returns the exit status: 0, or 1 after a read, write or memory failure.
// The run's messages and status are the caller's to begin (report_begin).
int convert_section(int in_fd, int out_fd);

// Converts the records of a section whose pairs the pair input reads from
// where it stands (pairs_here), after leading pairs passed over, to the
// output begun by the caller. With types, each record line begins with
// its type pair's value and ", ". True when it stopped at the ENDSEC type
// pair, false at the end of the input.
bool convert_records(int leading, bool types);

// The same for a section converted where it lies in a whole drawing: the
// pairs that may end it as a cut finds its end are watched for
// (write_watched_record_line).
bool convert_watched_records(int leading, bool types);
