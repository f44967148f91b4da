// Which form the loops built twice take, chosen once from the CPU's
// features.

#include "kernels.h"

namespace {

bool use_avx2 = avx2_runs();

} // namespace

bool kernels_use_avx2()
{
    return use_avx2;
}

void kernels_choose_avx2(bool avx2)
{
    use_avx2 = avx2 && avx2_runs();
}
