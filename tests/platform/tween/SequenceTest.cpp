/*
 * Plays sequences frame by frame on the fixture's runtime and compares the order and frame number
 * of their callbacks with a timeline worked out by hand. Each test builds its sequence completely
 * before the first frame, since a sequence that has started takes no more children. Callbacks
 * write to one shared log, so its order also shows what ran first within a single frame. At the
 * default step of 1/60 s, a time in seconds times 60 gives the expected frame.
 */
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/tween/TweenFixture.h"

namespace sf::test {
namespace {

class Sequences : public TweenFixture {
protected:
    std::vector<std::pair<std::string, uint64_t>> log;  // what, frame
    // The frame is read when the callback fires, not when it is made. The callback keeps only the
    // pointer to the text, so pass a string literal or something else that outlives the tween.
    TweenCallback note(const char* what) {
        return [this, what] { log.emplace_back(what, rt.frameCount()); };
    }
    using Log = std::vector<std::pair<std::string, uint64_t>>;
};

TEST_F(Sequences, AppendJoinIntervalAndCallbackLayOutTheTimeline) {
    SceneObject* a = object("A");
    SceneObject* b = object("B");
    Sequence s = makeSequence(rt);
    // A runs from 0 to 0.5 s and B beside it from 0 to 0.25 s. The interval moves the callback to
    // 0.75 s, and C waits 0.1 s, then runs from 0.85 to 1.35 s. In frames the ends are 15, 30, 45
    // and 81.
    s.append(moveTo(*a, {3, 0, 0}, 0.5f).setEase(Ease::Linear).onComplete(note("A")))
        .join(scaleTo(*b, 2, 0.25f).onComplete(note("B")))
        .appendInterval(0.25f)
        .appendCallback(note("callback"))
        .append(moveTo(*a, {3, 6, 0}, 0.5f).setDelay(0.1f).setEase(Ease::Linear).onComplete(note("C")));
    s.onComplete(note("sequence"));
    EXPECT_NEAR(s.duration(), 1.35f, 1e-6f);
    EXPECT_EQ(tweens.liveCount(), 1u) << "children play only as part of the sequence";

    run(60);
    // C started where A left the object: 0.15 s into its 0.5 s at t = 1.
    expectVec(a->position(), {3, 1.8f, 0});
    run(30);
    EXPECT_EQ(log, (Log{{"B", 15}, {"A", 30}, {"callback", 45}, {"C", 81}, {"sequence", 81}}));
    EXPECT_EQ(a->position(), Vec3(3, 6, 0));
    EXPECT_FALSE(s.isActive());
}

TEST_F(Sequences, ChildrenPassedInOneLongStepRunInOrder) {
    SceneObject* a = object("A");
    Sequence s = makeSequence(*a);
    // The relative move must take its start when its turn comes: 5 + 1 = 6. Taken while building,
    // with the object still at 0, it would end at 1.
    s.append(moveTo(*a, {5, 0, 0}, 0.1f).onComplete(note("first")))
        .append(moveTo(*a, {1, 0, 0}, 0.1f).setRelative().onComplete(note("second")))
        .appendCallback(note("callback"));
    s.onComplete(note("sequence"));
    rt.frame(0.3f);
    EXPECT_EQ(log, (Log{{"first", 1}, {"second", 1}, {"callback", 1}, {"sequence", 1}}));
    EXPECT_EQ(a->position(), Vec3(6, 0, 0)) << "the second move starts where the first ended";
}

TEST_F(Sequences, LoopingReplaysTheChildrenFromTheirStartValues) {
    SceneObject* a = object("A");
    int childDone = 0, sequenceDone = 0;
    Sequence s = makeSequence(rt);
    s.append(moveTo(*a, {10, 0, 0}, 1).setEase(Ease::Linear).onComplete([&] { ++childDone; }));
    s.setLoops(2).onComplete([&] { ++sequenceDone; });
    // 90 frames are 1.5 s, halfway through the second pass. Reading 5 shows that the pass began
    // again at 0 and not at the 10 where the first one ended.
    run(90);
    EXPECT_NEAR(a->position().x, 5, 1e-3f);
    EXPECT_EQ(framesUntilDone(s) + 90, 120);
    EXPECT_EQ(childDone, 2);
    EXPECT_EQ(sequenceDone, 1);
    EXPECT_EQ(a->position().x, 10);

    Sequence endless = makeSequence(rt);
    endless.append(moveTo(*a, {0, 0, 0}, 1).setEase(Ease::Linear)).setLoops(-1);
    // 615 frames are 10.25 s, a quarter into the eleventh pass from 10 down to 0, which gives 10 -
    // 2.5 = 7.5.
    run(615);
    EXPECT_NEAR(a->position().x, 7.5f, 1e-3f);
    EXPECT_TRUE(endless.isActive());
}

TEST_F(Sequences, NestedSequencesAndTheSequencesOwnDelay) {
    SceneObject* a = object("A");
    Sequence inner = makeSequence(rt);
    inner.append(moveTo(*a, {1, 0, 0}, 0.25f)).append(moveTo(*a, {1, 1, 0}, 0.25f));
    Sequence outer = makeSequence(rt);
    outer.append(inner).append(scaleTo(*a, 3, 0.5f).onComplete(note("scale")));
    outer.setDelay(0.5f);
    // The sequence's own delay is not part of its duration: 0.25 + 0.25 + 0.5 = 1 s. With the 0.5
    // s delay in front, it ends at 1.5 s, frame 90.
    EXPECT_NEAR(outer.duration(), 1.f, 1e-6f);
    run(45);
    expectVec(a->position(), {1, 0, 0});
    EXPECT_EQ(framesUntilDone(outer) + 45, 90);
    EXPECT_EQ(a->position(), Vec3(1, 1, 0));
    EXPECT_EQ(a->localScale(), Vec3(3, 3, 3));
    EXPECT_EQ(log, (Log{{"scale", 90}}));
}

TEST_F(Sequences, AChildWhoseTargetIsDestroyedDropsOutAndTheRestPlaysOn) {
    SceneObject* a = object("A");
    SceneObject* b = object("B");
    SceneObject* c = object("C");
    Sequence s = makeSequence(rt);
    s.append(moveTo(*a, {1, 0, 0}, 0.5f).onComplete(note("A")))
        .append(moveTo(*b, {1, 0, 0}, 0.5f).onUpdate(note("B update")).onComplete(note("B")))
        .append(moveTo(*c, {1, 0, 0}, 0.5f).onComplete(note("C")));
    s.onComplete(note("sequence"));
    run(10);
    // B's object goes at frame 10, before B's turn at frame 30. Its half second stays in the
    // timeline as a gap, so C still ends at frame 90 and not at 60.
    rt.destroy(b);
    run(100);
    EXPECT_EQ(log, (Log{{"A", 30}, {"C", 90}, {"sequence", 90}}));

    // The sequence's owner going takes the whole sequence with it.
    SceneObject* owner = object("Owner");
    log.clear();
    Sequence owned = makeSequence(*owner);
    owned.append(moveTo(*a, {2, 0, 0}, 0.5f).onComplete(note("child"))).onComplete(note("owned"));
    run(10);
    rt.destroyImmediate(owner);
    EXPECT_FALSE(owned.isActive());
    run(60);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tweens.liveCount(), 0u);
}

TEST_F(Sequences, KillingTheSequenceFromAChildsCallbackStopsIt) {
    SceneObject* a = object("A");
    SceneObject* b = object("B");
    Sequence s = makeSequence(rt);
    // A and the joined move both end at frame 15, but A is stepped first. Its callback kills the
    // sequence before the joined move gets its last step.
    s.append(moveTo(*a, {1, 0, 0}, 0.25f).onComplete([&] {
         note("A")();
         s.kill();
     }))
        .join(moveTo(*b, {0, 1, 0}, 0.25f).onComplete(note("joined")))
        .append(moveTo(*b, {1, 0, 0}, 0.25f).onComplete(note("B")));
    s.onComplete(note("sequence"));
    run(60);
    EXPECT_EQ(log, (Log{{"A", 15}}));
    EXPECT_FALSE(s.isActive());
    EXPECT_LT(b->position().y, 1.f) << "the joined tween after A in the same step never ended";
}

TEST_F(Sequences, CompletingTheSequenceFromAChildsCallbackPlaysTheRest) {
    SceneObject* a = object("A");
    Sequence s = makeSequence(rt);
    s.append(moveTo(*a, {1, 0, 0}, 0.25f).onComplete([&] {
         note("A")();
         s.kill(true);
     }))
        .append(moveTo(*a, {1, 2, 0}, 0.25f).onComplete(note("B")));
    s.onComplete(note("sequence"));
    // Left alone, B would end at frame 30. The log puts it at 15, inside A's callback, and A is
    // not reported a second time.
    run(30);
    EXPECT_EQ(log, (Log{{"A", 15}, {"B", 15}, {"sequence", 15}}));
    EXPECT_EQ(a->position(), Vec3(1, 2, 0));
}

TEST_F(Sequences, KillWithCompletePlaysTheRestToTheEndInOrder) {
    SceneObject* a = object("A");
    Sequence s = makeSequence(rt);
    s.append(moveTo(*a, {5, 0, 0}, 1).onComplete(note("A")))
        .append(moveTo(*a, {0, 1, 0}, 1).setRelative().onComplete(note("B")))
        .appendCallback(note("callback"));
    s.onComplete(note("sequence"));
    run(5);
    // Only 5 of the 120 frames have played. The rest ends at once, in order, and the relative move
    // still starts from the finished first one: (5, 0, 0) + (0, 1, 0).
    s.kill(true);
    EXPECT_EQ(log, (Log{{"A", 5}, {"B", 5}, {"callback", 5}, {"sequence", 5}}));
    EXPECT_EQ(a->position(), Vec3(5, 1, 0));
}

TEST_F(Sequences, BuildingMistakesAreCaught) {
    ThrowingAsserts asserts;
    SceneObject* a = object("A");
    Tween advanced = moveTo(*a, {1, 0, 0}, 1);
    Sequence started = makeSequence(rt);
    started.append(moveTo(*a, {0, 1, 0}, 1));
    // One frame is enough to start both the loose tween and the sequence, and from then on neither
    // can be used for building.
    run(1);
    EXPECT_THROW(makeSequence(rt).append(advanced), std::logic_error);
    EXPECT_THROW(started.append(moveTo(*a, {0, 0, 1}, 1)), std::logic_error);
    Sequence first = makeSequence(rt);
    Tween shared = scaleTo(*a, 2, 1);
    first.append(shared);
    EXPECT_THROW(makeSequence(rt).join(shared), std::logic_error);
    Sequence inner = makeSequence(rt);
    first.append(inner);
    // The inner sequence already belongs to the first one, so adding the first to it would close a
    // loop.
    EXPECT_THROW(inner.append(first), std::logic_error);

    // A sequence that is gone takes nothing, and what it was given does not play alone.
    SceneObject* b = object("B");
    Sequence gone = makeSequence(rt);
    gone.kill();
    Tween orphan = moveTo(*b, {1, 0, 0}, 0.1f);
    // This is no assertion failure: the call returns and ends the tween it was given. The ten
    // frames afterwards are longer than its 0.1 s, so a tween left playing would have moved the
    // object.
    gone.append(orphan);
    EXPECT_FALSE(orphan.isActive());
    run(10);
    EXPECT_EQ(b->position(), Vec3());
}

}  // namespace
}  // namespace sf::test
