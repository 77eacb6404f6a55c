// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names a parameterised test's rows by what they are, not by their number:
// "Stepping/next_on_the_last_wraps_to_the_first" instead of "Stepping/1".

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testing_support {

// `Field` is the member of the row's struct that says what the row is.
template <auto Field>
struct CaseName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        std::string name;
        for (const char c : std::string(info.param.*Field))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    }
};

}  // namespace testing_support
