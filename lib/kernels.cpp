// Which form of the kernels and their loops the programs run, chosen once
// from the CPU's features.

#include "kernels.h"

namespace {

#define DXF_FORM_NAME_(name, built, ...) #name,
constexpr const char *names[form_count] = {DXF_FORMS(DXF_FORM_NAME_, )};
#undef DXF_FORM_NAME_

// Whether this machine's CPU runs each form the build has; the portable
// form and the build's baseline need nothing of it.
bool runs(Form form)
{
    switch (form) {
    case Form::portable:
        return true;
    case Form::sse2:
#if DXF_SSE2_BY_ATTRIBUTE
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse2");
#else
        return DXF_HAVE_SSE2 != 0;
#endif
    case Form::avx2:
#if DXF_HAVE_AVX2
        return avx2_runs();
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
