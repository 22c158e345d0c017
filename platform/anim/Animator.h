#pragma once
// Plays an animator graph on its object: the game sets parameters, the graph's transitions
// pick the state, the state's clip fires animation events (operations by name on this
// object's components) and moves child objects by keyframe tracks, and the state's
// behaviours run game logic. Stepped by AnimatorSystem in the frame's animation step.
//
// One frame of a running animator, in this order:
//   1. start (the first frame after it was enabled: the default state, or the state asked
//      for by play()), or a pending play(), is entered; otherwise the current state's time
//      advances by dt x state speed x speed parameter and the events it passed fire, each
//      once per loop, in time order, however far the time moved
//   2. at most one transition: exit of the old state, enter of the new one (its time starts
//      at 0 and its events at time 0 fire right after its enter calls)
//   3. update of the current state's behaviours
//   4. keyframe tracks of the current state are applied (blended with the previous state's
//      during a transition's blend time)
// During a blend the new state is the current one for everything but the tracks; the old
// state fires no more events.
//
// While nothing draws (Runtime::drawing), step 4 leaves out the tracks whose target only
// shows: the target carries drawn components (TypeInfo::drawOnly) or none, and every object
// below it carries drawn components and nothing else. Their poses are caught up whenever they
// could be seen or would otherwise be lost: when drawing starts or a dump is taken
// (Runtime::refreshDrawnPoses), when the pose being applied moves to another state or blend
// (a target the new one leaves alone holds the old pose), when the animator stops, and when
// something is put below such a target or a component is added there (the target then follows
// every step again, from the next one on). So whatever reads a pose sees the one it would have
// seen with every track written every frame.
//
// Enabling (or re-enabling) an animator starts it in its default state; parameters keep
// their values, so a spawner may set them before or after enabling. Disabling it stops it
// where it is without calling any behaviour.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorGraph.h"
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Component.h"

namespace sf {

namespace detail {
struct AnimParamValue;
struct CompiledEvent;
struct CompiledState;
struct CompiledTransition;
}  // namespace detail

class AnimatorSystem;

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    Ref<AnimatorGraph> graph;

    static void describe(TypeBuilder<Animator>& t);
    void onActivated();
    void onDeactivated();

    // Parameters by name. Unknown names and names of another kind are ignored; the getters
    // then give false / 0. getBool reads bools and triggers.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setInt(std::string_view name, int value);
    int getInt(std::string_view name) const;
    // A trigger stays set until a transition that tests it fires (or resetTrigger).
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool hasParameter(std::string_view name) const;

    // The state that is current, or that the next step enters (start, play()); "" when there
    // is none (no graph, never enabled).
    const std::string& currentStateName() const;
    bool isInState(std::string_view name) const { return currentStateName() == name; }
    // State time in clip lengths (1.5: half way through the second loop); 0 until the state
    // has been entered.
    float normalizedTime() const;
    // Within the blend time of the last transition.
    bool isInTransition() const { return prev_ >= 0; }
    // Jumps to a state at the next animation step (exit, then enter at time 0, no blend).
    // False for an unknown state or a stopped (disabled) animator.
    bool play(std::string_view stateName);
    // Enabled, active and playing a graph.
    bool running() const { return running_; }
    // Counts, in the whole process, the animators that stopped running or were destroyed.
    static uint64_t stops() { return stops_; }

    // The current state, its normalised time and every parameter, for the state dump.
    std::string dumpState() const override;

private:
    friend class AnimatorSystem;
    using Compiled = detail::CompiledAnimGraph;
    void traceParam(std::string_view name, const char* kind, Value value) const;
    void traceState(const Compiled& g, int state, const char* phase) const;

    // One animation step of dt seconds of game time; `hierarchy` is the runtime's
    // hierarchyVersion, `self` a Ref to this animator.
    void advance(float dt, bool drawing, uint64_t hierarchy, const Ref<Animator>& self);

