#pragma once
// Turns the window's events into the run's input: pointer events in screen pixels (origin
// bottom-left of the view), the keyboard stick (WASD and arrows), and the loop's own
// signals (quit, pause while hidden, inspector toggle). No GL: tests feed it events.
#include "platform/render/Window.h"
#include "platform/scene/Input.h"
#include "platform/view/SceneView.h"

namespace sf {

class InputFeed {
public:
    // One event. `viewPos` is the event's position in view pixels (origin top-left of the
    // letterboxed view); `viewSize` the view in pixels. Pointer events go to `in` unless
    // `pointerBlocked` (the inspector has the mouse).
    void apply(const render::Event& e, Vec2 viewPos, Vec2 viewSize, InputState& in, bool pointerBlocked = false);
    // Sets the stick from the held keys (once per frame, after the events).
    void updateStick(InputState& in);

    bool quit() const { return quit_; }
    // Hidden or minimised: the game stops until the window is shown or restored again.
    bool paused() const { return paused_; }
    // Presses of F1 since the last call.
    int takeInspectorToggles();
    // The on-screen joystick under the first finger that is down.
    JoystickOverlay joystick(float radius) const;

private:
    bool quit_ = false;
    bool paused_ = false;
    int inspectorToggles_ = 0;
    bool up_ = false, down_ = false, left_ = false, right_ = false;
    bool keysOwnStick_ = false;  // the stick override was set by the keys (not by a script)
    int stickPointer_ = -1;  // pointer id driving the joystick, -1 = none
    Vec2 stickBase_, stickNow_;
};

}  // namespace sf
