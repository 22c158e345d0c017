#pragma once
// One instance per runtime of a small service (haptics, tracking, the screen size, the camera
// director), reachable as serviceOf<T>(rt) without the caller knowing whether the session
// installed it.
//
// A session normally installs the service through its system factory, so it sits in the
// runtime's system list in a known order. When nobody did (a test that builds a bare
// Runtime), the first call makes one, adds it to the runtime and keeps it here until the
// process ends; a later runtime that happens to reuse the address gets a fresh one, because a
// live runtime that already has the service finds it in its own system list first.
#include <memory>
#include <unordered_map>

#include "platform/scene/Runtime.h"

namespace sf {

template <class T>
T& serviceOf(Runtime& rt) {
    if (T* t = rt.system<T>()) return *t;
    static std::unordered_map<const Runtime*, std::unique_ptr<T>> madeOnDemand;
    std::unique_ptr<T>& slot = madeOnDemand[&rt];
    // Any entry already here belonged to a runtime that has died (this one would have found
    // it above), so it is replaced.
    slot = std::make_unique<T>(rt);
    rt.addSystem(slot.get());
    return *slot;
}

}  // namespace sf
