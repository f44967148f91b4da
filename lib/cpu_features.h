// The x86 CPU's features as glibc (2.33 and later) has them active, where
// the C library is such a glibc: CPU_FEATURE_ACTIVE(NAME), from
// <sys/platform/x86.h>, is then defined. Active is what the CPU has and
// the system runs, less what GLIBC_TUNABLES turns off
// (glibc.cpu.hwcaps=-AVX2, say), the means by which glibc's own functions
// are kept off a feature.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
#if defined(__clang__) && !defined(_Bool)
// The header names C's boolean type, which clang's C++ does not have.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif
#endif
