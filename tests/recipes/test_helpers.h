// Small checks the recipe tests share: closeness of two points, and how many
// times the game asked the host for one method.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/geometry.h"
#include "engine/log.h"

namespace recipetest {

inline void expectNear(eng::Vec2 actual, eng::Vec2 expected, const std::string& what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// A host call is traced as its method name, alone or followed by its
// arguments in brackets or after a space.
inline long hostCalls(const std::string& method) {
    long n = 0;
    for (const std::string& call : eng::trace::of("host")) {
        n += call == method || call.rfind(method + "(", 0) == 0 || call.rfind(method + " ", 0) == 0;
    }
    return n;
}

}  // namespace recipetest
