/*
 * Turns the interface's paint items into renderer calls as they arrive, without storing them.
 * beginCanvas decides where the quads and text after it land: on the screen, or on a world plane
 * that stays open until the next beginCanvas or finish. The same open-plane flag switches
 * clipping, so a canvas's items must follow its own beginCanvas.
 */
#include "platform/view/UiRendererPainter.h"

#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/view/SceneView.h"
#include "platform/view/WorldCanvasPlacement.h"

namespace sf {

namespace {

render::Rect toRender(const PaintRect& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

void UiRendererPainter::beginCanvas(const UiCanvasPaint& canvas) {
    // The previous canvas may have left a plane open; closing it first keeps planes from nesting
    // and puts a screen canvas back on the screen.
    finish();
    if (!canvas.worldSpace) return;
    world_ = true;
    ++worldCanvases_;
    // A canvas paint without a canvas object counts as not facing the camera.
    const bool face = canvas.canvas && canvas.canvas->faceCamera;
    r_.beginWorldPlane(worldCanvasPlacement(canvas, view_.lastCamera(), face));
}

void UiRendererPainter::finish() {
    if (!world_) return;
    r_.endWorldPlane();
    world_ = false;
}

void UiRendererPainter::quad(const UiQuad& q) {
    // The clip is set and cleared around each item, so it cannot carry over to the next one.
    const bool clip = q.clipped && !world_;
    if (clip) r_.setClipRect(toRender(q.clip));
    const render::Rect rect = toRender(q.rect);
    // Rounding needs an empty sprite name: with a sprite and cornerRadius 8 the quad takes the
    // textured path, which ignores the radius.
    if (q.sprite.empty() && q.cornerRadius > 0) {
        r_.drawRoundedRect(rect, q.cornerRadius, q.color);
    } else {
        const render::TextureId tex = view_.texture(r_, q.sprite);
        r_.drawQuad(rect, q.color, tex, toRender(q.uv), q.rotation);
    }
    if (clip) r_.clearClipRect();
}

void UiRendererPainter::text(const UiText& t) {
    render::TextAlign a;
    a.h = t.hAlign == UiHAlign::Left ? render::HAlign::Left
        : t.hAlign == UiHAlign::Center ? render::HAlign::Center : render::HAlign::Right;
    a.v = t.vAlign == UiVAlign::Top ? render::VAlign::Top
        : t.vAlign == UiVAlign::Middle ? render::VAlign::Middle : render::VAlign::Bottom;
    const bool clip = t.clipped && !world_;
    if (clip) r_.setClipRect(toRender(t.clip));
    r_.drawText(t.text, t.position, t.pixelSize, t.color, a, t.bold ? render::FontStyle::Bold : render::FontStyle::Regular);
    if (clip) r_.clearClipRect();
}

Vec2 UiRendererPainter::measureText(std::string_view utf8, float pixelSize, bool bold) {
    return r_.measureText(utf8, pixelSize, bold ? render::FontStyle::Bold : render::FontStyle::Regular);
}

}  // namespace sf
