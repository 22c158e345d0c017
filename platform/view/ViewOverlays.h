#pragma once
// What the windowed run draws around the scene: the player interface (through the
// interface toolkit's painter, when it is built in) and the developer inspector.
#include <memory>

#include "platform/render/Window.h"
#include "platform/view/SceneView.h"

namespace sf {

class Runtime;
class SceneView;
namespace render { class Renderer; }

class ViewOverlays {
public:
    ViewOverlays(SceneView& view, Runtime& rt);
    ~ViewOverlays();
    ViewOverlays(const ViewOverlays&) = delete;
    ViewOverlays& operator=(const ViewOverlays&) = delete;

    void windowEvent(const render::Event& e);
    // The joystick model's base and knob when the scene has one (view pixels), else the
    // window's own finger tracking in `fallback`.
    JoystickOverlay joystick(Runtime& rt, const JoystickOverlay& fallback, Vec2 viewSize);
    void toggleInspector();
    bool inspectorVisible() const;
    bool wantsPointer() const;
    // Around SceneView::draw: the interface learns the view size first; the inspector
    // draws over the finished frame after.
    void beforeDraw(render::Window& window, render::Renderer& renderer, Runtime& rt);
    void afterDraw(render::Window& window, render::Renderer& renderer, Runtime& rt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf
