/*
 * Builds small animator setups in memory and records what they do, so that a test can compare
 * whole call lists, frame numbers included. A test makes clips and a graph through the fixture,
 * fills them with the free builder functions, spawns an object that plays the graph and then steps
 * the runtime. Animation events arrive in the EventLog of the spawned object, while state
 * behaviours write to one log shared by the whole process, which the fixture clears before each
 * test. The fixture owns the assets, and graphs, states and animators refer to them.
 */
#pragma once
// A runtime with the animator system, graphs and clips built in code, a component that logs
// the animation events it receives and a state behaviour that logs its calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorGraph.h"
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Runtime.h"

namespace sf::animtest {

// One received call: the frame it came in and what it was.
struct Call {
    uint64_t frame;
    std::string what;
    // Lets whole vectors of calls be compared with EXPECT_EQ and a single call be looked up with
    // std::find.
    bool operator==(const Call&) const = default;
};
// GoogleTest finds this through the namespace of Call and prints readable calls when a comparison
// fails.
inline std::ostream& operator<<(std::ostream& os, const Call& c) { return os << "{" << c.frame << ", " << c.what << "}"; }

// Animation events reach these methods through the names given in describe. The parameter types
// differ on purpose, to cover no argument, float, int, bool and string.
class EventLog : public Component {
public:
    std::vector<Call> calls;
    bool disableAnimatorOnTick = false;

    void Tick() {
        log("Tick");
        // This disables the animator from inside the event it is firing, in the middle of its
        // step.
        if (disableAnimatorOnTick) object().getComponent<Animator>()->setEnabled(false);
    }
    void Tock() { log("Tock"); }
    void StartWashing() { log("StartWashing"); }
    void PressFinished() { log("PressFinished"); }
    // std::to_string writes six decimals, so 2.5 is logged as "SetSpeed 2.500000" and expectations
    // must spell it that way.
    void SetSpeed(float s) { log("SetSpeed " + std::to_string(s)); }
    void SetCount(int n) { log("SetCount " + std::to_string(n)); }
    void SetOpen(bool b) { log(b ? "SetOpen true" : "SetOpen false"); }
    void Say(std::string s) { log("Say " + s); }

    // The strings must match the operation names that tests and content files put into their
    // events.
    static void describe(TypeBuilder<EventLog>& t) {
        t.operation<&EventLog::Tick>("Tick");
        t.operation<&EventLog::Tock>("Tock");
        t.operation<&EventLog::StartWashing>("StartWashing");
        t.operation<&EventLog::PressFinished>("PressFinished");
        t.operation<&EventLog::SetSpeed>("SetSpeed");
        t.operation<&EventLog::SetCount>("SetCount");
        t.operation<&EventLog::SetOpen>("SetOpen");
        t.operation<&EventLog::Say>("Say");
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.what);
        return out;
    }

private:
    void log(std::string what) { calls.push_back({runtime().frameCount(), std::move(what)}); }
};

// Writes "enter Idle" / "update Idle" / "exit Idle" with the frame into one shared log.
class RecorderBehaviour : public StateBehaviour {
public:
    // One list serves every instance and every test in the process, so calls of several animators
    // are mixed in it in the order they happen.
    static std::vector<Call>& log() {
        static std::vector<Call> l;
        return l;
    }
    void onStateEnter(Animator& a) override { add(a, "enter"); }
    void onStateUpdate(Animator& a) override { add(a, "update"); }
    void onStateExit(Animator& a) override { add(a, "exit"); }

private:
    static void add(Animator& a, const char* what) {
        // The state name is read from the animator at the moment of the call, so "exit Idle" can
        // only be logged while Idle is still the current state.
        log().push_back({a.runtime().frameCount(), std::string(what) + " " + a.currentStateName()});
    }
};

inline AnimCondition cond(std::string param, AnimConditionMode mode, float threshold = 0) {
    AnimCondition c;
    c.parameter = std::move(param);
    c.mode = mode;
    c.threshold = threshold;
    return c;
}

inline AnimParameter param(std::string name, AnimParamKind kind) {
    AnimParameter p;
    p.name = std::move(name);
    p.kind = kind;
    return p;
}

// Duration and exit time keep the defaults of the type. A caller who wants a blend sets them
// before copying the transition into the graph.
inline AnimTransition transition(std::string from, std::string to, std::vector<AnimCondition> conditions = {}) {
    AnimTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    return t;
}

inline AnimTrack track(std::string path, AnimTrackProperty p, std::vector<AnimKey> keys) {
    AnimTrack t;
    t.path = std::move(path);
    t.property = p;
    t.keys = std::move(keys);
    return t;
}

// The arguments are left at their defaults; a test sets the one its operation takes.
inline AnimEvent event(float time, std::string op) {
    AnimEvent e;
    e.time = time;
    e.operation = std::move(op);
    return e;
}

class AnimFixture : public ::testing::Test {
protected:
    // Runs for every test, so the registrations are repeated within one process. Clearing the
    // shared log here keeps calls of an earlier test out of this one.
    AnimFixture() {
        registerAnimTypes();
        typeOf<EventLog>();
        registerStateBehaviour<RecorderBehaviour>("Recorder");
        RecorderBehaviour::log().clear();
        rt.addSystem(&system);
    }
    // The system is declared after the runtime and so is destroyed before it; it has to be taken
    // out first, or the runtime would be left with a pointer to a dead system.
    ~AnimFixture() override { rt.removeSystem(&system); }

    AnimationClip& clip(float length, bool loop, std::vector<AnimEvent> events = {}) {
        auto c = std::make_unique<AnimationClip>();
        c->length = length;
        c->loop = loop;
        c->events = std::move(events);
        // The reference stays valid while assets grows, since the vector moves only the owning
        // pointers and not the clips.
        AnimationClip& ref = *c;
        assets.push_back(std::move(c));
        return ref;
    }

    AnimatorGraph& graph() {
        auto g = std::make_unique<AnimatorGraph>();
        AnimatorGraph& ref = *g;
        assets.push_back(std::move(g));
        return ref;
    }

    static AnimState& addState(AnimatorGraph& g, std::string name, AnimationClip* c = nullptr,
                               std::vector<std::string> behaviours = {}) {
        AnimState s;
        s.name = std::move(name);
        s.clip = c;
        s.behaviours = std::move(behaviours);
        g.states.push_back(std::move(s));
        // This refers into the vector of states, so adding another state to the same graph may
        // leave it dangling. Finish with one state before adding the next.
        return g.states.back();
    }

    // An active object with an animator playing g and an EventLog.
    Animator* spawn(AnimatorGraph& g, std::string name = "Machine") {
        SceneObject* o = rt.createObject(std::move(name));
        // Each spawn points log at the newest object, so a test with several objects must keep
        // earlier logs itself.
        log = o->addComponent<EventLog>();
        Animator* a = o->addComponent<Animator>();
        a->graph = &g;
        return a;
    }

    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) rt.frame(dt);
    }

    // Declared first so that the assets outlive the runtime's objects.
    std::vector<std::unique_ptr<Asset>> assets;
    Runtime rt;
    // Built on the runtime, so it must stay declared after it.
    AnimatorSystem system{rt};
    EventLog* log = nullptr;
};

}  // namespace sf::animtest
