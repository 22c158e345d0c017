// A steady-state frame must not reach the heap. This executable replaces the global
// allocation functions with counting ones, so it is kept apart from the other tests.
#include <gtest/gtest.h>

#include "platform/scene/Runtime.h"
#include "platform/scene/Template.h"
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

// A customer-like template: a root with a link to its model and a short name, a model with two
// children, and a part that destroys its neighbour at once when it goes (a hook destroying
// inside a destruction).
struct Walker : Component {
    Ref<SceneObject> model;
    std::string mood = "calm";
    int frames = 0;
    void onFrame() { ++frames; }
    static void describe(TypeBuilder<Walker>& t) {
        t.field<&Walker::model>("model");
        t.field<&Walker::mood>("mood");
    }
};

struct Clinger : Component {
    Ref<SceneObject> neighbour;
    void onDestroyed() {
        if (SceneObject* n = neighbour.get()) runtime().destroyImmediate(n);
    }
    static void describe(TypeBuilder<Clinger>& t) { t.field<&Clinger::neighbour>("neighbour"); }
};

TEST(FrameAllocation, InstancesOfATemplateComeAndGoWithoutTheHeapOnceWarm) {
    Runtime rt;
    SceneObject* root = rt.createTemplateObject("Walker");
    Walker* w = root->addComponent<Walker>();
    SceneObject* model = rt.createTemplateObject("Model", root);
    w->model = model;
    rt.createTemplateObject("Hat", model)->addComponent<Idle>();
    SceneObject* bag = rt.createTemplateObject("Bag", model);
    Clinger* clinger = rt.createTemplateObject("Strap", root)->addComponent<Clinger>();
    clinger->neighbour = bag;
    Template walker("walker.json", root);

    std::vector<SceneObject*> live;
    int spawned = 0;
    // Each frame: two come, and the oldest two of those past 8 go (one deferred, one at once).
    auto frame = [&] {
        for (int i = 0; i < 2; ++i, ++spawned) live.push_back(rt.instantiate(walker, {float(spawned % 7), 0, 0}, {}));
        if (live.size() > 8) {
            rt.destroy(live[0]);
            rt.destroyImmediate(live[1]);
            live.erase(live.begin(), live.begin() + 2);
        }
        rt.frame(1.0f / 60.0f);
    };
    for (int i = 0; i < 20; ++i) frame();  // the pools and lists reach the peak
    const long before = test::allocationCount();
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_EQ(test::allocationCount() - before, 0);
    // The copies are whole: links remapped onto each copy, the hook ran for every one.
    ASSERT_EQ(live.size(), 8u);
    for (SceneObject* o : live) {
        Walker* copy = o->getComponent<Walker>();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->model.get(), o->find("Model"));
        EXPECT_EQ(copy->mood, "calm");
        EXPECT_GT(copy->frames, 0);
        EXPECT_EQ(o->find("Model/Bag"), o->find("Strap")->getComponent<Clinger>()->neighbour.get());
    }
    EXPECT_EQ(rt.objectCount(), 5u + 8u * 5u) << "the template and eight copies of its five objects";
}

}  // namespace
}  // namespace sf
