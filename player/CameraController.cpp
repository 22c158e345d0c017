/*
 * Eases the rig towards the player each frame and runs the timed camera cut. PlayerMovement finds
 * the rig through the shared instance and sets the player on its first frame; until then the rig
 * stays put. A delayed routine then fetches the movement component that the cut holds still.
 */
#include "player/CameraController.h"

#include <algorithm>

#include "player/PlayerMovement.h"

namespace sf::game {

void CameraController::onCreated() { instance = this; }

void CameraController::onFirstFrame() { startRoutine(FindPlayerMovement()); }

Routine CameraController::FindPlayerMovement() {
    // The player's own first frame hands over `player` first.
    co_await seconds(0.1f);
    if (SceneObject* p = player.get()) pm = p->getComponent<PlayerMovement>();
}

Vec3 CameraController::SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt) {
    const float s = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / s;
    const float x = omega * dt;
    // Approximates exp(-x) with a polynomial: smoothTime 0.3 and dt 0.02 give x = 0.133 and e =
    // 0.875.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = current - target;
    const Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * e;
    Vec3 output = target + (change + temp) * e;
    // Positive when the output lies beyond the target as seen from the start. Clearing the
    // velocity too keeps the next call from carrying on past it.
    if (dot(target - current, output - target) > 0) {
        output = target;
        velocity = {};
    }
    return output;
}

void CameraController::onFrame() {
    SceneObject* p = player.get();
    if (!p) return;
    object().setPosition(SmoothDamp(object().position(), p->position(), velocity, smoothing, runtime().deltaTime()));
}

void CameraController::Traning1Kamera(Ref<VirtualCamera> cam) { startRoutine(Traning1KameraGecis(cam)); }

Routine CameraController::Traning1KameraGecis(Ref<VirtualCamera> cam) {
    if (PlayerMovement* m = pm.get()) m->isMoving = true;
    if (VirtualCamera* c = cam.get()) c->priority = kCutPriority;
    co_await seconds(kCutSeconds);
    // Both Refs are resolved again after the wait, since the camera or player may have been
    // destroyed during it.
    if (VirtualCamera* c = cam.get()) c->priority = kRestPriority;
    if (PlayerMovement* m = pm.get()) m->isMoving = false;
}

void CameraController::describe(TypeBuilder<CameraController>& t) {
    t.field<&CameraController::player>("player");
    t.field<&CameraController::smoothing>("smoothing");
    t.field<&CameraController::money>("money");
    t.field<&CameraController::velocity>("velocity");
    t.field<&CameraController::pm>("pm");
    t.operation<&CameraController::Traning1KameraMoney>("Traning1KameraMoney");
}

}  // namespace sf::game
