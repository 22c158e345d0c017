/*
 * Turns each animation event into its own routine that waits, throws a package and leaves the
 * landing to a tween callback. The routines share the pile's drop marker, which is read once at
 * the throw and again at the landing.
 */
#include "production/TruckController.h"

#include "core/Sounds.h"
#include "platform/audio/Audio.h"

#include "platform/scene/Runtime.h"
#include "platform/tween/Tweens.h"
#include "production/StackSystem.h"

namespace sf::game {

void TruckController::describe(TypeBuilder<TruckController>& t) {
    t.field<&TruckController::instantiatePos>("instantiatePos");
    t.field<&TruckController::materialPrefab>("materialPrefab");
    t.field<&TruckController::_stackSystem>("_stackSystem");
    t.operation<&TruckController::TruckMovement>("TruckMovement");
}

void TruckController::onFirstFrame() { _stackSystem = object().getComponent<StackSystem>(); }

void TruckController::TruckMovement() { startRoutine(DropPackages()); }

Routine TruckController::DropPackages() {
    co_await seconds(kThrowDelay);
    // The links are read after the wait, so they are current at the throw, and tested before
    // instantiate, so a missing prefab or marker leaves no stray package.
    const Template* prefab = materialPrefab.get();
    StackSystem* pile = _stackSystem.get();
    SceneObject* marker = pile ? pile->materialDropPos.get() : nullptr;
    if (!prefab || !marker) co_return;
    Vec3 from = instantiatePos ? instantiatePos->position() : object().position();
    SceneObject* package = runtime().instantiate(*prefab, from, Quat::identity());
    // The pile or the package may be destroyed during the jump; the callback resolves these Refs
    // instead of keeping raw pointers.
    Ref<SceneObject> packageRef = package;
    Ref<StackSystem> pileRef = pile;
    jumpTo(*package, marker->position(), kJumpPower, 1, kJumpSeconds).onComplete([packageRef, pileRef] {
        StackSystem* s = pileRef.get();
        SceneObject* p = packageRef.get();
        SceneObject* m = s ? s->materialDropPos.get() : nullptr;
        if (!s || !m) return;
        // Aimed at the cell the marker stood on at the throw; lands on the one it stands on now.
        if (p) p->setPosition(m->position());
        // Advanced after the package is placed; the other way round it would sit one cell too far.
        // This step and the sound also happen when the package itself is gone.
        s->DropPointHandle();
        Audio::of(s->runtime()).play(Sounds::Thud, 0.5f);
    });
}

}  // namespace sf::game
