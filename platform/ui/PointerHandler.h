#pragma once
// Implemented by components that take pointer input (buttons, scroll views, the on-screen
// joystick). The UiSystem sends a press to the topmost element under the pointer; if that
// element has no handler that wants it, the press goes to the nearest ancestor that does, and
// never to elements beneath (a panel blocks what is behind it). Drag and release then go to
// the same handler wherever the pointer moves, until the finger lifts.
//
// canvasPoint is in canvas units of the handler's root canvas (origin at the canvas centre,
// y up).
#include "platform/scene/Input.h"

namespace sf {

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // Asked at press time; false lets the press go on to an ancestor (a disabled button still
    // hides what is beneath it).
    virtual bool wantsPointer() const { return true; }
    // A handler that does not claim drags (a button) hands the gesture over to an ancestor
    // that does (a scroll view) once the pointer has moved past the drag threshold.
    virtual bool claimsDrag() const { return true; }
    virtual void onPointerDown(const PointerEvent& /*e*/, Vec2 /*canvasPoint*/) {}
    virtual void onDrag(const PointerEvent& /*e*/, Vec2 /*canvasPoint*/) {}
    virtual void onPointerUp(const PointerEvent& /*e*/, Vec2 /*canvasPoint*/) {}
    // The gesture went to another handler, or the element went away under the pointer.
    virtual void onPointerCancel(const PointerEvent& /*e*/) {}
};

}  // namespace sf
