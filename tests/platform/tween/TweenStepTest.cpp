// A tween without an update callback is stepped from the system's compact list; one with a
// callback through its record. Both must move their object bit for bit alike, take changes
// made while they play, end, die with their object and keep their order.
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/tween/TweenFixture.h"

namespace sf::test {
namespace {

using TweenSteps = TweenFixture;

// One row of the comparison. The start function runs once for each of two objects, so it must
// build the same tween from whichever object it is given.
struct StepCase {
    const char* name;
    std::function<Tween(SceneObject&)> start;
    // Applied to the playing tween after a few steps (may be empty).
    std::function<void(Tween&)> change;
};

TEST_F(TweenSteps, WithAndWithoutAnUpdateCallbackTheObjectMovesAlike) {
    // These values have no exact float form, so a different order of arithmetic in the two paths
    // is likely to show up in the last bits.
    const Vec3 end{1e-3f, 123.456f, -0.3f};
    const std::vector<StepCase> cases = {
        {"move", [&](SceneObject& o) { return moveTo(o, end, 0.7f); }, {}},
        {"local move, yoyo", [&](SceneObject& o) { return localMoveTo(o, end, 0.3f).setLoops(3, LoopType::Yoyo); }, {}},
        {"move, incremental, delayed",
         [&](SceneObject& o) { return moveTo(o, end, 0.25f).setLoops(3, LoopType::Incremental).setDelay(0.1f); }, {}},
        {"jump", [&](SceneObject& o) { return jumpTo(o, end, 2.f, 3, 0.9f).setEase(Ease::InOutSine); }, {}},
        {"local jump, endless restart",
         [&](SceneObject& o) { return localJumpTo(o, end, 1.f, 1, 0.2f).setLoops(-1); }, {}},
        {"scale, back", [&](SceneObject& o) { return scaleTo(o, end, 0.5f).setEase(Ease::OutBack); }, {}},
        {"euler turn", [&](SceneObject& o) { return rotateTo(o, {12.5f, 250.3f, -33.3f}, 0.6f, RotateMode::Euler); }, {}},
        {"local euler turn, relative",
         [&](SceneObject& o) { return localRotateTo(o, {0, 90, 45}, 0.4f, RotateMode::Euler).setRelative(); }, {}},
        {"ease changed while playing", [&](SceneObject& o) { return moveTo(o, end, 0.8f); },
         [](Tween& t) { t.setEase(Ease::InBounce); }},
        {"duration changed while playing", [&](SceneObject& o) { return moveTo(o, end, 0.8f); },
         [](Tween& t) { t.setDuration(2.f); }},
        {"made endless while playing", [&](SceneObject& o) { return scaleTo(o, 3.f, 0.3f); },
         [](Tween& t) { t.setLoops(-1, LoopType::Yoyo); }},
        {"ended early", [&](SceneObject& o) { return moveTo(o, end, 1.f).setLoops(2, LoopType::Incremental); },
         [](Tween& t) { t.kill(true); }},
        {"stopped", [&](SceneObject& o) { return jumpTo(o, end, 1.f, 2, 1.f); }, [](Tween& t) { t.kill(); }},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent is moved and turned so that world and local targets differ. The cases that
        // move in world space then have to convert, and both paths must convert alike.
        SceneObject* parent = object("Parent", {1, 2, 3});
        parent->setLocalEulerAngles({0, 30, 10});
        SceneObject* plain = object("Plain", {0.1f, -3.3f, 7.77f}, parent);
        SceneObject* watched = object("Watched", {0.1f, -3.3f, 7.77f}, parent);
        int plainEnds = 0, watchedEnds = 0;
        Tween a = c.start(*plain).onComplete([&] { ++plainEnds; });
        // The empty callback does nothing itself; having one is what sends this tween through its
        // record.
        Tween b = c.start(*watched).onUpdate([] {}).onComplete([&] { ++watchedEnds; });
        // 200 frames are 3.3 s, longer than any of the finite cases, so their ends are compared
        // too. The change comes after nine frames, or 0.15 s, while even the 0.3 s scale is only
        // half done.
        for (int f = 0; f < 200; ++f) {
            if (f == 9 && c.change) {
                c.change(a);
                c.change(b);
            }
            rt.frame(1.f / 60);
            // The comparison is exact on purpose, with no tolerance. Local values are enough
            // because both objects share a parent.
            ASSERT_EQ(plain->localPosition(), watched->localPosition()) << "frame " << f;
            ASSERT_EQ(plain->localScale(), watched->localScale()) << "frame " << f;
            ASSERT_EQ(plain->localRotation(), watched->localRotation()) << "frame " << f;
            ASSERT_EQ(a.isActive(), b.isActive()) << "frame " << f;
        }
        // The counts are compared with each other and not with a fixed number, since some cases
        // complete while the endless ones never do.
        EXPECT_EQ(plainEnds, watchedEnds);
        // The endless cases are still playing here. Their callbacks refer to counters that belong
        // to this round of the loop, so the tweens must end before it does.
        a.kill();
        b.kill();
        rt.destroyImmediate(parent);
    }
}

TEST_F(TweenSteps, TheLaterTweenOnAnObjectWinsWhicheverWayEachIsStepped) {
    for (bool laterWatched : {false, true}) {
        SCOPED_TRACE(laterWatched ? "later one with a callback" : "earlier one with a callback");
        SceneObject* o = object("Box");
        SceneObject* twin = object("Twin");
        Tween first = moveTo(*o, {10, 0, 0}, 1);
        // Both tweens write the whole position, so the one stepped last decides where the object
        // is. If the two paths swapped their order, the box would part from its twin.
        Tween second = moveTo(*o, {0, 0, 10}, 2).setEase(Ease::Linear);
        (laterWatched ? second : first).onUpdate([] {});
        // The same pair, both with callbacks.
        moveTo(*twin, {10, 0, 0}, 1).onUpdate([] {});
        moveTo(*twin, {0, 0, 10}, 2).setEase(Ease::Linear).onUpdate([] {});
        // The first tween ends at frame 60 and the second at 120. Stopping at 70 covers the frames
        // with both playing, the end of the first and ten frames of the second alone.
        for (int f = 0; f < 70; ++f) {
            rt.frame(1.f / 60);
            ASSERT_EQ(o->position(), twin->position()) << "frame " << f;
        }
        first.kill();
        second.kill();
        rt.destroyImmediate(o);
        rt.destroyImmediate(twin);
    }
}

TEST_F(TweenSteps, AnObjectDestroyedWhileItsTweenPlaysIsNeverWrittenAgain) {
    SceneObject* deferred = object("Deferred");
    SceneObject* early = object("Early");
    SceneObject* later = object("Later");
    Tween onDeferred = moveTo(*deferred, {1, 0, 0}, 1);
    Tween onEarly = scaleTo(*early, 2, 1);
    bool destroyNow = false;
    // Stepped before Later in the same step, and destroys it from its callback.
    moveTo(*object("Killer"), {1, 0, 0}, 1).onUpdate([&] {
        // The object is looked up by path each time instead of through a kept pointer, because
        // this callback goes on running after the object is gone. A null result then skips the
        // call.
        if (SceneObject* victim = destroyNow ? rt.findByPath("Later") : nullptr) rt.destroyImmediate(victim);
    });
    Tween onLater = jumpTo(*later, {1, 0, 0}, 1, 1, 1);
    run(5);  // all of them playing
    // Three ways to lose the object: a deferred destroy, an immediate one between frames, and an
    // immediate one in the middle of a step, before the object's own tween has had its turn.
    rt.destroy(deferred);
    rt.destroyImmediate(early);
    destroyNow = true;
    run(1);
    EXPECT_FALSE(onDeferred.isActive());
    EXPECT_FALSE(onEarly.isActive());
    EXPECT_FALSE(onLater.isActive());
    // Together with the six frames before, this outlasts the one-second tween on the surviving
    // object, so nothing may be left alive.
    run(60);
    EXPECT_EQ(tweens.liveCount(), 0u);
}

}  // namespace
}  // namespace sf::test
