#pragma once
// Where an interface element sits in its parent's rect, in canvas units (x right, y up).
//
// The anchored position is the scene object's local position (x, y; z is ignored), so a tween
// of the object's local position moves the element, and designers write positions such as
// (0, -800, 0) in canvas units. With centred anchors (0.5, 0.5) that is the offset of the
// pivot from the parent rect's centre.
//
// The rect, from the parent rect P:
//   anchor corners  a0 = P.min + P.size * anchorMin,  a1 = P.min + P.size * anchorMax
//   size            (a1 - a0) + sizeDelta
//   pivot point     a0 + (a1 - a0) * pivot + anchoredPosition
//   rect            pivot point - size * pivot  ..  + size
// The object's local scale (x, y) then scales the element and its children about the pivot
// point; rotation is not used by the interface.
//
// An object under a canvas without a RectTransform fills its parent rect, offset by its local
// position (a plain grouping object).
#include "platform/scene/Component.h"
#include "platform/ui/CanvasRect.h"

namespace sf {

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    // Children are drawn and hit only inside this rect (a scroll view's viewport always
    // clips).
    bool clipChildren = false;

    static void describe(TypeBuilder<RectTransform>& t);

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);  // keeps the local z
    void setAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }
    // Anchors at the parent's corners with no margin: the element covers its parent.
    void stretchToParent();

    // The layout rect inside parentRect (before the object's scale), in the parent's frame.
    CanvasRect rectIn(const CanvasRect& parentRect) const;
    static CanvasRect layout(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta, Vec2 anchoredPosition,
                             const CanvasRect& parentRect);

    // The rect as drawn on its root canvas (scales applied), in canvas units. False when the
    // object is not under an active canvas.
    bool canvasRect(CanvasRect& out) const;
    bool containsCanvasPoint(Vec2 canvasPoint) const;
};

}  // namespace sf
