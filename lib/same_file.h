// The one check both programs make before they read: that their output is
// not the file they read, as in "dxfsection < f >> f", where what is
// written would be read back without end.
#pragma once

// True when in_fd and out_fd are one regular file (one device and inode;
// on Windows one volume and file index) and input remains to be read in it (in_fd's offset is below the file's
// size). It is then reported, as "PROGRAM: standard input is standard
// output", and the run's status is made 1: the program reads and writes
// nothing. A descriptor that cannot be looked at is left to
// the read or the write to report.
bool input_is_output(int in_fd, int out_fd);
