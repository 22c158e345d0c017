#pragma once
// The interface's part in the frame: pointer dispatch, the interface's own state kept up to
// date for whatever reads it, and the drawing walk a renderer calls.
//
// A frame that drew nothing leaves the interface stale: its end only marks it so. Whatever
// reads what a layout pass would bring up to date (rows of vertical layouts, slider fills,
// scroll positions, button tints) brings it up to date first: layout(), the draw list, hit
// tests and presses, placement lookups (placeElement, canvasRectOf, layoutRectOf), a scroll
// view's measures and the state dump (Runtime::bringSystemsUpToDate). Lists nested in lists
// settle there at once (the outer list takes its rows' new heights too). A field read straight
// off a RectTransform or an Image between frames sees the last refresh: call bringUpToDate()
// first. A drawn frame lays everything out as it draws.
//
// Pointer events (InputState::pointerEvents, screen pixels with the origin bottom-left) are
// dispatched in the navigation step, after the frame's per-frame calls; a window that wants
// them before game code runs calls dispatchPointerEvents() itself just before Runtime::frame,
// and each event is still handled once. Only screen-overlay canvases take pointer input.
//
// The screen size is the pixel area that pointer coordinates and paint space refer to (the
// window's letterboxed view); the window sets it, headless runs keep 1080 x 1920.
//
// Constructing it sets InputState::clickHandler, so the input script's
// {"click": "Canvas/Panel/Button"} clicks the Button on that object (false when there is none,
// or it is not interactable, or not active). The runtime does not own systems: add it with
// rt.addSystem and remove it before destroying it while the runtime lives on.
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/SpriteSize.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiPainter.h"

namespace sf {

class Button;

class PointerHandler;

class UiSystem : public RuntimeSystem {
public:
    explicit UiSystem(Runtime& rt);
    Runtime& runtime() const { return rt_; }

    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 pixels);
    // How far (canvas units) a press on a button must move before an enclosing scroll view
    // takes the gesture over.
    float dragThreshold() const { return dragThreshold_; }
    void setDragThreshold(float canvasUnits) { dragThreshold_ = canvasUnits; }
    // Where sprite paths are read from for native sizes and preserveAspect.
    SpriteSizeCache& sprites() { return sprites_; }

    // --- input ---------------------------------------------------------------------------
    // Handles this frame's pointer events not handled yet.
    void dispatchPointerEvents();
    void handlePointer(const PointerEvent& e);
    // The topmost element under a screen point that takes or blocks presses (an image or
    // label marked raycastTarget, or a pointer handler), or null.
    SceneObject* elementAt(Vec2 screenPoint);
    // The handler a press at the screen point would go to, or null.
    Component* handlerAt(Vec2 screenPoint);
    // The handler holding a pointer's gesture, or null.
    Component* captureOf(int pointerId) const;

    // Called at every click that runs, before the button's own calls (the click sound).
    void setClickObserver(std::function<void(Button&)> fn) { clickObserver_ = std::move(fn); }
    void notifyClick(Button& b) const {
        if (clickObserver_) clickObserver_(b);
    }

    // --- drawing -------------------------------------------------------------------------
    // A fresh layout pass (canvas placements of every visible element).
    const UiLayoutPass& layout();
    // Lays out and lists the draw items; `measure` sizes labels that shrink to fit.
    void collectDrawList(std::vector<UiDrawItem>& out, UiPainter* measure = nullptr);
    // Lays out and draws through the painter.
    void paint(UiPainter& painter);

    // When a frame has ended without a layout pass since the interface was last brought up
    // to date: refreshes it until its lists stand still (nothing otherwise).
    void bringUpToDate() override;
    bool stale() const { return stale_; }
    // One refresh: only what a layout pass does to the interface's own state (vertical
    // layouts arrange their rows, sliders set their fills, scroll views their content,
    // buttons their tints), for the elements a pass would visit, found through the runtime's
    // index of active components; placements are worked out when something asks. Whether a
    // layout or scroll view had something to move (a further refresh could move more).
    bool refreshElements();

    // RuntimeSystem
    FrameProfiler::Section profileSection() const override { return FrameProfiler::Interface; }
    void navigation(float dt) override;
    void endOfFrame() override;

private:
    std::function<void(Button&)> clickObserver_;
    struct Capture {
        int id = 0;
        Ref<Component> handler;
        Ref<Canvas> canvas;
        PointerEvent down;
        Vec2 downPoint;        // canvas units
        bool handOverTried = false;
    };
    int captureIndex(int pointerId) const;
    // Whether a layout pass would reach c and act on it in `role` (the root canvases are
    // found once per refresh, when first needed).
    bool reachedByPass(const Component& c, UiRole role);
    void findRoots();
    // Arranges the reached layouts and scroll views among candidates_ (the first `layouts`
    // of them vertical layouts) as a pass would.
    void arrangeInPassOrder(size_t layouts);
    Component* handlerFrom(int node) const;
    Component* dragClaimerAbove(const Component& handler) const;
    // Brings the interface up to date and lays it out into pass_.
    void runPass();
    void press(const PointerEvent& e);
    void drag(const PointerEvent& e);
    void release(const PointerEvent& e);

    Runtime& rt_;
    Vec2 screen_ = kDefaultScreenSize;
    float dragThreshold_ = 24;
    SpriteSizeCache sprites_;
    UiLayoutPass pass_;
    std::vector<UiDrawItem> drawList_;
    std::vector<Canvas*> rootCanvases_;           // refreshElements' scratch lists
    std::vector<Component*> candidates_;
    std::vector<std::pair<int, Component*>> arranged_;
    bool rootsFound_ = false;  // rootCanvases_ holds this refresh's root canvases
    std::vector<Capture> captures_;
    size_t dispatched_ = 0;
    uint64_t laidOutFrame_ = ~uint64_t(0);
    // A frame has ended without a layout pass since the interface was last brought up to date.
    bool stale_ = false;
    // Refreshes in one bringUpToDate at most: lists nested deeper than this settle over
    // further reads.
    static constexpr int kMostRefreshes = 16;
};

}  // namespace sf
