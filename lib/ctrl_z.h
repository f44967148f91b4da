// The search for byte 26 (Ctrl-Z), which ends the text of a drawing where
// one comes before the end of its file: 128 bytes a step in the SIMD form
// of the kernels the program runs (kernels.h), rather than the C
// runtime's memchr, which on Windows looks at one byte at a time; in the
// portable form, the C library's memchr (forms/portable.h says why).
#pragma once

#include <cstddef>

// The place of the first byte 26 among the n bytes at p, or n when there
// is none. The search reads whole blocks of 64 bytes, and so up to 63
// bytes past p + n: the caller's buffer has that many readable bytes after
// the n (the block reader's slack), and a byte 26 among them is never
// reported.
constexpr std::size_t ctrl_z_over_read = 63;
std::size_t find_ctrl_z(const char *p, std::size_t n);
