#pragma once
// The sound output. The game has no sounds yet, so this only owns the device and the mute
// state that the scene's audio listener decides: a listener component that is disabled (or
// missing while the type exists) mutes everything.
#include <memory>

namespace sf {

class Runtime;

class AudioOutput {
public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device (silence for now). False when there is none; muting still
    // works as a state.
    bool open();
    bool isOpen() const;

    void setMuted(bool muted);
    bool muted() const { return muted_; }
    // Stops the device while the window is hidden, without touching the mute state.
    void setSuspended(bool suspended);

    // Whether rt's audio listener asks for silence: true when no active, enabled
    // AudioListener exists (without the camera library: false when no such type is known).
    static bool listenerWantsMute(const Runtime& rt);

private:
    void apply();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool muted_ = false;
    bool suspended_ = false;
};

}  // namespace sf
