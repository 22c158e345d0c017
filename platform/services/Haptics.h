#pragma once
// Vibration pulses. The game decides whether vibration is switched on; this service only
// delivers: every pulse is counted, written to the run's trace as
// {"kind": "haptic", "ms": N}, and passed to the device, if there is one. The window installs
// a device that rumbles a connected controller; headless runs have none.
#include <cstdint>
#include <memory>

#include "platform/scene/Runtime.h"

namespace sf {

// Where pulses end up on a real machine. Implemented by the window.
class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    virtual void rumble(int milliseconds) = 0;
};

class Haptics final : public RuntimeSystem {
public:
    explicit Haptics(Runtime& rt) : runtime_(&rt) {}
    // The runtime's haptics: the session's, or one made on first use.
    static Haptics& of(Runtime& rt);

    // A pulse of `milliseconds` (> 0; others are ignored and return false).
    bool pulse(int milliseconds);

    // The device receiving pulses, not owned; nullptr (the default) for none. Reset it before
    // the device goes away.
    void setDevice(HapticDevice* device) { device_ = device; }
    HapticDevice* device() const { return device_; }

    int pulseCount() const { return pulseCount_; }
    int64_t totalMilliseconds() const { return totalMs_; }
    int lastPulseMilliseconds() const { return lastMs_; }

private:
    Runtime* runtime_;
    HapticDevice* device_ = nullptr;
    int pulseCount_ = 0;
    int64_t totalMs_ = 0;
    int lastMs_ = 0;
};

// For GameSession's registerSystemFactory.
std::unique_ptr<RuntimeSystem> makeHaptics(Runtime& rt);

}  // namespace sf
