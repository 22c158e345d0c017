#pragma once
// An animator graph: the parameters the game sets, the states (each playing a clip and
// hosting state behaviours) and the transitions between them.
//
// Content form (a data asset):
//   {"type": "AnimatorGraph", "defaultState": "Idle",
//    "parameters": [{"name": "isWalking", "kind": "Bool"},
//                   {"name": "anim_speed", "kind": "Float", "defaultFloat": 1}],
//    "states": [{"name": "Idle", "clip": "anim/idle.json", "behaviours": ["CustomerIdle"]},
//               {"name": "Press", "clip": "anim/press.json", "speedParameter": "anim_speed"}],
//    "transitions": [{"from": "Idle", "to": "Walk", "duration": 0.1,
//                     "conditions": [{"parameter": "isWalking", "mode": "True"}]},
//                    {"from": "*", "to": "Idle", "conditions": [{"parameter": "goesIdle", "mode": "True"}]},
//                    {"from": "Press", "to": "Idle", "hasExitTime": true, "exitTime": 1}]}
//
// Rules the animator follows:
//  - Transitions are checked once per frame, those from any state ("from": "*") first, then
//    those of the current state, each list in order; the first whose conditions all hold
//    fires, and only one fires per frame. A transition with no conditions and no exit time
//    holds whenever it is checked.
//  - A trigger condition holds while the trigger is set; the transition that fires resets
//    every trigger its conditions name. "True" and "Set" test a bool or a trigger, "False" a
//    bool; "Greater" / "Less" compare a float or an int with the threshold, "Equals" /
//    "NotEqual" an int with the threshold rounded to the nearest integer.
//  - Exit time is in normalised state time (1 = one clip length). A state that plays once
//    holds it from that time on; a looping state holds it in the frame its time passes
//    exitTime, exitTime + 1, exitTime + 2, ... .
//  - An any-state transition into the current state is skipped unless canTransitionToSelf.
//  - Loading refuses a graph whose default state, transition states, condition parameters or
//    speed parameters name nothing. A condition of the wrong kind for its parameter never
//    holds (one line on stderr when the graph is first used); so does one on a graph built in
//    code that names an unknown parameter, and transitions to unknown states are dropped.
//  - A state without a clip lasts one second (for exit times) and loops only when its loop
//    mode says Loop.
//
// The graph is prepared for playing on first use. Code that edits a graph (or one of its
// clips) after animators used it calls rebuild(); running animators then restart in the
// default state.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeInfo.h"

namespace sf {

namespace detail {
struct CompiledAnimGraph;
}

enum class AnimParamKind : int32_t { Bool, Trigger, Float, Int };
enum class AnimConditionMode : int32_t { True, False, Set, Greater, Less, Equals, NotEqual };
enum class AnimLoopMode : int32_t { FromClip, Loop, Once };

template <>
struct EnumNames<AnimParamKind> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"Bool", 0}, {"Trigger", 1}, {"Float", 2}, {"Int", 3}};
    }
};
template <>
struct EnumNames<AnimConditionMode> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"True", 0}, {"False", 1}, {"Set", 2}, {"Greater", 3}, {"Less", 4}, {"Equals", 5}, {"NotEqual", 6}};
    }
};
template <>
struct EnumNames<AnimLoopMode> {
    static std::vector<std::pair<std::string, int>> values() { return {{"FromClip", 0}, {"Loop", 1}, {"Once", 2}}; }
};

struct AnimParameter {
    std::string name;
    AnimParamKind kind = AnimParamKind::Bool;
    bool defaultBool = false;  // bools (a trigger always starts reset)
    float defaultFloat = 0;
    int32_t defaultInt = 0;
    static void describe(TypeBuilder<AnimParameter>& t);
};

struct AnimCondition {
    std::string parameter;
    AnimConditionMode mode = AnimConditionMode::True;
    float threshold = 0;
    static void describe(TypeBuilder<AnimCondition>& t);
};

struct AnimTransition {
    std::string from;  // a state name, or "*" for any state
    std::string to;
    std::vector<AnimCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;        // normalised state time
    float duration = 0;        // blend time in seconds of game time
    bool canTransitionToSelf = false;  // any-state transitions only
    static void describe(TypeBuilder<AnimTransition>& t);
};

struct AnimState {
    std::string name;
    Ref<AnimationClip> clip;  // may be empty
    float speed = 1;          // clip seconds per game second; negative reads as 0
    std::string speedParameter;  // a float parameter multiplying speed ("" for none)
    AnimLoopMode loop = AnimLoopMode::FromClip;
    std::vector<std::string> behaviours;  // state behaviour type names
    static void describe(TypeBuilder<AnimState>& t);
};

class AnimatorGraph : public Asset {
public:
    AnimatorGraph();
    ~AnimatorGraph() override;

    std::vector<AnimParameter> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::string defaultState;  // "" for the first state
    static void describe(TypeBuilder<AnimatorGraph>& t);
    Fault check() const override;

    // The prepared form animators play from; built on first use.
    const std::shared_ptr<const detail::CompiledAnimGraph>& compiled() const {
        if (!compiled_) compile();
        return compiled_;
    }
    void rebuild();

private:
    void compile() const;
    mutable std::shared_ptr<const detail::CompiledAnimGraph> compiled_;
};

}  // namespace sf
