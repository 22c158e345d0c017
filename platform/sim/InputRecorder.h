#pragma once
// Writes what drove a run (the joystick, pointer presses, drags and releases, and the clicks,
// placements and calls of a replayed script) as an input script, with the run's seed and
// frame rate, so that `sim --input FILE` replays it on the same frames. `play --record FILE`
// uses it; the window then runs on fixed frame steps, as a replay does.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace sf {

class Runtime;
class InputScript;

class InputRecorder {
public:
    // Once per frame, just before the frame runs, when every input of the frame is in
    // rt.input(); `script` is the replayed script, if any.
    void capture(Runtime& rt, const InputScript* script);
    size_t stepCount() const { return steps_.size(); }
    // {"seed": N, "fps": F, "steps": [...]}. False (after one line on stderr) if the file
    // cannot be written.
    bool write(const std::string& path, uint64_t seed, int fps) const;

private:
    std::vector<std::string> steps_;  // each one step's JSON
    bool lastOverride_ = false;
    Vec2 lastStick_;
    size_t scriptSeen_ = 0;
};

}  // namespace sf
