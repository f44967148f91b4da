// Which form of the kernels and their loops the programs run, chosen once
// from the CPU's features as the C library sees them.

#include "kernels.h"

#include "cpu_features.h"

// Whether the CPU has an x86 feature, by glibc's name and GCC's: as glibc
// has it active (cpu_features.h), which GLIBC_TUNABLES can turn off; or,
// with an older glibc, another C library or on Windows, as the CPU says.
#if defined(CPU_FEATURE_ACTIVE)
#define DXF_CPU_HAS(glibc_name, gcc_name) (CPU_FEATURE_ACTIVE(glibc_name) != 0)
#else
#define DXF_CPU_HAS(glibc_name, gcc_name) (__builtin_cpu_init(), __builtin_cpu_supports(gcc_name) != 0)
#endif

namespace {

#define DXF_FORM_NAME_(name, built, ...) #name,
constexpr const char *names[form_count] = {DXF_FORMS(DXF_FORM_NAME_, )};
#undef DXF_FORM_NAME_

// Whether this machine's CPU runs each form the build has. The avx2 form
// needs AVX2 and the bit instructions every CPU with AVX2 has (BMI, BMI2,
// POPCNT), which the loops built for it use too, and SSE2, as its kernels
// that gain nothing from 32 bytes a compare are the sse2 ones.
bool runs(Form form)
{
    switch (form) {
    case Form::portable:
        return true;
    case Form::sse2:
#if DXF_HAVE_SSE2
        return DXF_CPU_HAS(SSE2, "sse2");
#else
        return false;
#endif
    case Form::avx2:
#if DXF_HAVE_AVX2
        return DXF_CPU_HAS(SSE2, "sse2") && DXF_CPU_HAS(AVX2, "avx2") && DXF_CPU_HAS(BMI1, "bmi") &&
               DXF_CPU_HAS(BMI2, "bmi2") && DXF_CPU_HAS(POPCNT, "popcnt");
#else
        return false;
#endif
    case Form::neon:
        return DXF_HAVE_NEON != 0;
    }
    return false;
}

Form widest_that_runs()
{
    Form best = Form::portable;
    for (unsigned i = 0; i < form_count; i++)
        if (runs(static_cast<Form>(i)))
            best = static_cast<Form>(i);
    return best;
}

Form chosen = widest_that_runs();

} // namespace

const char *form_name(Form form)
{
    return static_cast<unsigned>(form) < form_count ? names[static_cast<unsigned>(form)] : "unknown";
}

bool form_runs(Form form)
{
    return runs(form);
}

Form kernels_form()
{
    return chosen;
}

Form best_form()
{
    return widest_that_runs();
}

bool kernels_choose(Form form)
{
    if (!runs(form))
        return false;
    chosen = form;
    return true;
}
