// Pipes sized to the block: a pipe between two programs that hold a block
// each would otherwise have them wait on each other at every 64 KiB, the
// kernel's default.
#pragma once

#include <cstddef>

// What a pipe is grown to, where the kernel allows it (Linux; an
// unprivileged user may have up to /proc/sys/fs/pipe-max-size, 1 MiB by
// default). The pipe's pages are the kernel's memory, not the program's.
// 1 MiB, measured against the kernel's 64 KiB and 256 KiB (bench/constant
// pipe_size '64 * 1024' '256 * 1024' '1024 * 1024').
constexpr int pipe_size = 1024 * 1024;

// When fd is a pipe smaller than pipe_size, asks the kernel to grow it,
// and failing that to grow it part of the way. A refusal is silent and
// leaves the pipe as it was; nothing else about fd changes, and what the
// pipe already holds stays in it.
void fit_pipe(int fd);
