/*
 * Converts positions between the shop, screen canvases and the boot canvas, with screen
 * coordinates as the common step. A shop point is projected by the main camera and a canvas
 * element by its own canvas; onBootCanvas then turns the screen point into a world position.
 */
#include "core/InterfacePoint.h"

#include "core/Events.h"
#include "core/UIManager.h"
#include "platform/camera/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiLayout.h"

namespace sf::game {

namespace {
// Null when the UIManager, its score label or the label's root canvas is missing; callers then
// fall back to the position given.
Canvas* bootCanvas() {
    Managers::UIManager* ui = Managers::UIManager::Instance.get();
    TextLabel* label = ui ? ui->scoreText.get() : nullptr;
    return label ? rootCanvasOf(label->object()) : nullptr;
}
Vec3 onBootCanvas(Canvas& boot, Vec2 screen) {
    const Vec2 c = boot.screenToCanvas(screen);
    return boot.object().transformPoint({c.x, c.y, 0});
}
}  // namespace

Vec3 InterfacePointOfWorld(Runtime& rt, Vec3 world) {
    Canvas* boot = bootCanvas();
    Camera* camera = Camera::main(rt);
    if (!boot || !camera) return world;
    const Vec3 s = camera->worldToScreenPoint(world);
    return onBootCanvas(*boot, {s.x, s.y});
}

Vec3 InterfacePointOf(const SceneObject& obj) {
    Canvas* own = rootCanvasOf(obj);
    // Objects under no canvas or a world-space one have a real place in the shop, so the camera
    // projects them.
    if (!own || own->worldSpace()) return InterfacePointOfWorld(obj.runtime(), obj.position());
    Canvas* boot = bootCanvas();
    CanvasRect r;
    if (!boot || !canvasRectOf(obj, r)) return obj.position();
    // Uses the middle of the rect, not the object's position: corners (100,40) and (300,80) give
    // (200,60).
    const Vec2 centre{(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f};
    return onBootCanvas(*boot, own->canvasToScreen(centre));
}

Vec3 WorldPointSeenAt(const SceneObject& obj, float depth) {
    Canvas* own = rootCanvasOf(obj);
    Camera* camera = Camera::main(obj.runtime());
    CanvasRect r;
    if (!own || own->worldSpace() || !camera || !canvasRectOf(obj, r)) return obj.position();
    const Vec2 s = own->canvasToScreen({(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f});
    // The z component is the distance in front of the camera, which a screen point alone does not
    // fix.
    return camera->screenToWorldPoint({s.x, s.y, depth});
}

void PlayInterfaceEffect(const std::string& tag, const SceneObject& at, float scale) {
    if (tag.empty()) return;
    Events::SpawnVFXForUIEvent.raise(tag, InterfacePointOf(at), scale);
}

}  // namespace sf::game
