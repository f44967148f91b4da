// The loops built in each form of the kernels (the LF map, the search for
// byte 26, the record loop and the cut's scan): a test suite made with
// DXF_EACH_LOOP_FORM runs each of its tests in every form of the list
// (kernels.h, DXF_FORMS), and reports a form this build lacks or this
// machine cannot run as skipped.
#pragma once

#include "kernels.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// A form is shown by its name in the tests' names and messages.
inline void PrintTo(Form form, std::ostream *os)
{
    *os << form_name(form);
}

// Every form of the list, in its order.
inline std::vector<Form> every_form()
{
    std::vector<Form> forms;
    for (unsigned i = 0; i < form_count; i++)
        forms.push_back(static_cast<Form>(i));
    return forms;
}

class EachLoopForm : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override
    {
        if (!kernels_choose(GetParam()))
            GTEST_SKIP() << "the " << form_name(GetParam())
                         << " loops are not in this build, or this machine cannot run them";
    }
    void TearDown() override { kernels_choose(best_form()); }
};

#define DXF_EACH_LOOP_FORM(suite)                                                                                      \
    class suite : public EachLoopForm {};                                                                              \
    INSTANTIATE_TEST_SUITE_P(EachLoopForm, suite, ::testing::ValuesIn(every_form()),                                   \
                             [](const ::testing::TestParamInfo<Form> &p) { return std::string(form_name(p.param)); })
