#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/anim/AnimatorSystem.h"
#include "platform/anim/detail/CompiledAnimGraph.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"

namespace sf {

using detail::AnimParamValue;
using detail::CompiledEvent;
using detail::CompiledState;
using detail::CompiledTrack;
using detail::CompiledTransition;
using detail::kAnimTimeEpsilon;

namespace {

enum Phase { kEnter, kUpdate, kExit };

// A designer forgetting to register a behaviour is told once per name, not every spawn.
void warnUnknownBehaviour(const std::string& name) {
    static std::set<std::string, std::less<>> told;
    if (told.insert(name).second) std::fprintf(stderr, "animator: no state behaviour registered as \"%s\"\n", name.c_str());
}

// More loops than this in one step are skipped (a clip far shorter than a frame would
// otherwise fire thousands of events per frame).
constexpr long kMaxLoopsPerStep = 256;

const std::string kNoState;

// Whether everything at and below a track's target only shows (Animator.h): the target
// carries drawn components or none, every object below it carries at least one component and
// only drawn ones, and there is at least one drawn component. An object with no component is
// a marker that code reads (where items appear), so its pose has to follow.
bool drawnOnlyTarget(const SceneObject& target);

// An object below a target: a marker (no component) or anything not drawn makes it follow.
bool onlyDrawnBelow(const SceneObject& o) { return !o.components().empty() && drawnOnlyTarget(o); }

bool drawnOnlyTarget(const SceneObject& target) {
    for (const Component* c : target.components())
        if (!c->type().drawOnly) return false;
    for (const SceneObject* ch : target.children())
        if (!onlyDrawnBelow(*ch)) return false;
    return !target.components().empty() || !target.children().empty();
}

}  // namespace

// Customers come and go with their animators: the lists keep their buffers between them.
Animator::Animator() = default;

Animator::~Animator() {
    ++stops_;
    behaviours_.clear();
    detail::SpareVectors<detail::AnimParamValue>::give(params_);
    detail::SpareVectors<std::unique_ptr<StateBehaviour>>::give(behaviours_);
    detail::SpareVectors<uint32_t>::give(behaviourStart_);
    detail::SpareVectors<Ref<SceneObject>>::give(bindings_);
    detail::SpareVectors<Ref<Component>>::give(receivers_);
    detail::SpareVectors<EulerWrite>::give(eulerWrites_);
    detail::SpareVectors<uint32_t>::give(keyHints_);
    detail::SpareVectors<uint8_t>::give(drawnOnly_);
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field<&Animator::graph>("graph");
    t.operation<&Animator::setTrigger>("SetTrigger");
    t.operation<&Animator::resetTrigger>("ResetTrigger");
    t.operation<&Animator::play>("Play");
}

void Animator::onActivated() {
    running_ = true;
    startPending_ = true;
    pending_ = -1;
    if (!listed_)
        if (auto* s = runtime().system<AnimatorSystem>()) s->add(*this);
}

void Animator::onDeactivated() {
    // A stopped animator's targets keep the pose of its last step.
    if (posesBehind_ && bound_) catchUp(*bound_);
    running_ = false;
    ++stops_;
    startPending_ = false;
    pending_ = -1;
}

// --- graph binding ---------------------------------------------------------------------------

// Out of line: every step and every parameter call goes through sync, and the change of
// graph it guards against is rare.
[[gnu::noinline]] void Animator::rebind(const std::shared_ptr<const Compiled>& c) const {
    // The old graph's last pose stays on its targets. Only the targets' poses change, never
    // what this animator's getters report.
    if (posesBehind_ && bound_) const_cast<Animator*>(this)->catchUp(*bound_);
    // A new graph: its own parameters at their defaults, started afresh at the next step.
    bound_ = c;
    ++rebinds_;
    params_.clear();
    detail::SpareVectors<detail::AnimParamValue>::reserve(params_, c->params.size());
    for (const auto& p : c->params) params_.push_back(p.initial);
    startPending_ = running_;
    pending_ = -1;
    current_ = -1;
    prev_ = -1;
}

// --- parameters ------------------------------------------------------------------------------

const AnimParamValue* Animator::param(std::string_view name, AnimParamKind kind) const {
    const Compiled* g = sync();
    if (!g) return nullptr;
    int i = g->findParam(name);
    if (i < 0 || g->params[size_t(i)].kind != kind) return nullptr;
    return &params_[size_t(i)];
}

AnimParamValue* Animator::param(std::string_view name, AnimParamKind kind) {
    return const_cast<AnimParamValue*>(static_cast<const Animator*>(this)->param(name, kind));
}

// Parameter changes are traced ({"kind": "anim_param"}); a set to the value it already has
// is not, or the per-frame sets of a walking character would fill the trace.
void Animator::traceParam(std::string_view name, const char* kind, Value value) const {
    Runtime& rt = runtime();
    if (!rt.trace().enabled()) return;
    rt.trace().record("anim_param",
                      {{"object", object().path()}, {"name", std::string(name)}, {"type", std::string(kind)}, {"value", value}});
}

void Animator::setBool(std::string_view name, bool value) {
    if (auto* p = param(name, AnimParamKind::Bool); p && p->b != value) {
        p->b = value;
        transitionsSettled_ = false;
        traceParam(name, "bool", Value(value));
    }
}
bool Animator::getBool(std::string_view name) const {
    if (auto* p = param(name, AnimParamKind::Bool)) return p->b;
    if (auto* p = param(name, AnimParamKind::Trigger)) return p->b;
    return false;
}
void Animator::setFloat(std::string_view name, float value) {
    if (auto* p = param(name, AnimParamKind::Float); p && p->f != value) {
        p->f = value;
        transitionsSettled_ = false;
        traceParam(name, "float", Value(double(value)));
    }
}
float Animator::getFloat(std::string_view name) const {
    auto* p = param(name, AnimParamKind::Float);
    return p ? p->f : 0.f;
}
void Animator::setInt(std::string_view name, int value) {
    if (auto* p = param(name, AnimParamKind::Int); p && p->i != value) {
        p->i = value;
        transitionsSettled_ = false;
        traceParam(name, "int", Value(int64_t(value)));
    }
}
int Animator::getInt(std::string_view name) const {
    auto* p = param(name, AnimParamKind::Int);
    return p ? p->i : 0;
}
void Animator::setTrigger(std::string_view name) {
    if (auto* p = param(name, AnimParamKind::Trigger); p && !p->b) {
        p->b = true;
        transitionsSettled_ = false;
        traceParam(name, "trigger", Value(true));
    }
}
void Animator::resetTrigger(std::string_view name) {
    // Only makes conditions fail: a settled look for transitions stays settled.
    if (auto* p = param(name, AnimParamKind::Trigger)) p->b = false;
}
bool Animator::hasParameter(std::string_view name) const {
    const Compiled* g = sync();
    return g && g->findParam(name) >= 0;
}

// --- state queries ---------------------------------------------------------------------------

std::string Animator::dumpState() const {
    const Compiled* g = sync();
    if (!g) return {};
    std::string out = "{\"state\": " + valueToJson(Value(currentStateName())) +
                      ", \"normalizedTime\": " + valueToJson(Value(double(normalizedTime()))) + ", \"parameters\": {";
    for (size_t i = 0; i < g->params.size(); ++i) {
        const detail::CompiledParam& p = g->params[i];
        const AnimParamValue& v = params_[i];
        if (i) out += ", ";
        out += valueToJson(Value(p.name)) + ": ";
        switch (p.kind) {
            case AnimParamKind::Float: out += valueToJson(Value(double(v.f))); break;
            case AnimParamKind::Int: out += valueToJson(Value(int64_t(v.i))); break;
            default: out += v.b ? "true" : "false"; break;
        }
    }
    return out + "}}";
}

const std::string& Animator::currentStateName() const {
    const Compiled* g = sync();
    if (!g || g->states.empty()) return kNoState;
    int s = pending_ >= 0 ? pending_ : startPending_ ? g->defaultState : current_;
    return s >= 0 ? g->states[size_t(s)].name : kNoState;
}

float Animator::normalizedTime() const {
    const Compiled* g = sync();
    if (!g || startPending_ || pending_ >= 0 || current_ < 0) return 0;
    const CompiledState& s = g->states[size_t(current_)];
    if (s.zeroLength) return 1;
    return float(time_ / s.length);
}

bool Animator::play(std::string_view stateName) {
    const Compiled* g = sync();
    if (!g || !running_) return false;
    int s = g->findState(stateName);
    if (s < 0) return false;
    pending_ = s;
    return true;
}

// --- stepping --------------------------------------------------------------------------------

[[gnu::always_inline]] inline bool Animator::alive(const Ref<Animator>& self) const {
    // A callback may have destroyed this animator, disabled it or swapped its graph; the
    // step ends there (a swapped graph restarts at the next step). Without a stop anywhere
    // since the step began, it is still there and running.
    if (stops_ == stepStops_) [[likely]]
        return rebinds_ == stepRebinds_;
    return self.get() != nullptr && running_ && rebinds_ == stepRebinds_;
}

void Animator::start(const Compiled& g) {
    behaviours_.clear();
    behaviourStart_.clear();
    size_t named = 0;
    for (const CompiledState& s : g.states) named += s.behaviours.size();
    detail::SpareVectors<std::unique_ptr<StateBehaviour>>::reserve(behaviours_, named);
    detail::SpareVectors<uint32_t>::reserve(behaviourStart_, g.states.size() + 1);
    detail::SpareVectors<Ref<SceneObject>>::reserve(bindings_, g.bindingPaths.size());
    detail::SpareVectors<EulerWrite>::reserve(eulerWrites_, g.bindingPaths.size());
    detail::SpareVectors<uint32_t>::reserve(keyHints_, g.mostTracks);
    detail::SpareVectors<uint8_t>::reserve(drawnOnly_, g.bindingPaths.size());
    for (const CompiledState& s : g.states) {
        behaviourStart_.push_back(uint32_t(behaviours_.size()));
        for (const std::string& name : s.behaviours) {
            if (auto b = createStateBehaviour(name)) behaviours_.push_back(std::move(b));
            else warnUnknownBehaviour(name);
        }
    }
    behaviourStart_.push_back(uint32_t(behaviours_.size()));
    bindings_.assign(g.bindingPaths.size(), Ref<SceneObject>());
    eulerWrites_.assign(g.bindingPaths.size(), EulerWrite{});
    keyHints_.assign(g.mostTracks, 0);
    drawnOnly_.assign(g.bindingPaths.size(), 0);
    drawnOnlyCount_ = 0;
    shown_ = Pose{};
    posesBehind_ = false;
    current_ = -1;
    prev_ = -1;
}

bool Animator::callBehaviours(int state, int phase, const Ref<Animator>& self) {
    // Indices, not iterators: behaviours_ only changes at start, never inside a step.
    for (uint32_t i = behaviourStart_[size_t(state)], e = behaviourStart_[size_t(state) + 1]; i < e; ++i) {
        StateBehaviour& b = *behaviours_[i];
        switch (phase) {
            case kEnter: b.onStateEnter(*this); break;
            case kUpdate: b.onStateUpdate(*this); break;
            default: b.onStateExit(*this); break;
        }
        if (!alive(self)) return false;
    }
    return true;
}

// callBehaviours for the update of the current state, which every step makes.
[[gnu::always_inline]] inline bool Animator::updateBehaviours(const Ref<Animator>& self) {
    const uint32_t* range = behaviourStart_.data() + current_;
    for (uint32_t i = range[0], e = range[1]; i < e; ++i) {
        behaviours_[i]->onStateUpdate(*this);
        if (!alive(self)) return false;
    }
    return true;
}

void Animator::resolveBindings(const Compiled& g, int state) {
    for (const CompiledTrack& t : g.states[size_t(state)].tracks) {
        Ref<SceneObject>& b = bindings_[size_t(t.binding)];
        if (b.get()) continue;
        SceneObject* o = object().find(g.bindingPaths[size_t(t.binding)]);
        if (!o) continue;
        // A target found only now got none of the poses before: the others catch up first.
        if (posesBehind_) catchUp(g);
        b = Ref<SceneObject>(o);
        setDrawnOnly(size_t(t.binding), drawnOnlyTarget(*o));
        targetsBelow_ = targetsBelow_ && isBelow(*o);
    }
}

void Animator::traceState(const Compiled& g, int state, const char* phase) const {
    Runtime& rt = runtime();
    if (!rt.trace().enabled()) return;
    rt.trace().record("anim_state", {{"object", object().path()}, {"state", g.states[size_t(state)].name},
                                     {"phase", std::string(phase)}});
}

bool Animator::enter(const Compiled& g, int state, const Ref<Animator>& self) {
    traceState(g, state, "enter");
    current_ = state;
    transitionsSettled_ = false;
    time_ = 0;
    stepFrom_ = 0;
    resolveBindings(g, state);
    if (!callBehaviours(state, kEnter, self)) return false;
    // Events at the very start of the clip belong to the entry.
    for (const CompiledEvent& e : g.states[size_t(state)].events) {
        if (e.time > kAnimTimeEpsilon) break;
        if (!fireEvent(e, self) || !alive(self)) return false;
    }
    return true;
}

bool Animator::exit(const Compiled& g, const Ref<Animator>& self) {
    if (current_ < 0) return true;
    traceState(g, current_, "exit");
    return callBehaviours(current_, kExit, self);
}

double Animator::rateOf(const CompiledState& s) const {
    double rate = s.speed;
    if (s.speedParam >= 0) rate *= std::max(0.f, params_[size_t(s.speedParam)].f);
    return rate;
}

[[gnu::always_inline]] inline bool Animator::advanceTime(const Compiled& g, float dt, const Ref<Animator>& self) {
    const CompiledState& s = g.states[size_t(current_)];
    double from = time_;
    double to = from + double(dt) * rateOf(s);
    time_ = to;
    stepFrom_ = from;
    if (prev_ >= 0) [[unlikely]] {
        prevTime_ += double(dt) * rateOf(g.states[size_t(prev_)]);
        blendElapsed_ += dt;
        if (blendElapsed_ + 1e-6f >= blendDuration_) prev_ = -1;  // rounding of summed frame times
    }
    if (s.events.empty() || s.zeroLength || to <= from) return true;
    return firePassedEvents(s, from, to, self);
}

// Out of line: most states have no events, and the step's own work stays small without them.
[[gnu::noinline]] bool Animator::firePassedEvents(const CompiledState& s, double from, double to,
                                                   const Ref<Animator>& self) {
    // Events fire when their time lies in (from, to], both ends moved by the epsilon, so that
    // successive steps cover the time line exactly once.
    double lo = from + kAnimTimeEpsilon;
    double hi = to + kAnimTimeEpsilon;
    if (!s.loop) {
        hi = std::min(hi, s.length + kAnimTimeEpsilon);
        for (const CompiledEvent& e : s.events) {
            if (e.time > hi) break;
            if (e.time > lo && (!fireEvent(e, self) || !alive(self))) return false;
        }
        return true;
    }
    long k0 = long(std::floor(lo / s.length));
    long k1 = long(std::floor(hi / s.length));
    if (k1 - k0 > kMaxLoopsPerStep) k0 = k1 - kMaxLoopsPerStep;
    for (long k = k0; k <= k1; ++k) {
        double base = double(k) * s.length;
        for (const CompiledEvent& e : s.events) {
            double t = base + e.time;
            if (t > hi) break;
            if (t > lo && (!fireEvent(e, self) || !alive(self))) return false;
        }
    }
    return true;
}

bool Animator::fireEvent(const CompiledEvent& e, const Ref<Animator>& self) {
    // The event lives in the graph: held while its receivers run, whatever they rebind.
    std::shared_ptr<const Compiled> hold = bound_;
    Runtime& rt = runtime();
    if (rt.trace().enabled())
        rt.trace().record("anim_event", {{"object", object().path()}, {"event", e.operation}});
    // Receivers are collected first: a call may add or remove components.
    receivers_.clear();
    detail::SpareVectors<Ref<Component>>::reserve(receivers_, object().components().size());
    for (Component* c : object().components())
        if (!c->destroyPending() && c->type().operation(e.operation)) receivers_.push_back(Ref<Component>(c));
    for (size_t i = 0; i < receivers_.size(); ++i) {
        Component* c = receivers_[i].get();
        if (!c || c->destroyPending()) continue;
        const OperationInfo* op = c->type().operation(e.operation);
        void* owner = static_cast<void*>(c);
        switch (op->arg) {
            case ArgKind::Float: op->invoke(owner, Value(double(e.floatArgument))); break;
            case ArgKind::Int: op->invoke(owner, Value(int64_t(e.intArgument))); break;
            case ArgKind::Bool: op->invoke(owner, Value(e.intArgument != 0)); break;
            case ArgKind::String: op->invoke(owner, e.stringArgument); break;
            default: op->invoke(owner, Value()); break;
        }
        if (!self.get()) return false;
    }
    return true;
}

bool Animator::exitTimeHolds(const CompiledState& s, float exitTime, bool entered) const {
    if (s.zeroLength) return true;
    double target = double(exitTime) * s.length;
    if (entered) return target <= kAnimTimeEpsilon;
    double hi = time_ + kAnimTimeEpsilon;
    if (!s.loop) return hi >= target;
    // Looping: the first of target, target + length, ... after the step's start must lie
    // within the step.
    double lo = stepFrom_ + kAnimTimeEpsilon;
    if (hi < target) return false;
    double k = std::max(0.0, std::floor((lo - target) / s.length) + 1);
    return target + k * s.length <= hi;
}

bool Animator::transitionHolds(const Compiled& g, const CompiledTransition& t, bool entered) const {
    if (t.hasExitTime && !exitTimeHolds(g.states[size_t(current_)], t.exitTime, entered)) return false;
    for (uint32_t i = t.firstCondition, e = t.firstCondition + t.conditionCount; i < e; ++i) {
        const detail::CompiledCondition& c = g.conditions[i];
        if (c.param < 0) return false;
        const AnimParamValue& v = params_[size_t(c.param)];
        bool isFloat = g.params[size_t(c.param)].kind == AnimParamKind::Float;
        bool ok = false;
        switch (c.mode) {
            case AnimConditionMode::True:
            case AnimConditionMode::Set: ok = v.b; break;
            case AnimConditionMode::False: ok = !v.b; break;
            case AnimConditionMode::Greater: ok = isFloat ? v.f > c.threshold : float(v.i) > c.threshold; break;
            case AnimConditionMode::Less: ok = isFloat ? v.f < c.threshold : float(v.i) < c.threshold; break;
            case AnimConditionMode::Equals: ok = v.i == c.intThreshold; break;
            case AnimConditionMode::NotEqual: ok = v.i != c.intThreshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

const CompiledTransition* Animator::pickTransition(const Compiled& g, bool entered) const {
    for (const CompiledTransition& t : g.anyState) {
        if (t.to == current_ && !t.canTransitionToSelf) continue;
        if (transitionHolds(g, t, entered)) return &t;
    }
    for (const CompiledTransition& t : g.states[size_t(current_)].transitions)
        if (transitionHolds(g, t, entered)) return &t;
    return nullptr;
}

namespace {

// fmod(t, length), which is exact: t - k * length for the whole number of loops k. A length
// is a float's (24 significant bits), so k * length is exact for k below 2^29, and so is the
// difference whenever it lies in [0, length) (t is then within twice k * length); a k that
// the division rounded off by one shows as a difference outside that range.
double loopTime(double t, double length) {
    if (t >= 0 && t < length) return t;
    const double q = t / length;
    if (q >= 1 && q < 536870912.0) {
        const double k = double(int64_t(q));  // the floor, q being positive
        const double r = t - k * length;
        if (r >= 0 && r < length) return r;
    }
    return std::fmod(t, length);
}

double clipTimeOf(const CompiledState& s, double t) {
    if (s.zeroLength) return 0;
    if (s.loop) return loopTime(t, s.length);
    return std::min(t, s.length);
}

const CompiledTrack* findTrack(const CompiledState& s, int binding, AnimTrackProperty p) {
    for (const CompiledTrack& t : s.tracks)
        if (t.binding == binding && t.property == p) return &t;
    return nullptr;
}

// The rotation of an Euler track's value: worked out already for a track that holds one.
Quat rotationOf(const CompiledTrack& t, Vec3 v) { return t.constant ? t.constantRotation : Quat::euler(v); }

void write(SceneObject& o, AnimTrackProperty p, Vec3 v) {
    switch (p) {
        case AnimTrackProperty::LocalPosition: o.setLocalPosition(v); break;
        case AnimTrackProperty::LocalEulerAngles: o.setLocalEulerAngles(v); break;
        case AnimTrackProperty::LocalScale: o.setLocalScale(v); break;
    }
}

}  // namespace

bool Animator::isBelow(const SceneObject& target) const {
    return &target == &object() || target.isChildOf(&object());
}

void Animator::setDrawnOnly(size_t binding, bool drawnOnly) {
    if (bool(drawnOnly_[binding]) == drawnOnly) return;
    drawnOnly_[binding] = drawnOnly;
    if (drawnOnly) ++drawnOnlyCount_;
    else --drawnOnlyCount_;
}

void Animator::refreshDrawnOnly(const Compiled& g, uint64_t hierarchy) {
    seenHierarchy_ = hierarchy;
    seenSubtree_ = object().subtreeVersion();
    subtreeSeen_ = true;
    targetsBelow_ = true;
    for (const Ref<SceneObject>& b : bindings_)
        if (const SceneObject* o = b.get()) targetsBelow_ = targetsBelow_ && isBelow(*o);
    // A target that has to follow again gets the pose it missed before anything else moves.
    if (posesBehind_) {
        for (size_t b = 0; b < bindings_.size(); ++b) {
            const SceneObject* o = bindings_[b].get();
            if (drawnOnly_[b] && o && !drawnOnlyTarget(*o)) {
                catchUp(g);
                break;
            }
        }
    }
    for (size_t b = 0; b < bindings_.size(); ++b) {
        const SceneObject* o = bindings_[b].get();
        setDrawnOnly(b, o && drawnOnlyTarget(*o));
    }
}

void Animator::catchUp(const Compiled& g) {
    posesBehind_ = false;
    writePose(g, shown_, Targets::DrawnOnly);
    // Written behind the cache's back.
    for (EulerWrite& w : eulerWrites_) w.valid = false;
}

void Animator::refreshDrawnPoses() {
    if (posesBehind_ && bound_) catchUp(*bound_);
}

[[gnu::always_inline]] inline void Animator::applyTracks(const Compiled& g, bool drawing) {
    // A target that this pose no longer moves holds the last pose that did: the targets left
    // behind take that pose before it changes.
    if (posesBehind_ && (current_ != shown_.state || prev_ != shown_.prev)) [[unlikely]]
        catchUp(g);
    // Written in place: nothing below changes it (catchUp has been made).
    shown_ = Pose{current_, prev_, time_, prevTime_, blendElapsed_, blendDuration_};
    if (drawing) {
        writePose(g, shown_, Targets::All);
        return;
    }
    if (drawnOnlyCount_ > 0) posesBehind_ = true;
    if (drawnOnlyCount_ < bindings_.size()) writePose(g, shown_, Targets::Live);
}

void Animator::writePose(const Compiled& g, const Pose& p, Targets which) {
    if (p.prev >= 0) {
        writeBlend(g, p, which);
        return;
    }
    const CompiledState& s = g.states[size_t(p.state)];
    if (s.tracks.empty()) return;
    const float t = float(clipTimeOf(s, p.time));
    // Nothing here calls out of the animator: the lists stay where they are.
    const CompiledTrack* const tracks = s.tracks.data();
    const size_t n = s.tracks.size();
    const Ref<SceneObject>* const bindings = bindings_.data();
    EulerWrite* const writes = eulerWrites_.data();
    uint32_t* const hints = keyHints_.data();
    const uint8_t* const drawnOnly = drawnOnly_.data();
    const bool wantDrawnOnly = which == Targets::DrawnOnly;
    for (size_t i = 0; i < n; ++i) {
        const CompiledTrack& tr = tracks[i];
        if (which != Targets::All && bool(drawnOnly[tr.binding]) != wantDrawnOnly) continue;
        SceneObject* o = bindings[tr.binding].get();
        if (!o) continue;
        const bool euler = tr.property == AnimTrackProperty::LocalEulerAngles;
        if (tr.constant) {
            // A pose that holds: the rotation is rebuilt only once something else turned it.
            if (!euler) {
                write(*o, tr.property, tr.constantValue);
            } else {
                const Quat now = o->localRotation();
                if (std::memcmp(&now, &tr.constantRotation, sizeof now) != 0) o->setLocalEulerAngles(tr.constantValue);
            }
            continue;
        }
        if (!euler) {
            write(*o, tr.property, tr.ordered ? tr.track.sample(t, hints[i]) : tr.track.sample(t));
            continue;
        }
        Vec3 v;
        if (tr.turnAxis >= 0) v[tr.turnAxis] = tr.track.sample(tr.turnAxis, t, hints[i]);
        else v = tr.ordered ? tr.track.sample(t, hints[i]) : tr.track.sample(t);
        // The Euler to quaternion work is skipped while the pose holds (a clip played once
        // and ended, a flat stretch) and nothing else has turned the object since.
        EulerWrite& last = writes[tr.binding];
        const Quat now = o->localRotation();
        if (last.valid && last.euler == v && std::memcmp(&now, &last.rotation, sizeof now) == 0) continue;
        o->setLocalEulerAngles(v);
        last.euler = v;
        last.rotation = o->localRotation();
        last.valid = true;
    }
}

void Animator::writeBlend(const Compiled& g, const Pose& p, Targets which) {
    const CompiledState& s = g.states[size_t(p.state)];
    const CompiledState& old = g.states[size_t(p.prev)];
    if (s.tracks.empty() && old.tracks.empty()) return;
    const float w = p.blendDuration > 0 ? std::clamp(p.blendElapsed / p.blendDuration, 0.f, 1.f) : 1.f;
    const float t = float(clipTimeOf(s, p.time));
    const float oldT = float(clipTimeOf(old, p.prevTime));
    const bool wantDrawnOnly = which == Targets::DrawnOnly;
    auto skip = [&](int binding) { return which != Targets::All && bool(drawnOnly_[size_t(binding)]) != wantDrawnOnly; };
    for (size_t i = 0; i < s.tracks.size(); ++i) {
        const CompiledTrack& tr = s.tracks[i];
        if (skip(tr.binding)) continue;
        SceneObject* o = bindings_[size_t(tr.binding)].get();
        if (!o) continue;
        Vec3 v = tr.constant ? tr.constantValue : tr.ordered ? tr.track.sample(t, keyHints_[i]) : tr.track.sample(t);
        const CompiledTrack* from = w < 1 ? findTrack(old, tr.binding, tr.property) : nullptr;
        if (!from) {
            if (tr.property == AnimTrackProperty::LocalEulerAngles) {
                EulerWrite& last = eulerWrites_[size_t(tr.binding)];
                const Quat now = o->localRotation();
                if (last.valid && last.euler == v && std::memcmp(&now, &last.rotation, sizeof now) == 0) continue;
                o->setLocalEulerAngles(v);
                last = {v, o->localRotation(), true};
                continue;
            }
            write(*o, tr.property, v);
            continue;
        }
        Vec3 a = from->constant ? from->constantValue : from->track.sample(oldT);
        if (tr.property == AnimTrackProperty::LocalEulerAngles)
            o->setLocalRotation(slerp(rotationOf(*from, a), rotationOf(tr, v), w));
        else
            write(*o, tr.property, a * (1 - w) + v * w);
    }
    // What only the old state animates holds its old pose until the blend ends.
    for (const CompiledTrack& tr : old.tracks) {
        if (skip(tr.binding) || findTrack(s, tr.binding, tr.property)) continue;
        if (SceneObject* o = bindings_[size_t(tr.binding)].get()) write(*o, tr.property, tr.track.sample(oldT));
    }
}

void Animator::advance(float dt, bool drawing, uint64_t hierarchy, const Ref<Animator>& self) {
    if (!sync() || bound_->states.empty()) return;
    // Not held: a callback that rebuilds or swaps the graph may free it, and ends the step
    // (alive) before anything reads it again.
    const Compiled* g = bound_.get();
    stepRebinds_ = rebinds_;
    stepStops_ = stops_;
    bool entered = false;
    if (startPending_) {
        startPending_ = false;
        int target = pending_ >= 0 ? pending_ : g->defaultState;
        pending_ = -1;
        start(*g);
        if (!enter(*g, target, self)) return;
        entered = true;
    } else if (pending_ >= 0) {
        int target = pending_;
        pending_ = -1;
        prev_ = -1;
        if (!exit(*g, self) || !enter(*g, target, self)) return;
        entered = true;
    } else if (current_ >= 0) {
        if (!advanceTime(*g, dt, self)) return;
    } else {
        return;
    }
    const CompiledTransition* t = nullptr;
    if (!transitionsSettled_ || g->states[size_t(current_)].timedTransitions) {
        t = pickTransition(*g, entered);
        transitionsSettled_ = t == nullptr;
    }
    if (t) {
        for (uint32_t i = t->firstCondition, e = t->firstCondition + t->conditionCount; i < e; ++i) {
            int p = g->conditions[i].param;
            if (p >= 0 && g->params[size_t(p)].kind == AnimParamKind::Trigger) params_[size_t(p)].b = false;
        }
        if (t->duration > 0) {
            prev_ = current_;
            prevTime_ = time_;
            blendElapsed_ = 0;
            blendDuration_ = t->duration;
        } else {
            prev_ = -1;
        }
        int to = t->to;
        if (!exit(*g, self) || !enter(*g, to, self)) return;
    }
    if (!updateBehaviours(self)) return;
    if (!drawing && hierarchy != seenHierarchy_) {
        if (subtreeSeen_ && targetsBelow_ && object().subtreeVersion() == seenSubtree_)
            seenHierarchy_ = hierarchy;  // the change was elsewhere
        else
            refreshDrawnOnly(*g, hierarchy);
    }
    applyTracks(*g, drawing);
}

}  // namespace sf
