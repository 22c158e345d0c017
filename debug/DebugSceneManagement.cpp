/*
 * Sits between the pointer and the Button on the same object to tell a tap from a drag of the
 * opener. The press records a position, the Button receives the gesture, and its click leads to
 * Clicked, which compares positions, builds the level buttons and opens the menu through the
 * controller. Each built button later calls ItemLoadScene with its own index.
 */
#include "debug/DebugSceneManagement.h"

#include <string>

#include "core/UIManager.h"
#include "debug/DebugController.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"

namespace sf::game {

void DebugSceneManagement::describe(TypeBuilder<DebugSceneManagement>& t) {
    t.field<&DebugSceneManagement::buttonPrefab>("buttonPrefab");
    t.field<&DebugSceneManagement::contentObject>("contentObject");
    t.field<&DebugSceneManagement::debugController>("debugController");
    t.field<&DebugSceneManagement::startPos>("startPos");
    t.operation<&DebugSceneManagement::Clicked>("Clicked");
    t.operation<&DebugSceneManagement::ItemLoadScene>("ItemLoadScene");
}

Vec2 DebugSceneManagement::openerPos() const {
    Vec3 p = object().position();
    return {p.x, p.y};
}

void DebugSceneManagement::onFirstFrame() {
    debugController = object().getComponentInParent<DebugController>();
    // A click that comes without a press (the input script's "click") is a tap.
    startPos = openerPos();
}

Button* DebugSceneManagement::button() const { return object().getComponent<Button>(); }

// The position is noted even when the Button refuses the press, so Clicked measures from the
// latest press.
void DebugSceneManagement::onPointerDown(const PointerEvent& e, Vec2 canvasPoint) {
    startPos = openerPos();
    if (Button* b = button(); b && b->canClick()) b->onPointerDown(e, canvasPoint);
}
void DebugSceneManagement::onDrag(const PointerEvent& e, Vec2 canvasPoint) {
    if (Button* b = button()) b->onDrag(e, canvasPoint);
}
// Unlike the press, the release is not gated by canClick, so a Button that stops being clickable
// in mid-gesture still learns that the gesture ended. Drag and cancel work the same way.
void DebugSceneManagement::onPointerUp(const PointerEvent& e, Vec2 canvasPoint) {
    if (Button* b = button()) b->onPointerUp(e, canvasPoint);
}
void DebugSceneManagement::onPointerCancel(const PointerEvent& e) {
    if (Button* b = button()) b->onPointerCancel(e);
}

void DebugSceneManagement::Clicked() {
    // Straight-line distance, with the limit itself excluded: an opener moved by (9, 12) has gone
    // exactly 15 and does not count as tapped.
    if ((openerPos() - startPos).length() >= kTapDistance) return;  // moved, not tapped
    Runtime& rt = runtime();
    const Template* prefab = buttonPrefab.get();
    DebugController* dc = debugController.get();
    // Without a prefab the loop makes no buttons, but the menu still opens below.
    for (int i = 0; prefab && i < rt.sceneCount(); ++i) {
        SceneObject* item = rt.instantiate(*prefab, contentObject.get());
        if (Button* b = item->getComponentInChildren<Button>(true))
            b->addListener([self = Ref<DebugSceneManagement>(this), i] {
                if (DebugSceneManagement* d = self.get()) d->ItemLoadScene(i);
            }, "DebugSceneManagement.ItemLoadScene(" + std::to_string(i) + ")");
        // Labels count from 1 while build indexes count from 0: the button for scene 0 reads
        // "Level 1".
        if (TextLabel* l = item->getComponentInChildren<TextLabel>(true)) l->text = "Level " + std::to_string(i + 1);
        if (dc) dc->AddList(item);
    }
    if (dc) dc->OpenDebug();
}

void DebugSceneManagement::ItemLoadScene(int32_t a) {
    runtime().loadScene(a);
    // The load does not depend on a UIManager; without one only the counter update is skipped.
    if (Managers::UIManager* ui = Managers::UIManager::Instance.get()) ui->currentLevel = a;
}

}  // namespace sf::game
