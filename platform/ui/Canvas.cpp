/*
 * Keeps a list of active canvases for each runtime and converts between screen pixels and canvas
 * units. Activation appends to the list, while deactivation and destruction remove from it.
 * scaleFactor() underlies the canvas rect and both conversions, so these agree for a given screen
 * size; the overloads without a size ask the UiSystem for it.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/scene/Runtime.h"
#include "platform/ui/UiSystem.h"

namespace sf {

namespace {
// The runtime's active canvases, in activation order.
struct ActiveCanvases {
    std::vector<Canvas*> list;
};
std::vector<Canvas*>& registry(const Runtime& rt) { return rt.local<ActiveCanvases>().list; }
void unlist(Canvas* c) {
    auto& l = registry(c->runtime());
    // Removing a canvas that is not listed changes nothing, so deactivation and the destructor may
    // both do it.
    l.erase(std::remove(l.begin(), l.end(), c), l.end());
}
}  // namespace

void Canvas::describe(TypeBuilder<Canvas>& t) {
    t.field<&Canvas::renderMode>("renderMode");
    t.field<&Canvas::referenceResolution>("referenceResolution");
    t.field<&Canvas::screenMatch>("screenMatch");
    t.field<&Canvas::sortOrder>("sortOrder");
    t.field<&Canvas::worldSize>("worldSize");
    t.field<&Canvas::worldUnitsPerPixel>("worldUnitsPerPixel");
    t.field<&Canvas::faceCamera>("faceCamera");
}

// The runtime frees objects at teardown without deactivating them, so the destructor unlists
// as well.
Canvas::~Canvas() { unlist(this); }

void Canvas::onActivated() {
    // Unlisting first prevents a double entry and puts a reactivated canvas at the end.
    unlist(this);
    registry(runtime()).push_back(this);
}

void Canvas::onDeactivated() { unlist(this); }

const std::vector<Canvas*>& Canvas::activeCanvases(const Runtime& rt) { return registry(rt); }

float Canvas::scaleFactor(Vec2 screen) const {
    if (worldSpace()) return 1;
    float sx = referenceResolution.x > 0 ? screen.x / referenceResolution.x : 1;
    float sy = referenceResolution.y > 0 ? screen.y / referenceResolution.y : 1;
    float s = 1;
    // A 1920 x 1080 screen with the 1080 x 1920 reference gives sx 1.78 and sy 0.5625: Width and
    // Shrink take 1.78, Height and Expand 0.5625.
    switch (screenMatch) {
        case ScreenMatch::Width: s = sx; break;
        case ScreenMatch::Height: s = sy; break;
        case ScreenMatch::Expand: s = std::min(sx, sy); break;
        case ScreenMatch::Shrink: s = std::max(sx, sy); break;
    }
    // A minimised window reports 0 x 0; keep the canvas finite.
    return s > 1e-6f ? s : 1;
}

CanvasRect Canvas::rect(Vec2 screen) const {
    if (worldSpace()) return CanvasRect::fromCenter({0, 0}, worldSize);
    return CanvasRect::fromCenter({0, 0}, screen / scaleFactor(screen));
}

Vec2 Canvas::screenToCanvas(Vec2 p, Vec2 screen) const {
    float s = scaleFactor(screen);
    // Half the screen in canvas units moves the origin from the corner to the centre: on a 540 x
    // 960 screen at scale 0.5, pixel (270, 480) becomes (540 - 540, 960 - 960) = (0, 0).
    return p / s - screen / (2 * s);
}

Vec2 Canvas::canvasToScreen(Vec2 c, Vec2 screen) const {
    float s = scaleFactor(screen);
    return c * s + screen * 0.5f;
}

Vec2 Canvas::screenSize() const {
    UiSystem* ui = runtime().system<UiSystem>();
    return ui ? ui->screenSize() : kDefaultScreenSize;
}

Vec2 Canvas::screenToCanvas(Vec2 p) const { return screenToCanvas(p, screenSize()); }
Vec2 Canvas::canvasToScreen(Vec2 c) const { return canvasToScreen(c, screenSize()); }

}  // namespace sf
