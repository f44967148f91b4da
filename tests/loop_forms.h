// The loops built in more than one form (the LF map, the record loop and
// the cut's scan, in the build's simd form and for avx2): a test suite made with
// DXF_EACH_LOOP_FORM runs each of its tests in both, and reports the avx2
// one as skipped on a machine without AVX2.
#pragma once

#include "kernels.h"

#include <gtest/gtest.h>
#include <string>

class EachLoopForm : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam() && !avx2_runs())
            GTEST_SKIP() << "the avx2 loops are not in this build, or this machine cannot run them";
        kernels_choose_avx2(GetParam());
    }
    void TearDown() override { kernels_choose_avx2(true); }
};

#define DXF_EACH_LOOP_FORM(suite)                                                                                      \
    class suite : public EachLoopForm {                                                                                \
    };                                                                                                                 \
    INSTANTIATE_TEST_SUITE_P(EachLoopForm, suite, ::testing::Bool(),                                                   \
                             [](const ::testing::TestParamInfo<bool> &p) { return std::string(p.param ? "avx2" : "simd"); })
