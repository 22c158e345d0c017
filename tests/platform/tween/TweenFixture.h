#pragma once
// A runtime with a tween system, and helpers to run it frame by frame.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/scene/Assert.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/Tweens.h"

namespace sf::test {

class TweenFixture : public ::testing::Test {
protected:
    Runtime rt;
    TweenSystem tweens{rt};
    ~TweenFixture() override { rt.removeSystem(&tweens); }

    SceneObject* object(const char* name, Vec3 position = {}, SceneObject* parent = nullptr) {
        SceneObject* o = rt.createObject(name, parent);
        o->setLocalPosition(position);
        return o;
    }
    void run(int frames, float dt = 1.f / 60) {
        for (int i = 0; i < frames; ++i) rt.frame(dt);
    }
    // Frames until the tween is over; -1 if it is still running after `limit`.
    int framesUntilDone(Tween t, int limit = 10000, float dt = 1.f / 60) {
        for (int i = 1; i <= limit; ++i) {
            rt.frame(dt);
            if (!t.isActive()) return i;
        }
        return -1;
    }
};

// Turns SF_ASSERT into an exception for the scope of one test.
class ThrowingAsserts {
public:
    ThrowingAsserts() : previous_(setAssertHandler(&raise)) {}
    ~ThrowingAsserts() { setAssertHandler(previous_); }

private:
    static void raise(const char*, const char*, int, const char* message) { throw std::logic_error(message); }
    AssertHandler previous_;
};

inline void expectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace sf::test
