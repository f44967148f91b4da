// Section cut: one section of a drawing, found by its name, copied out as
// a DXF text of its own; or the names of all the sections.
#pragma once

// Writes to out_fd a comment pair, the first section named name
// of the drawing read from in_fd, from its "0 SECTION" pair through its
// "0 ENDSEC" pair as the input has them, and a "0 EOF" pair. Nothing
// after the ENDSEC pair is read; a seekable input is left just past it.
// Returns the exit status: 0, or 1 when there is no such section, the
// input ends inside it, or a read or write failed (each reported).
int cut_section(int in_fd, int out_fd, const char *name);

// Writes the name of every section of the drawing read from in_fd, one a
// line, reading the input to its end. Returns 0, or 1 after a failure.
int list_sections(int in_fd, int out_fd);
