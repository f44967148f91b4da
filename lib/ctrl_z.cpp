// The search for byte 26, built once for each form of the kernels.

#include "ctrl_z.h"

#include "kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

#define DXF_LOOP_FILE "find_ctrl_z.inc"
#include "each_form.inc"
#undef DXF_LOOP_FILE

} // namespace

std::size_t find_ctrl_z(const char *p, std::size_t n)
{
    DXF_ON_CHOSEN_FORM(find_ctrl_z(p, n));
}
