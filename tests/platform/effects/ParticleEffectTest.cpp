#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/effects/ParticleEffect.h"

using namespace sf;

namespace {

constexpr float kDt = 1.f / 60;

// A one-shot puff: a burst, a second of emission, then lives of 0.35..0.65 s.
ParticleEffect* addPuff(SceneObject* obj) {
    auto* fx = obj->addComponent<ParticleEffect>();
    fx->looping = false;
    fx->duration = 1;
    fx->burstCount = 8;
    fx->emissionRate = 20;
    fx->startLifetime = 0.5f;
    fx->variation = 0.3f;
    fx->startSpeed = 2;
    fx->gravity = 0.5f;
    fx->coneAngle = 40;
    fx->stopAction = StopAction::Disable;
    return fx;
}

struct PuffRun {
    int disabledFrame = -1;
    std::vector<float> firstXs;  // x of every particle in frame 20, in order
    size_t peak = 0;
};

// Runs a puff on a seed until its object is disabled; checks the stop action's timing
// frame by frame.
PuffRun runPuff(uint64_t seed) {
    Runtime rt;
    rt.random().setSeed(seed);
    SceneObject* obj = rt.createObject("Puff");
    obj->setPosition({1, 2, 3});
    // Created inactive so the fields are set before it plays on awake.
    obj->setActive(false);
    ParticleEffect* fx = addPuff(obj);
    obj->setActive(true);
    PuffRun run;
    float longestLeft = 0;  // remaining life of the longest-lived particle after a frame
    for (int f = 1; f <= 200; ++f) {
        const bool wasEmitting = fx->isEmitting();
        rt.frame(kDt);
        if (!obj->activeSelf()) {
            run.disabledFrame = f;
            // Emission had ended, and the last particle died in this very frame.
            EXPECT_FALSE(wasEmitting);
            EXPECT_GT(longestLeft, 0.f);
            EXPECT_LE(longestLeft, kDt + 1e-5f);
            EXPECT_FALSE(fx->isPlaying());
            break;
        }
        // Still active: something is emitting or alive.
        EXPECT_TRUE(fx->isEmitting() || fx->particleCount() > 0) << "frame " << f;
        longestLeft = 0;
        for (const Particle& p : fx->particles()) longestLeft = std::max(longestLeft, p.lifetime - p.age);
        run.peak = std::max(run.peak, fx->particleCount());
        if (f == 20)
            for (const Particle& p : fx->particles()) run.firstXs.push_back(p.position.x);
    }
    return run;
}

}  // namespace

TEST(ParticleEffect, DisableStopActionRunsWhenTheLastParticleDies) {
    PuffRun a = runPuff(7);
    ASSERT_GT(a.disabledFrame, 0) << "never disabled";
    // One second of emission plus at most 0.65 s of life, counted in frames.
    EXPECT_GT(a.disabledFrame, 60);
    EXPECT_LE(a.disabledFrame, 60 + 40 + 1);
    EXPECT_GE(a.peak, 8u);

    // The same seed gives the same run; another seed other particles.
    PuffRun b = runPuff(7);
    EXPECT_EQ(b.disabledFrame, a.disabledFrame);
    EXPECT_EQ(b.firstXs, a.firstXs);
    PuffRun c = runPuff(8);
    EXPECT_NE(c.firstXs, a.firstXs);
}

TEST(ParticleEffect, DestroyStopActionDestroysTheObject) {
    Runtime rt;
    SceneObject* obj = rt.createObject("Sparks");
    obj->setActive(false);
    auto* fx = addPuff(obj);
    fx->stopAction = StopAction::Destroy;
    fx->emissionRate = 0;
    fx->duration = 0;  // a burst and nothing else
    obj->setActive(true);
    Ref<SceneObject> ref(obj);
    rt.frame(kDt);
    EXPECT_EQ(fx->particleCount(), 8u);
    EXPECT_FALSE(fx->isEmitting());
    for (int i = 0; i < 60 && ref; ++i) rt.frame(kDt);
    EXPECT_FALSE(ref.alive());
}

TEST(ParticleEffect, GapsBetweenParticlesDoNotFinishAnEmittingEffect) {
    // A sparse drip: most frames have no particle alive, yet the effect is not over.
    Runtime rt;
    SceneObject* obj = rt.createObject("Drip");
    obj->setActive(false);
    auto* fx = obj->addComponent<ParticleEffect>();
    fx->looping = false;
    fx->duration = 3;
    fx->emissionRate = 2;
    fx->startLifetime = 0.1f;
    fx->stopAction = StopAction::Disable;
    obj->setActive(true);
    int emptyFrames = 0;
    for (int i = 0; i < 170; ++i) {
        rt.frame(kDt);
        emptyFrames += fx->particleCount() == 0;
    }
    EXPECT_GT(emptyFrames, 100);
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_TRUE(fx->isPlaying());
    for (int i = 0; i < 30; ++i) rt.frame(kDt);  // past 3 s plus the last life
    EXPECT_FALSE(obj->activeSelf());
}

