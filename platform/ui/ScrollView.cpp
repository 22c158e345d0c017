/*
 * Scrolls content vertically by turning a normalized position, 1 at the top and 0 at the bottom,
 * into the content's anchored y. measure() supplies the content and view rects in one frame, and
 * contentY() derives the y from them. Row targets become a distance from the content's top, then a
 * position, which is set at once or approached by a routine frame by frame. A press stops that
 * routine and starts a drag working in the same distances.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Runtime.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/VerticalLayout.h"

namespace sf {

void ScrollView::describe(TypeBuilder<ScrollView>& t) {
    t.field<&ScrollView::content>("content");
    t.field<&ScrollView::viewport>("viewport");
    t.field<&ScrollView::position_>("verticalNormalizedPosition");
    t.field<&ScrollView::draggable>("draggable");
    t.field<&ScrollView::focusAlignment>("focusAlignment");
}

void ScrollView::onDeactivated() {
    // Deactivation has stopped the routine already.
    scrollActive_ = false;
    scroll_ = {};
    dragPointer_ = -1;
}

SceneObject* ScrollView::viewportObject() const {
    RectTransform* c = content.get();
    if (!c) return nullptr;
    // The assigned viewport counts only if the content lies under it; otherwise the content's
    // parent serves as the view.
    if (RectTransform* v = viewport.get(); v && c->object().isChildOf(&v->object())) return &v->object();
    return c->object().parent();
}

// Both rects come out in the frame of the content's parent, so their edges can be compared
// directly. Without rowsStale the rows are arranged here; with it they are merely checked, and
// activeRowsArranged lets the caller vouch for active lists.
bool ScrollView::measure(CanvasRect& content0, CanvasRect& viewRect, VerticalLayout** arranged, bool* rowsStale,
                         bool activeRowsArranged) const {
    RectTransform* c = content.get();
    SceneObject* parent = c ? c->object().parent() : nullptr;
    SceneObject* view = viewportObject();
    if (!parent || !view) return false;
    // Before the rows are arranged below: a stale interface settles all its lists first.
    bringInterfaceUpToDate(runtime());
    // Rows added this frame count at once (only asked about when rowsStale is given).
    if (auto* rows = c->getComponent<VerticalLayout>(); rows && rows->enabled()) {
        if (rowsStale) {
            if (!(activeRowsArranged && rows->isActiveAndEnabled()) && !rows->arranged()) {
                *rowsStale = true;
                return false;
            }
        } else {
            rows->arrange();
        }
        // Set before the placement checks, so applyPosition() can return the rows even when
        // measuring fails.
        if (arranged) *arranged = rows;
    }
    UiPlacement pp;
    if (view == parent) {
        // The parent's own rect is all that is needed: no frames.
        if (!layoutRectOf(*parent, uiScreenSize(parent->runtime()), pp.layoutRect)) return false;
        viewRect = pp.layoutRect;
    } else {
        if (!placeElement(*parent, pp)) return false;
        // A viewport further up: its drawn rect brought into the content's parent frame.
        UiPlacement vp;
        const UiFrame& f = pp.localFrame;
        // A scale near zero cannot be divided out to reach the parent's frame.
        if (!placeElement(*view, vp) || std::fabs(f.scale.x) < 1e-6f || std::fabs(f.scale.y) < 1e-6f) return false;
        Vec2 a{(vp.drawnRect.min.x - f.offset.x) / f.scale.x, (vp.drawnRect.min.y - f.offset.y) / f.scale.y};
        Vec2 b{(vp.drawnRect.max.x - f.offset.x) / f.scale.x, (vp.drawnRect.max.y - f.offset.y) / f.scale.y};
        // A negative scale swaps the corners, so min and max are sorted again.
        viewRect = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    }
    // The y is taken as 0 so that the result does not depend on the current scroll; contentY()
    // computes the offset from this rest position.
    content0 = RectTransform::layout(c->anchorMin, c->anchorMax, c->pivot, c->sizeDelta, {c->anchoredPosition().x, 0},
                                     pp.layoutRect);
    return true;
}

float ScrollView::scrollableHeight() const {
    CanvasRect c0, vp;
    if (!measure(c0, vp)) return 0;
    return std::max(0.f, c0.height() - vp.height());
}

float ScrollView::contentY(const CanvasRect& c0, const CanvasRect& vp) const {
    float scrollable = std::max(0.f, c0.height() - vp.height());
    // At position 1 the tops align. With a view of -300..300 and content at -500..500, 400 units
    // scroll: position 1 gives 300 - 500 = -200, and position 0 gives 300 + 400 - 500 = 200,
    // aligning the bottoms.
    return vp.max.y + (1 - normalizedPosition()) * scrollable - c0.max.y;
}

VerticalLayout* ScrollView::applyPosition() {
    CanvasRect c0, vp;
    VerticalLayout* rows = nullptr;
    if (!measure(c0, vp, &rows)) return rows;
    RectTransform* c = content.get();
    c->setAnchoredPosition({c->anchoredPosition().x, contentY(c0, vp)});
    return rows;
}

bool ScrollView::positioned(bool activeRowsArranged) const {
    CanvasRect c0, vp;
    bool rowsStale = false;
    // Stale rows mean not positioned, while content that cannot be measured counts as positioned,
    // since applyPosition() would write nothing.
    if (!measure(c0, vp, nullptr, &rowsStale, activeRowsArranged)) return !rowsStale;
    return sameBits(content->anchoredPosition().y, contentY(c0, vp));
}

void ScrollView::setNormalizedPosition(float p) {
    // The position is stored even if it cannot be applied yet, and a later applyPosition() uses
    // it.
    position_ = clamp01(p);
    applyPosition();
}

float ScrollView::positionForOffset(float offset) const {
    float s = scrollableHeight();
    // Content that fits the view rests at the top, which also avoids dividing by zero.
    if (s <= 0) return 1;
    return 1 - std::clamp(offset, 0.f, s) / s;
}

bool ScrollView::rowOffset(const SceneObject& row, float& offset) const {
    float height = 0;
    return rowOffset(row, offset, height);
}

bool ScrollView::rowOffset(const SceneObject& row, float& offset, float& height) const {
    RectTransform* c = content.get();
    if (!c || !row.isChildOf(&c->object())) return false;
    bringInterfaceUpToDate(runtime());
    if (auto* rows = c->getComponent<VerticalLayout>(); rows && rows->enabled()) rows->arrange();
    UiPlacement cp, rp;
    if (!placeElement(c->object(), cp) || !placeElement(row, rp)) return false;
    if (std::fabs(cp.localFrame.scale.y) < 1e-6f) return false;
    // The row's top before its own scale (a row popping in scales about its pivot), brought
    // into the content's own frame.
    float rowTopCanvas = rp.parentFrame.apply(rp.layoutRect.max).y;
    float rowTop = (rowTopCanvas - cp.localFrame.offset.y) / cp.localFrame.scale.y;
    offset = cp.layoutRect.max.y - rowTop;
    // Converts the height from the units of the row's parent to the content's: 50 units under a
    // parent at scale 2 count as 100 in content at scale 1.
    height = rp.layoutRect.height() * std::fabs(rp.parentFrame.scale.y / cp.localFrame.scale.y);
    return true;
}

float ScrollView::targetPosition(int index, float rowHeight, const Ref<SceneObject>& row, bool& ok) const {
    ok = true;
    float offset = float(index) * rowHeight;
    float height = rowHeight;
    if (!row.empty()) {
        SceneObject* r = row.get();
        // A row that was given but no longer resolves is a failure, not a reason to fall back to
        // the index.
        ok = r && rowOffset(*r, offset, height);
        if (!ok) return normalizedPosition();
    }
    if (focusAlignment != 0) {
        CanvasRect c0, vp;
        // 0 puts the row at the view's top, 0.5 in the middle and 1 at the bottom: a 100 high row
        // in a 600 high view at 0.5 takes 250 off the offset.
        if (measure(c0, vp)) offset -= focusAlignment * (vp.height() - height);
    }
    return positionForOffset(offset);
}

RoutineHandle ScrollView::scrollToRow(int index, float rowHeight, float speed) {
    return startScroll(index, rowHeight, {}, speed);
}

RoutineHandle ScrollView::scrollToRow(const SceneObject& row, float speed) {
    // The zero index and height are placeholders, as rowOffset() overwrites what they produce.
    return startScroll(0, 0, Ref<SceneObject>(&row), speed);
}

void ScrollView::stopScrolling() {
    if (scrollActive_ && scroll_) stopRoutine(scroll_);
    scroll_ = {};
    scrollActive_ = false;
}

RoutineHandle ScrollView::startScroll(int index, float rowHeight, Ref<SceneObject> row, float speed) {
    stopScrolling();
    bool ok = false;
    float target = targetPosition(index, rowHeight, row, ok);
    if (!ok) return {};
    if (speed <= 0 || !isActiveAndEnabled()) {
        setNormalizedPosition(target);
        return {};
    }
    // Set before the start because the routine itself clears the flag when it ends.
    scrollActive_ = true;
    scroll_ = startRoutine(scrollRoutine(index, rowHeight, std::move(row), speed));
    if (!scroll_) scrollActive_ = false;
    return scroll_;
}

Routine ScrollView::scrollRoutine(int index, float rowHeight, Ref<SceneObject> row, float speed) {
    for (;;) {
        co_await nextFrame();
        bool ok = false;
        // The target is computed anew each frame, so the scroll follows rows that move or resize
        // and ends if the row disappears.
        float target = targetPosition(index, rowHeight, row, ok);
        if (!ok) break;
        float p = normalizedPosition();
        float step = speed * runtime().deltaTime();
        // Landing exactly on the target within one step prevents overshooting back and forth.
        // Speed 0.5 with a deltaTime of 0.02 makes the step 0.01.
        if (std::fabs(target - p) <= step) {
            setNormalizedPosition(target);
            break;
        }
        setNormalizedPosition(p + (target > p ? step : -step));
    }
    scrollActive_ = false;
}

void ScrollView::onPointerDown(const PointerEvent& e, Vec2 canvasPoint) {
    stopScrolling();
    dragPointer_ = e.id;
    // The start is kept as a distance in canvas units, so pointer movement can be added to it
    // directly.
    dragStartOffset_ = (1 - normalizedPosition()) * scrollableHeight();
    dragStartY_ = canvasPoint.y;
}

void ScrollView::onDrag(const PointerEvent& e, Vec2 canvasPoint) {
    if (e.id != dragPointer_) return;
    float s = scrollableHeight();
    if (s <= 0) return;
    // Dragging up moves the content up, showing rows further down.
    float offset = dragStartOffset_ + (canvasPoint.y - dragStartY_);
    // Starting at 100 of 400, a drag up by 60 gives 160 and position 0.6. Movement past an end
    // still counts from the start point, so it must be undone before the content moves back.
    setNormalizedPosition(1 - std::clamp(offset, 0.f, s) / s);
}

}  // namespace sf
