// The mixer fed in memory, decoding of good and damaged files, and the per-run audio service:
// names, the rising series, silence while the listener is off, the trace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundClip.h"
#include "platform/camera/AudioListener.h"
#include "tests/support/TempDir.h"

namespace sf {
namespace {

// Builds a sine with one sample per step of kMixRate. Its rms is the amplitude divided by the
// square root of 2, about 0.35 for 0.5, and the level limits in the mixer tests lean on that.
SoundClip tone(float seconds, float amplitude, float hz = 440) {
    SoundClip c;
    c.samples.resize(size_t(seconds * kMixRate));
    for (size_t i = 0; i < c.samples.size(); ++i)
        c.samples[i] = amplitude * std::sin(2 * float(M_PI) * hz * float(i) / float(kMixRate));
    return c;
}

struct Levels {
    float peak = 0;
    double rms = 0;
};
// Mixes two floats per frame and measures them together. The call also moves the mixer forward, so
// tests use it just to let time pass. frames must be above zero, since the rms divides by the
// sample count.
Levels mixFor(Mixer& m, int frames) {
    std::vector<float> out(size_t(frames) * 2);
    m.mix(out.data(), frames);
    Levels l;
    for (float s : out) {
        l.peak = std::max(l.peak, std::fabs(s));
        l.rms += double(s) * s;
    }
    l.rms = std::sqrt(l.rms / double(out.size()));
    return l;
}

// A 16-bit mono PCM WAV file in memory.
std::string wavBytes(const std::vector<int16_t>& pcm, int rate) {
    // Copies the bytes as they lie in memory, which is the order WAV expects on a little-endian
    // host.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = uint32_t(pcm.size() * 2);
    // 36 is what follows the size field before the samples: 4 bytes of "WAVE", 24 of the format
    // chunk and 8 of the data chunk header. One 16-bit channel makes 2 bytes per frame, hence rate
    // * 2 bytes a second.
    std::string s = "RIFF" + u32(36 + dataBytes) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(uint32_t(rate)) +
                    u32(uint32_t(rate) * 2) + u16(2) + u16(16) + "data" + u32(dataBytes);
    s.append(reinterpret_cast<const char*>(pcm.data()), dataBytes);
    return s;
}

TEST(Mixer, NeverMoreVoicesThanItsLimitAndTheQuietestGivesWay) {
    Mixer m(4);
    SoundClip loud = tone(1.0f, 0.5f), quiet = tone(1.0f, 0.5f);
    ASSERT_TRUE(m.play(&loud, 1.0f));
    for (int i = 0; i < 20; ++i) {
        // The result is not checked, because the test cares only about the limit and which voices
        // remain.
        m.play(&quiet, 0.1f);
        EXPECT_LE(m.activeVoices(), 4);
        mixFor(m, 64);
    }
    EXPECT_EQ(m.activeVoices(), 4);
    // The loud voice survived twenty newer, quieter ones: mute the others by letting them
    // end and the loud one is still heard well above their level.
    const Levels l = mixFor(m, 256);
    // Four quiet voices of 0.5 * 0.1 = 0.05 each could peak at 0.2 at most, so an rms above 0.3
    // proves the loud one is still playing.
    EXPECT_GT(l.rms, 0.3);
    EXPECT_FALSE(m.play(nullptr, 1.0f));
    SoundClip empty;
    // A clip without samples is refused just like a null one.
    EXPECT_FALSE(m.play(&empty, 1.0f));
}

TEST(Mixer, ManyLoudVoicesMixToSoundWithoutClippingAndMutingSilences) {
    Mixer m(16);
    SoundClip full = tone(0.5f, 1.0f, 220);
    // Sixteen voices at full amplitude, each at a slightly different pitch from 1.00 to 1.15,
    // could add up to far more than full scale.
    for (int i = 0; i < 16; ++i) m.play(&full, 1.0f, 1.0f + 0.01f * float(i));
    Levels l = mixFor(m, 4096);
    EXPECT_GT(l.rms, 0.2);   // heard
    EXPECT_LT(l.peak, 1.0f); // bent, never cut at full scale
    m.setMuted(true);
    // Muting fades rather than cuts, so these frames may still carry sound. Only the block after
    // them has to be exactly zero.
    mixFor(m, 512);  // the ramp down
    l = mixFor(m, 512);
    EXPECT_EQ(l.peak, 0.0f);
    m.setMuted(false);
    mixFor(m, 512);
    EXPECT_GT(mixFor(m, 512).rms, 0.1);
    // Voices end with their clip.
    mixFor(m, kMixRate);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(Mixer, MusicLoopsAndCrossFades) {
    Mixer m(4);
    SoundClip a = tone(0.1f, 0.4f, 300), b = tone(0.1f, 0.4f, 500);
    m.playMusic(&a, 1.0f, 0.0f);
    EXPECT_GT(mixFor(m, kMixRate).rms, 0.2);  // ten loops of a 0.1 s clip: still playing
    // b is reported as the music right away, while a is still fading out for half a second.
    m.playMusic(&b, 1.0f, 0.5f);
    EXPECT_EQ(m.music(), &b);
    mixFor(m, kMixRate);                       // the fade is over
    // Only b is left: remove it too and the output falls silent, so a was released.
    m.playMusic(nullptr, 0.0f, 0.01f);
    // A tenth of a second, ten times the length of the fade just asked for.
    mixFor(m, kMixRate / 10);
    EXPECT_EQ(mixFor(m, 1024).peak, 0.0f);
    // The same music asked again keeps its place instead of restarting.
    m.playMusic(&a, 1.0f, 0.0f);
    mixFor(m, 100);
    m.playMusic(&a, 0.5f, 0.0f);
    EXPECT_EQ(m.music(), &a);
}

TEST(SoundDecoding, WavInMemoryAndDamagedFilesGiveOneReason) {
    std::vector<int16_t> pcm(11025, 8000);  // half a second at 22.05 kHz
    const std::string wav = wavBytes(pcm, 22050);
    SoundClip c;
    std::string error;
    ASSERT_TRUE(decodeSound(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), c, error)) << error;
    EXPECT_NEAR(c.seconds(), 0.5f, 0.01f);
    // The source holds one constant level, about 0.244, so this sample can be checked without
    // knowing which source sample it came from after any change of rate.
    EXPECT_NEAR(c.samples[1000], 8000.0f / 32768.0f, 0.01f);

    const std::vector<std::string> damaged = {
        "",                                   // empty
        "RIFF",                               // too short
        wav.substr(0, 30),                    // header cut short
        "RIFF\x10\0\0\0WAVEjunkjunkjunk",     // no format chunk
        "OggS" + std::string(200, '\x7f'),    // an OGG page of noise
        std::string(64, '\xa5'),              // random bytes
    };
    for (const std::string& bytes : damaged) {
        // Cleared so that a non-empty text can only come from this call.
        error.clear();
        EXPECT_FALSE(decodeSound(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), c, error));
        EXPECT_FALSE(error.empty());
        // The reason must not repeat raw bytes of the file; this byte fills the last damaged
        // input.
        EXPECT_EQ(error.find('\xa5'), std::string::npos);
    }
    test::TempDir dir;
    EXPECT_FALSE(loadSoundFile(dir.at("none.wav"), c, error));
    EXPECT_EQ(error, "missing");
    EXPECT_FALSE(loadSoundFile(dir.path(), c, error));
    EXPECT_EQ(error, "not a regular file");
}

TEST(SoundDecoding, EveryShippedSoundDecodesAndStaysSmall) {
    const char* src = std::getenv("SF_SOURCE_DIR");
    // An assertion, not an expectation: the test has to stop here, since a null pointer cannot be
    // made into a path.
    ASSERT_NE(src, nullptr);
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(src) / "content/sounds")) {
        SoundClip c;
        std::string error;
        EXPECT_TRUE(loadSoundFile(e.path().string(), c, error)) << e.path() << ": " << error;
        EXPECT_GT(c.seconds(), 0.01f) << e.path();
        EXPECT_LT(std::filesystem::file_size(e.path()), 100u * 1024) << e.path();
        ++n;
    }
    // Without a minimum count, an empty folder would pass because the loop never runs.
    EXPECT_GE(n, 6);
}

