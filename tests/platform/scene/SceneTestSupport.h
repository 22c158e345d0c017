#pragma once
// Shared pieces of the runtime core tests: a component that writes every lifecycle hook it
// receives into one log with the frame number, and a fixture that owns a runtime and steps it.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Runtime.h"

namespace sf::scenetest {

constexpr float kFrame60 = 1.0f / 60.0f;

// Log lines are "label.hook@frame"; the hooks are named without their "on" prefix.
struct HookLog {
    std::vector<std::string> lines;
    void add(const std::string& label, const char* what, uint64_t frame) {
        lines.push_back(label + "." + what + "@" + std::to_string(frame));
    }
    void add(const std::string& text) { lines.push_back(text); }
    // The lines of one label, in order.
    std::vector<std::string> of(const std::string& label) const {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.compare(0, label.size() + 1, label + ".") == 0) out.push_back(l);
        return out;
    }
    // Lines of a label and hook ("frame"), or of a hook in one frame ("frame@3").
    int count(const std::string& label, const std::string& what) const {
        int n = 0;
        const bool oneFrame = what.find('@') != std::string::npos;
        const std::string prefix = label + "." + what + (oneFrame ? "" : "@");
        for (const std::string& l : lines)
            if (oneFrame ? l == prefix : l.compare(0, prefix.size(), prefix) == 0) ++n;
        return n;
    }
    void clear() { lines.clear(); }
};

inline HookLog* gLog = nullptr;

struct Recorder;
using Reaction = std::function<void(Recorder&, const char* hook)>;
// Label and reaction of the next Recorder constructed: addComponent on an active object runs
// onCreated before it returns, so they must be in place before.
inline std::string gNextLabel = "?";
inline Reaction gNextReaction;

// Declares every lifecycle hook. `react`, when set, runs after a hook has been logged, so a
// test can act from inside any hook.
struct Recorder : Component {
    std::string label = gNextLabel;
    Reaction react = std::exchange(gNextReaction, {});

    void onCreated() { note("created"); }
    void onActivated() { note("activated"); }
    void onFirstFrame() { note("firstFrame"); }
    void onFrame() { note("frame"); }
    void onPhysicsStep() { note("physics"); }
    void onDeactivated() { note("deactivated"); }
    void onDestroyed() { note("destroyed"); }

    // Described so that a clone keeps the label (it is copied before the clone's onCreated).
    static void describe(TypeBuilder<Recorder>& b) { b.field<&Recorder::label>("label"); }

    void note(const char* hook) {
        if (gLog) gLog->add(label, hook, runtime().frameCount());
        if (react) react(*this, hook);
    }
};

// Declares no hook at all.
struct Inert : Component {
    int value = 0;
};

// Counts destructions: a local of a routine frame, to see that stopping releases it.
struct Probe {
    int* live;
    explicit Probe(int* counter) : live(counter) { ++*live; }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() { --*live; }
};

struct AssertFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Installed while a test expects a broken contract to be reported.
inline void throwingAssertHandler(const char* expr, const char*, int, const char* message) {
    throw AssertFailure(std::string(message) + " (" + expr + ")");
}
struct ScopedThrowingAsserts {
    AssertHandler previous = setAssertHandler(&throwingAssertHandler);
    ~ScopedThrowingAsserts() { setAssertHandler(previous); }
};

class SceneTest : public testing::Test {
protected:
    SceneTest() { gLog = &log; }
    ~SceneTest() override { gLog = nullptr; }

    void frames(int n, float dt = kFrame60) {
        for (int i = 0; i < n; ++i) rt.frame(dt);
    }
    // A new object named after the label, with one Recorder.
    Recorder* spawn(const std::string& label, SceneObject* parent = nullptr, Reaction react = {}) {
        return record(rt.createObject(label, parent), label, std::move(react));
    }
    static Recorder* record(SceneObject* o, const std::string& label, Reaction react = {}) {
        gNextLabel = label;
        gNextReaction = std::move(react);
        Recorder* r = o->addComponent<Recorder>();
        gNextLabel = "?";
        return r;
    }

    HookLog log;  // declared before rt: outlives the runtime's teardown
    Runtime rt;
};

}  // namespace sf::scenetest
