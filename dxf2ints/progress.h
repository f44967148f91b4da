// The progress line of a long run: on a terminal, standard error shows
// the drawings done of all, the bytes read and the rate, put right in
// place about four times a second once the run has lasted a second, and
// cleared at the end and before any message. Nothing of it goes to a
// standard error that is not a terminal.
#pragma once

// A run over drawings drawings.
void progress_begin(int drawings);

// The drawing read from fd begins; its size counts once it is done.
void progress_drawing_begins(int fd);
void progress_drawing_done();

// The run is over: the line is cleared.
void progress_end();
