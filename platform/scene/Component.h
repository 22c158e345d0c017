#pragma once
// Base of every game behaviour. A component lives on one scene object; the runtime creates,
// calls and destroys it. The lifecycle hooks are plain member functions that a type declares
// only if it uses them (found at compile time by the type description):
//   onCreated()      once, when its object is first active in the scene
//   onActivated()    each time it becomes active and enabled
//   onFirstFrame()   once, before its first onFrame, at step 2 of the next frame (one activated
//                    by another's onFirstFrame joins that same step 2)
//   onFrame()        every frame while active and enabled
//   onPhysicsStep()  every fixed physics step (0.02 s) while active and enabled
//   onBodyEntered(Collider& other) / onBodyStays / onBodyLeft   trigger contacts
//   onDeactivated()  each time it stops being active and enabled
//   onDestroyed()    once, when destroyed (only if onCreated ran)
// The runtime keeps one dense list per hook and never calls a hook a type does not declare.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/scene/StoragePool.h"
#include "platform/scene/TypeInfo.h"

namespace sf {

class SceneObject;
class Runtime;

class Component : public Object {
public:
    ~Component() override;
    // Every component type's storage is recycled (see StoragePool.h).
    SF_POOLED_STORAGE

    SceneObject& object() const { return *object_; }
    Runtime& runtime() const;
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Whether routines and timers may start here: enabled, not being destroyed, and its object
    // active in the scene. True from onCreated on, before onActivated has run.
    bool canHostRoutines() const;
    bool destroyPending() const { return destroyPending_; }

    // Timed routines run on this component and stop when it is deactivated or destroyed.
    // The routine runs up to its first wait inside this call.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Repeating timer: first call `delay` seconds of game time from now, then every `period`
    // (period <= 0: once). Paused while the component is inactive or disabled, resumed with
    // the wait it had left; stops when the component is destroyed.
    TimerHandle startTimer(float delay, float period, void (*fn)(Component&));
    template <auto M>
    TimerHandle invokeRepeating(float delay, float period) {
        using T = typename detail::MemberClass<decltype(M)>::type;
        return startTimer(delay, period, [](Component& c) { (static_cast<T&>(c).*M)(); });
    }
    // The same by operation name (registered in the type description). False if unknown.
    bool invokeRepeating(std::string_view operation, float delay, float period);
    void stopTimer(TimerHandle handle);
    void cancelInvoke();

    template <class T> T* getComponent() const;

    // Run-time state that the reflected fields do not show (an animator's state and
    // parameters, a button's listeners added by code), as the text of a JSON object, or empty.
    // The state dump lists it under "state".
    virtual std::string dumpState() const { return {}; }

private:
    friend class Runtime;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool destroyPending_ = false;
    bool created_ = false;        // onCreated ran and onDestroyed has not
    bool active_ = false;         // onActivated ran without a matching onDeactivated
    bool started_ = false;        // onFirstFrame ran
    bool startQueued_ = false;
    int32_t hookSlot_[HookCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // -1: not listed
    int32_t activeSlot_ = -1;     // place in the runtime's index of active components by type
    uint32_t timerCount_ = 0;      // live timers and routines hosted here, to skip the
    uint32_t routineCount_ = 0;    // scheduler's walk when there are none
};

}  // namespace sf

// The object's templates are needed for this one; SceneObject.h includes this file in its
// middle, after its class, so either include order works.
#include "platform/scene/SceneObject.h"

namespace sf {
template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}
}  // namespace sf
