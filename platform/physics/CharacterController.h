#pragma once
// Settings and move results of a character controller: an upright capsule that moves by
// sweeping and sliding against solid colliders. It lives in a PhysicsWorld as a Moving,
// non-trigger collider, so it enters triggers and blocks other characters and raycasts.
#include <cstdint>

#include "platform/math/Math.h"

namespace sf::physics {

struct CharacterSettings {
    float radius = 0.5f;
    float height = 2.0f;          // total, including the caps
    Vec3 center{0, 1, 0};         // capsule centre relative to the character position (its feet)
    float skinWidth = 0.02f;      // gap kept between the capsule and what it touches
    float slopeLimit = 45.0f;     // degrees; steeper surfaces act as walls and are slid down
    float stepOffset = 0.3f;      // ledges up to this height are climbed when grounded; 0 = off
};

// Bits of MoveResult::flags: which parts of the capsule touched something during the move.
enum CollisionFlags : std::uint8_t {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

struct MoveResult {
    Vec3 position{};          // new character position (the feet, not the capsule centre)
    bool grounded = false;    // stands on a walkable surface after this move
    std::uint8_t flags = kCollidedNone;
    bool valid = false;       // false when the id was stale, not a character, or disabled
};

}  // namespace sf::physics
