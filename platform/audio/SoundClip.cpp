/*
 * Turns a WAV or OGG file into mono float samples at kMixRate. The file is read whole into memory,
 * its leading bytes choose the decoder, and both decoders hand their samples to one converter.
 * Each stage returns false with a reason in `error`, and the sample buffer a decoder received is
 * freed whether or not the conversion worked.
 */
#include "platform/audio/SoundClip.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>

// Declared by hand, so it must match the signature of the stb_vorbis function linked in.
extern "C" int stb_vorbis_decode_memory(const unsigned char* mem, int len, int* channels, int* sample_rate,
                                        short** output);

namespace sf {

namespace {

// Converts interleaved samples of any SDL format, channel count and rate to mono float at
// the mix rate.
bool convert(SDL_AudioFormat format, int channels, int rate, const uint8_t* data, size_t bytes, SoundClip& out,
             std::string& error) {
    // Checked before channels is narrowed to Uint8 and used in the frame size.
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
        error = "unsupported channel count or sample rate";
        return false;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, Uint8(channels), rate, AUDIO_F32SYS, 1, kMixRate) < 0) {
        error = "unsupported sample format";
        return false;
    }
    const size_t frameBytes = size_t(SDL_AUDIO_BITSIZE(format) / 8) * size_t(channels);
    // Drops a partial last frame: 16-bit stereo has 4-byte frames, so 10 bytes become 8.
    bytes -= bytes % frameBytes;
    if (bytes == 0) {
        error = "no samples";
        return false;
    }
    // SDL converts in place and the data can grow on the way, so the buffer must hold at least len
    // times len_mult bytes.
    std::vector<uint8_t> buffer(bytes * size_t(cvt.len_mult) + 64);
    std::memcpy(buffer.data(), data, bytes);
    cvt.buf = buffer.data();
    cvt.len = int(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = "cannot convert the samples";
        return false;
    }
    // When no conversion is needed the input already has the target format, and len_cvt is not
    // used.
    const size_t outBytes = cvt.needed ? size_t(cvt.len_cvt) : bytes;
    out.samples.resize(outBytes / sizeof(float));
    std::memcpy(out.samples.data(), buffer.data(), out.samples.size() * sizeof(float));
    // NaN fails both comparisons and the self-test, and becomes silence.
    for (float& s : out.samples) s = s > 1.f ? 1.f : (s < -1.f ? -1.f : (s == s ? s : 0.f));
    return !out.samples.empty() || (error = "no samples", false);
}

bool decodeWav(const uint8_t* bytes, size_t size, SoundClip& out, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
    if (!rw) {
        error = "cannot read";
        return false;
    }
    SDL_AudioSpec layout;
    Uint8* data = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close rw on failure as well as success.
    if (!SDL_LoadWAV_RW(rw, 1, &layout, &data, &length)) {
        error = "damaged WAV file";
        return false;
    }
    const bool ok = convert(layout.format, layout.channels, layout.freq, data, length, out, error);
    SDL_FreeWAV(data);
    return ok;
}

bool decodeOgg(const uint8_t* bytes, size_t size, SoundClip& out, std::string& error) {
    int channels = 0, rate = 0;
    short* samples = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes, int(size), &channels, &rate, &samples);
    if (frames <= 0 || !samples) {
        std::free(samples);
        error = "damaged OGG file";
        return false;
    }
    // The decoder counts frames per channel: 1000 stereo frames are 2000 shorts, or 4000 bytes.
    const bool ok = convert(AUDIO_S16SYS, channels, rate, reinterpret_cast<const uint8_t*>(samples),
                            size_t(frames) * size_t(channels) * sizeof(short), out, error);
    std::free(samples);
    return ok;
}

}  // namespace

bool decodeSound(const uint8_t* bytes, size_t size, SoundClip& out, std::string& error) {
    // Cleared first, so a failed decode leaves no samples of an earlier clip.
    out.samples.clear();
    // The signature tests below read up to byte 11, hence at least 12 bytes.
    if (size < 12 || size > kMaxSoundFileBytes) {
        error = size < 12 ? "not a sound file (too short)" : "sound file too large";
        return false;
    }
    if (std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        return decodeWav(bytes, size, out, error);
    if (std::memcmp(bytes, "OggS", 4) == 0) return decodeOgg(bytes, size, out, error);
    error = "not a WAV or OGG file";
    return false;
}

bool loadSoundFile(const std::string& path, SoundClip& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = std::filesystem::exists(path, ec) ? "not a regular file" : "missing";
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // Tested before the buffer is allocated. On an error file_size returns the largest value,
    // which exceeds the limit too, so ec chooses the message.
    if (ec || size > kMaxSoundFileBytes) {
        error = ec ? "cannot read" : "sound file too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file passes this read and is refused by decodeSound as too short.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        error = "cannot read";
        return false;
    }
    return decodeSound(bytes.data(), bytes.size(), out, error);
}

}  // namespace sf
