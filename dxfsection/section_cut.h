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

// A program that converts the section where it lies in the read buffer
// walks the drawing with a Cut of its own (section_scan.h), the reader
// begun by it (input_begin, input_take_binary) and its output too.
struct Cut;

// Walks the drawing as cut_section does, from where the reader stands,
// and reports the end of the input as it does. With cut.locating, stops
// at once at a binary drawing (cut.binary), at a first line that ends in
// CR CR LF (cut.crs_doubled), or at the section's "0 SECTION" pair, then
// at the read position (cut.found), having written nothing; the walk goes
// on as a cut, writing, when called again without cut.locating.
void cut_walk(Cut &cut);

// The binary drawing at the read position, cut as cut_section cuts it;
// with take, its section's pairs go to take instead, and take_run runs
// where the cut's copy loop would (BinaryWalk).
struct BinaryPair;
struct BinaryWalk;
void cut_binary(const Cut &cut, void (*take)(const BinaryPair &), void (*take_run)(BinaryWalk &));
