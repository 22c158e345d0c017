#pragma once
// The root of an interface tree.
//
// Screen overlay: drawn over the 3D view. The canvas is laid out in canvas units for a
// reference resolution (1080 x 1920) and scaled to the screen by matching its width (the
// default: a portrait layout keeps its width and taller screens get more height), its height,
// or the whole reference area (Expand: nothing falls off a landscape window). The canvas rect
// is centred on the origin: at 1080 x 1920 it spans x -540..540, y -960..960.
//
// World space: a canvas standing in the 3D scene (labels and bars in the shop). Its rect is
// `worldSize` canvas units centred on the object, one canvas unit being `worldUnitsPerPixel`
// world units along the object's x (right) and y (up) axes; the plane faces the object's -z,
// or the camera with faceCamera. World canvases are drawn but take no pointer input.
//
// A Canvas below another canvas is an ordinary element of the outer one.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/CanvasRect.h"

namespace sf {

enum class CanvasMode : int32_t { ScreenOverlay = 0, WorldSpace = 1 };
enum class ScreenMatch : int32_t { Width = 0, Height = 1, Expand = 2, Shrink = 3 };

}  // namespace sf

template <>
struct sf::EnumNames<sf::CanvasMode> {
    static std::vector<std::pair<std::string, int>> values() { return {{"ScreenOverlay", 0}, {"WorldSpace", 1}}; }
};
template <>
struct sf::EnumNames<sf::ScreenMatch> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"Width", 0}, {"Height", 1}, {"Expand", 2}, {"Shrink", 3}};
    }
};

namespace sf {

// Headless runs and tests use this screen size unless the window sets another.
inline constexpr Vec2 kDefaultScreenSize{1080, 1920};

class Canvas : public Component {
public:
    CanvasMode renderMode = CanvasMode::ScreenOverlay;
    Vec2 referenceResolution{1080, 1920};
    ScreenMatch screenMatch = ScreenMatch::Width;
    // Higher draws later (on top) and is hit first; ties keep activation order.
    int32_t sortOrder = 0;
    Vec2 worldSize{400, 100};
    float worldUnitsPerPixel = 0.01f;
    // World space: drawn turned towards the camera around its centre (a floating price tag)
    // instead of with the object's rotation (a sign painted on the floor).
    bool faceCamera = false;

    static void describe(TypeBuilder<Canvas>& t);
    ~Canvas() override;
    void onActivated();
    void onDeactivated();

    bool worldSpace() const { return renderMode == CanvasMode::WorldSpace; }
    // Screen pixels per canvas unit (screen overlay; 1 for world space).
    float scaleFactor(Vec2 screenPixels) const;
    // The canvas rect in canvas units, centred on the origin.
    CanvasRect rect(Vec2 screenPixels) const;
    // Screen pixels (origin bottom-left, as pointer events) <-> canvas units.
    Vec2 screenToCanvas(Vec2 screenPoint, Vec2 screenPixels) const;
    Vec2 canvasToScreen(Vec2 canvasPoint, Vec2 screenPixels) const;
    // The same with the screen size of the runtime's UiSystem (kDefaultScreenSize without one).
    Vec2 screenToCanvas(Vec2 screenPoint) const;
    Vec2 canvasToScreen(Vec2 canvasPoint) const;
    Vec2 screenSize() const;

    // Active and enabled canvases of one runtime, in activation order.
    static const std::vector<Canvas*>& activeCanvases(const Runtime& rt);
};

}  // namespace sf
