/*
 * Walks the player character from the joystick. Each frame reads the stick, sets the walking
 * animation, turns the character towards its motion and moves it through the CharacterController
 * at base plus upgrade speed. The upgrade comes from the preference store and is cached here. On
 * its first frame the component also hands its object to the camera rig, which follows it from
 * then on.
 */
#include "player/PlayerMovement.h"
#include "core/SavedValue.h"

#include <algorithm>

#include "core/PrefKeys.h"
#include "core/TagManager.h"
#include "platform/store/PreferenceStore.h"
#include "player/CameraController.h"

namespace sf::game {

// Fills only empty links, so ones already set are kept and a second call just looks for what was
// missing.
void PlayerMovement::findLinks() {
    if (!_joystick) _joystick = runtime().findFirst<Joystick>();
    if (!anim) anim = object().getComponentInChildren<Animator>();
    if (!_characterController) _characterController = object().getComponent<CharacterController>();
}

void PlayerMovement::onCreated() {
    findLinks();
    if (PreferenceStore* prefs = runtime().prefs()) {
        if (!prefs->hasKey(PrefKeys::speedUpgrade)) prefs->setFloat(PrefKeys::speedUpgrade, 0.0f);
        else upgrade_speed = savedFloat(prefs, PrefKeys::speedUpgrade, 0.0f, kMaxSavedSpeed);
    }
}

void PlayerMovement::onFirstFrame() {
    // The joystick may enter the scene after the character; look again now that all have.
    findLinks();
    if (CameraController* rig = CameraController::instance.get()) rig->player = &object();
}

// The frame code reads the cached upgrade_speed, so a changed preference has no effect on a living
// character until this is called.
void PlayerMovement::SpeedUpdated() {
    if (PreferenceStore* prefs = runtime().prefs()) upgrade_speed = savedFloat(prefs, PrefKeys::speedUpgrade, 0.0f, kMaxSavedSpeed);
}

void PlayerMovement::turnTowards(Vec3 direction, float fraction) {
    Vec3 flat{direction.x, 0, direction.z};
    // A direction that is zero or straight up has no heading once its height is dropped, so the
    // current rotation stays.
    if (flat.lengthSquared() < 1e-10f) return;
    Quat goal = Quat::lookRotation(flat, Vec3::up());
    object().setRotation(slerp(object().rotation(), goal, std::clamp(fraction, 0.0f, 1.0f)));
}

void PlayerMovement::onFrame() {
    // Despite its name, true means held still: the camera cut sets it, and the stick is then
    // ignored.
    if (isMoving) return;
    const float dt = runtime().deltaTime();
    float h = 0, v = 0;
    if (Joystick* stick = _joystick.get()) {
        h = stick->Horizontal();
        v = stick->Vertical();
    }
    _direction = {h, 0, v};
    Animator* animator = anim.get();
    // Tested before the downward push is added, which could otherwise count as walking with the
    // stick at rest.
    if (_direction.lengthSquared() < 1e-10f) {
        if (animator) animator->setBool(TagManager::WALKING_BOOL_ANIM, false);
    } else {
        if (animator) animator->setBool(TagManager::WALKING_BOOL_ANIM, true);
        turnTowards(_direction, _rotationFactorPerFrame * dt);
    }
    // Recomputed from zero every frame: a small push that keeps the character on the floor.
    _direction.y -= gravity * dt;
    // The direction is not normalised, so a stick pushed halfway walks at half speed.
    if (CharacterController* cc = _characterController.get()) cc->Move(_direction * ((speed + upgrade_speed) * dt));
}

void PlayerMovement::ShootingRotationHandler(Vec3 target) {
    Vec3 d = target - object().position();
    if (d.lengthSquared() < 1e-10f) return;
    // The fraction reaches 1 at frames of about 0.0095 s or longer: 0.02 s gives 2.1, clamped to
    // 1, so the character faces the target at once. Shorter frames turn it part of the way.
    turnTowards(d, 105.0f * runtime().deltaTime());
}

void PlayerMovement::describe(TypeBuilder<PlayerMovement>& t) {
    t.field<&PlayerMovement::_joystick>("_joystick");
    t.field<&PlayerMovement::_characterController>("_characterController");
    t.field<&PlayerMovement::anim>("anim");
    t.field<&PlayerMovement::_direction>("_direction");
    t.field<&PlayerMovement::gravity>("gravity");
    t.field<&PlayerMovement::speed>("speed");
    t.field<&PlayerMovement::_rotationFactorPerFrame>("_rotationFactorPerFrame");
    t.field<&PlayerMovement::upgrade_speed>("upgrade_speed");
    t.field<&PlayerMovement::isMoving>("isMoving");
    t.operation<&PlayerMovement::SpeedUpdated>("SpeedUpdated");
}

}  // namespace sf::game