// Each test gets a fresh runtime with one listener, a content folder holding a good sound, a
// damaged one and a text file, and a trace kept in a string. What the service did is read back
// from that string.
class AudioService : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("sounds/pop.wav", wavBytes(std::vector<int16_t>(2205, 9000), 22050));
        dir.write("sounds/broken.wav", "RIFF0000WAVEnothing here");
        dir.write("sounds/readme.txt", "not a sound");
        rt.trace().captureTo(&trace);
        listener = rt.createObject("Ears")->addComponent<AudioListener>();
        audio.setContentDir(dir.path());
    }
    int traced(const std::string& what) const {
        int n = 0;
        // Moves on by one character after each hit, so every place where the text starts is
        // counted.
        for (size_t p = trace.find(what); p != std::string::npos; p = trace.find(what, p + 1)) ++n;
        return n;
    }
    test::TempDir dir;
    Runtime rt;
    // Declared after rt because it is built from it; members are created in order of declaration
    // and destroyed in reverse.
    Audio audio{rt};
    AudioListener* listener = nullptr;
    std::string trace;
};

TEST_F(AudioService, PlaysKnownNamesOnlyAndTracesEach) {
    EXPECT_TRUE(audio.has("pop"));
    EXPECT_FALSE(audio.has("readme"));
    EXPECT_TRUE(audio.play("pop", 0.5f));
    EXPECT_FALSE(audio.play("nothing"));
    // The refused name does not count as a play.
    EXPECT_EQ(audio.playCount(), 1);
    // Matches the trace text literally, so a change in key order or number format breaks this
    // test.
    EXPECT_EQ(traced("\"kind\": \"sound\", \"name\": \"pop\", \"volume\": 0.5, \"pitch\": 1"), 1);
    EXPECT_NE(audio.clip("pop"), nullptr);
    EXPECT_EQ(audio.clip("broken"), nullptr);  // damaged: nothing to play, no crash
}

