/*
 * Turns an authored animator graph into the index-based form animators play from, and names the
 * first broken reference when a graph is checked. Compilation runs once, on the first request for
 * the compiled form, and the result is shared until rebuild() drops it. Parameters are compiled
 * first, then states, then transitions, because each stage looks up indices in the ones before it.
 * Whatever does not resolve is reported on stderr and replaced by a harmless value or dropped, so
 * compiling always yields a graph.
 */
#include "platform/anim/AnimatorGraph.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/anim/detail/CompiledAnimGraph.h"

namespace sf {

// The strings are the keys of the content form, here and in the describe functions below; check()
// spells the same names in its fault paths.
void AnimParameter::describe(TypeBuilder<AnimParameter>& t) {
    t.field<&AnimParameter::name>("name");
    t.field<&AnimParameter::kind>("kind");
    t.field<&AnimParameter::defaultBool>("defaultBool");
    t.field<&AnimParameter::defaultFloat>("defaultFloat");
    t.field<&AnimParameter::defaultInt>("defaultInt");
}

void AnimCondition::describe(TypeBuilder<AnimCondition>& t) {
    t.field<&AnimCondition::parameter>("parameter");
    t.field<&AnimCondition::mode>("mode");
    t.field<&AnimCondition::threshold>("threshold");
}

void AnimTransition::describe(TypeBuilder<AnimTransition>& t) {
    t.field<&AnimTransition::from>("from");
    t.field<&AnimTransition::to>("to");
    t.field<&AnimTransition::conditions>("conditions");
    t.field<&AnimTransition::hasExitTime>("hasExitTime");
    t.field<&AnimTransition::exitTime>("exitTime");
    t.field<&AnimTransition::duration>("duration");
    t.field<&AnimTransition::canTransitionToSelf>("canTransitionToSelf");
}

void AnimState::describe(TypeBuilder<AnimState>& t) {
    t.field<&AnimState::name>("name");
    t.field<&AnimState::clip>("clip");
    t.field<&AnimState::speed>("speed");
    t.field<&AnimState::speedParameter>("speedParameter");
    t.field<&AnimState::loop>("loop");
    t.field<&AnimState::behaviours>("behaviours");
}

void AnimatorGraph::describe(TypeBuilder<AnimatorGraph>& t) {
    t.field<&AnimatorGraph::parameters>("parameters");
    t.field<&AnimatorGraph::states>("states");
    t.field<&AnimatorGraph::transitions>("transitions");
    t.field<&AnimatorGraph::defaultState>("defaultState");
}

// Reports only the first fault, as a path into the content plus a message; an empty Fault means
// every name resolves. A condition whose mode does not suit its parameter's kind passes here and
// is left to the compiler's warning.
Asset::Fault AnimatorGraph::check() const {
    auto hasState = [&](const std::string& n) {
        return std::any_of(states.begin(), states.end(), [&](const AnimState& st) { return st.name == n; });
    };
    auto hasParameter = [&](const std::string& n) {
        return std::any_of(parameters.begin(), parameters.end(), [&](const AnimParameter& p) { return p.name == n; });
    };
    // An empty name is valid: it selects the first state.
    if (!defaultState.empty() && !hasState(defaultState))
        return {"/defaultState", "no state named \"" + defaultState + "\""};
    for (size_t i = 0; i < states.size(); ++i) {
        const std::string& sp = states[i].speedParameter;
        if (!sp.empty() && !hasParameter(sp))
            return {"/states/" + std::to_string(i) + "/speedParameter", "no parameter named \"" + sp + "\""};
    }
    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimTransition& t = transitions[i];
        std::string p = "/transitions/" + std::to_string(i);
        // "*" is accepted only as a source; as a target it would have to be the name of a state.
        if (t.from != "*" && !hasState(t.from)) return {p + "/from", "no state named \"" + t.from + "\""};
        if (!hasState(t.to)) return {p + "/to", "no state named \"" + t.to + "\""};
        // The third condition of the first transition, if unknown, is reported at
        // "/transitions/0/conditions/2/parameter".
        for (size_t c = 0; c < t.conditions.size(); ++c)
            if (!hasParameter(t.conditions[c].parameter))
                return {p + "/conditions/" + std::to_string(c) + "/parameter",
                        "no parameter named \"" + t.conditions[c].parameter + "\""};
    }
    return {};
}

AnimatorGraph::AnimatorGraph() = default;
AnimatorGraph::~AnimatorGraph() = default;

