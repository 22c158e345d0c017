#pragma once
// The scheduler's slots (platform/scene/Scheduler.cpp), shared with the runtime's teardown.
#include <cstdint>

#include "platform/scene/Runtime.h"

namespace sf {

// Game time and frame comparisons allow for float rounding of accumulated frame durations:
// 18 frames of 1/60 s count as 0.3 s.
inline constexpr double kTimeEpsilon = 1e-5;

namespace detail {
// A runtime's coroutine frame pool: made with it; released when it goes (freed at once, or by
// the last of its frames still out, such as a routine made but never started).
FramePool* makeFramePool();
void releaseFramePool(FramePool* pool);
}  // namespace detail

struct Runtime::RoutineSlot {
    detail::RoutineCoro top;
    Ref<Component> host;
    uint32_t generation = 1;
    bool live = false;
    bool running = false;
    bool stopRequested = false;
};

struct Runtime::TimerSlot {
    Ref<Component> host;
    double next = 0;
    float period = 0;
    void (*fn)(Component&) = nullptr;
    const OperationInfo* op = nullptr;
    double remaining = 0;  // while paused: game time left until the next call
    uint32_t generation = 1;
    bool live = false;
    bool paused = false;   // the host is inactive or disabled
};

}  // namespace sf
