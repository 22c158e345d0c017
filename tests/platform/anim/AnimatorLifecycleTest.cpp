// State behaviours' call order, enabling and disabling, spawning from a template, keyframe
// tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "tests/platform/anim/AnimTestSupport.h"

namespace sf::animtest {
namespace {

class AnimLifecycle : public AnimFixture {
protected:
    // Idle -> Walk on isWalking, Walk -> Idle when it is cleared; both log their calls.
    AnimatorGraph& walkGraph() {
        AnimatorGraph& g = graph();
        g.parameters = {param("isWalking", AnimParamKind::Bool)};
        // The event at time 0 makes each entry into Idle visible in the EventLog as a Tick.
        addState(g, "Idle", &clip(1.0f, true, {event(0.0f, "Tick")}), {"Recorder"});
        // Walk has no clip: its behaviours are still entered, updated and exited.
        addState(g, "Walk", nullptr, {"Recorder"});
        g.transitions = {transition("Idle", "Walk", {cond("isWalking", AnimConditionMode::True)}),
                         transition("Walk", "Idle", {cond("isWalking", AnimConditionMode::False)})};
        return g;
    }
};

TEST_F(AnimLifecycle, BehavioursExitTheOldStateThenEnterAndUpdateTheNewOne) {
    Animator* a = spawn(walkGraph());
    frames(2, 0.1f);
    a->setBool("isWalking", true);
    rt.frame(0.1f);
    a->setBool("isWalking", false);
    rt.frame(0.1f);
    // Transitions are decided before updates. On frame 3 Idle gets an exit but no update, and Walk
    // is entered and updated in that same frame; frame 4 is the same in the other direction.
    const std::vector<Call> want = {
        {1, "enter Idle"}, {1, "update Idle"}, {2, "update Idle"},
        {3, "exit Idle"},  {3, "enter Walk"},  {3, "update Walk"},
        {4, "exit Walk"},  {4, "enter Idle"},  {4, "update Idle"},
    };
    EXPECT_EQ(RecorderBehaviour::log(), want);
}

TEST_F(AnimLifecycle, EachAnimatorHasItsOwnBehaviourInstances) {
    // The count lives in the instance and is passed out through a parameter, because the test has
    // no access to the behaviour object itself. With one instance shared by both animators the
    // counts would run on together to 7, instead of giving 5 and 2.
    struct Counter : StateBehaviour {
        int updates = 0;
        void onStateUpdate(Animator& a) override { a.setInt("updates", ++updates); }
    };
    registerStateBehaviour<Counter>("Counter");
    AnimatorGraph& g = graph();
    g.parameters = {param("updates", AnimParamKind::Int)};
    addState(g, "Count", nullptr, {"Counter"});
    Animator* a = spawn(g, "A");
    frames(3, 0.1f);
    // B joins after three frames and sees only the last two.
    Animator* b = spawn(g, "B");
    frames(2, 0.1f);
    EXPECT_EQ(a->getInt("updates"), 5);
    EXPECT_EQ(b->getInt("updates"), 2);
}

TEST_F(AnimLifecycle, DisabledAnimatorIsIdleAndReEnablingStartsInTheDefaultState) {
    Animator* a = spawn(walkGraph());
    // Set before the first frame, so Idle is entered and left for Walk within that one frame.
    a->setBool("isWalking", true);
    rt.frame(0.1f);
    ASSERT_EQ(a->currentStateName(), "Walk");

    a->setEnabled(false);
    // The logs are emptied after the animator is disabled, so what follows checks only the idle
    // frames and not any call made by the disabling itself.
    RecorderBehaviour::log().clear();
    log->calls.clear();
    frames(5, 0.1f);
    EXPECT_TRUE(RecorderBehaviour::log().empty());
    EXPECT_TRUE(log->calls.empty());
    // A disabled animator still reports the state it was stopped in.
    EXPECT_EQ(a->currentStateName(), "Walk");

    // Parameters keep their values: the default state is entered and left again at once.
    a->setEnabled(true);
    // The state is reset at once, before any frame, but the behaviours hear of it only in the next
    // step, as the frame numbers below show.
    EXPECT_EQ(a->currentStateName(), "Idle");
    uint64_t f = rt.frameCount() + 1;
    rt.frame(0.1f);
    // Idle has an enter and an exit but no update, because it is left before updates are made.
    const std::vector<Call> want = {{f, "enter Idle"}, {f, "exit Idle"}, {f, "enter Walk"}, {f, "update Walk"}};
    EXPECT_EQ(RecorderBehaviour::log(), want);
    EXPECT_EQ(log->names(), std::vector<std::string>{"Tick"});  // Idle's time-0 event on entry

    // Deactivating the object stops it the same way.
    a->object().setActive(false);
    // Cleared while the object is inactive, so this time nothing leads out of the default state
    // after the restart.
    a->setBool("isWalking", false);
    a->object().setActive(true);
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    // The first frame after a restart enters the state at time 0 and does not advance it by the
    // frame's 0.1 s.
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.f);
}

TEST_F(AnimLifecycle, CustomerSpawnedFromATemplateStartsInTheDefaultState) {
    SceneObject* proto = rt.createTemplateObject("Customer");
    Animator* pa = proto->addComponent<Animator>();
    pa->graph = &walkGraph();
    // The copy takes over the disabled state, which lets the test look at an animator that has
    // never started.
    pa->setEnabled(false);
    Template customer("templates/customer.json", proto);

    rt.frame(0.1f);
    SceneObject* c = rt.instantiate(customer);
    Animator* a = c->getComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->running());
    // Before its first start the animator has no current state, not even the default one.
    EXPECT_EQ(a->currentStateName(), "");
    a->setEnabled(true);
    // Enabling chooses the default state immediately, with no frame needed in between.
    EXPECT_EQ(a->currentStateName(), "Idle");
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    a->setBool("isWalking", true);
    rt.frame(0.1f);
    EXPECT_EQ(a->currentStateName(), "Walk");
    // The prototype never plays.
    EXPECT_FALSE(pa->running());
}

