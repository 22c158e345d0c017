#include "autoplay/NextShopTask.h"

#include "core/UIManager.h"
#include "platform/ui/Button.h"

namespace sf::autoplay {

namespace {
constexpr double kPressGap = 1.0;

// Shown on the screen: active, and neither it nor a parent is scaled to nothing.
bool showing(const SceneObject& o) {
    if (!o.activeInHierarchy()) return false;
    for (const SceneObject* p = &o; p; p = p->parent()) {
        Vec3 s = p->localScale();
        if (s.x == 0 || s.y == 0) return false;
    }
    return true;
}
}  // namespace

void NextShopTask::act(const View& view) {
    if (view.rt.time() < nextPress_) return;
    // A shop that opens completed (every zone bought in an earlier game, after the last shop
    // led back to the first) has been played through: it is left open and played as it is.
    if (view.autoplayer && (view.autoplayer->shops().empty() || view.autoplayer->shops().back().zones.empty()))
        return;
    auto* ui = game::Managers::UIManager::Instance.get();
    SceneObject* panel = ui ? ui->levelCompleted.get() : nullptr;
    // A button shows only where the panel does: a panel scaled to nothing shows none.
    if (!panel || !showing(*panel)) return;
    ReadingList<Button*> buttons;
    panel->getComponentsInChildren<Button>(buttons.items, false);
    for (Button* b : buttons.items) {
        if (!b->canClick() || !showing(b->object())) continue;
        nextPress_ = view.rt.time() + kPressGap;
        b->click();
        return;
    }
}

}  // namespace sf::autoplay
