#include "platform/view/AudioOutput.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/audio/Mixer.h"
#include "platform/camera/AudioListener.h"
#include "platform/scene/Runtime.h"

namespace sf {

struct AudioOutput::Impl {
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    Mixer* source = nullptr;
};

namespace {
// Whether a sound server or card is there to be opened. Without one, SDL's ALSA back end
// fills stderr with complaints before failing, so the window plays silently instead. A driver
// named in SDL_AUDIODRIVER is always tried.
bool outputLikely() {
    if (std::getenv("SDL_AUDIODRIVER")) return true;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    if (std::getenv("PULSE_SERVER")) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"))
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(std::filesystem::path(run) / socket, ec)) return true;
    return false;
}

void pull(void* user, Uint8* stream, int len) {
    auto* impl = static_cast<AudioOutput::Impl*>(user);
    const int frames = len / int(2 * sizeof(float));
    if (impl->source) impl->source->mix(reinterpret_cast<float*>(stream), frames);
    else std::memset(stream, 0, size_t(len));
}
}  // namespace

AudioOutput::AudioOutput() : impl_(std::make_unique<Impl>()) {}

AudioOutput::~AudioOutput() {
    if (impl_->device) SDL_CloseAudioDevice(impl_->device);
    if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::open(Mixer* source) {
    if (impl_->device) return true;
    if (!outputLikely()) return false;
    if (!impl_->subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        impl_->subsystem = true;
    }
    impl_->source = source;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // 23 ms at 44.1 kHz
    want.callback = pull;
    want.userdata = impl_.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    apply();
    return impl_->device != 0;
}

bool AudioOutput::isOpen() const { return impl_->device != 0; }

void AudioOutput::setMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    apply();
}

void AudioOutput::setSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    apply();
}

void AudioOutput::apply() {
    if (impl_->device) SDL_PauseAudioDevice(impl_->device, (muted_ || suspended_) ? 1 : 0);
}

bool AudioOutput::listenerWantsMute(const Runtime& rt) { return !AudioListener::soundOutputEnabled(rt); }

}  // namespace sf
