// A steady-state frame must not reach the heap. This executable replaces the global
// allocation functions with counting ones, so it is kept apart from the other tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/scene/Runtime.h"

namespace {
bool gCounting = false;
long gAllocations = 0;

void* countedAlloc(std::size_t n) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* countedAlignedAlloc(std::size_t n, std::align_val_t a) {
    if (gCounting) ++gAllocations;
    const std::size_t align = std::max(sizeof(void*), std::size_t(a));
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return countedAlloc(n); }
void* operator new[](std::size_t n) { return countedAlloc(n); }
void* operator new(std::size_t n, std::align_val_t a) { return countedAlignedAlloc(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAlignedAlloc(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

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

    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 60; ++i) rt.frame(1.0f / 60.0f);  // includes frames with and without physics steps
    gCounting = false;

    EXPECT_EQ(gAllocations, 0);
    EXPECT_EQ(resumes - resumesBefore, 60 * 1000);
    for (Idle* c : idle) ASSERT_EQ(c->frames, 65);
    EXPECT_EQ(rt.liveRoutineCount(), 1000u);

    // The counter does see the runtime's allocations.
    gCounting = true;
    rt.createObject("late")->addComponent<Idle>();
    gCounting = false;
    EXPECT_GT(gAllocations, 0);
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

    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 60; ++i) rt.frame(1.0f / 60.0f);
    gCounting = false;

    EXPECT_EQ(gAllocations, 0);
    EXPECT_EQ(resumes - resumesBefore, 10 * 200);  // one wake every 0.1 s for a second
    EXPECT_EQ(steppers[0]->ticks - ticksBefore, 20);
    EXPECT_EQ(steppers[0]->steps, 58);  // 70 frames of 1/60 s
}

}  // namespace
}  // namespace sf