TEST_F(AnimLifecycle, DestroyedAnimatorsLeaveTheSystem) {
    Animator* a = spawn(walkGraph(), "A");
    spawn(walkGraph(), "B");
    rt.frame(0.1f);
    // Checked after a frame has run with both animators present, so the drop to one below is a
    // real removal.
    EXPECT_EQ(system.listedCount(), 2u);
    rt.destroy(&a->object());
    frames(2, 0.1f);
    EXPECT_EQ(system.listedCount(), 1u);
}

// A behaviour that stops its own animator or takes its graph away ends that animator's step
// there: the behaviours after it are not updated and the tracks not written that frame (a new
// graph starts at the next frame). Stopping or destroying another animator does not.
TEST_F(AnimLifecycle, ACallbackThatStopsItsAnimatorOrTakesItsGraphEndsTheStep) {
    struct Actor : StateBehaviour {
        // The behaviour is created by name through the registry, so the test cannot hand anything
        // to the instance. This static slot carries the action of the current case, and an empty
        // one does nothing.
        static std::function<void(Animator&)>& action() {
            static std::function<void(Animator&)> f;
            return f;
        }
        void onStateUpdate(Animator& a) override {
            if (action()) action()(a);
        }
    };
    registerStateBehaviour<Actor>("Actor");
    // stepGoesOn stands for two results that must agree: the behaviour after Actor was updated,
    // and the tracks were written in the same frame.
    struct Case {
        const char* what;
        std::function<void(Animator& self, AnimatorGraph& own, AnimatorGraph& other, Animator& neighbour)> act;
        bool stepGoesOn;
        const char* nextEnter;  // the state entered at the next frame, if any
    };
    const Case cases[] = {
        {"does nothing", [](Animator&, AnimatorGraph&, AnimatorGraph&, Animator&) {}, true, nullptr},
        {"disables its animator", [](Animator& a, AnimatorGraph&, AnimatorGraph&, Animator&) { a.setEnabled(false); },
         false, nullptr},
        {"gives it another graph",
         [](Animator& a, AnimatorGraph&, AnimatorGraph& other, Animator&) {
             a.graph = &other;
             a.getBool("lidOpen");  // the animator takes it up here
         },
         false, "enter Other"},
        {"rebuilds its graph",
         [](Animator& a, AnimatorGraph& own, AnimatorGraph&, Animator&) {
             // The graph object stays the same, yet rebuilding it counts as a new graph: the step
             // ends and the next frame enters Act afresh.
             own.rebuild();
             a.getBool("lidOpen");
         },
         false, "enter Act"},
        {"disables another animator", [](Animator&, AnimatorGraph&, AnimatorGraph&, Animator& n) { n.setEnabled(false); },
         true, nullptr},
        {"destroys another animator at once",
         [this](Animator&, AnimatorGraph&, AnimatorGraph&, Animator& n) { rt.destroyImmediate(&n.object()); }, true,
         nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        AnimatorGraph& own = graph();
        own.parameters = {param("lidOpen", AnimParamKind::Bool)};
        AnimationClip& hold = clip(1.0f, true);
        hold.tracks = {track("Arm", AnimTrackProperty::LocalPosition, {{0, {0, 1, 0}}})};
        // Order matters here. Recorder comes after Actor, so its "update Act" appears only if the
        // step went on past the action.
        addState(own, "Act", &hold, {"Actor", "Recorder"});
        AnimatorGraph& other = graph();
        addState(other, "Other", nullptr, {"Recorder"});
        // The neighbour plays the same graph that one case hands to the machine. Its own "enter
        // Other" falls in the first frame and is cleared with the log, so a later one can only
        // come from the machine.
        Animator* neighbour = spawn(other, "Neighbour");
        // One case destroys the neighbour. The Ref then yields null, which tells the clean-up at
        // the end whether there is still an object to destroy.
        const Ref<SceneObject> neighbourObject(&neighbour->object());
        Animator* a = spawn(own, "Machine");
        SceneObject* arm = rt.createObject("Arm", &a->object());
        // This frame gets both animators past their entry while no action is set yet.
        rt.frame(0.1f);
        RecorderBehaviour::log().clear();
        // Moves the arm away from the pose the track holds, so finding it at (0, 1, 0) afterwards
        // proves that the tracks were written in the frame under test.
        arm->setLocalPosition({0, 0, 0});
        // The lambda refers to locals of this loop pass, so it must not stay in the static slot
        // beyond it.
        Actor::action() = [&](Animator& self) { k.act(self, own, other, *neighbour); };
        rt.frame(0.1f);
        // Emptied before any further frame, or the action would run again in the frame that checks
        // the next entry.
        Actor::action() = nullptr;
        const uint64_t f = rt.frameCount();
        // The log is searched, not compared as a whole, because the neighbour writes its own
        // updates to it.
        const bool updated = std::find(RecorderBehaviour::log().begin(), RecorderBehaviour::log().end(),
                                       Call{f, "update Act"}) != RecorderBehaviour::log().end();
        EXPECT_EQ(updated, k.stepGoesOn);
        EXPECT_EQ(arm->localPosition() == Vec3(0, 1, 0), k.stepGoesOn);
        if (k.nextEnter) {
            rt.frame(0.1f);
            const Call entered{rt.frameCount(), k.nextEnter};
            EXPECT_NE(std::find(RecorderBehaviour::log().begin(), RecorderBehaviour::log().end(), entered),
                      RecorderBehaviour::log().end());
        }
        // Both animators go before the next case, since a survivor would keep stepping and logging
        // there.
        rt.destroyImmediate(&a->object());
        if (SceneObject* n = neighbourObject.get()) rt.destroyImmediate(n);
    }
}

// A lid on a child object: position, Euler rotation and scale keys.
class AnimTracks : public AnimFixture {};

TEST_F(AnimTracks, MoveTheChildToTheExactKeyValuesAtKeyTimes) {
    AnimationClip& c = clip(1.0f, false);
    // Paths start at the animator's object, and the children need to exist only by the first
    // frame. The first scale key is at 0.5 s, so before that time the scale is the value of that
    // key.
    c.tracks = {track("Body/Lid", AnimTrackProperty::LocalPosition,
                      {{0, {0, 0, 0}}, {0.5f, {1, 2, 3}}, {1, {4, 5, 6}}}),
                track("Body/Lid", AnimTrackProperty::LocalScale, {{0.5f, {1, 1, 1}}, {1, {2, 0.5f, 3}}}),
                track("Body/Lid", AnimTrackProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {1, {0, 90, 0}}})};
    AnimatorGraph& g = graph();
    addState(g, "Open", &c);
    Animator* a = spawn(g);
    SceneObject* body = rt.createObject("Body", &a->object());
    SceneObject* lid = rt.createObject("Lid", body);

    struct Expect {
        Vec3 position, scale;
        float yaw;
    };
    // Frame 1 is time 0, then 0.25 s per frame, held after the end.
    const Expect want[] = {{{0, 0, 0}, {1, 1, 1}, 0},         {{0.5f, 1, 1.5f}, {1, 1, 1}, 22.5f},
                           {{1, 2, 3}, {1, 1, 1}, 45},        {{2.5f, 3.5f, 4.5f}, {1.5f, 0.75f, 2}, 67.5f},
                           {{4, 5, 6}, {2, 0.5f, 3}, 90},     {{4, 5, 6}, {2, 0.5f, 3}, 90}};
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        rt.frame(0.25f);
        EXPECT_EQ(lid->localPosition(), want[i].position);
        EXPECT_EQ(lid->localScale(), want[i].scale);
        Quat expected = Quat::euler({0, want[i].yaw, 0});
        Quat got = lid->localRotation();
        // Rotations go through trigonometric functions, hence the small tolerance.
        EXPECT_NEAR(got.x, expected.x, 1e-6);
        EXPECT_NEAR(got.y, expected.y, 1e-6);
        EXPECT_NEAR(got.z, expected.z, 1e-6);
        EXPECT_NEAR(got.w, expected.w, 1e-6);
    }
    // A held pose is written again once something else has turned the object.
    const Quat held = lid->localRotation();
    // A frame with nothing disturbed must keep the pose unchanged before the outside turn is
    // tried.
    rt.frame(0.25f);
    EXPECT_EQ(lid->localRotation(), held);
    lid->setLocalEulerAngles({30, 0, 0});
    rt.frame(0.25f);
    EXPECT_EQ(lid->localRotation(), held);
}

