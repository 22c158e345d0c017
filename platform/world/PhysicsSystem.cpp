/*
 * Mirrors active colliders into the collision world and turns its trigger events into component
 * hooks. Attaching makes a body and files the collider under the body's slot, where each step's
 * events look up both sides. The list of contacts holds the pairs that were told Enter, which
 * decides whether a later Stay or Leave is passed on. Hooks run in the middle of these loops and
 * may destroy or detach colliders, so ids and Refs are resolved again instead of keeping pointers.
 */
#include "platform/world/PhysicsSystem.h"

#include <algorithm>

#include "platform/world/Collider.h"

namespace sf {

PhysicsSystem::PhysicsSystem(Runtime& rt) : rt_(rt) {
    colliders_.reserve(256);
    synced_.reserve(256);
    bySlot_.reserve(256);
    contacts_.reserve(64);
    listeners_.reserve(16);
}

PhysicsSystem::~PhysicsSystem() {
    for (const Ref<Collider>& r : colliders_)
        if (Collider* c = r.get()) {
            c->system_ = nullptr;
            c->id_ = {};
        }
}

Collider* PhysicsSystem::colliderOf(physics::ColliderId id) const {
    // The index only finds the slot; comparing the whole id then rejects a stale one whose slot
    // has passed to another body.
    if (!id || id.index() >= bySlot_.size()) return nullptr;
    Collider* c = bySlot_[id.index()].get();
    return c && c->id_ == id ? c : nullptr;
}

void PhysicsSystem::attach(Collider& c) {
    if (c.system_ == this) return;
    c.chainWatched_ = false;  // its chain may have moved while it had no body
    c.id_ = c.createBody(world_, Ref<Collider>(c).id());
    // Without a body system_ stays unset, so a later detach returns at once and attach can be
    // tried again.
    if (!c.id_) return;
    c.system_ = this;
    colliders_.emplace_back(&c);
    synced_.push_back(&c);
    // At least doubles, so that rising slots do not resize each time: with 4 entries, index 4
    // gives 8 and index 20 gives 21.
    if (c.id_.index() >= bySlot_.size()) bySlot_.resize(std::max<std::size_t>(c.id_.index() + 1, 2 * bySlot_.size()));
    bySlot_[c.id_.index()] = Ref<Collider>(c);
}

void PhysicsSystem::detach(Collider& c) {
    if (c.system_ != this) return;
    physics::ColliderId id = c.id_;
    // Tell the triggers now, while both sides still exist; the world's own Leave for these
    // pairs comes at the next step and finds no contact.
    for (size_t i = 0; i < contacts_.size();) {
        Contact k = contacts_[i];
        if (k.trigger != id && k.other != id) {
            ++i;
            continue;
        }
        // Removed before the hooks run, so a nested detach cannot deliver Left for this pair a
        // second time.
        contacts_.erase(contacts_.begin() + long(i));
        Collider* t = colliderOf(k.trigger);
        Collider* o = colliderOf(k.other);
        if (t && o) deliver(Left, *t, *o);
        i = 0;  // the hooks may have changed the list
    }
    // The body and its slot go only after the loop, because colliderOf needs both to find this
    // collider for the Left calls.
    world_.destroy(id);
    bySlot_[id.index()].reset();
    c.id_ = {};
    c.system_ = nullptr;
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), Ref<Collider>(c)), colliders_.end());
    synced_.erase(std::remove(synced_.begin(), synced_.end(), &c), synced_.end());
}

long PhysicsSystem::findContact(physics::ColliderId trigger, physics::ColliderId other) const {
    for (size_t i = 0; i < contacts_.size(); ++i)
        if (contacts_[i].trigger == trigger && contacts_[i].other == other) return long(i);
    return -1;
}

void PhysicsSystem::physicsStep(float) {
    const std::uint64_t watched = SceneObject::watchedPoseChanges();
    Collider::syncAll(synced_, world_, watched == watchedSeen_);
    // Keeps the count read before the sync, so a change counted during it still makes the next
    // step's comparison differ.
    watchedSeen_ = watched;
    const std::vector<physics::TriggerEvent>& events = world_.step();
    for (size_t i = 0; i < events.size(); ++i) {
        const physics::TriggerEvent e = events[i];
        long k = findContact(e.trigger, e.other);
        if (e.phase == physics::TriggerPhase::Enter) {
            Collider* t = colliderOf(e.trigger);
            Collider* o = colliderOf(e.other);
            if (!t || !o || k >= 0) continue;
            contacts_.push_back({e.trigger, e.other});
            deliver(Entered, *t, *o);
            continue;
        }
        if (k < 0) continue;  // never told Enter, or already told Leave on detach
        Collider* t = colliderOf(e.trigger);
        Collider* o = colliderOf(e.other);
        if (e.phase == physics::TriggerPhase::Leave) {
            contacts_.erase(contacts_.begin() + k);
            if (t && o) deliver(Left, *t, *o);
            continue;
        }
        // Counted before delivery, since a hook may change contacts_ and make k stale. The old
        // value is tested, so counts 0, 25 and 50 are traced: the 1st, 26th and 51st stay.
        const bool traced = contacts_[size_t(k)].staySteps++ % kStayTraceSteps == 0;
        if (t && o) deliver(Stays, *t, *o, traced);
    }
}

void PhysicsSystem::deliver(Phase phase, Collider& trigger, Collider& other, bool traced) {
    static const char* const kPhaseNames[] = {"enter", "stay", "leave"};
    if (traced && rt_.trace().enabled())
        rt_.trace().record("trigger", {{"phase", std::string(kPhaseNames[phase])},
                                       {"trigger", trigger.object().path()},
                                       {"other", other.object().path()}});
    Ref<Collider> t(trigger), o(other);
    tellObject(phase, trigger.object(), other);
    // A hook may have destroyed either side.
    Collider* tp = t.get();
    Collider* op = o.get();
    if (tp && op) tellObject(phase, op->object(), *tp);
}

void PhysicsSystem::tellObject(Phase phase, SceneObject& obj, Collider& other) {
    // Relies on the Phase values 0, 1, 2 following the order of the hook bits and of triggerHooks;
    // reordering one breaks the others.
    const uint32_t bit = 1u << (HookBodyEntered + int(phase));
    // Snapshot: hooks may add or remove components. Nested deliveries (a hook disabling a
    // collider) append after this one's range and pop it again.
    size_t first = listeners_.size();
    for (Component* c : obj.components())
        if ((c->type().hookMask & bit) && c->isActiveAndEnabled()) listeners_.emplace_back(c);
    Ref<Collider> otherRef(other);
    for (size_t i = first; i < listeners_.size(); ++i) {
        Component* c = listeners_[i].get();
        Collider* o = otherRef.get();
        // Checked again for each listener, because an earlier hook in this loop may have destroyed
        // or disabled it, or destroyed the other collider.
        if (!c || !o || !c->isActiveAndEnabled()) continue;
        c->type().triggerHooks[int(phase)](c, *o);
    }
    listeners_.resize(first);
}

std::unique_ptr<RuntimeSystem> makePhysicsSystem(Runtime& rt) { return std::make_unique<PhysicsSystem>(rt); }

}  // namespace sf
