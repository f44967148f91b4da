// The form of the kernels a program runs is the widest that the C library
// lets it run: on glibc, GLIBC_TUNABLES=glibc.cpu.hwcaps=-NAME keeps it
// off every form that needs NAME, as it keeps glibc's own functions off
// them. chosen_form, which links the library, says which form it runs.

#include "cpu_features.h"
#include "program.h"

#include <cstring>
#include <string>

namespace {

#if defined(CPU_FEATURE_ACTIVE)

const Program chosen_form_program{"chosen_form", DXFINTS_CHOSEN_FORM_BINARY, nullptr};

// The form that chosen_form runs with GLIBC_TUNABLES set to tunables (""
// sets none).
std::string form_with(const std::string &tunables)
{
    std::string out;
    Outcome r = run(Options().as(chosen_form_program).with_env("GLIBC_TUNABLES", tunables), &out);
    EXPECT_EQ(r.status, 0) << tunables << ": " << r.err;
    return out.substr(0, out.find('\n'));
}

struct Tuned {
    const char *tunables;
    const char *form; // nullptr: the widest, as without them
};

// Under qemu-user, which takes the program's environment as a list split
// at commas (-E), the settings of more than one item are left out.
void expect_forms(const std::string &widest, std::initializer_list<Tuned> cases)
{
    for (const Tuned &c : cases) {
        if (emulated && std::strchr(c.tunables, ',') != nullptr)
            continue;
        EXPECT_EQ(form_with(c.tunables), c.form != nullptr ? c.form : widest) << c.tunables;
    }
}

TEST(FormChoice, LeavesTheSse2FormsToGlibcTunables)
{
    std::string widest = form_with("");
    if (widest == "portable")
        GTEST_SKIP() << "this build or this machine has no sse2 form, the portable one is its only";
    // clang-format off
    expect_forms(widest, {
        {"glibc.cpu.hwcaps=-SSE2", "portable"},
        {"glibc.cpu.hwcaps=-AVX2,-SSE2", "portable"},
        {"glibc.cpu.hwcaps=-SSE4_2,-SSE2,-SSSE3", "portable"},
        {"glibc.malloc.perturb=1:glibc.cpu.hwcaps=-SSE2", "portable"},
        {"glibc.malloc.perturb=1", nullptr},
        {"glibc.cpu.hwcaps=-SSE4_2,-AVX512F", nullptr},
    });
    // clang-format on
}

TEST(FormChoice, LeavesTheAvx2FormsToGlibcTunables)
{
    std::string widest = form_with("");
    if (widest != "avx2")
        GTEST_SKIP() << "the programs run the " << widest << " form here: this build or this machine has no "
                     << "avx2 form to keep them off";
    // AVX2 and each of the bit instructions its loops use: without any
    // of them, the sse2 form.
    // clang-format off
    expect_forms(widest, {
        {"glibc.cpu.hwcaps=-AVX2", "sse2"},
        {"glibc.cpu.hwcaps=-BMI1", "sse2"},
        {"glibc.cpu.hwcaps=-BMI2", "sse2"},
        {"glibc.cpu.hwcaps=-POPCNT", "sse2"},
        {"glibc.cpu.hwcaps=-AVX2,-SSE2", "portable"},
        {"glibc.cpu.hwcaps=-AVX512F,-AVX2", "sse2"},
    });
    // clang-format on
}

#else

TEST(FormChoice, LeavesTheFormsToGlibcTunables)
{
    GTEST_SKIP() << "this C library has no glibc.cpu.hwcaps tunables to keep the programs off a form "
                 << "(glibc 2.33 and later on x86 have them): the programs take the widest form the CPU runs";
}

#endif

} // namespace
