// Says which form of the kernels the programs run on this machine: the
// library's own choice at start-up, the form's name on a line. The
// process tests run it with GLIBC_TUNABLES set, and CI under qemu-x86_64
// on a processor without AVX2.

#include "kernels.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", form_name(kernels_form()));
    return 0;
}
