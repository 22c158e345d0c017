#pragma once
// The interface toolkit's painter on the renderer's 2D layer. Screen-overlay paint space is
// the view's pixels (origin top-left), the same as the renderer's, so items map directly.
// The renderer has no scissor: clipped rounded quads and text are drawn whole.
#include "platform/ui/UiPainter.h"

namespace sf {

class SceneView;
namespace render { class Renderer; }

class UiRendererPainter final : public UiPainter {
public:
    UiRendererPainter(render::Renderer& renderer, SceneView& textures) : r_(renderer), textures_(textures) {}
    void beginCanvas(const UiCanvasPaint& canvas) override;
    void quad(const UiQuad& q) override;
    void text(const UiText& t) override;
    Vec2 measureText(std::string_view utf8, float pixelSize, bool bold) override;

    // World-space canvases are left out (the 2D layer has no world placement).
    int skippedWorldItems() const { return skipped_; }

private:
    render::Renderer& r_;
    SceneView& textures_;
    bool world_ = false;
    int skipped_ = 0;
};

}  // namespace sf
