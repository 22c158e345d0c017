#pragma once
// One instance per runtime of a small service (haptics, tracking, the screen size, the camera
// director, audio), reachable as serviceOf<T>(rt) without the caller knowing whether the
// session installed it.
//
// A session normally installs the service through its system factory, so it sits in the
// runtime's system list in a known order. When nobody did (a test that builds a bare
// Runtime), the first call makes one and the runtime owns it: it is freed with that runtime,
// and another runtime in the same process makes its own.
#include <memory>

#include "platform/scene/Runtime.h"

namespace sf {

template <class T>
T& serviceOf(Runtime& rt) {
    if (T* t = rt.system<T>()) return *t;
    auto made = std::make_unique<T>(rt);
    T& service = *made;
    rt.adoptSystem(std::move(made));
    return service;
}

}  // namespace sf
