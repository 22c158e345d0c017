/*
 * Flies a collected money note to the player as one routine: a rise to a scattered point, a short
 * hang, then a dive that ends in the note's destruction. Scaling runs beside it in separate
 * routines. Both phases reuse elapsedTime and origPos, so a note can run only one flight at a
 * time.
 */
#include "trade/MoneyMovement.h"

#include "core/Helper.h"
#include "platform/scene/Runtime.h"

namespace sf::game {

void MoneyMovement::MoneyCollectedMovement(SceneObject* player) {
    if (player) startRoutine(MoneyStartGoingUp(player));
}

Routine MoneyMovement::MoneyStartGoingUp(Ref<SceneObject> player) {
    Runtime& rt = runtime();
    SceneObject& note = object();
    startRoutine(Helper::ScaleChanger(&note, {1, 1, 1}, {1.35f, 1.35f, 1.35f}, MaxExclusive));
    elapsedTime = 0;
    origPos = note.position();
    // The note itself moves while its model, child 0, does the spinning; without a child the note
    // flies unturned.
    SceneObject* model = note.child(0);
    origRot = model ? model->rotation() : note.rotation();
    if (!player) co_return;
    float dx = rt.random().range(-MaxExclusive, MaxExclusive);
    float dy = rt.random().range(0.75f, 1.5f);
    float dz = rt.random().range(-MaxExclusive, MaxExclusive);
    targetPosition = player->position() + Vec3(dx, dy, dz);
    float a = float(rt.random().range(100, 230));
    float b = float(rt.random().range(120, 260));
    targetRotation = Quat::euler({a, 180, b});
    // Rise to the fixed point above where the player stood.
    while (elapsedTime < MaxExclusive) {
        elapsedTime += rt.deltaTime();
        // The clamp lands the note exactly on its goal: frames of 0.1 s give t = 0.4, 0.8 and 1.
        float t = clamp01(elapsedTime / MaxExclusive);
        note.setPosition(lerp(origPos, targetPosition, t));
        if (model) model->setRotation(slerp(origRot, targetRotation, t));
        co_await nextFrame();
    }
    co_await seconds(0.15f);
    elapsedTime = 0;
    origPos = note.position();
    startRoutine(Helper::ScaleChanger(&note, note.localScale(), {0, 0, 0}, 0.5f));
    // Dive onto the player, following it.
    while (elapsedTime < MaxExclusive) {
        elapsedTime += rt.deltaTime();
        float t = clamp01(elapsedTime / MaxExclusive);
        // If the player is gone, the end falls back to the start of the dive and the routine still
        // runs on to destroy the note.
        Vec3 end = player ? player->position() + Vec3(0, 0.35f, 0) : origPos;
        note.setPosition(lerp(origPos, end, t));
        co_await nextFrame();
    }
    rt.destroy(&note, 0.1f);
}

}  // namespace sf::game
