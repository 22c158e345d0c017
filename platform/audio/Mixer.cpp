/*
 * Sums the playing voices and up to two music tracks into one mono signal, limits it and writes it
 * to both stereo channels. Voices advance by their pitch and free their slot at the clip's end;
 * music wraps round while its gain moves by a fixed step per frame. The game's calls change this
 * state under lock_, which mix() holds for a whole buffer. Clips are kept as raw pointers and must
 * outlive the voice or track that uses them.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace sf {

namespace {
// NaN fails to equal itself and becomes lo, so it cannot spread into the mix.
float clampf(float v, float lo, float hi) { return v != v ? lo : std::min(hi, std::max(lo, v)); }

// position must be below the sample count. Position 2.25 gives s[2] plus a quarter of the way to
// s[3]; past the last sample it blends towards silence.
float sampleAt(const std::vector<float>& s, double position) {
    const size_t i = size_t(position);
    const float frac = float(position - double(i));
    const float a = s[i];
    const float b = i + 1 < s.size() ? s[i + 1] : 0.f;
    return a + (b - a) * frac;
}

// Linear up to 0.5, then bent towards (never reaching) 1: 16 full-scale voices in phase
// come out at 0.98.
float softLimit(float x) {
    const float m = std::fabs(x);
    if (m <= 0.5f) return x;
    // An input of 1 gives over = 1 and comes out at 0.75; just above 0.5 the curve joins the
    // straight part without a jump.
    const float over = (m - 0.5f) * 2.f;
    const float bent = 0.5f + 0.5f * over / (1.f + over);
    return x < 0 ? -bent : bent;
}
}  // namespace

Mixer::Mixer(int maxVoices) : voices_(size_t(std::max(1, maxVoices))) {}

bool Mixer::play(const SoundClip* clip, float volume, float pitch) {
    if (!clip || clip->samples.empty()) return false;
    std::lock_guard<std::mutex> g(lock_);
    Voice* slot = nullptr;
    for (Voice& v : voices_)
        if (!v.clip) {
            slot = &v;
            break;
        }
    // No slot was free, so each voice has a clip here. A voice at volume 1 with a tenth left
    // counts 0.1 and goes before one at 0.3 that has just started.
    if (!slot) {
        float quietest = 0;
        for (Voice& v : voices_) {
            const float left = 1.f - float(v.position / double(v.clip->samples.size()));
            const float loudness = v.volume * left;
            if (!slot || loudness < quietest || (loudness == quietest && v.serial < slot->serial)) {
                slot = &v;
                quietest = loudness;
            }
        }
    }
    slot->clip = clip;
    slot->position = 0;
    slot->step = clampf(pitch, 0.25f, 4.f);
    slot->volume = clampf(volume, 0.f, 1.f);
    slot->serial = ++serial_;
    return true;
}

void Mixer::playMusic(const SoundClip* clip, float volume, float fadeSeconds) {
    std::lock_guard<std::mutex> g(lock_);
    if (clip && clip->samples.empty()) clip = nullptr;
    volume = clampf(volume, 0.f, 1.f);
    // At least one frame, so the divisions below hold for a zero fade; 0.5 s is 22050 frames.
    const float frames = std::max(1.f, clampf(fadeSeconds, 0.f, 60.f) * float(kMixRate));
    Track& now = music_[0];
    if (clip && now.clip == clip) {
        now.target = volume;
        now.rate = (now.target - now.gain) / frames;
        return;
    }
    // The fading track is replaced by the one playing now, which starts to fade out.
    music_[1] = now;
    music_[1].target = 0;
    // A track replaced before it gained any level gets rate 0 at gain 0, and mix() drops it in its
    // next frame.
    music_[1].rate = -music_[1].gain / frames;
    now = Track{};
    if (clip) {
        now.clip = clip;
        now.target = volume;
        now.rate = volume / frames;
    }
}

// Only the master gain follows this flag: mix() goes on advancing voices and music while muted.
void Mixer::setMuted(bool muted) {
    std::lock_guard<std::mutex> g(lock_);
    muted_ = muted;
}

bool Mixer::muted() const {
    std::lock_guard<std::mutex> g(lock_);
    return muted_;
}

int Mixer::activeVoices() const {
    std::lock_guard<std::mutex> g(lock_);
    return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip != nullptr; }));
}

const SoundClip* Mixer::music() const {
    std::lock_guard<std::mutex> g(lock_);
    return music_[0].clip;
}

void Mixer::clear() {
    std::lock_guard<std::mutex> g(lock_);
    for (Voice& v : voices_) v = Voice{};
    music_[0] = music_[1] = Track{};
}

void Mixer::mix(float* stereo, int frames) {
    std::lock_guard<std::mutex> g(lock_);
    const float masterTarget = muted_ ? 0.f : 1.f;
    const float masterStep = frames > 0 ? (masterTarget - master_) / float(frames) : 0.f;
    for (int f = 0; f < frames; ++f) {
        float sum = 0;
        for (Voice& v : voices_) {
            if (!v.clip) continue;
            sum += sampleAt(v.clip->samples, v.position) * v.volume;
            v.position += v.step;
            if (v.position >= double(v.clip->samples.size())) v = Voice{};
        }
        for (Track& t : music_) {
            if (!t.clip) continue;
            sum += sampleAt(t.clip->samples, t.position) * t.gain;
            t.position += 1.0;
            if (t.position >= double(t.clip->samples.size())) t.position = 0;
            if (t.rate != 0) {
                t.gain += t.rate;
                // The sign of rate tells which side of the target counts as passed; snapping to it
                // removes the rounding of the many small steps.
                if ((t.rate > 0 && t.gain >= t.target) || (t.rate < 0 && t.gain <= t.target)) {
                    t.gain = t.target;
                    t.rate = 0;
                }
            }
        }
        if (music_[1].clip && music_[1].gain <= 0 && music_[1].rate == 0) music_[1] = Track{};
        master_ += masterStep;
        const float out = softLimit(sum * master_);
        stereo[2 * f] = out;
        stereo[2 * f + 1] = out;
    }
    // Ends the ramp on exactly 0 or 1, whatever rounding the added steps left.
    master_ = masterTarget;
}

}  // namespace sf
