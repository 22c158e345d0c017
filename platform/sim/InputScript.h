#pragma once
// The headless runner's input script: a JSON list of timed steps, applied in order at the
// first frame whose game time has reached the step's `t`:
//   {"t": 1.5, "stick": [1, 0]}                 joystick values until the next stick step
//   {"t": 2, "stick": null}                      release the joystick
//   {"t": 3, "click": "Canvas/UpgradePanel/SpeedButton"}
//   {"t": 4, "place": {"object": "Player", "position": [2, 0, 5]}}
//   {"t": 5, "call": {"object": "Boot/UIManager", "operation": "LevelCompleted",
//                     "argument": 1}}            "object" may be "path:Type"
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Input.h"
#include "platform/scene/Value.h"

namespace sf {

class Runtime;

// Pointer steps name points of the reference canvas, 1080 units wide and 1920 high, x from
// the left edge and y down from the top edge (as in a screenshot); the screen maps them
// through the canvas's match-width scale, so the same script presses the same place in the
// headless run and in a window of any size.
inline constexpr Vec2 kScriptCanvas{1080, 1920};
Vec2 canvasToScreen(Vec2 canvasPoint, Vec2 screenPixels);  // screen pixels, origin bottom-left
Vec2 screenToCanvas(Vec2 screenPoint, Vec2 screenPixels);

struct InputStep {
    enum class Kind { Stick, Click, Place, Call, Pointer };
    double t = 0;
    Kind kind = Kind::Stick;
    std::optional<Vec2> stick;  // empty: released
    std::string object;         // click / place / call target
    Vec3 position;
    std::string operation;
    Value argument;
    PointerPhase pointerPhase = PointerPhase::Down;  // press / drag / release
    Vec2 point;                 // canvas point of a pointer step
    std::string pointer;        // JSON pointer of the step, for messages
};

class InputScript {
public:
    // Throws ContentError naming the file and the step's JSON pointer.
    static InputScript load(const std::string& path);
    static InputScript parse(const std::string& text, const std::string& fileName);

    // Applies every step whose time has come. Faults of a step (no such object, no such
    // operation) are printed as one line and the step is skipped.
    void apply(Runtime& rt);
    bool finished() const { return next_ >= steps_.size(); }
    const std::vector<InputStep>& steps() const { return steps_; }
    // Steps applied so far (the first `appliedCount()` of steps()).
    size_t appliedCount() const { return next_; }
    // The seed and frame rate a recorded script was made with, when it says.
    std::optional<uint64_t> seed() const { return seed_; }
    std::optional<int> fps() const { return fps_; }
    // One step as the script's JSON (one line).
    static std::string stepJson(const InputStep& step);

private:
    std::optional<uint64_t> seed_;
    std::optional<int> fps_;
    std::vector<InputStep> steps_;
    size_t next_ = 0;
    std::string file_;
};

// Calls a registered operation on an object ("path") or component ("path:Type") in the
// open scenes. Returns false (and says why in *error) if there is no such target.
bool callOperation(Runtime& rt, const std::string& target, const std::string& operation, const Value& argument,
                   std::string* error);

}  // namespace sf
