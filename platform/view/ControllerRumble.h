#pragma once
// The window's vibration device: rumbles the first connected game controller (or, failing
// that, the first haptic joystick). With none connected a pulse does nothing. Controllers
// plugged in later are picked up by poll(), which the window calls every frame; it looks at
// most every couple of seconds. SDL stays in the .cpp file.
#include <memory>

#include "platform/services/Haptics.h"

namespace sf {

class ControllerRumble final : public HapticDevice {
public:
    ControllerRumble();
    ~ControllerRumble() override;
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    // Opens a device when none is open (or the open one was unplugged). `seconds` is real
    // time since the last call.
    void poll(double seconds);
    bool present() const;
    void rumble(int milliseconds) override;
    // Pulses handed to a device.
    int delivered() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf
