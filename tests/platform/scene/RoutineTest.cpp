// Timed routines: waits, nesting, stopping, and the host's lifecycle.
#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "tests/platform/scene/SceneTestSupport.h"

namespace sf::scenetest {
namespace {

using Lines = std::vector<std::string>;

void mark(const std::string& what) { gLog->add(what + "@" + std::to_string(Runtime::current()->frameCount())); }

Routine ticker(int ticks) {
    mark("start");
    for (int i = 0; i < ticks; ++i) {
        co_await nextFrame();
        mark("tick");
    }
    mark("end");
}

Routine wakeAfter(float s) {
    co_await seconds(s);
    mark("woke");
}

Routine untilFlag(const bool* flag) {
    co_await until([flag] { return *flag; });
    mark("flag");
}

// Ticks forever, holding a probe.
Routine holdAndTick(int* live, const char* name) {
    Probe p(live);
    for (;;) {
        co_await nextFrame();
        mark(name);
    }
}

class Routines : public SceneTest {
protected:
    // A host that declares no hooks, so the log holds only the routines' marks.
    Component* quietHost(Runtime& r) { return r.createObject("quiet")->addComponent<Inert>(); }
    Lines marked(std::string_view prefix) const {
        Lines out;
        for (const std::string& l : log.lines)
            if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(Routines, RunUpToTheFirstWaitInsideStartThenOncePerFrame) {
    Component* host = quietHost(rt);
    RoutineHandle h = host->startRoutine(ticker(3));
    EXPECT_TRUE(h);
    EXPECT_EQ(log.lines, (Lines{"start@0"}));
    EXPECT_EQ(rt.liveRoutineCount(), 1u);
    frames(4);
    EXPECT_EQ(log.lines, (Lines{"start@0", "tick@1", "tick@2", "tick@3", "end@3"}));
    EXPECT_EQ(rt.liveRoutineCount(), 0u);

    // Started inside onFrame: a wait lasts at least until the next frame.
    log.clear();
    spawn("s", nullptr, [](Recorder& self, const char* hook) {
        if (std::string_view(hook) == "frame" && self.runtime().frameCount() == 6) self.startRoutine(ticker(1));
    });
    frames(3);
    Lines marks = marked("start");
    for (const std::string& l : marked("tick")) marks.push_back(l);
    EXPECT_EQ(marks, (Lines{"start@6", "tick@7"}));
}

// seconds(s) resumes in the first frame whose game time is at least start + s; accumulated
// float frame times must not push it one frame later.
TEST_F(Routines, SecondsResumesInTheFirstFrameAtOrPastTheWakeTime) {
    struct Case {
        float dt;
        float wait;
        int frames;
    };
    const Case cases[] = {
        {kFrame60, 0.3f, 18}, {0.1f, 0.3f, 3},  {1.0f / 30.0f, 1.0f, 30}, {0.02f, 0.1f, 5},
        {kFrame60, 0.0f, 1},  {kFrame60, kFrame60, 1}, {0.25f, 0.3f, 2},  {kFrame60, 0.31f, 19},
    };
    for (int warmup : {0, 7, 1000}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("dt " + std::to_string(c.dt) + " wait " + std::to_string(c.wait) + " after " +
                         std::to_string(warmup) + " frames");
            Runtime local;
            Component* host = quietHost(local);
            for (int i = 0; i < warmup; ++i) local.frame(c.dt);
            log.clear();
            host->startRoutine(wakeAfter(c.wait));
            for (int i = 0; i < c.frames + 2; ++i) local.frame(c.dt);
            EXPECT_EQ(log.lines, (Lines{"woke@" + std::to_string(warmup + c.frames)}));
        }
    }
}

TEST_F(Routines, UntilResumesInTheFirstLaterFrameWhereThePredicateHolds) {
    bool flag = false;
    Recorder* host = spawn("h", nullptr, [&](Recorder& self, const char* hook) {
        if (std::string_view(hook) == "frame" && self.runtime().frameCount() == 4) flag = true;
    });
    host->startRoutine(untilFlag(&flag));
    frames(6);
    // Set by onFrame of frame 4; routines run after the per-frame calls of the same frame.
    EXPECT_EQ(marked("flag"), (Lines{"flag@4"}));

    // Already true when the wait starts: still not before the next frame.
    log.clear();
    host->startRoutine(untilFlag(&flag));
    EXPECT_EQ(marked("flag"), Lines{});
    frames(1);
    EXPECT_EQ(marked("flag"), (Lines{"flag@7"}));
}

Routine inner(int waits, std::string name) {
    mark(name + ".in");
    for (int i = 0; i < waits; ++i) co_await nextFrame();
    mark(name + ".out");
}

Routine middle() {
    co_await inner(1, "c");
    co_await nextFrame();
    mark("middle.end");
}

Routine outer() {
    mark("outer.begin");
    co_await inner(2, "a");
    mark("outer.mid");
    co_await inner(0, "b");  // ends without waiting: the outer routine goes straight on
    co_await middle();
    mark("outer.end");
}

TEST_F(Routines, NestedRoutinesRunToTheirEndThenTheAwaitingOneContinues) {
    Component* host = quietHost(rt);
    host->startRoutine(outer());
    EXPECT_EQ(rt.liveRoutineCount(), 1u);
    frames(5);
    EXPECT_EQ(log.lines, (Lines{"outer.begin@0", "a.in@0", "a.out@2", "outer.mid@2", "b.in@2", "b.out@2", "c.in@2",
                                "c.out@3", "middle.end@4", "outer.end@4"}));
    EXPECT_EQ(rt.liveRoutineCount(), 0u);
}

Routine holdOuter(int* live) {
    Probe p(live);
    co_await holdAndTick(live, "innerTick");
    mark("outer.after");
}

Routine stopsItself(Component* host, const RoutineHandle* mine, int* live) {
    Probe p(live);
    co_await nextFrame();
    host->stopRoutine(*mine);
    mark("stopping");  // runs on to the next wait, which never ends
    co_await nextFrame();
    mark("never");
}

TEST_F(Routines, StopByHandleReleasesTheLocalsOfEveryNestedFrame) {
    Component* host = quietHost(rt);
    int live = 0;
    RoutineHandle h = host->startRoutine(holdOuter(&live));
    EXPECT_EQ(live, 2);
    frames(2);
    host->stopRoutine(h);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(rt.liveRoutineCount(), 0u);
    log.clear();
    frames(2);
    EXPECT_TRUE(log.lines.empty());
    host->stopRoutine(h);  // a second stop is harmless

    // A stale handle does not stop the routine that reuses its slot.
    RoutineHandle next = host->startRoutine(holdAndTick(&live, "tick"));
    EXPECT_EQ(next.index, h.index);
    host->stopRoutine(h);
    EXPECT_EQ(live, 1);
    host->stopRoutine(next);
    EXPECT_EQ(live, 0);

    // Stopped from inside its own body.
    RoutineHandle self;
    self = host->startRoutine(stopsItself(host, &self, &live));
    log.clear();
    frames(3);
    EXPECT_EQ(log.lines, (Lines{"stopping@5"}));
    EXPECT_EQ(live, 0);
    EXPECT_EQ(rt.liveRoutineCount(), 0u);
}

TEST_F(Routines, HostDeactivationOrDestructionStopsItsRoutines) {
    enum class How { ObjectInactive, ParentInactive, Disabled, DestroyComponent, DestroyObject, DestroyImmediate };
    struct Case {
        How how;
        const char* name;
        int ticksAfter;  // the host of a deferred destroy is still there for the rest of the frame
    };
    const Case cases[] = {
        {How::ObjectInactive, "object inactive", 0}, {How::ParentInactive, "parent inactive", 0},
        {How::Disabled, "disabled", 0},               {How::DestroyComponent, "destroy component", 0},
        {How::DestroyObject, "destroy object", 1},    {How::DestroyImmediate, "destroy immediately", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime local;
        SceneObject* parent = local.createObject("parent");
        SceneObject* o = local.createObject("o", parent);
        Recorder* host = record(o, "h");
        Recorder* bystander = record(local.createObject("b"), "b");
        int live = 0, bystanderLive = 0;
        host->startRoutine(holdAndTick(&live, "tick"));
        bystander->startRoutine(holdAndTick(&bystanderLive, "other"));
        local.frame(kFrame60);
        log.clear();
        switch (c.how) {
            case How::ObjectInactive: o->setActive(false); break;
            case How::ParentInactive: parent->setActive(false); break;
            case How::Disabled: host->setEnabled(false); break;
            case How::DestroyComponent: local.destroy(host); break;
            case How::DestroyObject: local.destroy(o); break;
            case How::DestroyImmediate: local.destroyImmediate(o); break;
        }
        local.frame(kFrame60);
        EXPECT_EQ(live, 0);
        // Coming back does not restart them.
        if (c.how == How::ObjectInactive) o->setActive(true);
        if (c.how == How::ParentInactive) parent->setActive(true);
        if (c.how == How::Disabled) host->setEnabled(true);
        local.frame(kFrame60);
        EXPECT_EQ(marked("tick@").size(), size_t(c.ticksAfter));
        EXPECT_EQ(marked("other@"), (Lines{"other@2", "other@3"}));
        EXPECT_EQ(bystanderLive, 1);
        EXPECT_EQ(local.liveRoutineCount(), 1u);
    }
}

Routine throwsAfterOneFrame(int* live) {
    Probe p(live);
    co_await nextFrame();
    mark("throwing");
    throw std::runtime_error("broken routine");
}

Routine middleOf(int* live) {
    Probe p(live);
    co_await throwsAfterOneFrame(live);
    mark("middle.after");  // must not run either
}

Routine awaitsAThrowingOne(int* live) {
    Probe p(live);
    co_await middleOf(live);
    mark("outer.after");  // must not run: the failure ends the whole routine
    co_await nextFrame();
}

TEST_F(Routines, AnExceptionEndsTheWholeRoutineAndReleasesItsFrames) {
    Component* host = quietHost(rt);
    int live = 0;
    host->startRoutine(awaitsAThrowingOne(&live));
    host->startRoutine(throwsAfterOneFrame(&live));
    EXPECT_EQ(live, 4);
    frames(3);
    EXPECT_EQ(log.lines, (Lines{"throwing@1", "throwing@1"}));
    EXPECT_EQ(live, 0);
    EXPECT_EQ(rt.liveRoutineCount(), 0u);
}

Routine deactivatesHost(SceneObject* o, int* live) {
    Probe p(live);
    co_await nextFrame();
    o->setActive(false);
    mark("after.deactivate");
    co_await nextFrame();
    mark("never");
}

Routine destroysHost(SceneObject* o, int* live) {
    Probe p(live);
    co_await nextFrame();
    o->runtime().destroyImmediate(o);
    mark("after.destroy");
    co_await nextFrame();
    mark("never");
}

TEST_F(Routines, ARoutineThatDeactivatesOrDestroysItsOwnHostEndsAtItsNextWait) {
    Recorder* host = spawn("h");
    Ref<Recorder> other = spawn("o");
    int live = 0;
    host->startRoutine(deactivatesHost(&host->object(), &live));
    other->startRoutine(destroysHost(&other->object(), &live));
    log.clear();
    frames(1);
    EXPECT_EQ(log.lines, (Lines{"h.firstFrame@1", "o.firstFrame@1", "h.frame@1", "o.frame@1", "h.deactivated@1", "after.deactivate@1", "o.deactivated@1",
                                "o.destroyed@1", "after.destroy@1"}));
    EXPECT_EQ(live, 0);
    EXPECT_EQ(rt.liveRoutineCount(), 0u);
    EXPECT_FALSE(other.alive());
    host->object().setActive(true);
    log.clear();
    frames(2);
    EXPECT_EQ(marked("never"), Lines{});
}

Routine flagsWhenRun(bool* ran, int* live) {
    Probe p(live);
    *ran = true;
    co_await nextFrame();
}

TEST_F(Routines, ARoutineStartedOnAnInactiveHostDoesNothing) {
    Recorder* inactiveObject = spawn("a");
    inactiveObject->object().setActive(false);
    Recorder* disabled = spawn("d");
    disabled->setEnabled(false);
    Recorder* doomed = spawn("x");
    rt.destroy(doomed);
    for (Recorder* host : {inactiveObject, disabled, doomed}) {
        bool ran = false;
        int live = 0;
        RoutineHandle h = host->startRoutine(flagsWhenRun(&ran, &live));
        EXPECT_FALSE(h) << host->label;
        EXPECT_FALSE(ran) << host->label;
        EXPECT_EQ(live, 0) << host->label;
    }
    EXPECT_EQ(rt.liveRoutineCount(), 0u);
}

// A component may start its routines and repeating timers as soon as it is created, before its
// activation hook (a machine starts its 1-second test there).
struct StartsInCreated : Component {
    int ticks = 0;
    bool ran = false;
    int live = 0;
    void onCreated() {
        invokeRepeating<&StartsInCreated::tick>(0.5f, 0.5f);
        startRoutine(flagsWhenRun(&ran, &live));
    }
    void tick() { ++ticks; }
};

TEST_F(Routines, RoutinesAndTimersMayStartInOnCreated) {
    auto* c = rt.createObject("c")->addComponent<StartsInCreated>();
    EXPECT_TRUE(c->ran);
    for (int i = 0; i < 61; ++i) rt.frame(1.0f / 60);
    EXPECT_EQ(c->ticks, 2);
}

TEST_F(Routines, TimeScaleZeroFreezesSecondsButNotNextFrame) {
    Recorder* host = spawn("h");
    int live = 0;
    frames(3);
    host->startRoutine(holdAndTick(&live, "tick"));
    host->startRoutine(wakeAfter(0.1f));
    const double frozenAt = rt.time();
    rt.setTimeScale(0);
    log.clear();
    frames(30);
    EXPECT_EQ(rt.time(), frozenAt);
    EXPECT_EQ(rt.deltaTime(), 0.0f);
    EXPECT_EQ(marked("tick@").size(), 30u);
    EXPECT_EQ(marked("woke@"), Lines{});
    EXPECT_EQ(log.count("h", "frame"), 30);
    EXPECT_EQ(log.count("h", "physics"), 0);
    rt.setTimeScale(1);
    frames(6);  // the 0.1 s start counting again
    EXPECT_EQ(marked("woke@"), (Lines{"woke@39"}));
}

// Coroutine frames come from the pool of the runtime that is current where the routine is
// called: a block one runtime freed goes back to that runtime's routines only.
TEST(RoutineFrames, EachRuntimeReusesOnlyItsOwnFrames) {
    Runtime a, b;
    auto frameOf = [](Runtime& rt) {
        Runtime::Scope scope(rt);
        return ticker(1);
    };
    void* first = nullptr;
    {
        Routine r = frameOf(a);
        first = r.release().address();
        detail::RoutineCoro::from_address(first).destroy();
    }
    Routine inB = frameOf(b);
    Routine inA = frameOf(a);
    detail::RoutineCoro hb = inB.release(), ha = inA.release();
    EXPECT_NE(hb.address(), first);
    EXPECT_EQ(ha.address(), first);
    hb.destroy();
    ha.destroy();
}

// A routine made but never started outlives its runtime: its frame goes back to a pool that
// waited for it (the sanitizer build sees a use after free or a leak otherwise).
TEST(RoutineFrames, AFrameOutlivingItsRuntimeIsFreedLater) {
    Routine kept;
    {
        Runtime rt;
        Runtime::Scope scope(rt);
        kept = ticker(3);
        Routine done = ticker(1);  // freed while the runtime lives
    }
    EXPECT_TRUE(kept.valid());
    kept = Routine();
    EXPECT_FALSE(kept.valid());
}

}  // namespace
}  // namespace sf::scenetest
