// Every form of the kernels (kernels.h), as a table the unit tests and the
// fuzz targets walk: each form this build has, and whether this machine
// can run it. A form that cannot run here is reported, not passed over.
#pragma once

#include "kernels.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

struct KernelForm {
    const char *name;
    bool runs; // built, and this machine can run it
    std::uint64_t (*lf_bits64)(const char *);
    std::uint64_t (*ctrl_z_bits64)(const char *);
    bool (*has_ctrl_z128)(const char *);
    std::uint64_t (*trailing_zeros)(std::uint64_t);
    void (*keyword_bits)(const char *, std::uint64_t &, std::uint64_t &);
    bool (*may_begin_keyword)(const char *, bool, std::uint64_t &);
    void (*short_line)(char *, const char *, std::size_t);
    bool (*may_be_code_zero_text)(const char *, std::size_t);
    bool (*is_code_zero_text)(const char *, std::size_t);
    char *(*put_plain_value)(char *, const char *, std::size_t);
    char *(*put_plain_exponent)(char *, const char *, std::size_t);
    kernel_data::PairBits (*pair_bits)(const char *);
};

// A form is shown by its name in the tests' names and messages.
inline void PrintTo(const KernelForm &form, std::ostream *os)
{
    *os << form.name;
}

// Each form of the list (kernels.h, DXF_FORMS): its kernels where the
// build has it, nothing where it does not.
#define DXF_KERNEL_FORM_BUILT_(form)                                                                                   \
    KernelForm{#form,                                                                                                  \
               form_runs(Form::form),                                                                                  \
               form::lf_bits64,                                                                                        \
               form::ctrl_z_bits64,                                                                                    \
               form::has_ctrl_z128,                                                                                    \
               form::trailing_zeros,                                                                                   \
               form::keyword_bits,                                                                                     \
               form::may_begin_keyword,                                                                                \
               form::short_line,                                                                                       \
               form::may_be_code_zero_text,                                                                            \
               form::is_code_zero_text,                                                                                \
               form::put_plain_value,                                                                                  \
               form::put_plain_exponent,                                                                               \
               form::pair_bits},
#define DXF_KERNEL_FORM_(form, built, ...)                                                                             \
    DXF_IF(built, DXF_KERNEL_FORM_BUILT_(form))                                                                        \
    DXF_IF_NOT(built,                                                                                                  \
               KernelForm{#form, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,        \
                          nullptr, nullptr, nullptr, nullptr}, )

inline const std::vector<KernelForm> &kernel_forms()
{
    static const std::vector<KernelForm> forms = {DXF_FORMS(DXF_KERNEL_FORM_, )};
    return forms;
}
