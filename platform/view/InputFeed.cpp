/*
 * Folds window events into state held between frames: four direction flags, the pointer that
 * drives the stick, and the quit, pause and toggle signals, while pointer events are queued
 * straight into the InputState. apply() takes one event at a time, and updateStick() afterwards
 * turns the flags into a stick vector. joystick() only reads the remembered pointer, to describe
 * what to draw.
 */
#include "platform/view/InputFeed.h"

#include <cmath>

namespace sf {

using render::EventType;
using render::Key;

void InputFeed::apply(const render::Event& e, Vec2 viewPos, Vec2 viewSize, InputState& in, bool pointerBlocked) {
    // Flips y, since view positions grow downwards and pointer events upwards: in a view 1920
    // high, y 100 becomes 1820.
    const Vec2 screen{viewPos.x, viewSize.y - viewPos.y};
    auto pointer = [&](PointerPhase phase) {
        if (!pointerBlocked) in.pointerEvents.push_back({phase, screen, e.pointerId});
    };
    auto key = [&](bool down) {
        switch (e.key) {
            case Key::W: case Key::Up: up_ = down; break;
            case Key::S: case Key::Down: down_ = down; break;
            case Key::A: case Key::Left: left_ = down; break;
            case Key::D: case Key::Right: right_ = down; break;
            default: break;
        }
    };
    switch (e.type) {
        case EventType::PointerDown:
            // Leaves before the stick is claimed too, so a press on the inspector never moves the
            // joystick.
            if (pointerBlocked) break;
            pointer(PointerPhase::Down);
            if (stickPointer_ < 0) {
                stickPointer_ = e.pointerId;
                stickBase_ = stickNow_ = viewPos;
            }
            break;
        case EventType::PointerMove:
            // Hover moves are no pointer events for the game: only drags are.
            if (!e.pressed) break;
            pointer(PointerPhase::Drag);
            if (e.pointerId == stickPointer_) stickNow_ = viewPos;
            break;
        case EventType::PointerUp:
            pointer(PointerPhase::Up);
            // Runs even when the pointer is blocked, so blocking that starts mid-drag cannot leave
            // the stick held.
            if (e.pointerId == stickPointer_) stickPointer_ = -1;
            break;
        case EventType::KeyDown:
            if (e.key == Key::Escape) quit_ = true;
            else if (e.key == Key::F1 && !e.repeat) ++inspectorToggles_;
            key(true);
            break;
        case EventType::KeyUp: key(false); break;
        case EventType::WindowHidden:
        case EventType::WindowMinimized: paused_ = true; break;
        case EventType::WindowShown:
        case EventType::WindowRestored: paused_ = false; break;
        case EventType::Resized: break;
        case EventType::Quit: quit_ = true; break;
    }
}

void InputFeed::updateStick(InputState& in) {
    const bool any = up_ || down_ || left_ || right_;
    if (any) {
        // Opposite keys cancel to 0. A diagonal (1, 1) has length 1.41 and is scaled to about
        // (0.71, 0.71), no stronger than a single key.
        Vec2 s{float(right_) - float(left_), float(up_) - float(down_)};
        const float len = std::sqrt(s.x * s.x + s.y * s.y);
        if (len > 1) s = s * (1 / len);
        in.stick = s;
        in.stickOverride = true;
        keysOwnStick_ = true;
    } else if (keysOwnStick_) {
        // Release only what the keys set: a script's held stick stays until its next step.
        keysOwnStick_ = false;
        in.stick = {};
        in.stickOverride = false;
    }
}

int InputFeed::takeInspectorToggles() {
    int n = inspectorToggles_;
    inspectorToggles_ = 0;
    return n;
}

JoystickOverlay InputFeed::joystick(float radius) const {
    JoystickOverlay j;
    j.radius = radius;
    if (stickPointer_ < 0) return j;
    j.visible = true;
    j.base = stickBase_;
    Vec2 d = stickNow_ - stickBase_;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Keeps the knob within the ring without changing its direction: with radius 50, an offset of
    // (60, 80) has length 100 and becomes (30, 40).
    if (len > radius) d = d * (radius / len);
    j.knob = stickBase_ + d;
    return j;
}

}  // namespace sf
