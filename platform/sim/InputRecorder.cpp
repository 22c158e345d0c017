/*
 * Turns each captured frame into JSON step strings and writes them out as one script. Stick and
 * pointer steps carry the game time before the frame runs, the same moment at which
 * InputScript::apply compares times on replay.
 */
#include "platform/sim/InputRecorder.h"

#include <cstdio>

#include "platform/scene/Runtime.h"
#include "platform/sim/InputScript.h"

namespace sf {

void InputRecorder::capture(Runtime& rt, const InputScript* script) {
    const double t = rt.time();
    // The script's clicks, placements and calls as it gave them; its stick and pointer steps
    // show up in the input state below, like the person's own.
    if (script) {
        // Copies only the steps applied since the last capture: with scriptSeen_ at 3 and 5
        // applied, steps 3 and 4. Steps that failed count as applied and are copied too.
        for (size_t i = scriptSeen_; i < script->appliedCount(); ++i) {
            const InputStep& s = script->steps()[i];
            if (s.kind == InputStep::Kind::Stick || s.kind == InputStep::Kind::Pointer) continue;
            steps_.push_back(InputScript::stepJson(s));
        }
        scriptSeen_ = script->appliedCount();
    }
    const InputState& in = rt.input();
    // A held stick adds one step, not one per frame; its values are compared only while the
    // override is on.
    if (in.stickOverride != lastOverride_ || (in.stickOverride && (in.stick.x != lastStick_.x || in.stick.y != lastStick_.y))) {
        InputStep s;
        s.t = t;
        s.kind = InputStep::Kind::Stick;
        if (in.stickOverride) s.stick = in.stick;
        steps_.push_back(InputScript::stepJson(s));
        lastOverride_ = in.stickOverride;
        lastStick_ = in.stick;
    }
    for (const PointerEvent& e : in.pointerEvents) {
        InputStep s;
        s.t = t;
        s.kind = InputStep::Kind::Pointer;
        s.pointerPhase = e.phase;
        s.point = screenToCanvas(e.position, in.screenSize);
        steps_.push_back(InputScript::stepJson(s));
    }
}

bool InputRecorder::write(const std::string& path, uint64_t seed, int fps) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) {
        std::string text = "{\"seed\": " + std::to_string(seed) + ", \"fps\": " + std::to_string(fps) + ", \"steps\": [";
        for (size_t i = 0; i < steps_.size(); ++i) text += (i ? ",\n  " : "\n  ") + steps_[i];
        text += "\n]}\n";
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // The close stands first in the expression so that it runs even after a short write;
        // buffered bytes may go out only then, so its failure counts too.
        ok = std::fclose(f) == 0 && ok;
    }
    if (!ok) std::fprintf(stderr, "cannot write the recording %s\n", path.c_str());
    return ok;
}

}  // namespace sf
