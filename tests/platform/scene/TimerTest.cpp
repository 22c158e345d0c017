// Repeating timers: first call after the delay, then every period; they wait while the host is
// inactive and stop when it is destroyed.
#include "tests/platform/scene/SceneTestSupport.h"
#include "platform/scene/FrameTimer.h"

#include <cmath>

namespace sf::scenetest {
namespace {

struct Ticking : Component {
    std::vector<uint64_t> calls;  // frame of each call
    void tick() { calls.push_back(runtime().frameCount()); }
    void setLevel(int) {}
    static void describe(TypeBuilder<Ticking>& b) {
        b.operation<&Ticking::tick>("Tick");
        b.operation<&Ticking::setLevel>("SetLevel");
    }
};

using Frames = std::vector<uint64_t>;

class Timers : public SceneTest {
protected:
    Ticking* ticking(SceneObject* parent = nullptr) { return rt.createObject("t", parent)->addComponent<Ticking>(); }
};

TEST_F(Timers, FirstCallAfterTheDelayThenEveryPeriod) {
    Ticking* t = ticking();
    TimerHandle h = t->invokeRepeating<&Ticking::tick>(0.5f, 0.25f);
    EXPECT_TRUE(h);
    frames(80);
    EXPECT_EQ(t->calls, (Frames{30, 45, 60, 75}));

    // Started later, through a plain function.
    Ticking* u = ticking();
    u->startTimer(0.1f, 0.1f, [](Component& c) { static_cast<Ticking&>(c).tick(); });
    frames(25);  // frames 81..105; the timer started at game time 80/60
    EXPECT_EQ(u->calls, (Frames{86, 92, 98, 104}));
}

TEST_F(Timers, ByOperationName) {
    Ticking* t = ticking();
    EXPECT_TRUE(t->invokeRepeating("Tick", 0.1f, 0.2f));
    EXPECT_FALSE(t->invokeRepeating("SetLevel", 0.1f, 0.2f));  // takes an argument
    EXPECT_FALSE(t->invokeRepeating("NoSuchThing", 0.1f, 0.2f));
    frames(31);
    EXPECT_EQ(t->calls, (Frames{6, 18, 30}));
}

TEST_F(Timers, PeriodNotAboveZeroFiresOnce) {
    for (float period : {0.0f, -1.0f}) {
        SCOPED_TRACE(period);
        Ticking* t = ticking();
        t->invokeRepeating<&Ticking::tick>(0.05f, period);
        frames(20);
        EXPECT_EQ(t->calls, (Frames{rt.frameCount() - 17}));
    }
}

// A period shorter than a frame fires once per period owed, not once per frame.
TEST_F(Timers, ShortPeriodsCatchUp) {
    Ticking* t = ticking();
    t->invokeRepeating<&Ticking::tick>(0, 0.005f);
    frames(60);
    EXPECT_NEAR(double(t->calls.size()), 200.0, 1.0);
}

TEST_F(Timers, StopWhenTheHostIsDestroyedOrOnRequest) {
    enum class How { DestroyComponent, DestroyObject, StopHandle, CancelInvoke };
    const std::pair<How, const char*> cases[] = {
        {How::DestroyComponent, "destroy component"}, {How::DestroyObject, "destroy object"},
        {How::StopHandle, "stopTimer"},               {How::CancelInvoke, "cancelInvoke"},
    };
    for (auto [how, name] : cases) {
        SCOPED_TRACE(name);
        SceneObject* parent = rt.createObject("parent");
        Ticking* t = ticking(parent);
        Ref<Ticking> ref = t;
        TimerHandle h = t->invokeRepeating<&Ticking::tick>(0, 1.0f / 30.0f);
        t->invokeRepeating("Tick", 0, 1.0f / 30.0f);
        Ticking* bystander = ticking();
        bystander->invokeRepeating<&Ticking::tick>(0, 1.0f / 30.0f);
        frames(4);
        const size_t before = t->calls.size();
        EXPECT_GE(before, 4u);
        switch (how) {
            case How::DestroyComponent: rt.destroy(t); break;
            case How::DestroyObject: rt.destroyImmediate(&t->object()); break;
            case How::StopHandle:
                t->stopTimer(h);
                t->cancelInvoke();  // the named one has no handle
                break;
            case How::CancelInvoke: t->cancelInvoke(); break;
        }
        const size_t bystanderBefore = bystander->calls.size();
        frames(10);
        if (ref) {
            EXPECT_EQ(ref->calls.size(), before);
        }
        EXPECT_EQ(bystander->calls.size(), bystanderBefore + 5);
        rt.destroyImmediate(parent);
        rt.destroyImmediate(&bystander->object());
    }
}

// Started where the game starts them: at creation and on the first frame.
struct StartsOnCreated : Ticking {
    void onCreated() { invokeRepeating<&Ticking::tick>(0.5f, 0.5f); }
};
struct StartsOnFirstFrame : Ticking {
    void onFirstFrame() { invokeRepeating<&Ticking::tick>(0.5f, 0.5f); }
};

// Switching the host off holds its timers; switched on again they go on with the wait they
// had left, for as long as the host lives.
TEST_F(Timers, PauseWhileTheHostIsInactiveAndGoOnAfter) {
    enum class How { ObjectInactive, ParentInactive, Disabled };
    const std::pair<How, const char*> ways[] = {
        {How::ObjectInactive, "object inactive"}, {How::ParentInactive, "parent inactive"}, {How::Disabled, "disabled"}};
    for (bool onFirstFrame : {false, true}) {
        for (auto [how, name] : ways) {
            SCOPED_TRACE(std::string(name) + (onFirstFrame ? ", started on the first frame" : ", started at creation"));
            SceneObject* parent = rt.createObject("parent");
            SceneObject* o = rt.createObject("desk", parent);
            Ticking* t = onFirstFrame ? static_cast<Ticking*>(o->addComponent<StartsOnFirstFrame>())
                                      : static_cast<Ticking*>(o->addComponent<StartsOnCreated>());
            const uint64_t f0 = rt.frameCount() + (onFirstFrame ? 1 : 0);  // the frame it starts in
            auto setOn = [&, how = how](bool on) {
                switch (how) {
                    case How::ObjectInactive: o->setActive(on); break;
                    case How::ParentInactive: parent->setActive(on); break;
                    case How::Disabled: t->setEnabled(on); break;
                }
            };
            frames(int(f0 + 70 - rt.frameCount()));  // two calls, then 10 frames into the third wait
            EXPECT_EQ(t->calls, (Frames{f0 + 30, f0 + 60}));
            setOn(false);
            frames(50);
            EXPECT_EQ(t->calls.size(), 2u);
            setOn(true);  // 20 frames of the wait are left
            frames(60);
            EXPECT_EQ(t->calls, (Frames{f0 + 30, f0 + 60, f0 + 140, f0 + 170}));
            // Off and on again in one frame costs nothing.
            setOn(false);
            setOn(true);
            frames(30);
            EXPECT_EQ(t->calls.size(), 5u);
            EXPECT_EQ(t->calls.back(), f0 + 200);
            rt.destroyImmediate(parent);
        }
    }
}

// stopTimer with a handle stops only that timer, also after its slot went to a new timer.
TEST_F(Timers, HandlesStopOnlyTheirOwnTimer) {
    Ticking* t = ticking();
    TimerHandle once = t->invokeRepeating<&Ticking::tick>(0, 0);
    frames(1);
    EXPECT_EQ(t->calls.size(), 1u);
    TimerHandle next = t->invokeRepeating<&Ticking::tick>(0.05f, 0.1f);
    EXPECT_EQ(next.index, once.index);
    t->stopTimer(once);
    frames(5);
    EXPECT_EQ(t->calls, (Frames{1, 4}));
    t->stopTimer(next);
    frames(10);
    EXPECT_EQ(t->calls, (Frames{1, 4}));
}

}  // namespace
}  // namespace sf::scenetest