TEST(ParticleEffect, EmissionRateBurstsPerCycleAndStop) {
    Runtime rt;
    SceneObject* obj = rt.createObject("Smoke");
    obj->setActive(false);
    auto* fx = obj->addComponent<ParticleEffect>();
    fx->duration = 0.46f;  // cycles start in frames 1, 28 and 56
    fx->looping = true;
    fx->emissionRate = 30;
    fx->burstCount = 5;
    fx->startLifetime = 10;  // nobody dies during the test
    fx->maxParticles = 1000;
    obj->setActive(true);
    for (int i = 0; i < 61; ++i) rt.frame(kDt);
    // 61 frames: 30 from the rate (30.5 owed), a burst at each of the three cycle starts.
    EXPECT_EQ(fx->particleCount(), size_t(30 + 5 * 3));

    fx->stop();
    for (int i = 0; i < 60; ++i) rt.frame(kDt);
    EXPECT_EQ(fx->particleCount(), size_t(45));  // no new ones; the old ones live on
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_TRUE(obj->activeSelf());  // stop action None
    fx->clear();
    rt.frame(kDt);
    EXPECT_FALSE(fx->isPlaying());

    // The cap holds, and play() starts again.
    fx->maxParticles = 20;
    fx->play();
    for (int i = 0; i < 120; ++i) rt.frame(kDt);
    EXPECT_EQ(fx->particleCount(), 20u);
}

TEST(ParticleEffect, MotionLocalAndWorldSpaceAndOverLifetime) {
    Runtime rt;
    SceneObject* emitter = rt.createObject("Emitter");
    emitter->setActive(false);
    auto* fx = emitter->addComponent<ParticleEffect>();
    fx->looping = false;
    fx->duration = 0;
    fx->emissionRate = 0;
    fx->burstCount = 1;
    fx->coneAngle = 0;  // straight along forward
    fx->startSpeed = 3;
    fx->startLifetime = 2;
    fx->gravity = 1;
    fx->startSize = 2;
    fx->endSizeScale = 0;
    fx->fadeOut = true;
    fx->simulationSpace = SimulationSpace::World;
    emitter->setPosition({0, 1, 0});
    emitter->setEulerAngles({0, 90, 0});  // forward is +x
    emitter->setActive(true);
    rt.frame(kDt);  // emitted at the emitter, age 0
    ASSERT_EQ(fx->particleCount(), 1u);
    for (int i = 0; i < 60; ++i) rt.frame(kDt);  // one second of flight
    const Particle& p = fx->particles()[0];
    EXPECT_NEAR(p.age, 1.f, 1e-4f);
    EXPECT_NEAR(p.velocity.x, 3.f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
    EXPECT_NEAR(p.position.x, 3.f, 1e-3f);
    // Semi-implicit steps fall a little further than the exact 4.905.
    EXPECT_NEAR(p.position.y, 1.f - 4.905f, 0.1f);
    EXPECT_NEAR(p.size, 1.f, 1e-3f);      // half way from 2 to 0
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);  // half faded

    // World space: moving the emitter leaves the particle where it is.
    Vec3 before = fx->worldPosition(p);
    emitter->setPosition({10, 1, 0});
    EXPECT_EQ(fx->worldPosition(fx->particles()[0]), before);

    // Local space: the particle rides along with the emitter.
    fx->simulationSpace = SimulationSpace::Local;
    fx->gravity = 0;
    fx->clear();
    rt.frame(kDt);  // finished: no particles, no emission
    fx->play();
    rt.frame(kDt);
    for (int i = 0; i < 30; ++i) rt.frame(kDt);
    Vec3 local = fx->particles()[0].position;
    EXPECT_NEAR(local.z, 1.5f, 1e-3f);  // along the emitter's own forward
    Vec3 w1 = fx->worldPosition(fx->particles()[0]);
    EXPECT_NEAR(distance(w1, Vec3(11.5f, 1, 0)), 0.f, 1e-3f);
    emitter->setPosition({20, 1, 0});
    EXPECT_NEAR(distance(fx->worldPosition(fx->particles()[0]), Vec3(21.5f, 1, 0)), 0.f, 1e-3f);
}

TEST(ParticleEffect, PlayOnAwakeRestartsOnActivationAndDeactivationClears) {
    Runtime rt;
    SceneObject* obj = rt.createObject("Pop");
    obj->setActive(false);
    auto* fx = addPuff(obj);
    fx->playOnAwake = false;
    obj->setActive(true);
    rt.frame(kDt);
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_EQ(fx->particleCount(), 0u);

    fx->playOnAwake = true;
    obj->setActive(false);
    obj->setActive(true);
    EXPECT_TRUE(fx->isPlaying());
    rt.frame(kDt);
    EXPECT_GT(fx->particleCount(), 0u);
    obj->setActive(false);
    EXPECT_EQ(fx->particleCount(), 0u);
    EXPECT_FALSE(fx->isPlaying());

    // Designer-wired operations reach the same calls.
    obj->setActive(true);
    const OperationInfo* stop = typeOf<ParticleEffect>().operation("Stop");
    ASSERT_NE(stop, nullptr);
    stop->invoke(static_cast<Component*>(fx), Value{});
    EXPECT_FALSE(fx->isEmitting());
}
