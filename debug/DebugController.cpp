/*
 * Switches between the opener and the panel so that one is shown while the other is hidden. Level
 * buttons are reachable in two ways: CloseDebug finds them through the panel's hierarchy,
 * ClearList through the recorded items.
 */
#include "debug/DebugController.h"

#include "debug/DebugMenu.h"
#include "debug/DebugSceneManagement.h"
#include "platform/scene/Runtime.h"

namespace sf::game {

void DebugController::describe(TypeBuilder<DebugController>& t) {
    t.base<DebugControllerBase>();
    t.field<&DebugController::debugScene>("debugScene");
    t.field<&DebugController::debugMenu>("debugMenu");
    t.field<&DebugController::items>("items");
    t.operation<&DebugController::OpenDebug>("OpenDebug");
    t.operation<&DebugController::CloseDebug>("CloseDebug");
    t.operation<&DebugController::ClearList>("ClearList");
}

void DebugController::onFirstFrame() { items.clear(); }

void DebugController::OpenDebug() {
    if (DebugMenu* m = debugMenu.get()) m->object().setActive(true);
    if (DebugSceneManagement* o = debugScene.get()) o->object().setActive(false);
}

void DebugController::CloseDebug() {
    if (DebugSceneManagement* o = debugScene.get()) o->object().setActive(true);
    DebugMenu* m = debugMenu.get();
    if (!m) return;
    SceneObject& panel = m->object();
    panel.setActive(false);
    // The child counts are tested before each step down, so a panel laid out differently is still
    // hidden and just keeps its buttons.
    if (panel.childCount() < 2) return;
    SceneObject* viewport = panel.child(1);
    if (viewport->childCount() < 1) return;
    SceneObject* content = viewport->child(0);
    // Hidden at once as well, so a menu reopened in the same frame shows one set of buttons.
    std::vector<SceneObject*> buttons = content->children().toVector();
    // Walks a copy of the child list, so destroying buttons cannot disturb the iteration.
    for (SceneObject* button : buttons) {
        button->setActive(false);
        runtime().destroy(button);
    }
}

void DebugController::AddList(SceneObject* item) { items.emplace_back(item); }

// Entries whose button is already destroyed read as null and are skipped, so calling this after
// CloseDebug or twice in a row does no harm.
void DebugController::ClearList() {
    for (const Ref<SceneObject>& r : items)
        if (SceneObject* o = r.get()) {
            o->setActive(false);
            runtime().destroy(o);
        }
}

}  // namespace sf::game
