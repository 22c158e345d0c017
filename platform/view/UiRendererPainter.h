#pragma once
// The interface toolkit's painter on the renderer. Screen-overlay paint space is the view's
// pixels (origin top-left), the same as the renderer's 2D layer, so items map directly;
// rounded quads and text that cross a scroll viewport's edge are cut with the renderer's clip
// rect. World-space canvases are drawn as world planes in the 3D view (depth-tested against
// the shop), placed by worldCanvasPlacement(); clipping does not apply there.
#include "platform/ui/UiPainter.h"

namespace sf {

class SceneView;
namespace render { class Renderer; }

class UiRendererPainter final : public UiPainter {
public:
    // `view` loads sprite textures and gives the frame's camera (faceCamera canvases).
    UiRendererPainter(render::Renderer& renderer, SceneView& view) : r_(renderer), view_(view) {}
    ~UiRendererPainter() override { finish(); }
    UiRendererPainter(const UiRendererPainter&) = delete;
    UiRendererPainter& operator=(const UiRendererPainter&) = delete;

    void beginCanvas(const UiCanvasPaint& canvas) override;
    void quad(const UiQuad& q) override;
    void text(const UiText& t) override;
    Vec2 measureText(std::string_view utf8, float pixelSize, bool bold) override;
    // Ends a world plane left open by the last canvas, so later 2D calls land on the screen.
    void finish();

    int worldCanvases() const { return worldCanvases_; }

private:
    render::Renderer& r_;
    SceneView& view_;
    bool world_ = false;
    int worldCanvases_ = 0;
};

}  // namespace sf
