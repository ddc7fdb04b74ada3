// Names each case of a parameterised test after its `name` field.
#ifndef ESKERWYN_CASE_NAME_H
#define ESKERWYN_CASE_NAME_H

#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

#endif
