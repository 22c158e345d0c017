/*
 * Turns pointer events into one stick vector and a knob position. Events pass through pointerDown,
 * drag and pointerUp, which keep the owning finger, the base and the raw offset; readers then
 * apply the dead zone to that offset or replace it by the override. Every reader calls refresh
 * first, so a component that asks early in the frame gets the same events as one that asks late.
 */
#include "platform/input/Joystick.h"

namespace sf {

namespace {
Vec2 clampLength(Vec2 v, float max) {
    float l = v.length();
    return l > max && l > 0 ? v * (max / l) : v;
}
}  // namespace

// The floor keeps the divisions by this value finite when radius or canvasScale is zero.
float Joystick::travelPixels() const { return std::max(1e-3f, radius * canvasScale); }

Vec2 Joystick::shaped(Vec2 v) const {
    v = clampLength(v, 1.f);
    // The dead zone cuts without rescaling: at 0.1 a length of 0.1 reads zero and 0.11 stays 0.11.
    if (v.length() <= std::clamp(deadZone, 0.f, 1.f)) return {};
    return v;
}

void Joystick::refresh() {
    if (eventsFromUi || !isActiveAndEnabled()) return;
    Runtime& rt = runtime();
    // Several readers may call in one frame; replaying the list would apply its presses and
    // releases again.
    if (readFrame_ == rt.frameCount()) return;
    readFrame_ = rt.frameCount();
    for (const PointerEvent& e : rt.input().pointerEvents) {
        switch (e.phase) {
            case PointerPhase::Down:
                if (!e.takenByInterface) pointerDown(e.position, e.id);
                break;
            case PointerPhase::Drag: drag(e.position, e.id); break;
            case PointerPhase::Up: pointerUp(e.id); break;
        }
    }
}

Vec2 Joystick::Direction() {
    refresh();
    InputState& in = runtime().input();
    if (in.stickOverride) return shaped(in.stick);
    return pressed_ ? shaped(raw_) : Vec2{};
}

float Joystick::Horizontal() { return Direction().x; }
float Joystick::Vertical() { return Direction().y; }

Vec2 Joystick::knobPosition() {
    refresh();
    InputState& in = runtime().input();
    // The finger's raw offset skips the dead zone, so the knob moves visibly even while Direction
    // is still zero.
    Vec2 v = in.stickOverride ? shaped(in.stick) : (pressed_ ? raw_ : Vec2{});
    return base_ + v * (travelPixels() * handleRange);
}

void Joystick::pointerDown(Vec2 screen, int pointerId) {
    if (pressed_) return;
    pressed_ = true;
    pointerId_ = pointerId;
    base_ = floating ? screen : restPosition;
    // A floating base starts under the finger, giving zero. With a fixed base, radius 150 and
    // scale 1, a press 75 pixels to its right gives (0.5, 0).
    raw_ = clampLength((screen - base_) / travelPixels(), 1.f);
}

void Joystick::drag(Vec2 screen, int pointerId) {
    if (!pressed_ || pointerId != pointerId_) return;
    raw_ = clampLength((screen - base_) / travelPixels(), 1.f);
}

void Joystick::pointerUp(int pointerId) {
    if (!pressed_ || pointerId != pointerId_) return;
    pressed_ = false;
    raw_ = {};
    base_ = restPosition;
}

void Joystick::onActivated() {
    base_ = restPosition;
    // Events already in the list when it wakes up belong to this frame and are read.
    readFrame_ = 0;
}

void Joystick::onDeactivated() {
    pressed_ = false;
    raw_ = {};
}

void Joystick::onFrame() { refresh(); }

void Joystick::describe(TypeBuilder<Joystick>& t) {
    t.field<&Joystick::deadZone>("deadZone");
    t.field<&Joystick::radius>("radius");
    t.field<&Joystick::handleRange>("handleRange");
    t.field<&Joystick::floating>("floating");
    t.field<&Joystick::restPosition>("restPosition");
    t.field<&Joystick::canvasScale>("canvasScale");
    t.field<&Joystick::eventsFromUi>("eventsFromUi");
}

void registerInputTypes() { typeOf<Joystick>(); }

}  // namespace sf
