#pragma once
// Mixes sound voices and looping music into interleaved stereo float samples. Plain data and
// no device: the window's output pulls from it on the audio thread, tests feed it in memory.
//
// Limits: at most maxVoices sounds at once (a new sound replaces the quietest one left,
// volume times the part still to play, the oldest on a tie); two music tracks, the one
// playing and the one fading out. Output never reaches full scale: levels above 0.5 are
// bent softly towards 1 instead of being cut.
//
// Thread safety: every public call takes the mixer's lock, so the game thread may start
// sounds while the audio thread mixes.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/SoundClip.h"

namespace sf {

class Mixer {
public:
    explicit Mixer(int maxVoices = 16);

    // Starts clip (kept alive by the caller while it plays). volume in [0, 1], pitch in
    // [0.25, 4] (clamped). False for an empty clip.
    bool play(const SoundClip* clip, float volume, float pitch = 1.f);
    // Loops clip as the music, cross-fading from the current one over fadeSeconds. The same
    // clip already playing only changes its volume. nullptr fades the music out.
    void playMusic(const SoundClip* clip, float volume, float fadeSeconds);
    // Silences everything at once (voices keep their place and go on when unmuted).
    void setMuted(bool muted);
    bool muted() const;

    // Writes frames × 2 samples.
    void mix(float* stereo, int frames);

    int activeVoices() const;
    int maxVoices() const { return int(voices_.size()); }
    const SoundClip* music() const;
    // Forgets every voice and the music (before clips go away).
    void clear();

private:
    struct Voice {
        const SoundClip* clip = nullptr;
        double position = 0;  // in source samples
        float step = 1;
        float volume = 0;
        uint64_t serial = 0;
    };
    struct Track {
        const SoundClip* clip = nullptr;
        double position = 0;
        float gain = 0;    // now
        float target = 0;  // at the end of the fade
        float rate = 0;    // gain change per output frame
    };

    mutable std::mutex lock_;
    std::vector<Voice> voices_;
    Track music_[2];  // [0] playing, [1] fading out
    uint64_t serial_ = 0;
    bool muted_ = false;
    float master_ = 1;  // ramps to 0 or 1 within one buffer, so muting does not click
};

}  // namespace sf