    // The playing form of `graph`, bound afresh (rebind) when the link or the graph changed.
    const Compiled* sync() const {
        const AnimatorGraph* g = graph.get();
        if (!g) return nullptr;
        if (g->compiled() != bound_) rebind(g->compiled());
        return bound_.get();
    }
    void rebind(const std::shared_ptr<const Compiled>& c) const;
    detail::AnimParamValue* param(std::string_view name, AnimParamKind kind);
    const detail::AnimParamValue* param(std::string_view name, AnimParamKind kind) const;
    bool alive(const Ref<Animator>& self) const;
    void start(const Compiled& g);
    bool enter(const Compiled& g, int state, const Ref<Animator>& self);
    bool exit(const Compiled& g, const Ref<Animator>& self);
    bool callBehaviours(int state, int phase, const Ref<Animator>& self);
    bool updateBehaviours(const Ref<Animator>& self);
    bool advanceTime(const Compiled& g, float dt, const Ref<Animator>& self);
    bool firePassedEvents(const detail::CompiledState& s, double from, double to, const Ref<Animator>& self);
    bool fireEvent(const detail::CompiledEvent& e, const Ref<Animator>& self);
    const detail::CompiledTransition* pickTransition(const Compiled& g, bool entered) const;
    bool transitionHolds(const Compiled& g, const detail::CompiledTransition& t, bool entered) const;
    bool exitTimeHolds(const detail::CompiledState& s, float exitTime, bool entered) const;
    double rateOf(const detail::CompiledState& s) const;
    // The pose a step applies: a state at a time, blended from the state it left (the
    // fields of the step that matter to the tracks, kept as they are: the clip times and the
    // blend's weight are worked out only where the pose is written).
    struct Pose {
        int state = -1;
        int prev = -1;  // -1: no blend
        double time = 0;
        double prevTime = 0;
        float blendElapsed = 0;
        float blendDuration = 0;
    };
    // Which tracks a pose is written to: all, those of targets that may be read, or those of
    // targets that only show.
    enum class Targets { All, Live, DrawnOnly };
    void applyTracks(const Compiled& g, bool drawing);
    void writePose(const Compiled& g, const Pose& p, Targets which);
    void writeBlend(const Compiled& g, const Pose& p, Targets which);
    void resolveBindings(const Compiled& g, int state);
    void setDrawnOnly(size_t binding, bool drawnOnly);
    bool isBelow(const SceneObject& target) const;
    void refreshDrawnOnly(const Compiled& g, uint64_t hierarchy);
    // Writes the last pose applied to the targets that only show.
    void catchUp(const Compiled& g);
    void refreshDrawnPoses();

    // The playing form of `graph`, held so that it outlives any change of the link.
    mutable std::shared_ptr<const Compiled> bound_;
    // Counts the bindings to a graph (rebind), and the count when the running step began: a
    // callback that rebinds ends the step (alive), so a step never reads a graph it no longer
    // holds, without holding it itself.
    mutable uint32_t rebinds_ = 0;
    uint32_t stepRebinds_ = 0;
    mutable std::vector<detail::AnimParamValue> params_;
    mutable bool startPending_ = false;
    mutable int pending_ = -1;  // play() target
    mutable int current_ = -1;
    mutable int prev_ = -1;     // state blended out, -1 when not in a transition
    // The last look for a transition found none, and neither the parameters nor the state
    // have changed since: unless an exit time is involved, none holds now either.
    mutable bool transitionsSettled_ = false;
    bool running_ = false;
    bool listed_ = false;       // in AnimatorSystem's list
    static inline uint64_t stops_ = 0;
    // stops_ when the running step began (steps never nest): while it holds, no animator has
    // stopped or gone since, this one included.
    static inline uint64_t stepStops_ = 0;
    double time_ = 0;           // clip seconds since the current state was entered
    double stepFrom_ = 0;       // time_ before this step's advance
    double prevTime_ = 0;
    float blendElapsed_ = 0;
    float blendDuration_ = 0;
    std::vector<std::unique_ptr<StateBehaviour>> behaviours_;
    std::vector<uint32_t> behaviourStart_;   // per state, into behaviours_; one extra at the end
    std::vector<Ref<SceneObject>> bindings_;  // per track path of the graph
    // The last Euler angles a track wrote to each bound object and the rotation that made:
    // a pose that holds (most tracks, most frames) skips the Euler to quaternion work, as
    // long as nothing else has turned the object since.
    struct EulerWrite {
        Vec3 euler;
        Quat rotation;
        bool valid = false;
    };
    std::vector<EulerWrite> eulerWrites_;  // per track path, like bindings_
    std::vector<uint8_t> drawnOnly_;       // per track path: its target only shows
    size_t drawnOnlyCount_ = 0;            // of drawnOnly_ set
    Pose shown_;                           // the last pose applied
    bool posesBehind_ = false;             // shown_ has not been written to the targets that only show
    uint64_t seenHierarchy_ = ~uint64_t(0);  // the hierarchyVersion drawnOnly_ was found at
    // The object's subtreeVersion when drawnOnly_ was last found, and whether every target
    // bound since lies at or below the object: then while the version holds, no target's
    // subtree has changed, and finding drawnOnly_ again would give what it has.
    uint32_t seenSubtree_ = 0;
    bool subtreeSeen_ = false;
    bool targetsBelow_ = true;
    std::vector<uint32_t> keyHints_;       // per track of the current state: where its keys were last found
    std::vector<Ref<Component>> receivers_;  // reused by fireEvent
};

}  // namespace sf
