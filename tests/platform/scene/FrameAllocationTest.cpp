// A steady-state frame must not reach the heap. This executable replaces the global
// allocation functions with counting ones, so it is kept apart from the other tests.
#include <gtest/gtest.h>

#include "platform/scene/Runtime.h"
#include "tests/support/AllocationCounter.h"

namespace sf {
namespace {

struct Idle : Component {
    int frames = 0;
    void onFrame() { ++frames; }
};

Routine waitOneFrameForever(long* resumes) {
    for (;;) {
        co_await nextFrame();
        ++*resumes;
    }
}

TEST(FrameAllocation, SteadyStateFrameOfIdleComponentsAndWaitingRoutinesAllocatesNothing) {
    Runtime rt;
    std::vector<Idle*> idle;
    long resumes = 0;
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(rt.createObject("idle")->addComponent<Idle>());
        ASSERT_TRUE(idle.back()->startRoutine(waitOneFrameForever(&resumes)));
    }
    for (int i = 0; i < 5; ++i) rt.frame(1.0f / 60.0f);  // warm up: first frames, list growth
    const long resumesBefore = resumes;

    long before = test::allocationCount();
    for (int i = 0; i < 60; ++i) rt.frame(1.0f / 60.0f);  // includes frames with and without physics steps
    EXPECT_EQ(test::allocationCount() - before, 0);
    EXPECT_EQ(resumes - resumesBefore, 60 * 1000);
    for (Idle* c : idle) ASSERT_EQ(c->frames, 65);
    EXPECT_EQ(rt.liveRoutineCount(), 1000u);

    // The counter does see the runtime's allocations.
    before = test::allocationCount();
    rt.createObject("late")->addComponent<Idle>();
    EXPECT_GT(test::allocationCount() - before, 0);
}

struct Stepper : Component {
    int steps = 0;
    int ticks = 0;
    void onPhysicsStep() { ++steps; }
    void tick() { ++ticks; }
};

Routine waitSecondsForever(long* resumes) {
    for (;;) {
        co_await seconds(0.1f);
        ++*resumes;
    }
}

TEST(FrameAllocation, TimersTimedWaitsAndPhysicsStepsAllocateNothingEither) {
    Runtime rt;
    std::vector<Stepper*> steppers;
    long resumes = 0;
    for (int i = 0; i < 200; ++i) {
        Stepper* s = rt.createObject("stepper")->addComponent<Stepper>();
        s->invokeRepeating<&Stepper::tick>(0.01f * float(i % 5), 0.05f);
        ASSERT_TRUE(s->startRoutine(waitSecondsForever(&resumes)));
        steppers.push_back(s);
    }
    for (int i = 0; i < 10; ++i) rt.frame(1.0f / 60.0f);
    const long resumesBefore = resumes;
    const int ticksBefore = steppers[0]->ticks;

    const long before = test::allocationCount();
    for (int i = 0; i < 60; ++i) rt.frame(1.0f / 60.0f);
    EXPECT_EQ(test::allocationCount() - before, 0);
    EXPECT_EQ(resumes - resumesBefore, 10 * 200);  // one wake every 0.1 s for a second
    EXPECT_EQ(steppers[0]->ticks - ticksBefore, 20);
    EXPECT_EQ(steppers[0]->steps, 58);  // 70 frames of 1/60 s
}

}  // namespace
}  // namespace sf
