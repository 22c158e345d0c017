#pragma once
// A coloured or textured rectangle filling its element's rect.
//
// sprite: a texture file path under content/ (PNG), or empty for a plain colour. A plain
// colour with cornerRadius draws a rounded panel (a circle when the radius is half the
// shorter side), so simple shapes need no texture.
// Filled images show the fraction fillAmount (clamped to 0..1) of the rect, growing from
// fillOrigin; the texture is cut, not squeezed. An image is drawn turned by its object's own
// rotation about z, about its rect's centre (the layout itself ignores rotation).
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/CanvasRect.h"
#include "platform/ui/UiPainter.h"

namespace sf {

enum class ImageType : int32_t { Simple = 0, Filled = 1 };
enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1 };
// Vertical fills use Bottom / Top, horizontal ones Left / Right; another origin reads as
// Bottom (vertical) or Left (horizontal).
enum class FillOrigin : int32_t { Bottom = 0, Top = 1, Left = 2, Right = 3 };

}  // namespace sf

template <>
struct sf::EnumNames<sf::ImageType> {
    static std::vector<std::pair<std::string, int>> values() { return {{"Simple", 0}, {"Filled", 1}}; }
};
template <>
struct sf::EnumNames<sf::FillMethod> {
    static std::vector<std::pair<std::string, int>> values() { return {{"Horizontal", 0}, {"Vertical", 1}}; }
};
template <>
struct sf::EnumNames<sf::FillOrigin> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"Bottom", 0}, {"Top", 1}, {"Left", 2}, {"Right", 3}};
    }
};

namespace sf {

class Image : public Component {
public:
    std::string sprite;
    Color color;
    // Keep the sprite's proportions: the drawn rect is the largest one of the sprite's aspect
    // that fits the element's rect, centred.
    bool preserveAspect = false;
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Vertical;
    FillOrigin fillOrigin = FillOrigin::Bottom;
    float fillAmount = 1;
    float cornerRadius = 0;  // canvas units
    bool raycastTarget = true;

    static void describe(TypeBuilder<Image>& t);

    // Sizes the element to the sprite's pixel size (one canvas unit per pixel), whatever its
    // anchors. False when there is no RectTransform or the sprite's size cannot be read (no
    // UiSystem, no file).
    bool setNativeSize();
    void setNativeSize(Vec2 pixelSize);
    // The sprite's pixel size, or false (plain colour, unreadable file, no UiSystem).
    bool spritePixelSize(Vec2& out) const;

    // Multiplier from a button's state (white when no button drives this image).
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    Color effectiveColor() const;

    // The part of `rect` (the element's rect) that is drawn and its texture rect (0..1,
    // origin top-left of the image); false when nothing is drawn (fill 0, empty rect).
    // spriteSize is the sprite's pixel size, {0, 0} when unknown (preserveAspect is then
    // ignored).
    bool drawnRect(const CanvasRect& rect, Vec2 spriteSize, CanvasRect& out, PaintRect& uv) const;

private:
    Color tint_;
};

}  // namespace sf
