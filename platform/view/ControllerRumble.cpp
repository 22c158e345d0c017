#include "platform/view/ControllerRumble.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace sf {

namespace {
// Both motors at three quarters: a short, clearly felt tap on a pad, not a buzz.
constexpr std::uint16_t kMotorStrength = 0xC000;
constexpr float kHapticStrength = 0.75f;
// Looking for devices walks the joystick list; every two seconds is soon enough after a plug-in.
constexpr double kRescanSeconds = 2.0;
}  // namespace

struct ControllerRumble::Impl {
    bool sdl = false;  // our subsystems are initialised
    SDL_GameController* pad = nullptr;
    SDL_Haptic* haptic = nullptr;
    double sinceScan = kRescanSeconds;
    int delivered = 0;

    void close() {
        if (pad) SDL_GameControllerClose(pad);
        if (haptic) SDL_HapticClose(haptic);
        pad = nullptr;
        haptic = nullptr;
    }
    bool connected() const {
        if (pad) return SDL_GameControllerGetAttached(pad) == SDL_TRUE;
        return haptic != nullptr;
    }
    void scan() {
        const int n = SDL_NumJoysticks();
        for (int i = 0; i < n && !pad; ++i)
            if (SDL_IsGameController(i)) pad = SDL_GameControllerOpen(i);
        if (pad) return;
        for (int i = 0; i < n && !haptic; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            if (!h) continue;
            if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) haptic = h;
            else SDL_HapticClose(h);
        }
    }
};

ControllerRumble::ControllerRumble() : impl_(std::make_unique<Impl>()) {
    // No controller support (a stripped SDL, a sandbox) only means no rumble.
    impl_->sdl = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) == 0;
}

ControllerRumble::~ControllerRumble() {
    impl_->close();
    if (impl_->sdl) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
}

void ControllerRumble::poll(double seconds) {
    Impl& d = *impl_;
    if (!d.sdl) return;
    if ((d.pad || d.haptic) && !d.connected()) d.close();
    if (d.pad || d.haptic) return;
    d.sinceScan += std::max(0.0, seconds);
    if (d.sinceScan < kRescanSeconds) return;
    d.sinceScan = 0;
    d.scan();
}

bool ControllerRumble::present() const { return impl_->pad || impl_->haptic; }

void ControllerRumble::rumble(int milliseconds) {
    Impl& d = *impl_;
    if (milliseconds <= 0) return;
    const auto ms = static_cast<Uint32>(milliseconds);
    if (d.pad && SDL_GameControllerRumble(d.pad, kMotorStrength, kMotorStrength, ms) == 0) ++d.delivered;
    else if (d.haptic && SDL_HapticRumblePlay(d.haptic, kHapticStrength, ms) == 0) ++d.delivered;
}

int ControllerRumble::delivered() const { return impl_->delivered; }

}  // namespace sf
