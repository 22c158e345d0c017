/*
 * Computes an element's rect from its anchors, pivot, size and position. layout() is the pure
 * calculation within a given parent rect, and rectIn() feeds it this element's fields.
 * canvasRect() instead goes through placeElement() for the rect as drawn on the canvas, which the
 * point test uses.
 */
#include "platform/ui/RectTransform.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/UiLayout.h"

namespace sf {

void RectTransform::describe(TypeBuilder<RectTransform>& t) {
    t.field<&RectTransform::anchorMin>("anchorMin");
    t.field<&RectTransform::anchorMax>("anchorMax");
    t.field<&RectTransform::pivot>("pivot");
    t.field<&RectTransform::sizeDelta>("sizeDelta");
    t.field<&RectTransform::clipChildren>("clipChildren");
}

Vec2 RectTransform::anchoredPosition() const {
    Vec3 p = object().localPosition();
    return {p.x, p.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    Vec3 l = object().localPosition();
    object().setLocalPosition({p.x, p.y, l.z});
}

void RectTransform::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    // The layout adds the position to the anchors, so an old offset would shift the stretched
    // element.
    setAnchoredPosition({0, 0});
}

CanvasRect RectTransform::layout(Vec2 aMin, Vec2 aMax, Vec2 piv, Vec2 delta, Vec2 pos, const CanvasRect& p) {
    Vec2 ps = p.size();
    Vec2 a0{p.min.x + ps.x * aMin.x, p.min.y + ps.y * aMin.y};
    Vec2 a1{p.min.x + ps.x * aMax.x, p.min.y + ps.y * aMax.y};
    Vec2 size{a1.x - a0.x + delta.x, a1.y - a0.y + delta.y};
    // In a parent spanning -540..540 by -960..960, a default 100 x 100 element at (0, -800) has
    // its pivot point there and covers x -50..50, y -850..-750.
    Vec2 pivotPoint{a0.x + (a1.x - a0.x) * piv.x + pos.x, a0.y + (a1.y - a0.y) * piv.y + pos.y};
    Vec2 mn{pivotPoint.x - size.x * piv.x, pivotPoint.y - size.y * piv.y};
    return {mn, mn + size};
}

CanvasRect RectTransform::rectIn(const CanvasRect& parentRect) const {
    return layout(anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition(), parentRect);
}

bool RectTransform::canvasRect(CanvasRect& out) const {
    UiPlacement p;
    if (!placeElement(object(), p)) return false;
    out = p.drawnRect;
    return true;
}

bool RectTransform::containsCanvasPoint(Vec2 canvasPoint) const {
    CanvasRect r;
    return canvasRect(r) && r.contains(canvasPoint);
}

}  // namespace sf
