#pragma once
// What PhysicsWorld::step() reports about triggers.
#include <cstdint>

#include "platform/physics/Collider.h"

namespace sf::physics {

// Enter: on the first step a pair overlaps. Stay: on every following step while it still
// overlaps (not on the Enter step). Leave: on the first step it no longer overlaps, or at the
// step after either side was disabled, destroyed or changed its trigger flag or kind.
// Disabling and re-enabling (or destroying and creating) between two steps still reports
// Leave for the old pair and then Enter for the new one in that step.
enum class TriggerPhase : std::uint8_t { Enter, Stay, Leave };

struct TriggerEvent {
    TriggerPhase phase = TriggerPhase::Enter;
    // `trigger` is always a trigger. When both sides are triggers, `otherIsTrigger` is set and
    // the pair is still reported once: `trigger` is the Static side if there is one, otherwise
    // the one with the lower slot index. Both owners should be told in that case.
    ColliderId trigger{};
    ColliderId other{};
    std::uint64_t triggerUser = 0;
    std::uint64_t otherUser = 0;
    bool otherIsTrigger = false;
};

}  // namespace sf::physics
