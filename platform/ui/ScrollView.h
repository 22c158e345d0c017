#pragma once
// A vertically scrolling list. The viewport clips the content, which is moved up and down
// inside it: by default the content's parent, otherwise any ancestor of the content at or
// below the scroll view's object.
//
// verticalNormalizedPosition: 1 shows the top of the content, 0 its bottom. The scroll view
// owns the content's vertical anchored position; content no taller than the viewport stays
// with its top at the viewport's top. A drag on the list (or on a button in it, once past the
// drag threshold) scrolls it, without inertia.
#include "platform/scene/Component.h"
#include "platform/ui/CanvasRect.h"
#include "platform/ui/PointerHandler.h"

namespace sf {

class RectTransform;
class VerticalLayout;

class ScrollView : public Component, public PointerHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: the content's parent
    bool draggable = true;
    // Where a scrolled-to row comes to rest in the viewport: 0 its top at the viewport's top,
    // 0.5 its middle at the viewport's middle, 1 its bottom at the viewport's bottom (always
    // clamped at the list's ends).
    float focusAlignment = 0;

    static void describe(TypeBuilder<ScrollView>& t);
    void onDeactivated();

    float normalizedPosition() const { return clamp01(position_); }
    void setNormalizedPosition(float p);
    // How far the content can move: content height minus viewport height, at least 0.
    float scrollableHeight() const;
    // The position that puts a point `offset` canvas units below the content's top at the
    // viewport's top, clamped to the ends.
    float positionForOffset(float offset) const;
    // Distance from the content's top to the row's top, in canvas units of the content
    // (the row may be any descendant of the content). False when it is not one.
    bool rowOffset(const SceneObject& row, float& offset) const;
    // The same and the row's height (before its own scale).
    bool rowOffset(const SceneObject& row, float& offset, float& height) const;

    // Moves the position towards the row at `speed` (normalised position per second; 1 is the
    // whole list in a second), recomputing the target each frame, and ends exactly on it:
    // the row placed in the viewport as focusAlignment says, clamped at the ends. speed <= 0, or an inactive
    // scroll view, jumps there at once. A new scroll, a drag or deactivation stops the running
    // one. Row i of rows rowHeight apart starts at i * rowHeight below the content's top.
    RoutineHandle scrollToRow(int index, float rowHeight, float speed);
    RoutineHandle scrollToRow(const SceneObject& row, float speed);
    void stopScrolling();
    bool scrolling() const { return bool(scroll_) && scrollActive_; }

    // Puts the content where the position says (each layout, and after every change).
    // The layout of the content's rows it arranged on the way, if any.
    VerticalLayout* applyPosition();
    // Whether the content and its rows stand where applyPosition() would put them (it would
    // change nothing). activeRowsArranged: the caller knows every active, enabled vertical
    // layout to be arranged already, so the content's own is not checked again.
    bool positioned(bool activeRowsArranged = false) const;
    // The object whose rect shows the content, or null without content.
    SceneObject* viewportObject() const;

    // PointerHandler
    bool wantsPointer() const override { return draggable && isActiveAndEnabled(); }
    void onPointerDown(const PointerEvent& e, Vec2 canvasPoint) override;
    void onDrag(const PointerEvent& e, Vec2 canvasPoint) override;

private:
    // The content's layout rect with anchored y = 0 and the viewport's rect, both in the
    // frame of the content's parent. False without content, a viewport, or a canvas above.
    // With rowsStale, the content's rows are not arranged but only checked (not even that
    // with activeRowsArranged, when they are active): when they stand elsewhere it is set and
    // the answer is false.
    bool measure(CanvasRect& content0, CanvasRect& viewport, VerticalLayout** arranged = nullptr,
                 bool* rowsStale = nullptr, bool activeRowsArranged = false) const;
    // The content's anchored y for the position, from measure's rects.
    float contentY(const CanvasRect& content0, const CanvasRect& viewport) const;
    float targetPosition(int index, float rowHeight, const Ref<SceneObject>& row, bool& ok) const;
    RoutineHandle startScroll(int index, float rowHeight, Ref<SceneObject> row, float speed);
    Routine scrollRoutine(int index, float rowHeight, Ref<SceneObject> row, float speed);

    float position_ = 1;
    RoutineHandle scroll_;
    bool scrollActive_ = false;
    float dragStartOffset_ = 0;
    float dragStartY_ = 0;
    int dragPointer_ = -1;
};

}  // namespace sf
