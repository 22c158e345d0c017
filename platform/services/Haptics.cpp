/*
 * Counts each accepted pulse, traces it when the run's trace is enabled, then hands it to the
 * device if one is set.
 */
#include "platform/services/Haptics.h"

#include "platform/scene/RuntimeService.h"

namespace sf {

Haptics& Haptics::of(Runtime& rt) { return serviceOf<Haptics>(rt); }

bool Haptics::pulse(int milliseconds) {
    // A rejected pulse leaves the counters, trace and device untouched.
    if (milliseconds <= 0) return false;
    ++pulseCount_;
    totalMs_ += milliseconds;
    lastMs_ = milliseconds;
    Trace& trace = runtime_->trace();
    if (trace.enabled()) trace.record("haptic", {{"ms", int64_t(milliseconds)}});
    if (device_) device_->rumble(milliseconds);
    return true;
}

std::unique_ptr<RuntimeSystem> makeHaptics(Runtime& rt) { return std::make_unique<Haptics>(rt); }

}  // namespace sf
