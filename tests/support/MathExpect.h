#pragma once
// Component-wise closeness of vectors, with a label for the failure message.
#include <gtest/gtest.h>

#include "platform/math/Math.h"

namespace sf::test {

inline void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace sf::test