// Every pose is the track sampled at the clip time, bit for bit, however the frames fall:
// small steps, steps landing exactly on key times (two keys share one), steps across several
// loops; limbs turned about one axis (x, z), about three, and held still, whatever else moved
// them.
TEST_F(AnimTracks, EveryFramePosesTheTracksAtTheClipTimeExactly) {
    AnimationClip& c = clip(1.0f, true);
    // The arm has two keys at time 0 and two at 0.25, where its position jumps; landing exactly on
    // those times tests which of the pair is used. Leg has only zero keys, so its pose never
    // changes by itself.
    const std::vector<AnimTrack> tracks = {
        track("Arm", AnimTrackProperty::LocalPosition,
              {{0, {0, 1, 0}}, {0, {0.1f, 1, 0}}, {0.25f, {0.3f, 1.2f, -0.1f}}, {0.25f, {0.5f, 1, 0}},
               {0.6f, {-0.2f, 0.9f, 0.4f}}, {1, {0, 1, 0}}}),
        track("Arm", AnimTrackProperty::LocalEulerAngles, {{0, {32, 0, 0}}, {0.5f, {-32, 0, 0}}, {1, {32, 0, 0}}}),
        track("Head", AnimTrackProperty::LocalEulerAngles, {{0, {10, 20, 30}}, {0.7f, {-40, 5, 0}}, {1, {10, 20, 30}}}),
        track("Head", AnimTrackProperty::LocalScale, {{0.5f, {1, 2, 1}}}),
        track("Leg", AnimTrackProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {1, {0, 0, 0}}}),
        track("Leg", AnimTrackProperty::LocalPosition, {{0.1f, {0, 0, 0}}, {0.9f, {0, 0, 0}}}),
        track("Wheel", AnimTrackProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {0.4f, {0, 0, -200}}, {1, {0, 0, 360}}})};
    c.tracks = tracks;
    AnimatorGraph& g = graph();
    addState(g, "Walk", &c);
    Animator* a = spawn(g);
    SceneObject* arm = rt.createObject("Arm", &a->object());
    SceneObject* head = rt.createObject("Head", &a->object());
    SceneObject* leg = rt.createObject("Leg", &a->object());
    SceneObject* wheel = rt.createObject("Wheel", &a->object());
    // Entry k is the object that track k moves, so the two lists must be kept in the same order.
    SceneObject* const objects[] = {arm, arm, head, head, leg, leg, wheel};

    // Comparing bytes is stricter than comparing values: it tells -0 from 0 and allows no rounding
    // difference.
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    // The two steps add up to exactly 1.0, which wraps to clip time 0.
    std::vector<float> steps = {0.125f, 0.875f};  // back to exactly 0, where two keys are
    // Keeps the first two steps and adds forty of 1/60 s.
    steps.resize(42, 1.0f / 60);
    // Quarter steps aim at key times, 2.35 and 3.0 cross several loops, and 0.0 must leave the
    // time where it is.
    for (float dt : {0.25f, 0.25f, 0.1f, 2.35f, 0.0f, 0.3f, 0.05f, 3.0f, 0.125f, 0.125f, 0.5f}) steps.push_back(dt);
    // Thirty uneven steps between 0.004 and 0.07 s, so frames fall at irregular places between
    // keys.
    for (int i = 0; i < 30; ++i) steps.push_back(0.011f * float(i % 7) + 0.004f);
    double time = 0;
    rt.frame(0);  // the entry frame: clip time 0
    for (size_t f = 0; f < steps.size(); ++f) {
        // This falls among the small steps. The leg matters most: its sampled value is the same as
        // in the frame before, so writing only tracks whose value changed would leave it turned.
        if (f == 22) {
            // Something else moves the limbs: the next frame puts them back.
            leg->setLocalEulerAngles({0, 45, 0});
            leg->setLocalPosition({1, 1, 1});
            arm->setLocalEulerAngles({5, 0, 0});
        }
        system.animation(steps[f]);  // not clamped to a frame's longest, as rt.frame would
        // The sum is kept in double and wrapped before it is narrowed to float. The bitwise
        // comparison needs the same clip time as the animator's, so a change in how either side
        // adds up time can break it.
        time += double(steps[f]);
        const float t = float(std::fmod(time, 1.0));
        SCOPED_TRACE("frame " + std::to_string(f) + ", clip time " + std::to_string(t));
        for (size_t k = 0; k < tracks.size(); ++k) {
            const Vec3 v = tracks[k].sample(t);
            const SceneObject& o = *objects[k];
            switch (tracks[k].property) {
                case AnimTrackProperty::LocalPosition: EXPECT_TRUE(same(o.localPosition(), v)) << "track " << k; break;
                case AnimTrackProperty::LocalScale: EXPECT_TRUE(same(o.localScale(), v)) << "track " << k; break;
                case AnimTrackProperty::LocalEulerAngles:
                    // The angles are interpolated first and then turned into a rotation, which is
                    // not the same as a slerp between the rotations of the keys.
                    EXPECT_TRUE(same(o.localRotation(), Quat::euler(v))) << "track " << k;
                    break;
            }
        }
    }
}