namespace {

using namespace detail;

// Whether a condition mode can test a parameter kind.
bool modeFits(AnimConditionMode mode, AnimParamKind kind) {
    switch (mode) {
        case AnimConditionMode::True:
        case AnimConditionMode::Set: return kind == AnimParamKind::Bool || kind == AnimParamKind::Trigger;
        // A trigger can be tested for being set, not for being reset.
        case AnimConditionMode::False: return kind == AnimParamKind::Bool;
        case AnimConditionMode::Greater:
        case AnimConditionMode::Less: return kind == AnimParamKind::Float || kind == AnimParamKind::Int;
        case AnimConditionMode::Equals:
        // Floats are left out of the equality tests; they can only be compared with Greater and
        // Less.
        case AnimConditionMode::NotEqual: return kind == AnimParamKind::Int;
    }
    // Reached only by a mode value outside the enumerators.
    return false;
}

// Builds one compiled graph from one authored graph. The helpers append to the graph under
// construction through c_, so they work only while run() is in progress.
class Compiler {
public:
    explicit Compiler(const AnimatorGraph& g) : g_(g) {}

    std::shared_ptr<const CompiledAnimGraph> run() {
        auto out = std::make_shared<CompiledAnimGraph>();
        c_ = out.get();
        for (const AnimParameter& p : g_.parameters) {
            CompiledParam cp;
            cp.name = p.name;
            cp.kind = p.kind;
            // A trigger starts reset even if its defaultBool is true.
            cp.initial.b = p.kind == AnimParamKind::Bool && p.defaultBool;
            cp.initial.f = p.defaultFloat;
            cp.initial.i = p.defaultInt;
            c_->params.push_back(std::move(cp));
        }
        // state() looks up the speed parameter, so params must be complete by now; likewise
        // transition() below needs every state in place.
        for (const AnimState& s : g_.states) c_->states.push_back(state(s));
        for (const AnimTransition& t : g_.transitions) {
            CompiledTransition ct;
            if (!transition(t, ct)) continue;
            if (t.from == "*") {
                // Append order is authored order, which decides the transition that wins when
                // several hold.
                c_->anyState.push_back(ct);
            } else if (int from = c_->findState(t.from); from >= 0) {
                c_->states[size_t(from)].transitions.push_back(ct);
            } else {
                warn("transition from unknown state \"" + t.from + "\" dropped");
            }
        }
        // An any-state transition is looked at from every state, so a single one with an exit time
        // marks all states as timed. For those, an earlier look that found no transition cannot be
        // relied on, since time alone can make one hold.
        bool anyTimed = false;
        for (const CompiledTransition& t : c_->anyState) anyTimed |= t.hasExitTime;
        for (CompiledState& s : c_->states) {
            s.timedTransitions = anyTimed;
            for (const CompiledTransition& t : s.transitions) s.timedTransitions |= t.hasExitTime;
        }
        if (!c_->states.empty()) {
            c_->defaultState = g_.defaultState.empty() ? 0 : c_->findState(g_.defaultState);
            if (c_->defaultState < 0) {
                warn("unknown default state \"" + g_.defaultState + "\", using the first state");
                c_->defaultState = 0;
            }
        }
        return out;
    }

private:
    void warn(const std::string& what) {
        std::fprintf(stderr, "animator graph %s: %s\n", g_.path().empty() ? "(code)" : g_.path().c_str(),
                     what.c_str());
    }

    // Returns the index of a target path, adding it on first sight, so tracks of different states
    // that move the same object share one binding. "." and "" both mean the same target and get
    // the same index.
    int binding(const std::string& path) {
        std::string p = path == "." ? std::string() : path;
        auto& b = c_->bindingPaths;
        auto it = std::find(b.begin(), b.end(), p);
        if (it != b.end()) return int(it - b.begin());
        b.push_back(p);
        return int(b.size() - 1);
    }

