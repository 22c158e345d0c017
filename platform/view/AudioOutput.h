#pragma once
// The window's sound device: an SDL audio stream that pulls the run's mixer (platform/audio)
// on its own thread. The device is paused while muted (the scene's audio listener is off, the
// Sound setting) or while the window is hidden, so silence costs no CPU.
#include <memory>

#include "platform/audio/Audio.h"

namespace sf {

class Runtime;
class Mixer;

class AudioOutput final : public AudioDevice {
public:
    AudioOutput();
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device, mixing from `source` (which outlives this). False when there
    // is none; muting still works as a state.
    bool open(Mixer* source);
    bool isOpen() const;

    void setMuted(bool muted);
    bool muted() const { return muted_; }
    // Stops the device while the window is hidden, without touching the mute state.
    void setSuspended(bool suspended);

    // Whether rt's audio listener asks for silence: true when no active, enabled
    // AudioListener exists.
    static bool listenerWantsMute(const Runtime& rt);

    struct Impl;

private:
    void apply();
    std::unique_ptr<Impl> impl_;
    bool muted_ = false;
    bool suspended_ = false;
};

}  // namespace sf
