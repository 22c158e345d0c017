#pragma once
// The on-screen joystick's model: turns a finger's drag into stick values. Drawing (base and
// knob) is the interface's job; it reads basePosition() and knobPosition().
//
// Floating: the base appears where the finger goes down and the knob follows the drag,
// held within `radius` of the base. The stick vector is the knob's offset over the radius:
// its length is clamped to 1, and a vector no longer than `deadZone` reads as zero.
//
// Sources, in order of precedence:
//   1. the runtime's InputState with stickOverride set (keys, or the input script's stick);
//      the same dead zone and clamping apply;
//   2. pointer events: fed by pointerDown / drag / pointerUp. Unless `eventsFromUi` is set
//      (an interface layer delivers them), the joystick reads the frame's
//      InputState::pointerEvents itself, once per frame, before the first value is read,
//      leaving out a finger whose press an interface control took.
// The first finger down owns the joystick until it lifts; other fingers are ignored.
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/scene/Runtime.h"

namespace sf {

class Joystick : public Component {
public:
    float deadZone = 0.1f;      // 0..1 of the radius
    float radius = 150;         // knob travel, canvas units
    float handleRange = 1;      // the drawn knob travels handleRange * radius
    bool floating = true;       // false: the base stays at restPosition
    Vec2 restPosition{540, 300};  // screen pixels: base when released (and always if fixed)
    float canvasScale = 1;      // screen pixels per canvas unit, set by the interface
    bool eventsFromUi = false;

    // Stick values in [-1, 1]; zero inside the dead zone and while released.
    float Horizontal();
    float Vertical();
    Vec2 Direction();

    void pointerDown(Vec2 screen, int pointerId = 0);
    void drag(Vec2 screen, int pointerId = 0);
    void pointerUp(int pointerId = 0);

    bool pressed() const { return pressed_; }
    // Screen pixels, for drawing. While the stick is overridden the knob shows the override.
    Vec2 basePosition() const { return base_; }
    Vec2 knobPosition();

    void onActivated();
    void onDeactivated();
    void onFrame();

    static void describe(TypeBuilder<Joystick>& t);

private:
    // Reads this frame's pointer events if not done yet.
    void refresh();
    float travelPixels() const;
    Vec2 shaped(Vec2 raw) const;

    Vec2 base_ = restPosition;
    Vec2 raw_;               // offset / radius, length <= 1
    bool pressed_ = false;
    int pointerId_ = 0;
    uint64_t readFrame_ = 0;  // frame whose pointer events have been read
};

void registerInputTypes();

}  // namespace sf
