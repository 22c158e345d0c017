#include "platform/view/AudioOutput.h"

#include <SDL.h>

#include <cstring>

#include "platform/scene/Runtime.h"
#include "platform/camera/AudioListener.h"

namespace sf {

struct AudioOutput::Impl {
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
};

namespace {
void silence(void*, Uint8* stream, int len) { std::memset(stream, 0, size_t(len)); }
}  // namespace

AudioOutput::AudioOutput() : impl_(std::make_unique<Impl>()) {}

AudioOutput::~AudioOutput() {
    if (impl_->device) SDL_CloseAudioDevice(impl_->device);
    if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::open() {
    if (impl_->device) return true;
    if (!impl_->subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        impl_->subsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = silence;
    SDL_AudioSpec have{};
    impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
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
    // A paused device plays nothing and its thread sleeps, so muting costs no CPU.
    if (impl_->device) SDL_PauseAudioDevice(impl_->device, (muted_ || suspended_) ? 1 : 0);
}

bool AudioOutput::listenerWantsMute(const Runtime& rt) {
    return !AudioListener::soundOutputEnabled(const_cast<Runtime&>(rt));
    const TypeInfo* t = TypeRegistry::get().findComponent("AudioListener");
    if (!t) return false;
    Component* c = rt.findFirst(*t);
    return !c || !c->isActiveAndEnabled();
}

}  // namespace sf
