#pragma once
// A decoded sound: mono float samples in [-1, 1] at the mixer's rate (kMixRate), whatever
// the file held. Decoding goes through SDL's WAV reader and audio converter and through
// stb_vorbis for OGG; neither shows in this header.
#include <cstdint>
#include <string>
#include <vector>

namespace sf {

inline constexpr int kMixRate = 44100;

struct SoundClip {
    std::vector<float> samples;
    float seconds() const { return float(samples.size()) / float(kMixRate); }
};

// Decodes a WAV or OGG file held in memory. False, with a short reason in `error` (never raw
// bytes of the file), when the bytes are not a sound this can read.
bool decodeSound(const uint8_t* bytes, size_t size, SoundClip& out, std::string& error);
// Reads and decodes a file. False with a reason when it is missing, not a regular file,
// larger than kMaxSoundFileBytes or damaged.
bool loadSoundFile(const std::string& path, SoundClip& out, std::string& error);

// The largest sound file read (a sound of the game is well below it).
inline constexpr size_t kMaxSoundFileBytes = 16u << 20;

}  // namespace sf