    CompiledState state(const AnimState& s) {
        CompiledState cs;
        cs.name = s.name;
        // Written as a test for greater than zero so that NaN becomes 0 as well as negative
        // speeds.
        cs.speed = s.speed > 0 ? s.speed : 0;
        const AnimationClip* clip = s.clip.get();
        bool clipLoops = clip && clip->loop;
        // FromClip without a clip does not loop.
        cs.loop = s.loop == AnimLoopMode::Loop || (s.loop == AnimLoopMode::FromClip && clipLoops);
        if (!s.speedParameter.empty()) {
            cs.speedParam = c_->findParam(s.speedParameter);
            if (cs.speedParam < 0 || c_->params[size_t(cs.speedParam)].kind != AnimParamKind::Float) {
                warn("state \"" + s.name + "\": speed parameter \"" + s.speedParameter + "\" is not a float parameter");
                cs.speedParam = -1;
            }
        }
        cs.behaviours = s.behaviours;
        // A state without a clip keeps its name, speed, loop mode and behaviours, and the default
        // length.
        if (!clip) return cs;
        if (clip->length > 0) {
            cs.length = clip->length;
        } else {
            // A clip with no length has no loop to repeat, so looping is forced off whatever the
            // state asks for, and its events are all moved to time 0.
            cs.zeroLength = true;
            cs.loop = false;
        }
        for (const AnimEvent& e : clip->events) {
            CompiledEvent ce;
            // Keeps each event within reach of the state's time: in a clip of length 2, an event
            // at 2.5 fires at 2 and one at -1 fires at 0.
            ce.time = std::clamp(double(e.time), 0.0, cs.zeroLength ? 0.0 : cs.length);
            ce.operation = e.operation;
            ce.floatArgument = e.floatArgument;
            ce.intArgument = e.intArgument;
            ce.stringArgument = e.stringArgument;
            cs.events.push_back(std::move(ce));
        }
        // Stable, so events at the same time keep their authored order.
        std::stable_sort(cs.events.begin(), cs.events.end(),
                         [](const CompiledEvent& a, const CompiledEvent& b) { return a.time < b.time; });
        for (const AnimTrack& t : clip->tracks) {
            CompiledTrack ct;
            ct.binding = binding(t.path);
            ct.property = t.property;
            // A copy, so sorting the keys leaves the clip asset as it is. Later edits to the clip
            // therefore show only after rebuild().
            ct.track = t;
            std::stable_sort(ct.track.keys.begin(), ct.track.keys.end(),
                             [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
            settle(ct);
            cs.tracks.push_back(std::move(ct));
        }
        c_->mostTracks = std::max(c_->mostTracks, cs.tracks.size());
        return cs;
    }

    // What sampling a track can take for granted. Keys of equal values other than zeros are
    // not constant: blending a value with itself may move its last bit.
    static void settle(CompiledTrack& ct) {
        const std::vector<AnimKey>& k = ct.track.keys;
        // Negated so that a NaN time, which sorting cannot place, also counts as unordered.
        for (size_t i = 1; i < k.size(); ++i)
            if (!(k[i - 1].time <= k[i].time)) ct.ordered = false;
        bool same = true;
        // Compares bits as well as values, since 0 and -0 are equal but differ in bits. A track
        // with one key, or none, never enters the loop and is constant whatever its value; two
        // keys of (0, 90, 0) are not.
        for (size_t i = 1; i < k.size() && same; ++i)
            same = std::memcmp(&k[i].value, &k[0].value, sizeof(Vec3)) == 0 && k[0].value == Vec3{};
        ct.constant = same && ct.ordered;
        if (!ct.constant) {
            if (ct.property != AnimTrackProperty::LocalEulerAngles || !ct.ordered || k.empty()) return;
            // Finds the single axis an Euler track turns about. Keys (0, 30, 0) and (0, 90, 0)
            // fail for axis 0, because component 1 is not zero, and give axis 1. A -0 in another
            // component rules the axis out, as the test is on bits.
            for (int axis = 0; axis < 3 && ct.turnAxis < 0; ++axis) {
                bool others = true;
                for (const AnimKey& key : k)
                    for (int c = 0; c < 3; ++c)
                        if (c != axis && std::bit_cast<uint32_t>(key.value[c]) != 0) others = false;
                if (others) ct.turnAxis = axis;
            }
            return;
        }
        ct.constantValue = k.empty() ? Vec3{} : k[0].value;
        // Worked out once here, so a constant rotation needs no Euler conversion when played.
        ct.constantRotation = Quat::euler(ct.constantValue);
    }

    bool transition(const AnimTransition& t, CompiledTransition& ct) {
        ct.to = c_->findState(t.to);
        // Returns before any condition is appended, so a dropped transition adds none to the
        // shared list.
        if (ct.to < 0) {
            warn("transition to unknown state \"" + t.to + "\" dropped");
            return false;
        }
        ct.hasExitTime = t.hasExitTime;
        ct.exitTime = t.exitTime < 0 ? 0 : t.exitTime;
        ct.duration = t.duration > 0 ? t.duration : 0;
        ct.canTransitionToSelf = t.canTransitionToSelf;
        // The conditions of one transition lie side by side in the shared list, found by first
        // index and count; nothing else may append to it until the loop below ends.
        ct.firstCondition = uint32_t(c_->conditions.size());
        ct.conditionCount = uint32_t(t.conditions.size());
        for (const AnimCondition& c : t.conditions) {
            CompiledCondition cc;
            cc.param = c_->findParam(c.parameter);
            cc.mode = c.mode;
            cc.threshold = c.threshold;
            // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            cc.intThreshold = int32_t(std::lround(c.threshold));
            if (cc.param < 0) {
                warn("condition on unknown parameter \"" + c.parameter + "\" never holds");
            } else if (!modeFits(c.mode, c_->params[size_t(cc.param)].kind)) {
                warn("condition on parameter \"" + c.parameter + "\" does not fit its kind and never holds");
                // The condition stays in the list, marked unusable. Leaving it out would loosen
                // the transition: one with only this condition would then hold whenever checked.
                cc.param = -1;
            }
            c_->conditions.push_back(cc);
        }
        return true;
    }

    const AnimatorGraph& g_;
    // Not owning: the graph belongs to the shared pointer in run().
    CompiledAnimGraph* c_ = nullptr;
};

}  // namespace

void AnimatorGraph::compile() const { compiled_ = Compiler(*this).run(); }

// Drops only this graph's share; animators still playing the old form keep it alive through their
// own pointer. The next form is thus at a different address, which is how Animator::sync() notices
// the change.
void AnimatorGraph::rebuild() { compiled_.reset(); }

}  // namespace sf
