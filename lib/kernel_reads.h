// How many bytes the kernels (kernels.h) load from the place they are
// given, in every form. The loops call them only where those bytes lie in
// the read buffer: the slack after the data (block_reader.h, in_slack)
// holds the most that any of them loads past the data's end.
#pragma once

#include <cstddef>

// A group-code line in place: fewer than code_read characters before its
// LF, and code_read bytes loaded from its start.
constexpr std::size_t code_read = 16;

// A value line in place: fewer than value_read characters before its LF,
// and value_read bytes loaded from its start (put_plain_value), or
// exponent_read (put_plain_exponent, which may look 5 bytes past the
// 32nd for the digits of an exponent).
constexpr std::size_t value_read = 32;
constexpr std::size_t exponent_read = 37;

// A pair in place whose two lines, their LFs among them, lie within
// pair_read bytes of its start: pair_bits loads them all.
constexpr std::size_t pair_read = 32;

// The block kernels (lf_bits64, ctrl_z_bits64, keyword_bits) load the 64
// bytes from a block's start, and may_begin_keyword two more: the second
// byte of a line that begins at the block's last byte, and the first two
// of the line after an LF there.
constexpr std::size_t block_read = 64;
constexpr std::size_t keyword_read = block_read + 2;

// The most that any kernel loads past the data's end. A line kernel's
// line ends with an LF inside the data, and a block kernel's block starts
// inside it, so that of the bytes loaded at least one is data.
constexpr std::size_t widest_read = exponent_read > keyword_read ? exponent_read : keyword_read;
constexpr std::size_t kernel_over_read = widest_read - 1;

// short_line: a line of fewer than short_line_read characters, its LF
// counted; short_line_read bytes loaded from it, and as many stored.
constexpr std::size_t short_line_read = 16;
