#pragma once
// Game logic attached to animator graph states (a customer's idle wait, a worker's walk to
// the machine). Each animator creates one instance of every behaviour named by each of its
// states when it starts (enabled, or re-enabled), and drops them when it starts again.
//
// Calls, all from the animation step of the frame:
//   onStateEnter   the state became current (the default state at the start, or a
//                  transition / play() target)
//   onStateUpdate  once per frame while the state is current, including the frame it was
//                  entered, after its enter call
//   onStateExit    the state stopped being current (a transition or play() away from it),
//                  before the next state's onStateEnter
// Disabling the animator or destroying its object calls none of them.
//
// A behaviour may set parameters, call play() or disable the animator; transitions it causes
// are taken from the next frame on (one transition per frame). Destroy objects with the
// deferred Runtime::destroy from here, never destroyImmediate on the animator's own object.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/StoragePool.h"

namespace sf {

class Animator;

class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    // Every animator start makes its behaviours anew: their storage is recycled.
    SF_POOLED_STORAGE
    virtual void onStateEnter(Animator& /*animator*/) {}
    virtual void onStateUpdate(Animator& /*animator*/) {}
    virtual void onStateExit(Animator& /*animator*/) {}
};

using StateBehaviourFactory = std::function<std::unique_ptr<StateBehaviour>()>;

// Registers a behaviour type under the name graphs use; a later registration of the same name
// replaces the earlier one.
void registerStateBehaviourFactory(std::string name, StateBehaviourFactory factory);
template <class T>
void registerStateBehaviour(std::string name) {
    registerStateBehaviourFactory(std::move(name), [] { return std::unique_ptr<StateBehaviour>(new T()); });
}

// A new instance of the named behaviour, or null if none is registered under that name.
std::unique_ptr<StateBehaviour> createStateBehaviour(std::string_view name);

}  // namespace sf
