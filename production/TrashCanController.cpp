#include "production/TrashCanController.h"

#include <algorithm>
#include <vector>

#include "core/Events.h"
#include "core/TagManager.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerStackController.h"

namespace sf::game {

void TrashCanController::describe(TypeBuilder<TrashCanController>& t) {
    t.field<&TrashCanController::trashPos>("trashPos");
    t.field<&TrashCanController::anim>("anim");
}

void TrashCanController::onFirstFrame() {
    if (!anim) anim = object().getComponentInChildren<Animator>(true);
}

void TrashCanController::setOpen(bool open) {
    if (Animator* a = anim.get()) a->setBool(OPEN_BOOL_ANIM, open);
}

void TrashCanController::onBodyEntered(Collider& other) {
    if (!other.object().compareTag(TagManager::PLAYER_TAG)) return;
    auto* stack = other.object().getComponent<PlayerStackController>();
    if (!stack) return;
    stopRoutine(DeleteCorotine);
    DeleteCorotine = startRoutine(StartDeleting(stack));
}

void TrashCanController::onBodyLeft(Collider&) {
    stopRoutine(DeleteCorotine);
    DeleteCorotine = {};
    setOpen(false);
}

Routine TrashCanController::StartDeleting(Ref<PlayerStackController> stackController) {
    setOpen(true);
    co_await seconds(kFirstThrow);
    PlayerStackController* start = stackController.get();
    if (!start) co_return;
    // Index 0 is the bottom of the carry stack.
    const std::vector<Ref<SceneObject>> copy = start->stackedMaterials;
    for (const Ref<SceneObject>& ref : copy) {
        PlayerStackController* stack = stackController.get();
        if (!stack) co_return;
        SceneObject* item = ref.get();
        std::vector<Ref<SceneObject>>& carried = stack->stackedMaterials;
        if (item && std::find(carried.begin(), carried.end(), ref) != carried.end()) {
            // Re-seat first: the throw, started last, then drives the flying item, which keeps
            // its place in the list (and its slot) until it lands.
            stack->StackPositionHandler();
            Vec3 target = trashPos ? trashPos->position() : object().position();
            jumpTo(*item, target, kJumpPower, 1, kJumpSeconds).onComplete([ref, stackController] {
                if (PlayerStackController* s = stackController.get()) {
                    std::erase(s->stackedMaterials, ref);
                    // The rest settle down now: when the throwing has been stopped no later
                    // throw would re-seat them, and the next item picked up takes the slot
                    // after the last carried one.
                    s->StackPositionHandler();
                }
                if (SceneObject* o = ref.get()) o->runtime().destroy(o);
                Events::MaterialStackedEvent.raise();
            });
        }
        co_await seconds(kThrowGap);
    }
}

}  // namespace sf::game