TEST_F(AudioService, ListenerOffSilencesEverythingAtOnce) {
    listener->SetEnabled(false);
    EXPECT_FALSE(audio.soundOn());
    EXPECT_FALSE(audio.play("pop"));
    EXPECT_FALSE(audio.playRising("pop"));
    // A refused sound leaves no trace entry either.
    EXPECT_EQ(traced("\"kind\": \"sound\""), 0);
    listener->SetEnabled(true);
    EXPECT_TRUE(audio.play("pop"));
}

TEST_F(AudioService, QuickRepeatsRiseInPitchAndResetAfterAPause) {
    auto pitchOfLast = [&] {
        const size_t p = trace.rfind("\"pitch\": ");
        // 9 is the length of the searched text, and atof stops at the first character after the
        // number. A sound must have been traced before this is called.
        return std::atof(trace.c_str() + p + 9);
    };
    std::vector<double> pitches;
    // The first call plays at pitch 1, the next kSeriesSteps calls each rise, and the last two
    // show that the pitch stays at the top.
    for (int i = 0; i < Audio::kSeriesSteps + 3; ++i) {
        audio.playRising("pop");
        pitches.push_back(pitchOfLast());
        // A gap of 0.05 s keeps the series going, while the 30 frames below add up to 0.5 s and
        // end it.
        rt.frame(0.05f);
    }
    EXPECT_DOUBLE_EQ(pitches[0], 1.0);
    for (int i = 1; i <= Audio::kSeriesSteps; ++i) EXPECT_GT(pitches[size_t(i)], pitches[size_t(i) - 1]);
    EXPECT_DOUBLE_EQ(pitches.back(), pitches[size_t(Audio::kSeriesSteps)]);  // capped
    for (int i = 0; i < 30; ++i) rt.frame(1.0f / 60);                      // a pause
    audio.playRising("pop");
    EXPECT_DOUBLE_EQ(pitchOfLast(), 1.0);
}

TEST_F(AudioService, ValidatorNamesDamagedAndMissingSounds) {
    std::vector<std::string> faults;
    // "broken" is not in the list of names and is still reported, so the files in the folder are
    // checked as well as the names asked for. The text file is not reported.
    validateSounds(dir.path(), {"pop", "fanfare"}, faults);
    ASSERT_EQ(faults.size(), 2u);
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the reason open.
    EXPECT_EQ(faults[0].rfind("sounds/broken.wav: ", 0), 0u) << faults[0];
    EXPECT_EQ(faults[1].rfind("sounds/fanfare.wav: missing", 0), 0u) << faults[1];
}

}  // namespace
}  // namespace sf
