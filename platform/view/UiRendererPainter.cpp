#include "platform/view/UiRendererPainter.h"

#include "platform/render/Renderer.h"
#include "platform/view/SceneView.h"

namespace sf {

void UiRendererPainter::beginCanvas(const UiCanvasPaint& canvas) { world_ = canvas.worldSpace; }

void UiRendererPainter::quad(const UiQuad& q) {
    if (world_) {
        ++skipped_;
        return;
    }
    const render::Rect rect{q.rect.x, q.rect.y, q.rect.w, q.rect.h};
    if (q.sprite.empty() && q.cornerRadius > 0) {
        r_.drawRoundedRect(rect, q.cornerRadius, q.color);
        return;
    }
    const render::TextureId tex = textures_.texture(r_, q.sprite);
    r_.drawQuad(rect, q.color, tex, {q.uv.x, q.uv.y, q.uv.w, q.uv.h});
}

void UiRendererPainter::text(const UiText& t) {
    if (world_) {
        ++skipped_;
        return;
    }
    render::TextAlign a;
    a.h = t.hAlign == UiHAlign::Left ? render::HAlign::Left
        : t.hAlign == UiHAlign::Center ? render::HAlign::Center : render::HAlign::Right;
    a.v = t.vAlign == UiVAlign::Top ? render::VAlign::Top
        : t.vAlign == UiVAlign::Middle ? render::VAlign::Middle : render::VAlign::Bottom;
    r_.drawText(t.text, t.position, t.pixelSize, t.color, a, t.bold ? render::FontStyle::Bold : render::FontStyle::Regular);
}

Vec2 UiRendererPainter::measureText(std::string_view utf8, float pixelSize, bool bold) {
    return r_.measureText(utf8, pixelSize, bold ? render::FontStyle::Bold : render::FontStyle::Regular);
}

}  // namespace sf

// Work-around: platform/ui/VerticalLayout.cpp calls Component::getComponent<RectTransform>()
// without including Runtime.h (where the template is defined), so no object file of the
// toolkit holds that instantiation. Remove once that file includes it.
#include "platform/scene/Runtime.h"
#include "platform/ui/RectTransform.h"
template sf::RectTransform* sf::Component::getComponent<sf::RectTransform>() const;
