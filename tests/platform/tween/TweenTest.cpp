/*
 * Exercises the tween engine by starting tweens on scene objects or plain values, stepping the
 * runtime a fixed number of frames and comparing the result with a worked-out value. The fixture
 * supplies the shared runtime `rt`, the tween system `tweens` and the helpers that create objects
 * and run frames; a frame lasts 1/60 s unless a test passes its own step. Intermediate positions
 * are compared with a tolerance, while finished transforms are mostly compared with ==, because a
 * tween must land on its end value and not merely near it. Callbacks write into locals of the
 * test, so those locals are declared before the tween that captures them. The last test builds its
 * own runtimes, one of them without a tween system.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/tween/TweenFixture.h"

namespace sf::test {
namespace {

using TweenBasics = TweenFixture;

// Awkward values, so that from + (to - from) * 1 would not reproduce them bit for bit.
constexpr Vec3 kFrom{0.1f, -3.3f, 7.77f};
constexpr Vec3 kEnd{1e-3f, 123.456f, -0.3f};
// The y angle is over 180, so the short way round and the way by numbers lead through different
// rotations to the same end.
constexpr Vec3 kEuler{12.5f, 250.3f, -33.3f};

// Builds two identical objects per case, tweens one, gives the other the end value through its
// setter, and asks for exact equality. Whatever rounding the setter does, such as turning a world
// position into a local one, is then expected of the tween as well.
TEST_F(TweenBasics, EachTransformTweenEndsExactlyOnItsEndValue) {
    // Position, rotation and scale all differ from the defaults, so a tween that mixed up world
    // and local space under this parent would end somewhere else.
    SceneObject* parent = object("Parent", {1, 2, 3});
    parent->setLocalEulerAngles({0, 30, 10});
    parent->setLocalScale({2, 2, 2});
    // A reference object gets the end value through the plain setter.
    struct Case {
        const char* name;
        // True puts both the tweened object and its reference under Parent.
        bool parented;
        std::function<Tween(SceneObject&)> start;
        std::function<void(SceneObject&)> reference;
        std::function<bool(const SceneObject&, const SceneObject&)> same;
    };
    // Comparing local values is enough for the world-space cases too, since both objects of a case
    // have the same parent.
    auto samePos = [](const SceneObject& a, const SceneObject& b) { return a.localPosition() == b.localPosition(); };
    auto sameRot = [](const SceneObject& a, const SceneObject& b) { return a.localRotation() == b.localRotation(); };
    const Case cases[] = {
        {"move", false, [](SceneObject& o) { return moveTo(o, kEnd, 0.51f); },
         [](SceneObject& o) { o.setPosition(kEnd); }, samePos},
        {"local move", true, [](SceneObject& o) { return localMoveTo(o, kEnd, 0.51f); },
         [](SceneObject& o) { o.setLocalPosition(kEnd); }, samePos},
        {"jump", false, [](SceneObject& o) { return jumpTo(o, kEnd, 2.f, 3, 0.51f); },
         [](SceneObject& o) { o.setPosition(kEnd); }, samePos},
        {"local jump", true, [](SceneObject& o) { return localJumpTo(o, kEnd, 2.f, 2, 0.51f); },
         [](SceneObject& o) { o.setLocalPosition(kEnd); }, samePos},
        {"rotate", false, [](SceneObject& o) { return rotateTo(o, kEuler, 0.51f); },
         [](SceneObject& o) { o.setEulerAngles(kEuler); }, sameRot},
        {"rotate under a parent", true, [](SceneObject& o) { return rotateTo(o, kEuler, 0.51f); },
         [](SceneObject& o) { o.setEulerAngles(kEuler); }, sameRot},
        {"local rotate", true, [](SceneObject& o) { return localRotateTo(o, kEuler, 0.51f); },
         [](SceneObject& o) { o.setLocalEulerAngles(kEuler); }, sameRot},
        {"rotate by Euler angles", false, [](SceneObject& o) { return rotateTo(o, kEuler, 0.51f, RotateMode::Euler); },
         [](SceneObject& o) { o.setEulerAngles(kEuler); }, sameRot},
        {"scale", true, [](SceneObject& o) { return scaleTo(o, kEnd, 0.51f); },
         [](SceneObject& o) { o.setLocalScale(kEnd); },
         [](const SceneObject& a, const SceneObject& b) { return a.localScale() == b.localScale(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = object("Moved", kFrom, c.parented ? parent : nullptr);
        // Both twins start from the same rotation, and it is not the identity, so a rotation tween
        // has a real start value to blend from.
        o->setLocalEulerAngles({5, 10, 15});
        SceneObject* ref = object("Reference", kFrom, c.parented ? parent : nullptr);
        ref->setLocalEulerAngles({5, 10, 15});
        c.reference(*ref);
        // OutBack runs past the end and comes back, so the last step has to settle on the end
        // value from beyond it.
        Tween t = c.start(*o).setEase(Ease::OutBack);
        // 0.51 s is 30.6 frames, so frame 31 is the first to reach the duration. It also passes
        // it, and the surplus time must not carry the value beyond the end.
        EXPECT_EQ(framesUntilDone(t), 31);
        EXPECT_TRUE(c.same(*o, *ref));
    }
}

TEST_F(TweenBasics, ColourTweenEndsExactlyOnItsEndValue) {
    SceneObject* o = object("Label");
    Color c{0.1f, 0.2f, 0.3f, 0.4f};
    const Color end{0.7f, 0.01f, 0.93f, 0.05f};
    // The tween works on `c` only through these two lambdas. They hold it by reference, so `c` has
    // to outlive the tween, which the next line plays to its end.
    Tween t = tweenColor(*o, [&] { return c; }, [&](Color v) { c = v; }, end, 0.3f).setEase(Ease::InOutFlash);
    EXPECT_EQ(framesUntilDone(t), 18);
    EXPECT_EQ(c, end);
}

TEST_F(TweenBasics, CompletesOnTheFrameItsDurationIsReached) {
    struct Case {
        int fps;
        float duration, delay;
        // Counted from 1 for the first step after the start, delay included: 0.25 s and 0.5 s at
        // 60 fps make 15 + 30 = 45.
        int frame;
    } cases[] = {
        {60, 0.5f, 0, 30},
        {50, 0.5f, 0, 25},  // 0.02f is a little less than 0.02: 25 frames must still do
        {30, 1.f, 0, 30},
        {60, 0.5f, 0.25f, 45},
        {60, 0, 0, 1},  // nothing to play: done in the first step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, " + std::to_string(c.duration) + " s");
        SceneObject* o = object("Box");
        uint64_t completedOn = 0;
        Tween t = moveTo(*o, {1, 0, 0}, c.duration).setDelay(c.delay).onComplete([&] { completedOn = rt.frameCount(); });
        // The runtime is shared by all the cases and its frame count keeps rising, so the number
        // of this tween's first frame is noted before any step is run.
        uint64_t first = rt.frameCount() + 1;
        EXPECT_EQ(framesUntilDone(t, 1000, 1.f / float(c.fps)), c.frame);
        // Checks the frame seen inside the callback, not just when the handle went inactive. In
        // the second case the first frame is 31 and completion comes on 55: 55 - 31 + 1 = 25.
        EXPECT_EQ(completedOn - first + 1, uint64_t(c.frame));
        EXPECT_EQ(o->position(), Vec3(1, 0, 0));
    }
}

TEST_F(TweenBasics, TheStartValueIsReadWhenTheDelayIsOver) {
    SceneObject* o = object("Box");
    moveTo(*o, {10, 0, 0}, 1).setDelay(0.5f).setEase(Ease::Linear);
    // 15 frames are 0.25 s, half of the delay.
    run(15);
    EXPECT_EQ(o->position(), Vec3(0, 0, 0)) << "nothing moves during the delay";
    o->setPosition({4, 0, 0});
    run(16);  // the delay ends at frame 30; frame 31 plays 1/60 s
    // From 4 to 10 is 6 units in 60 frames, so one frame adds 0.1 and x is 4.1. A start value read
    // when the tween was created would give 10 / 60, about 0.17.
    expectVec(o->position(), {4 + 6.f / 60, 0, 0});
}

TEST_F(TweenBasics, ANewTweenTakesTheObjectFromWhereItStands) {
    SceneObject* o = object("Box");
    Tween first = moveTo(*o, {10, 0, 0}, 1).setEase(Ease::Linear);
    run(30);
    Vec3 halfway = o->position();
    expectVec(halfway, {5, 0, 0});
    // A plain kill leaves the object where it is, at x = 5, and that is where the next tween has
    // to start.
    first.kill();
    moveTo(*o, {5, 6, 0}, 1).setEase(Ease::Linear);
    run(1);
    // One frame covers a sixtieth of the way from the halfway point; a start at the origin or at
    // the first tween's end would show here.
    expectVec(o->position(), lerp(halfway, Vec3(5, 6, 0), 1.f / 60));
    run(59);
    EXPECT_EQ(o->position(), Vec3(5, 6, 0));
}

TEST_F(TweenBasics, LoopsRestartYoyoAndIncrement) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        int probeFrame;
        // Each loop takes 60 frames over 10 units. Yoyo at frame 75 is 15 frames into the way
        // back: 10 - 2.5 = 7.5. Incremental at frame 90 is half of a second loop that starts at
        // 10: 15. Endless yoyo at frame 675 has 11 loops (660 frames) behind it, so the twelfth
        // runs backwards and gives 7.5.
        float atProbe;
        int doneFrame;  // -1: endless
        float finalX;
    } cases[] = {
        {"restart", 3, LoopType::Restart, 90, 5, 180, 10},
        {"yoyo, even loops end at the start", 2, LoopType::Yoyo, 75, 7.5f, 120, 0},
        {"yoyo, odd loops end at the end", 3, LoopType::Yoyo, 135, 2.5f, 180, 10},
        {"incremental", 2, LoopType::Incremental, 90, 15, 120, 20},
        {"endless restart", -1, LoopType::Restart, 615, 2.5f, -1, 0},
        {"endless yoyo", -1, LoopType::Yoyo, 675, 7.5f, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = object("Box");
        int completions = 0;
        // The callback counts completions of the whole tween: the finite cases expect one after
        // the last loop, not one per loop.
        Tween t = moveTo(*o, {10, 0, 0}, 1).setEase(Ease::Linear).setLoops(c.loops, c.type).onComplete([&] {
            ++completions;
        });
        run(c.probeFrame);
        EXPECT_NEAR(o->position().x, c.atProbe, 1e-3f);
        if (c.doneFrame < 0) {
            EXPECT_TRUE(t.isActive());
            EXPECT_EQ(completions, 0);
            // An endless tween has to be stopped by hand, or it would go on running through the
            // remaining cases.
            t.kill();
            continue;
        }
        // The helper counts from the probe on, so the frames already run are added to get the
        // total.
        EXPECT_EQ(framesUntilDone(t) + c.probeFrame, c.doneFrame);
        EXPECT_EQ(o->position().x, c.finalX);
        EXPECT_EQ(completions, 1);
    }
}

// Samples the jump in 1 ms steps and splits each position into the point on the straight line and
// the height above it. The height must never go below the line, must peak at `power`, and must
// have as many peaks as there are jumps.
TEST_F(TweenBasics, JumpLandsExactlyAndEachHopRisesPowerAboveTheStraightPath) {
    for (int jumps : {1, 2}) {
        SCOPED_TRACE(std::to_string(jumps) + " jumps");
        const Vec3 from{0, 1, 0}, end{6, -1, 3};
        const float power = 1.5f;
        SceneObject* o = object("Item", from);
        Tween t = jumpTo(*o, end, power, jumps, 1.f);  // default ease on the straight part
        float maxDeviation = 0;
        int peaks = 0;
        float prev = 0, prevPrev = 0;
        int frames = 0;
        // The limit of 2000 frames, twice the expected number, turns a tween that never ends into
        // a failed test instead of a hang.
        while (t.isActive() && frames < 2000) {
            rt.frame(0.001f);
            ++frames;
            Vec3 p = o->position();
            // Straight path: y follows x and z as the line from start to end does.
            float s = (p.x - from.x) / (end.x - from.x);
            EXPECT_NEAR(p.z, from.z + s * (end.z - from.z), 1e-4f);
            // The end lies 2 units below the start, so the height has to be measured from the
            // sloping line and not from the start: at s = 0.5 the line is at y = 0.
            float deviation = p.y - (from.y + s * (end.y - from.y));
            EXPECT_GE(deviation, -1e-4f);
            maxDeviation = std::max(maxDeviation, deviation);
            // Counts a peak one sample late, when the previous height was above the one before it
            // and is not below the current one. With > on one side and >= on the other, a flat top
            // of two equal samples counts once. The threshold of half the power, 0.75 here, keeps
            // rounding noise near the ground from counting.
            if (prev > prevPrev && prev >= deviation && prev > 0.5f * power) ++peaks;
            prevPrev = prev;
            prev = deviation;
        }
        EXPECT_EQ(frames, 1000);
        EXPECT_EQ(o->position(), end);
        EXPECT_NEAR(maxDeviation, power, 1e-3f);
        EXPECT_EQ(peaks, jumps);
    }
}

TEST_F(TweenBasics, RotationTakesTheShortestArcUnlessEulerAnglesAreAskedFor) {
    SceneObject* shortest = object("Shortest");
    SceneObject* euler = object("Euler");
    rotateTo(*shortest, {0, 270, 0}, 1).setEase(Ease::Linear);
    // Euler mode blends the angles as numbers. As orientations 0 and 360 are the same, so the
    // shortest arc between them would not turn at all.
    rotateTo(*euler, {0, 360, 0}, 1, RotateMode::Euler).setEase(Ease::Linear);
    run(30);
    // 270 is a quarter turn the other way: halfway is -45.
    EXPECT_NEAR(angleBetween(shortest->rotation(), Quat::euler({0, -45, 0})), 0, 0.05f);
    // A full turn by numbers: halfway faces backwards.
    expectVec(euler->forward(), {0, 0, -1}, 1e-3f);
    run(30);
    // Compared by angle, since a full turn can come out as the negated identity quaternion, which
    // is the same orientation with other numbers.
    EXPECT_NEAR(angleBetween(euler->rotation(), Quat::identity()), 0, 0.05f);
}

TEST_F(TweenBasics, RelativeEndValuesAreOffsetsFromTheStart) {
    SceneObject* o = object("Box", {2, 3, 4});
    // The end is worked out per axis from the start: 2 + 1, 3 + 0 and 4 - 1 give (3, 3, 3).
    moveTo(*o, {1, 0, -1}, 0.2f).setRelative();
    SceneObject* turned = object("Turned");
    turned->setEulerAngles({0, 90, 0});
    rotateTo(*turned, {0, 90, 0}, 0.2f, RotateMode::Euler).setRelative();
    // 0.2 s is exactly 12 frames, so both tweens have just finished.
    run(12);
    EXPECT_EQ(o->position(), Vec3(3, 3, 3));
    // 90 degrees on top of the 90 already there make 180, which faces down -z; an absolute end
    // value would have left it facing along x.
    expectVec(turned->forward(), {0, 0, -1}, 1e-4f);
}

TEST_F(TweenBasics, UpdateRunsEveryStepThenCompleteOnce) {
    SceneObject* o = object("Box");
    std::string log;
    moveTo(*o, {1, 1, 1}, 0.1f).onUpdate([&] { log += 'u'; }).onComplete([&] { log += 'c'; });
    // 0.1 s takes 6 steps, and the last one still calls the update before the completion. The 4
    // frames left over show that nothing is called afterwards.
    run(10);
    EXPECT_EQ(log, "uuuuuuc");
}

TEST_F(TweenBasics, ValueTweenReadsOnceAfterTheDelayAndWritesEveryStep) {
    SceneObject* o = object("Slider");
    float value = 0;
    int reads = 0, writes = 0;
    Tween t = tweenFloat(
                  *o, [&] { ++reads; return value; }, [&](float v) { ++writes; value = v; }, 1.f, 0.25f)
                  .setDelay(0.1f)
                  .setEase(Ease::Linear);
    // 3 frames are 0.05 s, half of the delay.
    run(3);
    value = 0.5f;  // changed during the delay: the tween starts from here
    EXPECT_EQ(reads, 0);
    // Delay and duration together are 0.35 s or 21 frames, of which 3 have already run.
    EXPECT_EQ(framesUntilDone(t), 18);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(writes, 16);  // frame 6 (the delay is over, at 0 s into the play) to frame 21
    EXPECT_EQ(value, 1.f);
}

TEST_F(TweenBasics, KillWithCompleteJumpsToTheEnd) {
    SceneObject* o = object("Box");
    std::string log;
    Tween t = moveTo(*o, {5, 0, 0}, 1).setDelay(2).onUpdate([&] { log += 'u'; }).onComplete([&] { log += 'c'; });
    // Only 3 of the 120 delay frames have passed, so the tween is completed before it has played
    // at all.
    run(3);
    o->setPosition({1, 0, 0});
    t.kill(true);
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(o->position(), Vec3(5, 0, 0));
    // Completing by hand gives the callbacks one update and one completion, in the same order as a
    // normal finish.
    EXPECT_EQ(log, "uc");
    Tween endless = scaleTo(*o, 3, 1).setLoops(-1, LoopType::Yoyo);
    // 80 frames put the yoyo 20 frames into its way back. With no last loop to decide the end,
    // completing it has to give the end value 3, not the start value it was heading for.
    run(80);
    endless.kill(true);
    EXPECT_EQ(o->localScale(), Vec3(3, 3, 3));
    run(1);
    EXPECT_EQ(log, "uc") << "a killed tween calls nothing more";
}

TEST_F(TweenBasics, KillingFromCallbacksIsSafe) {
    SceneObject* o = object("Box");
    // Itself, from its update.
    int updates = 0, completes = 0;
    // The handle is declared first and assigned afterwards, so that the lambda can capture it by
    // reference; it is already set by the time the first step calls the lambda.
    Tween self;
    self = moveTo(*o, {1, 0, 0}, 1).onUpdate([&] { if (++updates == 10) self.kill(); }).onComplete([&] { ++completes; });
    run(60);
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(self.isActive());

    // Others, before and after it in the step, and one completed from inside.
    int earlierUpdates = 0, laterUpdates = 0, completedDone = 0, killerUpdates = 0;
    // Tweens step in the order they were started, so A and B come before the killer in a frame and
    // C after it. The counts at the end of the test depend on this order.
    Tween earlier = moveTo(*object("A"), {1, 0, 0}, 1).onUpdate([&] { ++earlierUpdates; });
    Tween completed = moveTo(*object("B"), {1, 0, 0}, 1).onComplete([&] { ++completedDone; });
    Tween later;
    moveTo(*object("Killer"), {1, 0, 0}, 1).onUpdate([&] {
        if (++killerUpdates != 5) return;
        earlier.kill();
        later.kill();
        completed.kill(true);
        // The second call on a tween that is already completed must do nothing, which is why the
        // completion count stays at 1.
        completed.kill(true);
    });
    later = moveTo(*object("C"), {1, 0, 0}, 1).onUpdate([&] { ++laterUpdates; });
    // Completing itself from its own update or its own setter ends it once, on the end value.
    int selfCompletes = 0;
    Tween selfComplete;
    selfComplete = moveTo(*object("D"), {2, 0, 0}, 1).onUpdate([&] {
        // `updates` is still 10 from the first part of the test, so the condition holds on D's
        // very first update.
        if (updates == 10) selfComplete.kill(true);
    }).onComplete([&] { ++selfCompletes; });
    float level = 0;
    Tween fromSetter;
    fromSetter = tweenFloat(*o, [&] { return level; }, [&](float v) {
        level = v;
        // Completes the tween while its own write is still on the stack; the end value 3 must
        // nevertheless be what remains in `level`.
        fromSetter.kill(true);
    }, 3.f, 1).onComplete([&] { ++selfCompletes; });

    run(60);
    EXPECT_EQ(rt.findByPath("D")->position(), Vec3(2, 0, 0));
    EXPECT_EQ(level, 3.f);
    EXPECT_EQ(selfCompletes, 2);
    EXPECT_EQ(earlierUpdates, 5);  // already advanced in frame 5
    EXPECT_EQ(laterUpdates, 4);    // not reached in frame 5
    EXPECT_EQ(completedDone, 1);
    // Killed, self-completed and normally finished tweens must all have given up their place by
    // now.
    EXPECT_EQ(tweens.liveCount(), 0u);
}

TEST_F(TweenBasics, DestroyedTargetKillsItsTweensSilently) {
    SceneObject* a = object("A");
    SceneObject* child = object("Child", {}, a);
    SceneObject* b = object("B");
    int calls = 0;
    auto count = [&] { ++calls; };
    Tween onA = moveTo(*a, {1, 0, 0}, 1).onUpdate(count).onComplete(count);
    Tween onChild = scaleTo(*child, 2, 1).onUpdate(count).onComplete(count);
    // Destroyed at once from inside another tween's callback, ahead of its own step.
    Tween onB = moveTo(*b, {1, 0, 0}, 1).onUpdate(count).onComplete(count);
    SceneObject* killer = object("Killer");
    moveTo(*killer, {1, 0, 0}, 1).onUpdate([&] {
        // The lookup runs every frame and finds nothing once Late is gone, hence the null check.
        if (SceneObject* victim = rt.findByPath("Late")) rt.destroyImmediate(victim);
    });
    SceneObject* late = object("Late");
    // Started after the killer's tween, so in the first frame its target is destroyed before its
    // own step comes up.
    Tween onLate = moveTo(*late, {1, 0, 0}, 1).onUpdate(count).onComplete(count);
    run(10);
    EXPECT_FALSE(onLate.isActive());
    EXPECT_EQ(calls, 30) << "A, Child and B, ten steps each; Late never";
    calls = 0;
    rt.destroy(a);  // at the end of this frame, with its child
    rt.destroyImmediate(b);
    EXPECT_FALSE(onB.isActive());
    run(1);
    // The deferred destroy lets A and Child take one more step each, while B, destroyed at once,
    // adds nothing.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(onA.isActive());
    EXPECT_FALSE(onChild.isActive());
    // Longer than the tweens had left to play, so a missed one would have completed and been
    // counted.
    run(100);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(tweens.liveCount(), 0u);
}

// A minimal component that owns a value to tween and can be destroyed while its object lives on.
struct Gauge : Component {
    float level = 0;
};

TEST_F(TweenBasics, ValueTweenOwnedByADestroyedComponentNeverWritesAgain) {
    SceneObject* o = object("Panel");
    Gauge* g = o->addComponent<Gauge>();
    int completes = 0;
    // Captures a raw pointer on purpose: a write after the component is gone would be a
    // use after free (the sanitizer build catches it).
    Tween t = tweenFloat(*g, [g] { return g->level; }, [g](float v) { g->level = v; }, 1.f, 1.f)
                  .onComplete([&] { ++completes; });
    run(10);
    // Makes sure the tween was really writing before its owner goes; otherwise the rest would
    // prove nothing.
    EXPECT_GT(g->level, 0.f);
    rt.destroy(g);
    // Only 50 frames of the tween were left, so one that survived its owner would have completed
    // in this time.
    run(100);
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenBasics, TweensStartedInTheTweenStepBeginNextFrame) {
    SceneObject* a = object("A");
    SceneObject* b = object("B");
    Tween second;
    uint64_t secondDoneOn = 0;
    // The first tween ends in frame 30 and starts the second from its completion, in the middle of
    // the tween step.
    moveTo(*a, {1, 0, 0}, 0.5f).onComplete([&] {
        second = moveTo(*b, {1, 0, 0}, 0.5f).setEase(Ease::Linear).onComplete([&] { secondDoneOn = rt.frameCount(); });
    });
    run(30);
    ASSERT_TRUE(second.isActive());
    // The new tween must not be advanced in the frame that created it.
    EXPECT_EQ(b->position(), Vec3());
    run(1);
    // One frame is 1/60 s of a 0.5 s tween, so a thirtieth of the way.
    expectVec(b->position(), {1.f / 30, 0, 0});
    run(40);
    // Frames 31 to 60 play the second half second, so two chained tweens of 0.5 s take 60 frames
    // with none lost or gained between them.
    EXPECT_EQ(secondDoneOn, 60u);
}

TEST_F(TweenBasics, StaleHandlesStayInactiveAfterTheirSlotIsReused) {
    SceneObject* o = object("Box");
    Tween old = moveTo(*o, {1, 0, 0}, 0.1f);
    run(10);
    ASSERT_FALSE(old.isActive());
    Tween fresh = moveTo(*o, {2, 0, 0}, 1);
    EXPECT_NE(old.id(), fresh.id());
    // The old handle must match on its id and not just on its slot, or these calls would stop or
    // delay the new tween.
    old.kill();
    old.setDelay(5).setEase(Ease::Linear);
    EXPECT_TRUE(fresh.isActive());
    EXPECT_EQ(Tween().id(), 0u);
    EXPECT_FALSE(Tween().isActive());
}

TEST_F(TweenBasics, KillTweensOfTakesOnlyThatOwnersTweens) {
    SceneObject* a = object("A");
    SceneObject* b = object("B");
    int completes = 0;
    moveTo(*a, {1, 0, 0}, 1).onComplete([&] { ++completes; });
    scaleTo(*a, 2, 1).onComplete([&] { ++completes; });
    Tween onB = moveTo(*b, {1, 0, 0}, 1);
    run(5);
    // The return value is the number of tweens taken, here the move and the scale, both brought to
    // their end values.
    EXPECT_EQ(killTweensOf(*a, true), 2);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(a->position(), Vec3(1, 0, 0));
    EXPECT_EQ(a->localScale(), Vec3(2, 2, 2));
    EXPECT_TRUE(onB.isActive());
    EXPECT_EQ(killTweensOf(*a), 0);
    tweens.killAll();
    EXPECT_FALSE(onB.isActive());
    EXPECT_EQ(tweens.liveCount(), 0u);
}

TEST_F(TweenBasics, SettingsFromContentApplyInOneGo) {
    SceneObject* o = object("Box");
    TweenSettings s;
    s.duration = 0.25f;
    s.delay = 0.25f;
    s.loops = 2;
    s.loopType = LoopType::Yoyo;
    s.ease = Ease::Linear;
    // The settings replace the 10 s passed to moveTo.
    Tween t = moveTo(*o, {4, 0, 0}, 10).apply(s);
    EXPECT_FLOAT_EQ(t.duration(), 0.25f);
    run(30);  // delay plus one loop
    EXPECT_NEAR(o->position().x, 4, 1e-3f);
    // The second yoyo loop takes another 15 frames and brings the box back to where it started.
    EXPECT_EQ(framesUntilDone(t), 15);
    EXPECT_EQ(o->position(), Vec3());
}

TEST(TweenSystemWiring, FactoryInstallsTheRuntimesSystemAndARuntimeWithoutOneIgnoresTweens) {
    // No tween system is installed here, so starting a tween has to return an inactive handle
    // whose setters can still be chained.
    Runtime bare;
    SceneObject* o = bare.createObject("Box");
    Tween none = moveTo(*o, {1, 0, 0}, 0.1f).setEase(Ease::Linear).onComplete([] { FAIL(); });
    EXPECT_FALSE(none.isActive());
    // An inactive tween adds no length to a sequence.
    EXPECT_EQ(makeSequence(*o).append(none).duration(), 0.f);
    bare.frame(0.2f);
    EXPECT_EQ(o->position(), Vec3());

    Runtime rt;
    std::unique_ptr<RuntimeSystem> sys = makeTweenSystem(rt);
    EXPECT_EQ(TweenSystem::of(rt), sys.get());
    SceneObject* p = rt.createObject("Box");
    Tween t = moveTo(*p, {1, 0, 0}, 0.1f);
    // A single step of 0.2 s passes the whole 0.1 s duration, and the tween must still end exactly
    // on its end value.
    rt.frame(0.2f);
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(p->position(), Vec3(1, 0, 0));
    // `sys` is declared after `rt` and so is destroyed first; it is taken out of the runtime
    // before that happens.
    rt.removeSystem(sys.get());
}

}  // namespace
}  // namespace sf::test
