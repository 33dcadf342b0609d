#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

// Names of table cases, so that a failing case says which one it is.
namespace support {

// `text` as a test name: letters and digits kept, a minus before a digit
// written "minus", every other run of characters one '_'; "empty" for no
// text.
std::string CaseName(std::string_view text);

// A name generator for INSTANTIATE_TEST_SUITE_P over cases with a `name`
// member.
struct ByCaseName
{
    template <typename Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return CaseName(info.param.name);
    }
};

} // namespace support
