#pragma once
// What both desks share: spawning a customer into a queue and finding a customer's place.
#include <vector>

#include "platform/scene/Runtime.h"
#include "platform/scene/Template.h"

namespace sf::game {

struct CustomerQueue {
    // Creates one customer from a random template at `spawnPoint`, turned to face the shop
    // (Euler 0, -180, 0), appends it to `queue`, picks one of its eight looks and returns it.
    // The caller sets the desk link and the target, then calls startBehaviour. Null when the
    // template list or the spawn point is missing.
    static SceneObject* spawn(Runtime& rt, const std::vector<Ref<Template>>& templates, SceneObject* spawnPoint,
                              std::vector<Ref<SceneObject>>& queue);
    // Enables the animator in the customer's hierarchy: its graph starts now that the
    // target is set.
    static void startBehaviour(SceneObject& customer);
    static void setTrigger(SceneObject& customer, const char* trigger);
    // Index of `customer` in `queue`, or -1.
    static int indexOf(const std::vector<Ref<SceneObject>>& queue, const SceneObject& customer);
    static void remove(std::vector<Ref<SceneObject>>& queue, const SceneObject& customer);
};

}  // namespace sf::game
