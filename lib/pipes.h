// Pipes sized to the block: a pipe between two programs that hold a block
// each would otherwise have them wait on each other at every 64 KiB, the
// kernel's default.
#pragma once

#include <cstddef>

// What a pipe is grown to, where the kernel allows it (Linux; an
// unprivileged user may have up to /proc/sys/fs/pipe-max-size, 1 MiB by
// default). The pipe's pages are the kernel's memory, not the program's.
// dxfsection < whole.dxf | dxfints on 1 GiB, beside dxfints alone on its
// entities, medians of 5 in turn (2026-12-20, 15 cores, a shared host;
// bench/constant pipe_size '64 * 1024' '256 * 1024' '1024 * 1024'):
//
//   64 KiB (the kernel's own)   2.965 s   dxfints alone 1.151 s
//   256 KiB                     1.758 s                 1.145 s
//   1 MiB                       1.402 s                 1.235 s
constexpr int pipe_size = 1024 * 1024;

// When fd is a pipe smaller than pipe_size, asks the kernel to grow it,
// and failing that to grow it part of the way. A refusal is silent and
// leaves the pipe as it was; nothing else about fd changes, and what the
// pipe already holds stays in it.
void fit_pipe(int fd);
