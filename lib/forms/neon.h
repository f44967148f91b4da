// The neon form of the kernels (kernels.h), for every AArch64 CPU.
#pragma once

#define DXF_HAVE_NEON 0
