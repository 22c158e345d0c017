/*
 * Shared queue helpers for customers: spawn creates one and appends it to the caller's list,
 * indexOf gives its place, and remove closes the gap it leaves. Position in the list is the place
 * in line.
 */
#include "trade/CustomerQueue.h"

#include "platform/anim/Animator.h"

namespace sf::game {

SceneObject* CustomerQueue::spawn(Runtime& rt, const std::vector<Ref<Template>>& templates, SceneObject* spawnPoint,
                                  std::vector<Ref<SceneObject>>& queue) {
    if (templates.empty() || !spawnPoint) return nullptr;
    const Template* t = templates[size_t(rt.random().range(0, int32_t(templates.size())))].get();
    if (!t) return nullptr;
    SceneObject* c = rt.instantiate(*t, spawnPoint->position(), Quat::euler({0, -180, 0}));
    if (!c) return nullptr;
    queue.emplace_back(c);
    // Looks: children 1..8 of child 0; the template shows look 1.
    if (SceneObject* looks = c->child(0)) {
        // Look 1 goes off first so that a pick of 1 can turn it back on. The upper bound is
        // exclusive: range(1, 9) gives 1 to 8.
        if (SceneObject* first = looks->child(1)) first->setActive(false);
        if (SceneObject* pick = looks->child(rt.random().range(1, 9))) pick->setActive(true);
    }
    return c;
}

void CustomerQueue::startBehaviour(SceneObject& customer) {
    if (Animator* a = customer.getComponentInChildren<Animator>(true)) a->setEnabled(true);
}

void CustomerQueue::setTrigger(SceneObject& customer, const char* trigger) {
    if (Animator* a = customer.getComponentInChildren<Animator>(true)) a->setTrigger(trigger);
}

int CustomerQueue::indexOf(const std::vector<Ref<SceneObject>>& queue, const SceneObject& customer) {
    for (size_t i = 0; i < queue.size(); ++i)
        if (queue[i].get() == &customer) return int(i);
    return -1;
}

void CustomerQueue::remove(std::vector<Ref<SceneObject>>& queue, const SceneObject& customer) {
    int i = indexOf(queue, customer);
    // Those behind move up one index; a customer not in the queue changes nothing.
    if (i >= 0) queue.erase(queue.begin() + i);
}

}  // namespace sf::game
