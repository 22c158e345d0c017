#pragma once
// The run's input as the game sees it: the on-screen joystick's values and pointer events.
// Fed by the window (mouse, touch, keys) or by the headless runner's input script.
#include <functional>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace sf {

class SceneObject;

enum class PointerPhase { Down, Drag, Up };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    Vec2 position;  // screen pixels, origin bottom-left
    int id = 0;     // finger (0 for the mouse)
    // Set on a press that an interface control (a button, a scroll view) took: the on-screen
    // joystick leaves that finger alone, so scrolling a list or pressing a button walks nobody.
    bool takenByInterface = false;
};

struct InputState {
    // Joystick values in [-1, 1] from keys or a script; used when `stickOverride` is set,
    // otherwise the on-screen joystick's drag decides.
    Vec2 stick;
    bool stickOverride = false;
    // Pointer events of this frame, oldest first; cleared at the end of the frame.
    std::vector<PointerEvent> pointerEvents;
    // Clicks on a button object by path (the input script); set by the interface toolkit.
    std::function<bool(SceneObject& button)> clickHandler;
    // Hands this frame's pointer events to the interface before the frame runs, as the
    // window does; set by the interface toolkit.
    std::function<void()> dispatchPointers;
    // The screen's size in pixels (the window's view; the reference 1080 x 1920 headless),
    // for pointer steps of the input script.
    Vec2 screenSize{1080, 1920};
};

}  // namespace sf
