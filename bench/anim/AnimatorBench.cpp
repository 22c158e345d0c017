// Cost of the animation step for a shop full of animated characters and machines: each
// animator plays a looping clip with two events and a keyframe track on a child, checks two
// transitions and runs one state behaviour per frame; and for a crowd of walking characters.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorGraph.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"

namespace {

using namespace sf;

class Washer : public Component {
public:
    int washes = 0;
    void StartWashing() { ++washes; }
    void PressFinished() {}
    static void describe(TypeBuilder<Washer>& t) {
        t.operation<&Washer::StartWashing>("StartWashing");
        t.operation<&Washer::PressFinished>("PressFinished");
    }
};

struct Idle : StateBehaviour {
    void onStateUpdate(Animator& a) override { a.setFloat("anim_speed", 1.5f); }
};

void BM_AnimationStep(benchmark::State& state) {
    registerAnimTypes();
    registerStateBehaviour<Idle>("BenchIdle");
    auto clip = std::make_unique<AnimationClip>();
    clip->length = 0.5f;
    clip->loop = true;
    AnimEvent e0, e1;
    e0.time = 0;
    e0.operation = "StartWashing";
    e1.time = 0.3f;
    e1.operation = "PressFinished";
    clip->events = {e0, e1};
    AnimTrack track;
    track.path = "Plate";
    track.keys = {{0, {0, 0, 0}}, {0.25f, {0, 1, 0}}, {0.5f, {0, 0, 0}}};
    clip->tracks = {track};

    auto graph = std::make_unique<AnimatorGraph>();
    AnimParameter speed;
    speed.name = "anim_speed";
    speed.kind = AnimParamKind::Float;
    speed.defaultFloat = 1;
    AnimParameter walking;
    walking.name = "isWalking";
    AnimState wash;
    wash.name = "Wash";
    wash.clip = clip.get();
    wash.speedParameter = "anim_speed";
    wash.behaviours = {"BenchIdle"};
    AnimState walk;
    walk.name = "Walk";
    AnimCondition c;
    c.parameter = "isWalking";
    AnimTransition t;
    t.from = "Wash";
    t.to = "Walk";
    t.conditions = {c};
    AnimTransition any = t;
    any.from = "*";
    graph->parameters = {speed, walking};
    graph->states = {wash, walk};
    graph->transitions = {t, any};

    Runtime rt;
    AnimatorSystem system(rt);
    rt.addSystem(&system);
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        SceneObject* o = rt.createObject("Machine");
        rt.createObject("Plate", o);
        o->addComponent<Washer>();
        o->addComponent<Animator>()->graph = graph.get();
    }
    rt.frame(1.0f / 60);
    for (auto _ : state) system.animation(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * count);
    rt.removeSystem(&system);
}
BENCHMARK(BM_AnimationStep)->Arg(100)->Arg(1000);

// Walking characters, as the shop's customers and workers are: a looping stride that swings
// four limbs about one axis and bobs the head, and a head turn held at rest. Every limb moves
// on every frame, so nothing is skipped; the characters start at different points of the
// stride.
void BM_WalkingCharacters(benchmark::State& state) {
    registerAnimTypes();
    auto swing = [](std::string path, float degrees) {
        AnimTrack t;
        t.path = std::move(path);
        t.property = AnimTrackProperty::LocalEulerAngles;
        t.keys = {{0, {degrees, 0, 0}}, {0.3f, {-degrees, 0, 0}}, {0.6f, {degrees, 0, 0}}};
        return t;
    };
    auto clip = std::make_unique<AnimationClip>();
    clip->length = 0.6f;
    clip->loop = true;
    AnimTrack bob;
    bob.path = "Head";
    bob.keys = {{0, {0, 1.65f, 0}}, {0.15f, {0, 1.69f, 0}}, {0.3f, {0, 1.65f, 0}}, {0.45f, {0, 1.69f, 0}}, {0.6f, {0, 1.65f, 0}}};
    AnimTrack look;
    look.path = "Head";
    look.property = AnimTrackProperty::LocalEulerAngles;
    look.keys = {{0, {0, 0, 0}}, {0.6f, {0, 0, 0}}};
    clip->tracks = {swing("LegL", 32), swing("LegR", -32), swing("ArmL", -26), bob, swing("ArmR", 26), look};

    auto graph = std::make_unique<AnimatorGraph>();
    AnimParameter speed;
    speed.name = "walkSpeed";
    speed.kind = AnimParamKind::Float;
    speed.defaultFloat = 1;
    AnimState walk;
    walk.name = "Walk";
    walk.clip = clip.get();
    walk.speedParameter = "walkSpeed";
    graph->parameters = {speed};
    graph->states = {walk};

    Runtime rt;
    AnimatorSystem system(rt);
    rt.addSystem(&system);
    const int count = int(state.range(0));
    std::vector<Animator*> animators;
    for (int i = 0; i < count; ++i) {
        SceneObject* o = rt.createObject("Customer");
        for (const char* limb : {"LegL", "LegR", "ArmL", "ArmR", "Head"}) rt.createObject(limb, o);
        Animator* a = o->addComponent<Animator>();
        a->graph = graph.get();
        animators.push_back(a);
    }
    rt.frame(1.0f / 60);
    // Spread the characters over the stride: a second at different speeds.
    for (int i = 0; i < count; ++i) animators[size_t(i)]->setFloat("walkSpeed", 1.0f + 0.37f * float(i % 7));
    for (int k = 0; k < 60; ++k) system.animation(1.0f / 60);
    for (Animator* a : animators) a->setFloat("walkSpeed", 1);
    for (auto _ : state) system.animation(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * count);
    rt.removeSystem(&system);
}
BENCHMARK(BM_WalkingCharacters)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