TEST_F(AnimTracks, ALoopingTrackWrapsAndABlendMixesTheTwoStates) {
    AnimationClip& bob = clip(1.0f, true);
    // An empty path and "." both mean the animator's own object, so these tracks and those of the
    // other clip blend on one target.
    bob.tracks = {track("", AnimTrackProperty::LocalPosition, {{0, {0, 0, 0}}, {0.5f, {0, 1, 0}}, {1, {0, 0, 0}}}),
                  track("", AnimTrackProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {1, {0, 0, 0}}}),
                  track("Arm", AnimTrackProperty::LocalEulerAngles, {{0, {20, 0, 0}}, {1, {-20, 0, 0}}})};
    AnimationClip& away = clip(1.0f, false);
    away.tracks = {track(".", AnimTrackProperty::LocalPosition, {{0, {4, 0, 0}}}),
                   track(".", AnimTrackProperty::LocalEulerAngles, {{0, {0, 90, 0}}}),
                   track("Arm", AnimTrackProperty::LocalEulerAngles, {{0, {0, 0, 30}}, {1, {0, 0, 60}}})};
    AnimatorGraph& g = graph();
    g.parameters = {param("goMachine", AnimParamKind::Trigger)};
    addState(g, "Bob", &bob);
    addState(g, "Away", &away);
    AnimTransition t = transition("Bob", "Away", {cond("goMachine", AnimConditionMode::Set)});
    // With frames of 0.25 s the blend passes through weights 0, 0.5 and 1.
    t.duration = 0.5f;
    g.transitions = {t};
    Animator* a = spawn(g);
    SceneObject& o = a->object();
    SceneObject* arm = rt.createObject("Arm", &o);

    // Seven frames make six steps, because the first only enters the state: 6 x 0.25 = 1.5, which
    // wraps to 0.5, the key where y is 1.
    frames(7, 0.25f);  // time 1.5: half way up again
    EXPECT_EQ(o.localPosition(), Vec3(0, 1, 0));
    a->setTrigger("goMachine");
    rt.frame(0.25f);  // transition at weight 0: still the old pose (Bob at 1.75)
    EXPECT_EQ(o.localPosition(), Vec3(0, 0.5f, 0));
    rt.frame(0.25f);  // weight 0.5, Bob at 2.0
    // Bob at 2.0 wraps to 0 and gives (0, 0, 0), Away gives (4, 0, 0), and half of each makes (2,
    // 0, 0).
    EXPECT_EQ(o.localPosition(), Vec3(2, 0, 0));
    // Turns blend along the arc between the two states' rotations.
    EXPECT_EQ(o.localRotation(), slerp(Quat::euler({0, 0, 0}), Quat::euler({0, 90, 0}), 0.5f).normalized());
    // Away was entered at time 0 in the frame of the trigger and is now at 0.25, so its arm angle
    // is 30 + 0.25 x 30 = 37.5, while Bob's has wrapped back to 20.
    EXPECT_EQ(arm->localRotation(), slerp(Quat::euler({20, 0, 0}), Quat::euler({0, 0, 37.5f}), 0.5f).normalized());
    EXPECT_TRUE(a->isInTransition());
    // The weight reaches 1 here, so the transition ends and the pose is that of Away alone.
    rt.frame(0.25f);
    EXPECT_FALSE(a->isInTransition());
    EXPECT_EQ(o.localPosition(), Vec3(4, 0, 0));
}

}  // namespace
}  // namespace sf::animtest
