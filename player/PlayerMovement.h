#pragma once
// Turns the on-screen joystick into the player character's motion: moves the character
// controller along the stick (world +X / +Z), at the base speed plus the bought bonus, turns
// smoothly towards the direction of travel and drives the walk animation. A camera cut holds
// it still through `isMoving`.
#include "platform/anim/Animator.h"
#include "platform/input/Joystick.h"
#include "platform/scene/Component.h"
#include "platform/world/CharacterController.h"

namespace sf::game {

class PlayerMovement : public Component {
public:
    Ref<Joystick> _joystick;                       // found at creation when not linked
    Ref<CharacterController> _characterController; // on this object
    Ref<Animator> anim;                            // on this object or a child
    Vec3 _direction;                               // the frame's movement before scaling
    float gravity = 35;                            // units per second, added downwards each frame
    float speed = 4;                               // base speed, units per second
    float _rotationFactorPerFrame = 1;             // turn fraction per second of frame time
    float upgrade_speed = 0;                       // bought bonus, from "speedUpgrade"
    bool isMoving = false;                         // true: suspended (camera cut)

    void onCreated();
    void onFirstFrame();
    void onFrame();

    // Reloads the bought speed bonus; the next frame moves at the new speed.
    void SpeedUpdated();
    // Turns the character towards a world point at a fixed fast rate.
    void ShootingRotationHandler(Vec3 target);

    static void describe(TypeBuilder<PlayerMovement>& t);

private:
    void findLinks();
    void turnTowards(Vec3 direction, float fraction);
};

}  // namespace sf::game
