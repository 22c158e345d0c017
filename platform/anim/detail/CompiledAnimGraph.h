#pragma once
// The playing form of an animator graph: names resolved to indices, clip data copied in so
// that an animator never follows a link while it plays, events sorted by time.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/AnimatorGraph.h"
#include "platform/scene/Value.h"

namespace sf::detail {

// Event times within this many clip seconds of a frame's end belong to that frame, so that
// float rounding of frame durations never pushes an event to the next frame.
constexpr double kAnimTimeEpsilon = 1e-5;

struct AnimParamValue {
    float f = 0;
    int32_t i = 0;
    bool b = false;  // bools and triggers
};

struct CompiledParam {
    std::string name;
    AnimParamKind kind = AnimParamKind::Bool;
    AnimParamValue initial;
};

struct CompiledCondition {
    int param = -1;  // -1: never holds
    AnimConditionMode mode = AnimConditionMode::True;
    float threshold = 0;
    int32_t intThreshold = 0;
};

struct CompiledTransition {
    int to = -1;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;
    bool canTransitionToSelf = false;
    uint32_t firstCondition = 0;  // into CompiledAnimGraph::conditions
    uint32_t conditionCount = 0;
};

struct CompiledEvent {
    double time = 0;  // clip seconds, within [0, length]
    std::string operation;
    float floatArgument = 0;
    int32_t intArgument = 0;
    Value stringArgument;  // built once, so firing never allocates
};

struct CompiledTrack {
    int binding = -1;  // into CompiledAnimGraph::bindingPaths
    AnimTrackProperty property = AnimTrackProperty::LocalPosition;
    AnimTrack track;
    // Keys in time order (no time is NaN), so that sampling may start from the last keys found.
    bool ordered = true;
    // Every sample gives the same bits (no key, one key, or keys all the same zeros): the
    // value and, for an Euler track, the rotation it makes are worked out once.
    bool constant = false;
    Vec3 constantValue;
    Quat constantRotation;
    // An Euler track whose keys all turn about this one axis, the other two angles +0: every
    // sample has +0 there too, so only this angle is worked out. -1 for any other track.
    int turnAxis = -1;
};

struct CompiledState {
    std::string name;
    double length = 1;  // clip seconds; > 0
    bool zeroLength = false;  // the clip is over as soon as it starts
    bool loop = false;
    float speed = 1;
    int speedParam = -1;  // a float parameter, -1 for none
    std::vector<CompiledEvent> events;  // by time, stable
    std::vector<CompiledTrack> tracks;
    std::vector<std::string> behaviours;
    std::vector<CompiledTransition> transitions;
    // A transition out of it (its own or from any state) has an exit time, so which one holds
    // can change with the state's time, not only with the parameters.
    bool timedTransitions = false;
};

struct CompiledAnimGraph {
    std::vector<CompiledParam> params;
    std::vector<CompiledState> states;
    std::vector<CompiledTransition> anyState;
    std::vector<CompiledCondition> conditions;
    std::vector<std::string> bindingPaths;  // distinct track paths over all states
    size_t mostTracks = 0;                  // of any one state
    int defaultState = -1;                  // -1 when there are no states

    int findParam(std::string_view name) const {
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].name == name) return int(i);
        return -1;
    }
    int findState(std::string_view name) const {
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == name) return int(i);
        return -1;
    }
};

}  // namespace sf::detail