// The frame timer runs at most its cap of physics steps in one frame, whatever the time scale
// (a designer's TimeScaleChanger, an input script), drops what the cap leaves over, and
// treats scales it cannot use as a stop or as its limit.
TEST(FrameTimer, StepsPerFrameAreCappedAndTheRemainderDropped) {
    struct Case {
        const char* name;
        float real, scale;
        int steps;
        float duration;
    } cases[] = {
        {"normal", 1.f / 60, 1, 0, 1.f / 60},
        {"ten times", 0.1f, 10, 25, 1.0f},
        {"a million", 1.f / 60, 1e6f, 25, 100.f / 60},
        {"infinite", 1.f / 60, INFINITY, 25, 100.f / 60},
        {"NaN", 1.f / 60, NAN, 0, 0},
        {"negative", 1.f / 60, -3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sf::FrameTimer t;
        sf::FrameStep s = t.advance(c.real, c.scale);
        EXPECT_EQ(s.physicsSteps, c.steps);
        EXPECT_NEAR(s.frameDuration, c.duration, 1e-4);
        EXPECT_LT(t.accumulated(), sf::FrameTimer::kFixedStep);
    }
    // A normal scale after a huge one steps as usual: nothing owed is carried over.
    sf::FrameTimer t;
    t.advance(1.f / 60, 1e6f);
    int steps = 0;
    for (int i = 0; i < 60; ++i) steps += t.advance(1.f / 60, 1).physicsSteps;
    EXPECT_NEAR(steps, 50, 1);
}
