#pragma once
// Placing interface elements on their canvas: single lookups for game code and the layout
// pass that the UiSystem runs for drawing and hit testing.
#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/CanvasRect.h"

namespace sf {

class Runtime;
class SceneObject;
class Canvas;
class RectTransform;
class Image;
class TextLabel;
class ScrollView;
class ParticleEffect;
class UIParticle;
struct TypeInfo;

// Maps a frame's coordinates to canvas units: canvas = scale * p + offset.
struct UiFrame {
    Vec2 scale{1, 1};
    Vec2 offset;
    Vec2 apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
    CanvasRect apply(const CanvasRect& r) const {
        Vec2 a = apply(r.min), b = apply(r.max);  // a negative scale flips the corners
        return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    }
};

struct UiPlacement {
    Canvas* canvas = nullptr;  // the root canvas
    CanvasRect layoutRect;     // in the parent's frame (also the numbers of the own frame)
    UiFrame parentFrame;       // the parent's frame -> canvas units
    UiFrame localFrame;        // own frame (children's layout, own scale) -> canvas units
    CanvasRect drawnRect;      // localFrame.apply(layoutRect)
};

// The outermost active, enabled Canvas on obj or its ancestors; null if there is none.
Canvas* rootCanvasOf(const SceneObject& obj);
// The same, and whether obj or an object between it and that canvas's object is being destroyed.
Canvas* rootCanvasOf(const SceneObject& obj, bool& destroyPendingBelow);
// The screen size of rt's UiSystem, or kDefaultScreenSize.
Vec2 uiScreenSize(Runtime& rt);
// Brings rt's interface up to date when a frame has ended since it last was
// (UiSystem::bringUpToDate): for whatever reads what its refresh writes.
void bringInterfaceUpToDate(Runtime& rt);

// The root canvas's own placement.
UiPlacement canvasPlacement(Canvas& canvas, Vec2 screenPixels);
// A child's placement from its parent's.
UiPlacement childPlacement(const UiPlacement& parent, const SceneObject& child);
// Walks up to the root canvas: O(depth). False if obj is not under an active canvas. These
// lookups bring a stale interface up to date first (UiSystem::bringUpToDate).
bool placeElement(const SceneObject& obj, Vec2 screenPixels, UiPlacement& out);
bool placeElement(const SceneObject& obj, UiPlacement& out);
bool canvasRectOf(const SceneObject& obj, CanvasRect& out);
// Only the placement's layoutRect (in the parent's frame), without the frames: the same numbers
// for less work. False where placeElement is false.
bool layoutRectOf(const SceneObject& obj, Vec2 screenPixels, CanvasRect& out);

// The root canvases a layout pass lays out, in its drawing order (world-space canvases first,
// then screen overlays, each by sort order; equal ones as Canvas::activeCanvases lists them).
void rootCanvasesInDrawingOrder(Runtime& rt, std::vector<Canvas*>& out);

// What a layout pass does with a component on an element it visits (the first kind that the
// component's type is, in this order).
enum class UiRole { Rect, Image, Label, Layout, Slider, Scroll, Button, ParticleHost, Effect, None };
UiRole uiRoleOf(const TypeInfo& type);

// One element of a layout pass, valid until the next pass.
struct UiNode {
    SceneObject* object = nullptr;
    int canvas = 0;   // index into UiLayoutPass::canvases()
    int parent = -1;  // node index; -1 for the canvas's own object
    UiPlacement place;
    bool clipped = false;
    CanvasRect clip;  // canvas units; valid when clipped
    bool hitTarget = false;
    Image* image = nullptr;
    TextLabel* label = nullptr;
    // A screen-space effect drawn here, and the UIParticle on this object or above it that
    // draws it; both null when there is nothing to draw.
    ParticleEffect* effect = nullptr;
    const UIParticle* particleHost = nullptr;
    Vec2 origin;  // the element's pivot point in canvas units (where its particles start)
};

struct UiCanvasEntry {
    Canvas* canvas = nullptr;
    CanvasRect rect;
    float scaleFactor = 1;
    int firstNode = 0, endNode = 0;
};

// Lays out every active root canvas of a runtime, in drawing order: world-space canvases
// first, then screen overlays, each by sort order. Visiting an element first lets its
// components update what lies below it (vertical layouts, slider fills, scroll positions,
// button tints). Reuses its storage: no allocation once warm.
class UiLayoutPass {
public:
    void run(Runtime& rt, Vec2 screenPixels);
    const std::vector<UiCanvasEntry>& canvases() const { return canvases_; }
    const std::vector<UiNode>& nodes() const { return nodes_; }
    // The topmost hit target under a screen-overlay canvas point (screen pixels, origin
    // bottom-left), or -1. Nodes are tested from the last drawn backwards.
    int hitTest(Vec2 screenPoint, Vec2 screenPixels) const;

private:
    void visit(SceneObject& obj, int parent, int canvasIndex, const UiPlacement& place, bool clipped,
               const CanvasRect& clip);

    std::vector<UiCanvasEntry> canvases_;
    std::vector<UiNode> nodes_;
    std::vector<Canvas*> roots_;
    std::vector<const SceneObject*> viewports_;  // scroll viewports met so far in this pass
    const UIParticle* particleHost_ = nullptr;   // the innermost UIParticle of the walk
};

}  // namespace sf
