// Starting, advancing and completing tweens must not touch the heap once the pool has grown:
// every operator new in this test binary is counted.
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "tests/platform/tween/TweenFixture.h"

namespace sf::test {
namespace {

using TweenAllocations = TweenFixture;

TEST_F(TweenAllocations, SteadyStateChurnAllocatesNothing) {
    constexpr int kObjects = 200;
    std::vector<SceneObject*> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(object("Item"));
    int completed = 0;
    float sum = 0;
    // One round: a move with callbacks on every object, a jump sequence on every fourth,
    // a value tween on every eighth, all run to the end.
    auto round = [&] {
        for (int i = 0; i < kObjects; ++i) {
            SceneObject& o = *objects[size_t(i)];
            Vec3 target{float(i), 1, 2};
            moveTo(o, target, 0.2f)
                .setEase(Ease::OutBack)
                .onUpdate([&sum, target] { sum += target.x; })
                .onComplete([&completed, i, target] { completed += i >= 0 && target.y > 0; });
            if (i % 4 == 0) {
                Sequence s = makeSequence(o);
                s.append(jumpTo(o, target, 1, 2, 0.1f)).join(scaleTo(o, 2, 0.1f)).appendInterval(0.05f);
                s.appendCallback([&completed] { ++completed; });
            }
            if (i % 8 == 0) tweenFloat(o, [&sum] { return sum; }, [&sum](float v) { sum = v; }, 1.f, 0.1f);
        }
        for (int f = 0; f < 14; ++f) tweens.tweens(1.f / 60);
    };
    round();  // grows the pool and the lists
    round();
    ASSERT_EQ(tweens.liveCount(), 0u);
    long before = allocationCount();
    for (int r = 0; r < 5; ++r) round();
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_EQ(completed, 7 * (kObjects + kObjects / 4));
}

}  // namespace
}  // namespace sf::test
