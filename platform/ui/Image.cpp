/*
 * Computes an image's final colour, its native size and the area it paints. drawnRect() first fits
 * the sprite's proportions into the element's rect and then cuts the result by the fill amount,
 * adjusting the texture rect to match. Sprite sizes come from the UiSystem, and sizing an element
 * to its sprite also needs the parent's layout rect.
 */
#include "platform/ui/Image.h"

#include "platform/scene/Runtime.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace sf {

void Image::describe(TypeBuilder<Image>& t) {
    t.field<&Image::sprite>("sprite", contentFile());
    t.field<&Image::color>("color");
    t.field<&Image::preserveAspect>("preserveAspect");
    t.field<&Image::imageType>("imageType");
    t.field<&Image::fillMethod>("fillMethod");
    t.field<&Image::fillOrigin>("fillOrigin");
    t.field<&Image::fillAmount>("fillAmount");
    t.field<&Image::cornerRadius>("cornerRadius");
    t.field<&Image::raycastTarget>("raycastTarget");
    // The cast picks the overload without parameters, as the name alone is ambiguous.
    t.operation<static_cast<bool (Image::*)()>(&Image::setNativeSize)>("SetNativeSize");
}

bool Image::spritePixelSize(Vec2& out) const {
    UiSystem* ui = runtime().system<UiSystem>();
    return ui && ui->sprites().size(sprite, out);
}

bool Image::setNativeSize() {
    Vec2 s;
    if (!getComponent<RectTransform>() || !spritePixelSize(s)) return false;
    setNativeSize(s);
    return true;
}

void Image::setNativeSize(Vec2 pixelSize) {
    auto* rt = getComponent<RectTransform>();
    if (!rt) return;
    // The element's size becomes the pixel size whatever its anchors: stretched anchors add
    // their share of the parent rect, which sizeDelta then takes off again.
    Vec2 parentSize;
    UiPlacement parent;
    if (object().parent() && placeElement(*object().parent(), parent)) parentSize = parent.layoutRect.size();
    Vec2 span = rt->anchorMax - rt->anchorMin;
    // With anchors 0 to 1 across a 400 wide parent, a 120 pixel sprite gets sizeDelta.x = 120 -
    // 400 = -280, which the layout turns back into 400 - 280 = 120.
    rt->sizeDelta = {pixelSize.x - span.x * parentSize.x, pixelSize.y - span.y * parentSize.y};
}

Color Image::effectiveColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

bool Image::drawnRect(const CanvasRect& rect, Vec2 spriteSize, CanvasRect& out, PaintRect& uv) const {
    out = rect;
    uv = {0, 0, 1, 1};
    // The size and empty checks also keep zero out of the divisions below. A square sprite in a
    // 200 x 100 rect has aspect 1 against 2, so the width shrinks to 100.
    if (preserveAspect && spriteSize.x > 0 && spriteSize.y > 0 && !rect.empty()) {
        float aspect = spriteSize.x / spriteSize.y;
        Vec2 size = rect.size();
        if (size.x / size.y > aspect) size.x = size.y * aspect;
        else size.y = size.x / aspect;
        out = CanvasRect::fromCenter(rect.center(), size);
    }
    if (imageType == ImageType::Filled) {
        float f = clamp01(fillAmount);
        // The cut applies to the fitted rect. Texture v runs downwards, so filling a 100 high rect
        // to 0.25 from the bottom keeps its lowest 25 units with uv {0, 0.75, 1, 0.25}.
        if (fillMethod == FillMethod::Vertical) {
            float h = out.height() * f;
            if (fillOrigin == FillOrigin::Top) {
                out.min.y = out.max.y - h;
                uv = {0, 0, 1, f};
            } else {
                out.max.y = out.min.y + h;
                uv = {0, 1 - f, 1, f};
            }
        } else {
            float w = out.width() * f;
            if (fillOrigin == FillOrigin::Right) {
                out.min.x = out.max.x - w;
                uv = {1 - f, 0, f, 1};
            } else {
                out.max.x = out.min.x + w;
                uv = {0, 0, f, 1};
            }
        }
    }
    return !out.empty();
}

}  // namespace sf
